/*
 * Draws a knob entirely with vector calls from a KnobStyle whose sizes are fractions of one square
 * side f. computeGeometry turns the area into f, the centre, the face, ring and cap boxes, and the
 * tick radii and positions. drawFace paints back to front from that geometry: end dots, ticks,
 * face, ring, cap, pointer, centre dot. valueArc picks the highlighted part of an arc ring, and
 * valueTextHeight sizes the text that drawValueText lays over the knob. Angles are radians, zero
 * at three o'clock and growing clockwise because screen y grows downwards.
 */
#include "VectorKnobFace.h"

#include <cmath>

namespace torvix
{

namespace
{
juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::cos (angle), cy + radius * std::sin (angle) };
}

juce::Rectangle<float> circleBox (juce::Point<float> centre, float diameter)
{
    return { centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter };
}

// The box shrunk by `amount` on every side, never below zero size, keeping its centre.
juce::Rectangle<float> insetBox (juce::Rectangle<float> box, float amount)
{
    const auto w = juce::jmax (0.0f, box.getWidth() - 2.0f * amount);
    const auto h = juce::jmax (0.0f, box.getHeight() - 2.0f * amount);
    return juce::Rectangle<float> (w, h).withCentre (box.getCentre());
}

// JUCE measures arc angles from twelve o'clock.
juce::Path arcPath (juce::Rectangle<float> box, float from, float to)
{
    juce::Path path;
    const auto r = box.getWidth() * 0.5f;
    // Adding halfPi moves a style angle onto JUCE's twelve o'clock origin, so style 0 at three
    // o'clock becomes halfPi, which JUCE also places at three o'clock. Only the box width is read,
    // so the box is taken as square; the ring box is an inset of the square face.
    path.addCentredArc (box.getCentreX(), box.getCentreY(), r, r, 0.0f,
                        from + juce::MathConstants<float>::halfPi, to + juce::MathConstants<float>::halfPi, true);
    return path;
}
} // namespace

VectorKnobFace::Geometry VectorKnobFace::computeGeometry (const KnobStyle& s, float x, float y, float w, float h)
{
    Geometry geo;
    // One pixel stays free on each side, and the smaller remaining side becomes f so the face
    // stays round inside a non-square area. For example, a 50 x 40 area gives wq 48, hq 38, f 38
    // and a centre at (x + 25, y + 20).
    const auto wq = juce::jmax (0.0f, w - 2.0f);
    const auto hq = juce::jmax (0.0f, h - 2.0f);
    geo.f = juce::jmin (wq, hq);
    geo.cx = x + 1.0f + wq * 0.5f;
    geo.cy = y + 1.0f + hq * 0.5f;

    const auto F = s.faceSize * geo.f;
    geo.face = { geo.cx - F * 0.5f, geo.cy - F * 0.5f, F, F };
    // insetBox keeps ring and cap concentric with the face and never gives them a negative size.
    geo.ring = insetBox (geo.face, s.ringInset * geo.f);
    geo.cap = insetBox (geo.face, s.capInset * geo.f);

    geo.tickOuter = s.tickOuterRadius * geo.f;
    geo.tickInner = geo.tickOuter - s.tickLength * geo.f;
    // Floors of 1 and 2 pixels keep ticks and pointer visible on very small knobs.
    geo.tickThickness = juce::jmax (s.tickThickness * geo.f, 1.0f);
    geo.pointerThickness = juce::jmax (s.pointerThickness * geo.f, 2.0f);

    if (s.showTicks && s.tickCount > 0)
    {
        float t0 = 0.0f, t1 = 1.0f;

        // With end dots shown and ticks meant to clear them, the ticks are squeezed into [k + c, 1
        // - k - c], where k is one of tickCount + 1 gaps. For example, 5 ticks with tickEndInset 0
        // give k = 1/6, so the ticks fall at 1/6, 1/3, 1/2, 2/3 and 5/6, none on the dots at 0 and
        // 1. A negative inset counts as 0.
        if (s.showEndDots && s.ticksClearOfDots)
        {
            const auto k = 1.0f / (float) (s.tickCount + 1);
            const auto c = juce::jmax (s.tickEndInset, 0.0f);
            t0 = k + c;
            t1 = 1.0f - k - c;
        }

        for (int i = 0; i < s.tickCount; ++i)
        {
            // A single tick sits in the middle of the range instead of dividing by zero.
            const auto u = s.tickCount == 1 ? 0.5f : (float) i / (float) (s.tickCount - 1);
            geo.tickPositions.push_back (t0 + (t1 - t0) * u);
        }
    }

    return geo;
}

