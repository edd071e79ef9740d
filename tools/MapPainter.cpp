#include "MapPainter.h"
#include "Palette.h"

namespace resgen
{
namespace
{
    struct LonLat { float lon, lat; };

    // Simplified coastlines and borders, degrees east and north.
    const LonLat mainland[] {
        { 7.5f, 43.8f }, { 8.2f, 43.9f }, { 8.9f, 44.4f }, { 9.8f, 44.1f }, { 10.3f, 43.55f }, { 10.5f, 42.95f },
        { 11.2f, 42.45f }, { 11.8f, 42.1f }, { 12.3f, 41.75f }, { 12.6f, 41.45f }, { 13.05f, 41.23f }, { 13.55f, 41.2f },
        { 14.0f, 40.95f }, { 14.25f, 40.82f }, { 14.35f, 40.62f }, { 14.75f, 40.68f }, { 14.95f, 40.25f }, { 15.6f, 40.07f },
        { 15.8f, 39.7f }, { 16.05f, 39.35f }, { 16.2f, 38.95f }, { 15.85f, 38.65f }, { 15.65f, 38.2f }, { 15.7f, 37.95f },
        { 16.05f, 37.93f }, { 16.55f, 38.45f }, { 16.6f, 38.8f }, { 17.15f, 39.05f }, { 17.1f, 39.4f }, { 16.5f, 39.75f },
        { 16.9f, 40.4f }, { 17.25f, 40.47f }, { 17.98f, 40.05f }, { 18.36f, 39.8f }, { 18.5f, 40.15f }, { 17.95f, 40.64f },
        { 16.87f, 41.13f }, { 16.0f, 41.45f }, { 15.92f, 41.63f }, { 16.18f, 41.88f }, { 15.55f, 41.92f }, { 15.0f, 42.0f },
        { 14.2f, 42.47f }, { 13.9f, 42.9f }, { 13.5f, 43.62f }, { 12.57f, 44.06f }, { 12.25f, 44.42f }, { 12.5f, 44.95f },
        { 12.33f, 45.44f }, { 13.0f, 45.65f }, { 13.75f, 45.65f }, { 13.6f, 46.0f }, { 13.7f, 46.5f }, { 12.7f, 46.65f },
        { 12.4f, 47.05f }, { 11.5f, 47.0f }, { 11.0f, 46.8f }, { 10.45f, 46.55f }, { 10.1f, 46.25f }, { 9.3f, 46.5f },
        { 8.9f, 45.95f }, { 8.4f, 46.45f }, { 7.85f, 45.95f }, { 7.0f, 45.9f }, { 6.85f, 45.6f }, { 7.1f, 45.2f },
        { 6.65f, 44.9f }, { 6.95f, 44.45f }, { 7.5f, 43.8f } };
    const LonLat sicily[] {
        { 12.4f, 37.8f }, { 12.7f, 38.15f }, { 13.35f, 38.2f }, { 14.5f, 38.05f }, { 15.65f, 38.27f }, { 15.25f, 37.8f },
        { 15.1f, 37.5f }, { 15.3f, 37.0f }, { 15.1f, 36.65f }, { 14.5f, 36.8f }, { 13.5f, 37.2f }, { 12.6f, 37.6f } };
    const LonLat sardinia[] {
        { 9.2f, 41.25f }, { 9.75f, 40.9f }, { 9.7f, 40.1f }, { 9.6f, 39.2f }, { 9.1f, 39.2f }, { 8.6f, 38.9f },
        { 8.4f, 39.1f }, { 8.5f, 39.8f }, { 8.45f, 40.3f }, { 8.2f, 40.6f }, { 8.2f, 40.95f }, { 8.8f, 40.95f } };

    constexpr LonLat naplesBay { 14.08f, 40.82f }; // Baia and Bacoli, west of Naples
    constexpr LonLat livornoTown { 10.31f, 43.55f };

    // Equirectangular projection around 42 N, fitted into a square with a margin.
    constexpr float lonMin = 6.4f, latMax = 47.3f, spanDegrees = 12.4f;
    const float lonScale = std::cos (juce::degreesToRadians (42.0f));

    juce::Point<float> project (LonLat p, float size)
    {
        auto scale = size / spanDegrees;
        auto xOffset = (spanDegrees - (18.6f - lonMin) * lonScale) * 0.5f;
        return { ((p.lon - lonMin) * lonScale + xOffset) * scale, (latMax - p.lat) * scale };
    }

    template <size_t N>
    juce::Path outline (const LonLat (&points)[N], float size)
    {
        juce::Path p;
        p.startNewSubPath (project (points[0], size));
        for (size_t i = 1; i < N; ++i)
            p.lineTo (project (points[i], size));
        p.closeSubPath();
        return p.createPathWithRoundedCorners (size * 0.004f);
    }
}

juce::Image MapPainter::paint (Place place, int size)
{
    juce::Image picture (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    auto s = (float) size;

    juce::Path land;
    land.addPath (outline (mainland, s));
    land.addPath (outline (sicily, s));
    land.addPath (outline (sardinia, s));

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillPath (land, juce::AffineTransform::translation (s * 0.006f, s * 0.008f));
    g.setColour (juce::Colour (0xff3c3e40));
    g.fillPath (land);
    g.setColour (juce::Colour (0xff1c1d1e));
    g.strokePath (land, juce::PathStrokeType (juce::jmax (1.0f, s * 0.004f)));

    auto centre = project (place == Place::naples ? naplesBay : livornoTown, s);
    auto r = s * 0.022f;
    g.setColour (palette::orange.withAlpha (0.3f));
    g.fillEllipse (juce::Rectangle<float> (r * 4.4f, r * 4.4f).withCentre (centre));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (r * 2.5f, r * 2.5f).withCentre (centre));
    g.setColour (palette::orange);
    g.fillEllipse (juce::Rectangle<float> (r * 1.8f, r * 1.8f).withCentre (centre));
    return picture;
}
}
