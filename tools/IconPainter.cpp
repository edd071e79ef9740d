/*
 * Paints the plug-in's button icons and its lock badge as images. Each icon is one juce::Path in
 * which line work has already been turned into outline by strokeOf, so paint can colour the whole
 * icon with a single fillPath. pictureSize picks the canvas for an icon, shapeOf fits the icon's
 * geometry into that canvas, and paint fills it in the off or on colour, adding a faint glow when
 * on. The lock badge is drawn directly with fixed coordinates on a 26 x 26 canvas.
 */
#include "IconPainter.h"
#include "Palette.h"

namespace resgen
{
namespace
{
    const juce::Colour offColour = palette::caption;
    const juce::Colour onColour = palette::orange;

    // Turns a line into the filled outline of a stroke of the given thickness with rounded ends
    // and joins, so it can be added to a shape that is filled rather than stroked.
    juce::Path strokeOf (const juce::Path& outline, float thickness)
    {
        juce::Path stroked;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (stroked, outline);
        return stroked;
    }

    // A filled triangle pointing up or down. Both of its sides come from the area's height (0.9 h
    // wide, 0.42 h high), so on the 42 x 24 canvas it is 21.6 x 10.08, centred.
    juce::Path chevron (juce::Rectangle<float> area, bool up)
    {
        auto w = area.getHeight() * 0.9f;
        auto h = area.getHeight() * 0.42f;
        auto box = juce::Rectangle<float> (w, h).withCentre (area.getCentre());
        juce::Path p;
        if (up)
            p.addTriangle (box.getBottomLeft(), box.getBottomRight(), { box.getCentreX(), box.getY() });
        else
            p.addTriangle (box.getTopLeft(), box.getTopRight(), { box.getCentreX(), box.getBottom() });
        return p;
    }

    // A floppy disk: an outline whose top right corner is cut off by 22 % of the width, a filled
    // shutter along the top and a stroked label below. The 28-pixel square gives a 6.16-pixel cut.
    juce::Path floppy (juce::Rectangle<float> a, float t)
    {
        juce::Path body;
        auto cut = a.getWidth() * 0.22f;
        body.startNewSubPath (a.getX(), a.getY());
        body.lineTo (a.getRight() - cut, a.getY());
        body.lineTo (a.getRight(), a.getY() + cut);
        body.lineTo (a.getRight(), a.getBottom());
        body.lineTo (a.getX(), a.getBottom());
        body.closeSubPath();
        auto shape = strokeOf (body, t);

        auto shutter = juce::Rectangle<float> (a.getX() + a.getWidth() * 0.24f, a.getY(),
                                               a.getWidth() * 0.44f, a.getHeight() * 0.3f);
        shape.addRectangle (shutter);
        juce::Path label;
        label.addRoundedRectangle (a.getX() + a.getWidth() * 0.2f, a.getY() + a.getHeight() * 0.55f,
                                   a.getWidth() * 0.6f, a.getHeight() * 0.3f, t * 0.5f);
        shape.addPath (strokeOf (label, t * 0.8f));
        return shape;
    }

    // Lid bar and handle are filled rounded rectangles t high. The bin is an open path that starts
    // 2 t below the top of the lid bar and narrows towards the bottom, so its stroke leaves the
    // top open.
    juce::Path trashCan (juce::Rectangle<float> a, float t)
    {
        juce::Path shape;
        auto lidY = a.getY() + a.getHeight() * 0.16f;
        shape.addRoundedRectangle (a.getX(), lidY, a.getWidth(), t, t * 0.5f);
        shape.addRoundedRectangle (a.getCentreX() - a.getWidth() * 0.18f, a.getY(), a.getWidth() * 0.36f, t, t * 0.5f);

        juce::Path bin;
        auto top = lidY + t * 2.0f;
        bin.startNewSubPath (a.getX() + a.getWidth() * 0.1f, top);
        bin.lineTo (a.getX() + a.getWidth() * 0.18f, a.getBottom());
        bin.lineTo (a.getRight() - a.getWidth() * 0.18f, a.getBottom());
        bin.lineTo (a.getRight() - a.getWidth() * 0.1f, top);
        shape.addPath (strokeOf (bin, t));
        // Three vertical ribs, kept 1.5 t clear of the bin's top and bottom.
        for (auto f : { 0.36f, 0.5f, 0.64f })
        {
            juce::Path rib;
            rib.startNewSubPath (a.getX() + a.getWidth() * f, top + t * 1.5f);
            rib.lineTo (a.getX() + a.getWidth() * f, a.getBottom() - t * 1.5f);
            shape.addPath (strokeOf (rib, t * 0.7f));
        }
        return shape;
    }

    juce::Path die (juce::Rectangle<float> a, float t)
    {
        juce::Path outline;
        outline.addRoundedRectangle (a, a.getWidth() * 0.18f);
        auto shape = strokeOf (outline, t);
        auto pip = a.getWidth() * 0.11f;
        // Pips laid out like a die's five: four corners at 28 % and 72 % and one in the centre.
        for (auto [fx, fy] : { std::pair { 0.28f, 0.28f }, { 0.72f, 0.28f }, { 0.5f, 0.5f }, { 0.28f, 0.72f }, { 0.72f, 0.72f } })
            shape.addEllipse (a.getX() + a.getWidth() * fx - pip, a.getY() + a.getHeight() * fy - pip, pip * 2.0f, pip * 2.0f);
        return shape;
    }

