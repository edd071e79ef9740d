/*
 * Holds the listener position, morph and width as plain fields and draws them. The mouse handlers
 * turn pixels into x in 0..1 and y in 0..2/3 and pass them to applyUserPosition, which notifies
 * only after moveTo reports a real move. The window's setters only repaint. Every real move also
 * records a trail point.
 */
#include "XYPadComponent.h"

XYPadComponent::XYPadComponent() = default;

juce::Point<float> XYPadComponent::getDotPosition() const noexcept
{
    // y counts upwards, so it is flipped: on a 300 x 300 pad, x = 0.5 and y = 2/3 put the dot at
    // (150, 100).
    return { (float) getWidth() * x, (float) getHeight() * (1.0f - y) };
}

void XYPadComponent::setPosition (float newX, float newY)
{
    newX = juce::jlimit (0.0f, 1.0f, newX);
    newY = juce::jlimit (0.0f, maximumY, newY);
    moveTo (newX, newY);
}

bool XYPadComponent::moveTo (float newX, float newY)
{
    // The comparison is exact; an unchanged position records no trail point, does not repaint and
    // makes applyUserPosition send nothing.
    if (newX == x && newY == y)
        return false;

    x = newX;
    y = newY;
    recordTrailPoint();
    repaint();
    return true;
}

void XYPadComponent::setMorph (float value)
{
    if (value != morph)
    {
        morph = value;
        repaint();
    }
}

void XYPadComponent::setWidth (float value)
{
    if (value != width)
    {
        width = value;
        repaint();
    }
}

void XYPadComponent::updateHover (juce::Point<int> mouse)
{
    const auto dot = getDotPosition();
    const auto reach = (float) hoverReach;
    const auto mx = (float) mouse.x;
    const auto my = (float) mouse.y;
    // The hover area is a square, not a circle: with the dot at (150, 100) and a reach of 7, it
    // spans 143..157 on both axes, edges included.
    hovered = dot.x - reach <= mx && mx <= dot.x + reach && dot.y - reach <= my && my <= dot.y + reach;
}

void XYPadComponent::applyUserPosition (float newX, float newY)
{
    // Drag events that land on the same value send no change message and do not call onChange.
    if (! moveTo (newX, newY))
        return;

    sendChangeMessage();

    if (onChange)
        onChange();
}

void XYPadComponent::moveFromMouse (juce::Point<float> mouse)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A pad with no width or height has nothing to divide by, so presses on it are ignored.
    if (w <= 0.0f || h <= 0.0f)
        return;

    // On a 300-pixel-high pad, a press at y = 60 gives 1 - 0.2 = 0.8, which is clamped to 2/3, so
    // the dot stops at the grey line.
    applyUserPosition (juce::jlimit (0.0f, 1.0f, mouse.x / w), juce::jlimit (0.0f, maximumY, 1.0f - mouse.y / h));
}

void XYPadComponent::mouseDown (const juce::MouseEvent& event)
{
    updateHover (event.getPosition());

    // The first press of a double click has already moved the dot to the pointer; the second press
    // then sends it to the reset point.
    if (event.getNumberOfClicks() >= 2)
        applyUserPosition (resetX, resetY);
    else
        moveFromMouse (event.position);
}

void XYPadComponent::mouseDrag (const juce::MouseEvent& event)
{
    updateHover (event.getPosition());
    moveFromMouse (event.position);
}

// The pointer moving over the pad changes only the halo: repaint when it appears or goes, not at
// every motion event (a full pad repaint per event costs several percent of the message thread).
void XYPadComponent::mouseMove (const juce::MouseEvent& event)
{
    const bool wasHovered = hovered;
    updateHover (event.getPosition());

    if (hovered != wasHovered)
        repaint();
}

void XYPadComponent::mouseEnter (const juce::MouseEvent& event)
{
    mouseMove (event);
}

void XYPadComponent::mouseExit (const juce::MouseEvent&)
{
    if (hovered)
    {
        hovered = false;
        repaint();
    }
}

void XYPadComponent::recordTrailPoint()
{
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const auto dot = getDotPosition();

    // A point is kept only when the dot has moved more than half a pixel from the last kept one.
    if (trail.isEmpty() || dot.getDistanceFrom ({ trail.getLast().px, trail.getLast().py }) > 0.5f)
        trail.add ({ dot.x, dot.y, now });

    int stale = 0;

    // Points are added in time order, so the stale ones form a prefix. Those older than
    // trailFadeSeconds plus 0.1 s go in one removeRange.
    while (stale < trail.size() && now - trail.getReference (stale).seconds > trailFadeSeconds + 0.1)
        ++stale;

    trail.removeRange (0, stale);
}

void XYPadComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Point<float> source (w / 2.0f, 5.0f);

    // Rings from the source: hue and brightness follow morph, spread follows width.
    const auto baseColour = juce::Colour::fromRGB (255, 170, 50);
    const float saturation = baseColour.getSaturation();
    const float brightness = baseColour.getBrightness();
    // unit is the outermost ring's radius: 1.35 times half the width at width 0, up to the full
    // width at width 1.
    const float unit = (1.35f + 0.65f * width) * w / 2.0f;
    const auto ringColour = juce::Colour::fromHSV (0.08f + 0.04f * morph, saturation,
                                                   juce::jlimit (0.0f, 1.0f, brightness * (0.85f + 0.3f * morph)), 1.0f);

    for (int i = 1; i <= 8; ++i)
    {
        const float radius = unit * (float) i / 8.0f;
        // Alpha falls linearly from 230 for the innermost ring to 55 for the eighth.
        const auto alpha = (juce::uint8) (int) (200.0f * (1.0f - (float) i / 8.0f) + 55.0f);
        g.setColour (ringColour.withAlpha (alpha));
        g.drawEllipse (source.x - radius, source.y - radius, radius * 2.0f, radius * 2.0f, 1.25f);
    }

    // The upper limit of the listener and the centre line.
    g.setColour (juce::Colour (0xff808080).withAlpha (0.4f));
    g.drawLine (0.0f, h / 3.0f, w, h / 3.0f, 1.0f);
    g.drawLine (w / 2.0f, h / 3.0f - h, w / 2.0f, h / 3.0f + h, 1.0f);

    g.setColour (juce::Colour::fromRGB (210, 100, 0).interpolatedWith (juce::Colour::fromRGB (255, 200, 80), morph));
    g.fillEllipse (source.x - 4.0f, source.y - 4.0f, 8.0f, 8.0f);
    g.setColour (juce::Colours::black);
    g.drawEllipse (source.x - 4.0f, source.y - 4.0f, 8.0f, 8.0f, 1.0f);

    const auto dot = getDotPosition();
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.fillEllipse (dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f);
    g.setColour (juce::Colours::black);
    g.drawEllipse (dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f, 1.0f);

    if (hovered)
    {
        g.setColour (juce::Colours::white.darker (0.1f).withAlpha (0.32f));
        g.fillEllipse (dot.x - 9.0f, dot.y - 9.0f, 18.0f, 18.0f);
    }
}
