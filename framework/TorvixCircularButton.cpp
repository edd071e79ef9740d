/*
 * Draws TorvixCircularButton entirely with Graphics calls: the blank transparent pictures handed
 * to TorvixButton only fix its size, while paintButton builds a drop shadow, dark rim, gradient
 * face, highlight rings and a vector icon chosen by iconStyle. Both setup methods first pass
 * through prepareSetup, which stores style and diameter and sizes the bounds, then give matching
 * blank pictures to the base class setup. All geometry in paintButton is a fraction of D, the
 * diameter mapped from picture pixels to the present component size, so one drawing serves every
 * imageScale. When the toggle state is on, the accent colour fills the face and the play/stop icon
 * becomes a square.
 */
#include "TorvixCircularButton.h"

namespace torvix
{

namespace
{
// A cleared ARGB square whose only job is to give the base class a picture size.
juce::Image blankPicture (int side)
{
    return juce::Image (juce::Image::ARGB, side, side, true);
}

// The shadow copy is filled 0.45 pixels lower first, so the icon drawn over it leaves only a thin
// dark edge below the shape.
void fillWithShadow (juce::Graphics& g, const juce::Path& icon, juce::Colour colour, juce::Colour shadow)
{
    g.setColour (shadow);
    g.fillPath (icon, juce::AffineTransform::translation (0.0f, 0.45f));
    g.setColour (colour);
    g.fillPath (icon);
}

// Same shadow order for outlined icons; curved joins and rounded caps keep the ends of thick
// strokes soft.
void strokeWithShadow (juce::Graphics& g, const juce::Path& icon, float thickness, juce::Colour colour, juce::Colour shadow)
{
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (shadow);
    g.strokePath (icon, stroke, juce::AffineTransform::translation (0.0f, 0.45f));
    g.setColour (colour);
    g.strokePath (icon, stroke);
}

juce::Path musicNote (float x, float y, float w, float h)
{
    const float mx = x + w * 0.5f;
    juce::Path note;

    juce::Path head;
    const juce::Rectangle<float> headBox (x + 0.34f * w - 0.135f * w, y + 0.74f * h - 0.17f * h, 0.27f * w, 0.34f * h);
    head.addEllipse (headBox);
    head.applyTransform (juce::AffineTransform::rotation (0.82f, headBox.getCentreX(), headBox.getCentreY()));
    note.addPath (head);

    note.addRoundedRectangle (x + 0.462f * w, y + 0.05f * h, 0.058f * w, 0.71f * h, 0.36f * 0.058f * w);

    note.startNewSubPath (mx, y + 0.07f * h);
    note.cubicTo (x + 0.69f * w, y + 0.1f * h, x + 0.83f * w, y + 0.17f * h, x + 0.74f * w, y + 0.41f * h);
    note.cubicTo (x + 0.69f * w, y + 0.33f * h, x + 0.59f * w, y + 0.27f * h, mx, y + 0.24f * h);
    note.closeSubPath();

    // Centre the whole note on the icon's axis; the flag otherwise pulls it to the right.
    const auto bounds = note.getBounds();
    note.applyTransform (juce::AffineTransform::translation (mx - bounds.getCentreX() + 0.55f, 0.0f));
    return note;
}
} // namespace

TorvixCircularButton::TorvixCircularButton()
{
    // The base class sizes the button from imageWidth and imageHeight, so they start at the odd
    // picture side for the default diameter 20, which is 21.
    imageWidth = imageHeight = pictureSize();
    setClickingTogglesState (true);
}

int TorvixCircularButton::prepareSetup (int style, int newDiameter)
{
    setIconStyle (style);
    // Example: diameter 20 gives side 21; at imageScale 3 the bounds become 7 by 7, since 21 / 3
    // truncates to 7.
    diameter = juce::jmax (minimumDiameter, newDiameter);
    const int side = pictureSize();
    const int scale = effectiveImageScale();
    setBounds (getX(), getY(), side / scale, side / scale);
    return side;
}

void TorvixCircularButton::setup (juce::AudioProcessorParameter* parameterToShow, int x, int y, int style, int newDiameter)
{
    const int side = prepareSetup (style, newDiameter);
    setupWithParameter (parameterToShow, blankPicture (side), blankPicture (side), x, y);
    // Set after the base setup so that this is the last word on toggling for the button.
    setClickingTogglesState (true);
}

void TorvixCircularButton::setupWithListener (juce::Button::Listener* listener, int x, int y, int style, int newDiameter)
{
    const int side = prepareSetup (style, newDiameter);
    setupWithAttachment (blankPicture (side), blankPicture (side), x, y, listener);
    // setupWithAttachment sizes the button to the whole normal picture; applyImageScale then
    // divides that by imageScale and moves the badge along.
    applyImageScale();
    setClickingTogglesState (true);
}

void TorvixCircularButton::setIconStyle (int style)
{
    // Repaints only when the style really changes.
    if (style != iconStyle)
    {
        iconStyle = style;
        repaint();
    }
}

void TorvixCircularButton::setDiameter (int newDiameter, bool applyNow)
{
    diameter = juce::jmax (minimumDiameter, newDiameter);
    // The recorded picture size follows the diameter so paintButton's scale and applyImageScale
    // both see the new side; without applyNow the bounds keep their old size until applyImageScale
    // is next called.
    imageWidth = imageHeight = pictureSize();

    if (applyNow)
        applyImageScale();

    repaint();
}

void TorvixCircularButton::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    // The flag, not the colour, decides what is drawn; clearAccentColour keeps the stored colour
    // and falls back to defaultAccent.
    hasAccentColour = true;
    repaint();
}

