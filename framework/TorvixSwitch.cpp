/*
 * TorvixSwitch draws a pill-shaped on/off toggle entirely in code. Its setup methods pass blank
 * images to the base class's setup helpers. paintButton then paints the track, the inner track and
 * the thumb from the stored colours. Size setters clamp to minimumSize and keep the image size
 * equal to the switch size, and every colour setter repaints at once.
 */
#include "TorvixSwitch.h"

namespace torvix
{

namespace
{
// The final true asks JUCE to clear the new image, so it starts fully transparent.
juce::Image blankPicture (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}
} // namespace

TorvixSwitch::TorvixSwitch()
{
    imageWidth = switchWidth;
    imageHeight = switchHeight;
    setClickingTogglesState (true);
}

void TorvixSwitch::setup (juce::AudioProcessorParameter* parameterToShow, int x, int y, int width, int height)
{
    // The size is set first with applyNow false, so the blank images below are made at the
    // already-clamped switchWidth and switchHeight.
    setSwitchSize (width, height, false);
    setupWithParameter (parameterToShow, blankPicture (switchWidth, switchHeight), blankPicture (switchWidth, switchHeight), x, y);
    setClickingTogglesState (true);
}

void TorvixSwitch::setupWithListener (juce::Button::Listener* listener, int x, int y, int width, int height)
{
    setSwitchSize (width, height, false);
    setupWithAttachment (blankPicture (switchWidth, switchHeight), blankPicture (switchWidth, switchHeight), x, y, listener);
    applyImageScale();
    setClickingTogglesState (true);
}

void TorvixSwitch::setColours (juce::Colour offThumb, juce::Colour onThumb, juce::Colour innerTrack)
{
    offThumbColour = offThumb;
    onThumbColour = onThumb;
    innerTrackColour = innerTrack;
    repaint();
}

void TorvixSwitch::setOffThumbColour (juce::Colour c) { offThumbColour = c; repaint(); }
void TorvixSwitch::setOnThumbColour (juce::Colour c) { onThumbColour = c; repaint(); }
void TorvixSwitch::setInnerTrackColour (juce::Colour c) { innerTrackColour = c; repaint(); }
void TorvixSwitch::setOuterTrackColour (juce::Colour c) { outerTrackColour = c; repaint(); }
void TorvixSwitch::setDrawShadow (bool shouldDraw) { drawShadow = shouldDraw; repaint(); }

// Each side is raised to at least minimumSize. Without applyNow, the component is resized only
// once it already has non-zero bounds, dividing by effectiveImageScale: a 40 by 20 switch at scale
// 2 gives a 20 by 10 component.
void TorvixSwitch::setSwitchSize (int width, int height, bool applyNow)
{
    switchWidth = juce::jmax (minimumSize, width);
    switchHeight = juce::jmax (minimumSize, height);
    imageWidth = switchWidth;
    imageHeight = switchHeight;

    if (applyNow)
        applyImageScale();
    else if (getWidth() > 0 && getHeight() > 0)
        setSize (switchWidth / effectiveImageScale(), switchHeight / effectiveImageScale());

    repaint();
}

void TorvixSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // A disabled switch draws every colour at half its alpha.
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    auto faded = [alpha] (juce::Colour c) { return c.withMultipliedAlpha (alpha); };

    // The inset is capped at half of each side, so a tiny rectangle shrinks to its centre instead
    // of turning negative.
    auto shrink = [] (juce::Rectangle<float> r, float by)
    {
        return r.reduced (juce::jmin (by, r.getWidth() * 0.5f), juce::jmin (by, r.getHeight() * 0.5f));
    };

    const auto outer = shrink (getLocalBounds().toFloat(), 0.5f);
    // The track gives up 2 px at the bottom, which the shadow below fills by being shifted down 2
    // px.
    const auto track = outer.withHeight (juce::jmax (0.0f, outer.getHeight() - 2.0f));
    const auto inner = shrink (track, 1.2f);

    if (drawShadow)
    {
        g.setColour (faded (innerTrackColour).brighter (0.15f));
        g.fillRoundedRectangle (inner.expanded (1.0f, 0.0f).translated (0.0f, 2.0f), inner.getHeight() * 0.5f);
    }

    g.setColour (faded (outerTrackColour));
    g.fillRoundedRectangle (track, track.getHeight() * 0.5f);

    g.setColour (faded (innerTrackColour));
    g.fillRoundedRectangle (inner, inner.getHeight() * 0.5f);

    // The thumb is a circle 1 px inside the inner track. For example, an inner height of 14 gives
    // d = 12, and when on, the thumb's left edge sits at inner right minus 13.
    const float d = juce::jmax (0.0f, inner.getHeight() - 2.0f);
    const float thumbY = inner.getY() + 1.0f;
    const float thumbX = getToggleState() ? inner.getRight() - 1.0f - d : inner.getX() + 1.0f;
    const juce::Rectangle<float> thumb (thumbX, thumbY, d, d);

    auto thumbColour = faded (getToggleState() ? onThumbColour : offThumbColour);

    if (shouldDrawButtonAsHighlighted)
        thumbColour = thumbColour.brighter (0.02f);

    g.setColour (thumbColour);
    g.fillEllipse (thumb);

    // withAlpha replaces alpha rather than multiplying it, so the disabled factor is applied by
    // hand here.
    g.setColour (outerTrackColour.withAlpha (0.1f * alpha));
    g.drawEllipse (thumb, 0.8f);

    // A faint glint sits near the top of the thumb, 56% of its width and 14% of its height.
    g.setColour (juce::Colours::white.withAlpha (0.045f * alpha));
    g.fillEllipse (thumbX + 0.22f * d, thumbY + 0.13f * d, 0.56f * d, 0.14f * d);
}

} // namespace torvix