    // Filled, not stroked: a closed bell curve from the crown down both sides to the rim, with an
    // oval clapper just under the rim.
    juce::Path bell (juce::Rectangle<float> a)
    {
        juce::Path p;
        auto cx = a.getCentreX();
        auto top = a.getY() + a.getHeight() * 0.1f;
        auto rim = a.getY() + a.getHeight() * 0.78f;
        auto half = a.getWidth() * 0.42f;
        p.startNewSubPath (cx, top);
        p.cubicTo (cx + half * 0.9f, top, cx + half * 0.7f, rim - a.getHeight() * 0.2f, cx + half, rim);
        p.lineTo (cx - half, rim);
        p.cubicTo (cx - half * 0.7f, rim - a.getHeight() * 0.2f, cx - half * 0.9f, top, cx, top);
        p.closeSubPath();
        auto clapper = a.getWidth() * 0.13f;
        p.addEllipse (cx - clapper, rim + a.getHeight() * 0.02f, clapper * 2.0f, clapper * 1.6f);
        return p;
    }

    juce::Path power (juce::Rectangle<float> a, float t)
    {
        juce::Path ring;
        auto r = a.getWidth() * 0.4f;
        auto c = a.getCentre().translated (0.0f, a.getHeight() * 0.04f);
        // JUCE measures arc angles clockwise from twelve o'clock, so running from 0.7 to twoPi -
        // 0.7 radians leaves a 1.4-radian gap at the top for the stem.
        ring.addCentredArc (c.x, c.y, r, r, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
        auto shape = strokeOf (ring, t);
        juce::Path stem;
        // The stem starts just above the ring's top edge and ends near its centre.
        stem.startNewSubPath (c.x, c.y - r - t * 0.6f);
        stem.lineTo (c.x, c.y - r * 0.15f);
        shape.addPath (strokeOf (stem, t));
        return shape;
    }
}

// Canvas size per icon; bell, more and bypass share 40 x 40. The rectangle starts at the origin,
// so paint uses it directly as the drawing area.
juce::Rectangle<int> IconPainter::pictureSize (Icon icon)
{
    switch (icon)
    {
        case Icon::previous:
        case Icon::next:   return { 42, 24 };
        case Icon::save:
        case Icon::remove:
        case Icon::random: return { 62, 50 };
        case Icon::bell:
        case Icon::more:
        case Icon::bypass: break;
    }
    return { 40, 40 };
}

juce::Path IconPainter::shapeOf (Icon icon, juce::Rectangle<float> area)
{
    // A square of the given fraction of the canvas's shorter side, centred; e.g. 0.56 of 50 on the
    // 62 x 50 canvas gives a 28-pixel square.
    auto square = [&area] (float fraction)
    {
        auto side = juce::jmin (area.getWidth(), area.getHeight()) * fraction;
        return juce::Rectangle<float> (side, side).withCentre (area.getCentre());
    };

    switch (icon)
    {
        case Icon::previous: return chevron (area, true);
        case Icon::next:     return chevron (area, false);
        case Icon::save:     return floppy (square (0.56f), 3.0f);
        case Icon::remove:   return trashCan (square (0.58f), 3.0f);
        case Icon::random:   return die (square (0.56f), 3.0f);
        case Icon::bell:     return bell (square (0.62f));
        case Icon::bypass:   return power (square (0.62f), 3.4f);
        case Icon::more:     break;
    }

    // "more" is three dots in a column; on the 40-pixel canvas r is 2.6 and the dot centres are
    // 3.4 r = 8.84 apart.
    juce::Path dots;
    auto r = area.getHeight() * 0.065f;
    for (int i = -1; i <= 1; ++i)
        dots.addEllipse (area.getCentreX() - r, area.getCentreY() + (float) i * r * 3.4f - r, r * 2.0f, r * 2.0f);
    return dots;
}

juce::Image IconPainter::paint (Icon icon, bool on)
{
    auto size = pictureSize (icon);
    juce::Image picture (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    auto shape = shapeOf (icon, size.toFloat());

    // The pressed picture glows faintly around the orange shape.
    if (on)
    {
        // The 3-pixel stroke is drawn before the fill, so the fill covers its inner half and about
        // 1.5 pixels of glow remain outside the shape.
        g.setColour (onColour.withAlpha (0.22f));
        g.strokePath (shape, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (on ? onColour : offColour);
    g.fillPath (shape);
    return picture;
}

juce::Image IconPainter::paintLockBadge (bool locked)
{
    juce::Image picture (juce::Image::ARGB, 26, 26, true, juce::SoftwareImageType());
    juce::Graphics g (picture);

    juce::Path shackle;
    // When locked, the shackle sits lower and its right leg reaches down to 13, into the body.
    // When unlocked, it is raised by 2.5 pixels and the right leg stops at 7.5, so the lock shows
    // open.
    auto shackleTop = locked ? 3.0f : 0.5f;
    shackle.startNewSubPath (8.0f, 13.0f);
    shackle.lineTo (8.0f, shackleTop + 5.0f);
    shackle.cubicTo (8.0f, shackleTop - 1.0f, 18.0f, shackleTop - 1.0f, 18.0f, shackleTop + 5.0f);
    shackle.lineTo (18.0f, locked ? 13.0f : shackleTop + 7.0f);
    auto colour = locked ? palette::orange : palette::caption;

    // A dark rounded rectangle one pixel larger on every side than the coloured body, which gives
    // the body a dark border.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (4.0f, 11.0f, 18.0f, 14.0f, 3.0f);
    // The shackle is stroked before the body is filled, so the body covers the shackle's lower
    // ends.
    g.setColour (colour);
    g.strokePath (shackle, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillRoundedRectangle (5.0f, 12.0f, 16.0f, 12.0f, 2.5f);
    // A keyhole: a 4-pixel circle with a narrow slot below it, both centred at x = 13.
    g.setColour (juce::Colour (0xff202020));
    g.fillEllipse (11.0f, 15.0f, 4.0f, 4.0f);
    g.fillRect (12.2f, 17.5f, 1.6f, 3.5f);
    return picture;
}
}