void TorvixCircularButton::clearAccentColour()
{
    hasAccentColour = false;
    repaint();
}

void TorvixCircularButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Only the toggle and enabled states shape the picture; the highlighted and down arguments are
    // ignored. A disabled button is drawn at 45 percent alpha.
    const float alpha = isEnabled() ? 1.0f : 0.45f;
    const bool on = getToggleState();

    const int largestPicture = juce::jmax (imageWidth, imageHeight);
    // Maps picture pixels to component pixels: a 7-pixel component showing a 21-pixel picture
    // gives scale 1/3, so diameter 20 yields D = 19 / 3, about 6.33.
    const float scale = largestPicture > 0 ? (float) juce::jmin (getWidth(), getHeight()) / (float) largestPicture : 1.0f;
    const float D = juce::jmax (1.0f, (float) (diameter - 1) * scale);
    const float cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;

    const float W = 0.97f * D;
    // The outer circle is 97 percent of D, lifted by 0.03 D plus half a pixel so the shadow below
    // stays inside the bounds; face and icon box are inset from it by fixed fractions of D.
    const juce::Rectangle<float> outer (cx - W * 0.5f, cy - W * 0.5f - 0.03f * D - 0.5f, W, W);
    const float F = W - 0.16f * D;
    const juce::Rectangle<float> face (outer.getX() + 0.08f * D, outer.getY() + 0.08f * D, F, F);
    const juce::Rectangle<float> iconBox (face.getX() + 0.04f * D, face.getY() + 0.045f * D,
                                          juce::jmax (0.0f, F - 0.08f * D), juce::jmax (0.0f, F - 0.09f * D));

    // When on, three shades of the accent form the top-to-bottom gradient; when off, fixed greys
    // are used.
    const auto accent = hasAccentColour ? accentColour : juce::Colour (defaultAccent);
    const auto top = on ? accent.brighter (0.3f) : juce::Colour (0xffb8b4ae);
    const auto middle = on ? accent : juce::Colour (0xffa19c96);
    const auto bottom = on ? accent.darker (0.24f) : juce::Colour (0xff87837e);

    if (! on)
    {
        // The raised button's shadow stays at full strength when disabled.
        g.setColour (juce::Colour (0xff202121).withAlpha (0.45f));
        g.fillEllipse (outer.getX(), outer.getY() + 0.05f * D, W, W);
    }

    g.setColour (juce::Colour (on ? 0xff14110f : 0xff171717).withMultipliedAlpha (alpha));
    // Dark rim drawn just inside the outer circle, under the face.
    g.fillEllipse (outer.getX() + 0.01f * D, outer.getY() + 0.01f * D, W - 0.02f * D, W - 0.02f * D);

    juce::ColourGradient gradient (top.withMultipliedAlpha (alpha), face.getCentreX(), face.getY(),
                                   bottom.withMultipliedAlpha (alpha), face.getCentreX(), face.getBottom(), false);
    // The middle shade sits at 55 percent of the face height, below its centre.
    gradient.addColour (0.55, middle.withMultipliedAlpha (alpha));
    g.setGradientFill (gradient);
    g.fillEllipse (face);

    g.setColour (juce::Colours::white.withAlpha ((on ? 0.05f : 0.035f) * alpha));
    // A faint flat highlight across the upper face, then a light inner ring and a dark edge; the
    // minimum stroke widths keep both rings visible on small buttons.
    g.fillEllipse (face.getX() + 0.27f * F, face.getY() + 0.15f * F, F - 0.54f * F, 0.11f * F);

    g.setColour (juce::Colours::white.withAlpha ((on ? 0.05f : 0.07f) * alpha));
    g.drawEllipse (face.getX() + 0.012f * D, face.getY() + 0.012f * D, F - 0.024f * D, F - 0.024f * D,
                   juce::jmax (0.011f * D, 0.75f));

    g.setColour (juce::Colours::black.withAlpha ((on ? 0.14f : 0.18f) * alpha));
    g.drawEllipse (face, juce::jmax (0.015f * D, 0.85f));

    // Icon
    const float x = iconBox.getX(), y = iconBox.getY(), w = iconBox.getWidth(), h = iconBox.getHeight();
    const float mx = x + w * 0.5f, my = y + h * 0.5f;
    const auto iconColour = juce::Colour (on ? 0xff1c1610 : 0xff232323).withMultipliedAlpha (alpha);
    const auto shadow = juce::Colours::black.withAlpha (0.11f * alpha);
    // Stroke thickness scales with D but never drops below 1.15 pixels.
    const float thickness = juce::jmax (0.054f * D, 1.15f);

    juce::Path icon;

    switch (iconStyle)
    {
        case powerIcon:
        {
            // The radius loses half a pixel for the stroke and cannot go negative on tiny boxes.
            // The arc runs clockwise from 0.69 to 5.59 radians measured from twelve o'clock,
            // leaving an opening at the top for the stem line drawn next.
            const float radius = juce::jmax (0.41f * juce::jmin (w, h) - 0.5f, 0.0f);
            icon.addCentredArc (mx, my + 0.02f * h, radius, radius, 0.0f, 0.6911504f, 5.592035f, true);
            icon.startNewSubPath (mx, y + 0.05f * h + 1.0f);
            icon.lineTo (mx, y + 0.31f * h + 1.0f);
            strokeWithShadow (g, icon, thickness, iconColour, shadow);
            break;
        }
        case musicNoteIcon:
            fillWithShadow (g, musicNote (x, y, w, h), iconColour, shadow);
            break;
        case sCurveIcon:
        {
            constexpr float tanhOfSteepness = 0.9900664f;   // tanh (2.65): the curve spans exactly ±0.27 h
            // Twenty-one samples from t = 0 to 1 trace the curve across 68 percent of the width,
            // rising from lower left to upper right because y falls as tanh grows.
            for (int i = 0; i <= 20; ++i)
            {
                const float t = (float) i / 20.0f;
                const juce::Point<float> p (x + 0.16f * w + 0.68f * w * t,
                                            my - 0.27f * h * std::tanh (2.65f * (2.0f * t - 1.0f)) / tanhOfSteepness);
                if (i == 0)
                    icon.startNewSubPath (p);
                else
                    icon.lineTo (p);
            }
            strokeWithShadow (g, icon, thickness, iconColour, shadow);
            break;
        }
        case informationIcon:
        {
            // A dot of diameter 0.18 w above a bar of the same width and half the box height, both
            // centred horizontally.
            const float s = 0.18f * w;
            const float left = x + w * 0.5f - s * 0.5f;
            icon.addEllipse (left, y + 0.04f * h, s, s);
            icon.addRoundedRectangle (left, y + 0.36f * h, s, h * 0.5f, 0.38f * s);
            fillWithShadow (g, icon, iconColour, shadow);
            break;
        }
        case playStopIcon:
        {
            if (on)
            {
                // On shows a stop square with sides of 52 percent of the smaller box side; off
                // shows a play triangle.
                const float k = 0.52f * juce::jmin (w, h);
                icon.addRoundedRectangle (mx - k * 0.5f, my - k * 0.5f, k, k, 0.12f * k);
            }
            else
            {
                const float tx = mx - 0.02f * w;
                // The triangle's 0.54 w width is split one third behind tx and two thirds ahead,
                // so its centroid lands on tx, just left of the box centre.
                const float px = tx - 0.54f * w / 3.0f;
                const float tip = tx + 2.0f * 0.54f * w / 3.0f;
                icon.addTriangle (px, my - 0.35f * h, tip, my, px, my + 0.35f * h);
            }
            fillWithShadow (g, icon, iconColour, shadow);
            break;
        }
        // Unknown styles draw the face without any icon.
        default:
            break;
    }
}

} // namespace torvix