std::optional<VectorKnobFace::Arc> VectorKnobFace::valueArc (const KnobStyle& s, float p)
{
    const auto sweep = s.endAngle - s.startAngle;
    const auto valueAngle = s.startAngle + sweep * p;

    if (s.ringBipolar)
    {
        // A bipolar ring grows from the middle of the sweep towards the value. The arc is always
        // ordered along the sweep, so it runs from m for values above centre and to m below it.
        // Values within 0.001 of 0.5 count as centre.
        const auto m = s.startAngle + sweep * 0.5f;

        if (p > 0.501f)
            return Arc { m, valueAngle };
        if (p < 0.499f)
            return Arc { valueAngle, m };

        // At the centre a tiny mark shows that the ring is alive.
        return Arc { m - 0.002f * std::abs (sweep), m + 0.002f * std::abs (sweep) };
    }

    // A unipolar ring draws from the start up to the value. At p 0 or below the result is empty,
    // and only the track shows.
    if (p > 0.0f)
        return Arc { s.startAngle, valueAngle };

    return std::nullopt;
}

void VectorKnobFace::drawFace (juce::Graphics& g, const KnobStyle& s, bool enabled,
                               float x, float y, float w, float h, float p)
{
    if (w <= 0.0f || h <= 0.0f)
        return;

    // Every colour passes through col, so a disabled knob is drawn at half alpha throughout.
    const auto a = enabled ? 1.0f : 0.5f;
    const auto col = [a] (juce::Colour c) { return c.withMultipliedAlpha (a); };
    const auto geo = computeGeometry (s, x, y, w, h);
    const auto f = geo.f;
    const auto cx = geo.cx, cy = geo.cy;
    const auto sweep = s.endAngle - s.startAngle;

    if (s.showEndDots)
    {
        for (const auto angle : { s.startAngle, s.endAngle })
        {
            const auto box = circleBox (polar (cx, cy, s.endDotRadius * f, angle), 2.0f * s.endDotSize * f);
            g.setColour (col (s.endDotShadowColour));
            // Each shadow is the same shape drawn first and slightly offset, so the lit shape
            // covers it except at one edge. The same pattern recurs for ticks, face, cap, pointer
            // and centre dot.
            g.fillEllipse (box.translated (0.0f, 0.8f));
            g.setColour (col (s.endDotColour));
            g.fillEllipse (box);
        }
    }

    for (const auto t : geo.tickPositions)
    {
        const auto angle = s.startAngle + sweep * t;
        const juce::Line<float> line (polar (cx, cy, geo.tickInner, angle), polar (cx, cy, geo.tickOuter, angle));
        g.setColour (col (s.tickShadowColour));
        g.drawLine ({ line.getStart().translated (0.0f, 0.7f), line.getEnd().translated (0.0f, 0.7f) }, geo.tickThickness);

        auto tick = s.tickColour;
        // Ticks at or below the value blend towards the accent colour by tickHighlight, so the
        // scale lights up as the knob turns. A tickHighlight of 0 leaves them plain.
        if (s.tickHighlight > 0.0f && t <= p)
            tick = tick.interpolatedWith (s.accentColour, s.tickHighlight);
        g.setColour (col (tick));
        g.drawLine (line, geo.tickThickness);
    }

    const auto face = geo.face;
    const auto F = face.getWidth();
    g.setColour (col (s.faceShadowColour));
    // The offset is a fraction of f, so the shadow scales with the knob.
    g.fillEllipse (face.translated (0.0f, 0.022f * f));

    // The face gradient runs from near the upper left to the bottom right corner, with the middle
    // colour at its halfway point.
    juce::ColourGradient faceFill (col (s.faceTopColour), face.getX() + 0.24f * F, face.getY() + 0.14f * F,
                                   col (s.faceBottomColour), face.getRight(), face.getBottom(), false);
    faceFill.addColour (0.5, col (s.faceMiddleColour));
    g.setGradientFill (faceFill);
    g.fillEllipse (face);

    const auto rim = insetBox (face, s.rimInset * f);
    const auto rimThickness = s.rimThickness * f;
    g.setColour (col (s.rimDarkColour));
    g.drawEllipse (rim, rimThickness);
    g.setColour (col (s.rimLightColour));
    // The light rim is drawn 0.4 px higher and at 38% of the dark rim's thickness over it.
    g.drawEllipse (rim.translated (0.0f, -0.4f), 0.38f * rimThickness);

    g.setColour (col (s.faceGlossColour));
    g.fillEllipse (face.getX() + 0.18f * F, face.getY() + 0.09f * F, F - 0.36f * F, 0.14f * F);
    g.setColour (col (s.faceOutlineColour));
    g.drawEllipse (face, 1.0f);

    if (s.showRing)
    {
        const auto rw = juce::jmax (s.ringThickness * f, 1.0f);
        const juce::PathStrokeType stroke (rw, juce::PathStrokeType::curved,
                                           s.ringRoundEnds ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt);

        if (! s.ringAsArc)
        {
            juce::Path circle;
            circle.addEllipse (geo.ring);
            g.setColour (col (s.ringTrackColour));
            g.strokePath (circle, stroke);
            g.setColour (col (s.accentColour));
            g.strokePath (circle, stroke);
        }
        else
        {
            g.setColour (col (s.ringTrackColour));
            // The track covers the whole sweep first, and the value arc is then stroked over it in
            // the accent colour.
            g.strokePath (arcPath (geo.ring, s.startAngle, s.endAngle), stroke);

            if (const auto arc = valueArc (s, p))
            {
                g.setColour (col (s.accentColour));
                g.strokePath (arcPath (geo.ring, arc->from, arc->to), stroke);
            }
        }
    }

    const auto cap = geo.cap;
    const auto C = cap.getWidth();
    g.setColour (col (s.capShadowColour));
    g.fillEllipse (cap.translated (0.0f, 0.012f * f));
    g.setColour (col (s.capRingColour));
    g.drawEllipse (cap.expanded (0.01f * f), 0.02f * f);
    juce::ColourGradient capFill (col (s.capTopColour), cap.getCentreX() - 0.18f * C, cap.getY() + 0.18f * C,
                                  col (s.capBottomColour), cap.getCentreX() + 0.38f * C, cap.getBottom(), false);
    capFill.addColour (0.55, col (s.capMiddleColour));
    g.setGradientFill (capFill);
    g.fillEllipse (cap);
    g.setColour (col (s.capGlossColour));
    g.fillEllipse (cap.getX() + 0.18f * C, cap.getY() + 0.13f * C, C - 0.36f * C, 0.18f * C);
    g.setColour (col (s.capOutlineColour));
    g.drawEllipse (cap, 1.0f);

    const auto pt = geo.pointerThickness;
    const auto r0 = s.pointerStart * f;
    auto r1 = (s.pointerStart + s.pointerLength) * f;
    // With ticks shown, the pointer tip stops pointerTickGap short of the ticks' inner radius, and
    // it is then kept at least one pointer thickness long so it never collapses or reverses. For
    // example, f 100, pointerStart 0.1, pointerLength 0.4, tickInner 40 and gap 0.05 give r1 =
    // min(50, 35) = 35.
    if (s.showTicks)
        r1 = juce::jmin (r1, geo.tickInner - s.pointerTickGap * f);
    r1 = juce::jmax (r1, r0 + pt);

    const auto angle = s.startAngle + sweep * p;
    juce::Path pointer;
    pointer.startNewSubPath (polar (cx, cy, r0, angle));
    pointer.lineTo (polar (cx, cy, r1, angle));
    const auto strokeOf = [] (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };
    g.setColour (col (s.pointerShadowColour));
    // The shadow stroke is 1 px thicker and shifted right and down. A core stroke at 32% of the
    // thickness is laid over the main pointer.
    g.strokePath (pointer, strokeOf (pt + 1.0f), juce::AffineTransform::translation (0.8f, 1.0f));
    g.setColour (col (s.pointerColour));
    g.strokePath (pointer, strokeOf (pt));
    g.setColour (col (s.pointerCoreColour));
    g.strokePath (pointer, strokeOf (0.32f * pt));

    if (s.showCentreDot)
    {
        const auto dotRadius = s.centreDotSize * f;
        // The dot is a square of twice the radius around the centre. An inner disc, inset by 32%
        // of the radius on each side, carries its own gradient and outline.
        const juce::Rectangle<float> dot (cx - dotRadius, cy - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
        g.setColour (col (s.centreDotShadowColour));
        g.fillEllipse (dot.translated (0.0f, 0.8f));
        g.setColour (col (s.centreDotColour));
        g.fillEllipse (dot);

        const auto inner = insetBox (dot, 0.32f * dotRadius);
        const auto size = inner.getWidth();
        g.setGradientFill (juce::ColourGradient (col (s.centreDotTopColour), inner.getX() + 0.3f * size, inner.getY() + 0.2f * size,
                                                 col (s.centreDotBottomColour), inner.getRight(), inner.getBottom(), false));
        g.fillEllipse (inner);
        g.setColour (col (s.centreDotOutlineColour));
        g.drawEllipse (inner, 1.0f);
    }
}

float VectorKnobFace::valueTextHeight (const KnobStyle& s, float w, float h)
{
    // The text box is the area shrunk by textInset of each dimension on each side; below 6 px
    // either way no text fits.
    const auto boxW = w - 2.0f * s.textInset * w;
    const auto boxH = h - 2.0f * s.textInset * h;

    if (boxW <= 6.0f || boxH <= 6.0f)
        return 0.0f;

    const auto preferred = s.textHeight * h;
    // The height is textHeight * h when that lies strictly between 0 and 14, otherwise 14. It is
    // then limited by the box height and by 0.58 of the box width, and floored at 6. For example,
    // a 60 x 60 area with inset 0.1 gives a 48 px box; textHeight 0.3 gives 18, which is not below
    // 14, so 14; min(14, 48, 27.84) is 14.
    auto height = (preferred > 0.0f && preferred < 14.0f) ? preferred : 14.0f;
    height = juce::jmin (height, boxH, 0.58f * boxW);
    return juce::jmax (height, 6.0f);
}

void VectorKnobFace::drawValueText (juce::Graphics& g, const KnobStyle& s, const juce::String& rawText, bool enabled,
                                    float x, float y, float w, float h, juce::Font& font, float& fontHeight)
{
    const auto text = rawText.trim();

    // Blank text and the text "na" draw nothing.
    if (text.isEmpty() || text == "na")
        return;

    const auto height = valueTextHeight (s, w, h);

    if (height <= 0.0f)
        return;

    if (std::abs (height - fontHeight) > 0.05f)
    {
        font = font.withHeight (height);
        fontHeight = height;
    }

    const juce::Rectangle<float> box (x + s.textInset * w, y + s.textInset * h,
                                      w - 2.0f * s.textInset * w, h - 2.0f * s.textInset * h);
    const auto t = enabled ? 1.0f : 0.55f;
    // The shadow copy drops 1 px in boxes over 40 px tall and 0.6 px otherwise. A disabled knob
    // draws its text at 55% alpha. The last argument of drawFittedText keeps the text to one line.
    const auto shadowDrop = box.getHeight() > 40.0f ? 1.0f : 0.6f;

    g.setFont (font);
    g.setColour (s.textShadowColour.withMultipliedAlpha (t));
    g.drawFittedText (text, box.translated (0.0f, shadowDrop).toNearestInt(), juce::Justification::centred, 1);
    g.setColour (s.textColour.withMultipliedAlpha (t));
    g.drawFittedText (text, box.toNearestInt(), juce::Justification::centred, 1);
}

} // namespace torvix
