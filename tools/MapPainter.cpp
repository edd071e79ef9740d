/*
 * Builds the map from fixed longitude and latitude tables. Each outline is projected to pixels
 * with an equirectangular projection and closed into a path with rounded corners. The main
 * outlines and the islet circles are gathered into one compound land path, which gets an offset
 * shadow, a diagonal gradient fill and a dark stroke, all from that one path. The neighbouring
 * outline is filled faintly beforehand, outside that path, and a three-ring marker is drawn last
 * at the chosen place. Every position scales with the requested side, so the same tables serve any
 * size.
 */
#include "MapPainter.h"
#include "Palette.h"

namespace resgen
{
namespace
{
    // Longitude first, because it becomes x and latitude becomes y.
    struct LonLat { float lon, lat; };

    // Coastlines and borders, degrees east and north, at about 10 km detail.
    const LonLat mainland[] {
        { 7.53f, 43.78f }, { 7.9f, 43.85f }, { 8.2f, 43.95f }, { 8.45f, 44.28f }, { 8.93f, 44.41f }, { 9.2f, 44.33f },
        { 9.5f, 44.2f }, { 9.83f, 44.07f }, { 10.05f, 44.0f }, { 10.25f, 43.85f }, { 10.3f, 43.55f }, { 10.5f, 43.3f },
        { 10.52f, 42.95f }, { 10.75f, 42.9f }, { 10.95f, 42.75f }, { 11.1f, 42.55f }, { 11.25f, 42.42f }, { 11.6f, 42.28f },
        { 11.8f, 42.05f }, { 12.2f, 41.85f }, { 12.35f, 41.7f }, { 12.62f, 41.45f }, { 12.9f, 41.3f }, { 13.05f, 41.22f },
        { 13.35f, 41.28f }, { 13.57f, 41.21f }, { 13.9f, 41.1f }, { 14.05f, 40.85f }, { 14.25f, 40.83f }, { 14.48f, 40.75f },
        { 14.33f, 40.58f }, { 14.6f, 40.62f }, { 14.78f, 40.66f }, { 14.95f, 40.45f }, { 14.98f, 40.25f }, { 15.28f, 40.03f },
        { 15.65f, 40.0f }, { 15.8f, 39.75f }, { 15.95f, 39.45f }, { 16.05f, 39.1f }, { 16.15f, 38.8f }, { 15.85f, 38.63f },
        { 15.85f, 38.45f }, { 15.65f, 38.25f }, { 15.65f, 38.0f }, { 15.8f, 37.92f }, { 16.05f, 37.93f }, { 16.3f, 38.2f },
        { 16.55f, 38.45f }, { 16.6f, 38.8f }, { 17.1f, 38.9f }, { 17.2f, 39.05f }, { 17.1f, 39.35f }, { 16.8f, 39.6f },
        { 16.5f, 39.75f }, { 16.6f, 40.05f }, { 16.85f, 40.4f }, { 17.2f, 40.47f }, { 17.5f, 40.3f }, { 17.95f, 40.05f },
        { 18.05f, 39.92f }, { 18.35f, 39.8f }, { 18.5f, 40.05f }, { 18.52f, 40.15f }, { 18.0f, 40.63f }, { 17.6f, 40.8f },
        { 17.1f, 41.1f }, { 16.6f, 41.25f }, { 16.2f, 41.4f }, { 15.92f, 41.6f }, { 16.15f, 41.75f }, { 16.18f, 41.88f },
        { 15.95f, 41.95f }, { 15.6f, 41.93f }, { 15.2f, 41.92f }, { 14.95f, 42.0f }, { 14.7f, 42.1f }, { 14.22f, 42.47f },
        { 13.95f, 42.8f }, { 13.85f, 43.0f }, { 13.75f, 43.25f }, { 13.5f, 43.62f }, { 13.2f, 43.75f }, { 12.9f, 43.92f },
        { 12.6f, 44.05f }, { 12.4f, 44.25f }, { 12.28f, 44.5f }, { 12.3f, 44.85f }, { 12.52f, 44.95f }, { 12.35f, 45.15f },
        { 12.3f, 45.35f }, { 12.55f, 45.5f }, { 12.95f, 45.62f }, { 13.1f, 45.72f }, { 13.5f, 45.72f }, { 13.77f, 45.62f },
        { 13.62f, 45.95f }, { 13.55f, 46.2f }, { 13.7f, 46.52f }, { 13.2f, 46.58f }, { 12.7f, 46.65f }, { 12.4f, 46.75f },
        { 12.2f, 47.05f }, { 11.75f, 46.97f }, { 11.5f, 47.0f }, { 11.15f, 46.95f }, { 10.9f, 46.8f }, { 10.45f, 46.9f },
        { 10.45f, 46.55f }, { 10.15f, 46.45f }, { 10.05f, 46.23f }, { 9.5f, 46.32f }, { 9.28f, 46.5f }, { 9.0f, 46.1f },
        { 8.85f, 46.0f }, { 8.75f, 46.1f }, { 8.45f, 46.3f }, { 8.45f, 46.45f }, { 8.1f, 46.25f }, { 7.85f, 45.93f },
        { 7.55f, 45.98f }, { 7.05f, 45.9f }, { 6.8f, 45.75f }, { 7.1f, 45.3f }, { 6.65f, 45.1f }, { 7.0f, 44.85f },
        { 6.95f, 44.5f }, { 6.85f, 44.35f }, { 7.2f, 44.15f }, { 7.55f, 44.1f }, { 7.6f, 43.9f } };
    // Each table is one closed outline; outline() joins the last point back to the first, so the
    // first point is not repeated at the end.
    const LonLat sicily[] {
        { 12.42f, 37.8f }, { 12.55f, 38.05f }, { 12.75f, 38.18f }, { 13.1f, 38.2f }, { 13.35f, 38.12f }, { 13.7f, 38.0f },
        { 14.05f, 38.02f }, { 14.6f, 38.08f }, { 15.1f, 38.15f }, { 15.65f, 38.27f }, { 15.4f, 37.95f }, { 15.25f, 37.75f },
        { 15.1f, 37.5f }, { 15.25f, 37.25f }, { 15.2f, 37.0f }, { 15.1f, 36.7f }, { 15.05f, 36.67f }, { 14.7f, 36.72f },
        { 14.4f, 36.85f }, { 14.0f, 37.05f }, { 13.55f, 37.25f }, { 13.0f, 37.5f }, { 12.65f, 37.58f } };
    const LonLat sardinia[] {
        { 9.2f, 41.25f }, { 9.5f, 41.15f }, { 9.7f, 40.95f }, { 9.8f, 40.55f }, { 9.7f, 40.2f }, { 9.65f, 39.85f },
        { 9.6f, 39.5f }, { 9.55f, 39.15f }, { 9.2f, 39.2f }, { 9.0f, 39.1f }, { 8.65f, 38.88f }, { 8.4f, 39.1f },
        { 8.45f, 39.4f }, { 8.5f, 39.7f }, { 8.4f, 40.0f }, { 8.5f, 40.3f }, { 8.35f, 40.55f }, { 8.2f, 40.6f },
        { 8.15f, 40.9f }, { 8.3f, 40.85f }, { 8.6f, 40.95f }, { 8.85f, 40.95f }, { 9.0f, 41.1f } };
    const LonLat elba[] {
        { 10.1f, 42.8f }, { 10.25f, 42.83f }, { 10.43f, 42.82f }, { 10.42f, 42.72f }, { 10.25f, 42.73f }, { 10.1f, 42.75f } };
    // Neighbouring land drawn faintly, so that the coast reads in context.
    const LonLat corsica[] {
        { 9.35f, 43.0f }, { 9.45f, 42.7f }, { 9.55f, 42.1f }, { 9.4f, 41.7f }, { 9.2f, 41.4f }, { 8.85f, 41.55f },
        { 8.6f, 41.9f }, { 8.6f, 42.3f }, { 8.75f, 42.6f }, { 9.25f, 42.7f } };

    // Islands too small for an outline are drawn as circles, with their radius given in
    // kilometres.
    struct Islet { LonLat at; float radiusKm; };
    const Islet islets[] {
        { { 13.9f, 40.73f }, 4.0f },   // Ischia
        { { 14.23f, 40.55f }, 2.5f },  // Capri
        { { 10.9f, 42.36f }, 2.5f },   // Giglio
        { { 14.95f, 38.48f }, 3.0f },  // Lipari
        { { 14.84f, 38.56f }, 2.5f },  // Salina
        { { 14.96f, 38.4f }, 2.0f },   // Vulcano
        { { 15.21f, 38.79f }, 2.0f },  // Stromboli
        { { 12.33f, 37.98f }, 3.0f },  // Favignana
        { { 11.95f, 36.78f }, 4.0f },  // Pantelleria
        { { 12.6f, 35.5f }, 3.0f },    // Lampedusa
        { { 8.3f, 39.15f }, 3.5f },    // San Pietro
        { { 9.4f, 41.23f }, 2.5f },    // La Maddalena
    };

    // The two marker positions, chosen by Place in paint.
    constexpr LonLat naplesBay { 14.08f, 40.82f }; // Baia and Bacoli, west of Naples
    constexpr LonLat livornoTown { 10.31f, 43.55f };

    // Equirectangular projection around 42 N, fitted into a square with a margin.
    constexpr float lonMin = 6.4f, latMax = 47.3f, spanDegrees = 12.4f;
    // cos 42 degrees, about 0.743, shrinks a degree of longitude to its east-west length at that
    // latitude, so shapes are not stretched sideways.
    const float lonScale = std::cos (juce::degreesToRadians (42.0f));

    // Fits 12.4 degrees of latitude to the full side, with y growing southward from 47.3 N. The
    // longitude span 6.4 to 18.6 E becomes 12.2 x 0.743, about 9.07, so xOffset is about (12.4 -
    // 9.07) / 2 = 1.67, centring it. At size 1000, one degree is about 80.6 px.
    juce::Point<float> project (LonLat p, float size)
    {
        auto scale = size / spanDegrees;
        auto xOffset = (spanDegrees - (18.6f - lonMin) * lonScale) * 0.5f;
        return { ((p.lon - lonMin) * lonScale + xOffset) * scale, (latMax - p.lat) * scale };
    }

    // N is deduced from the array, so every table is passed without a separate count. The rounded
    // corners, at 0.3% of the side, soften the polyline's sharp joints.
    template <size_t N>
    juce::Path outline (const LonLat (&points)[N], float size)
    {
        juce::Path p;
        p.startNewSubPath (project (points[0], size));
        for (size_t i = 1; i < N; ++i)
            p.lineTo (project (points[i], size));
        p.closeSubPath();
        return p.createPathWithRoundedCorners (size * 0.003f);
    }
}

juce::Image MapPainter::paint (Place place, int size)
{
    // The true argument clears the image, so everything not painted stays transparent.
    juce::Image picture (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    auto s = (float) size;

    juce::Path land;
    land.addPath (outline (mainland, s));
    land.addPath (outline (sicily, s));
    land.addPath (outline (sardinia, s));
    land.addPath (outline (elba, s));
    // Uses 111 km per degree of latitude. At size 1000 this is 1000 / 12.4 / 111, about 0.73
    // px/km.
    const auto pixelsPerKm = s / spanDegrees / 111.0f;
    for (const auto& islet : islets)
    {
        // The floor keeps tiny islets visible. At size 1000, Ischia's 4 km gives about 2.9 px, so
        // the 4 px minimum (0.004 x 1000) wins.
        auto r = juce::jmax (s * 0.004f, islet.radiusKm * pixelsPerKm);
        // Adding the circles to land gives them the same shadow, fill and stroke as the
        // coastlines.
        land.addEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (project (islet.at, s)));
    }

    // Corsica is drawn apart from land, so it gets no shadow or stroke and sits faintly behind the
    // rest.
    g.setColour (juce::Colour (0xff3c3e40).withAlpha (0.22f));
    g.fillPath (outline (corsica, s));

    g.setColour (juce::Colours::black.withAlpha (0.22f));
    // The shadow is the same land path shifted right and down, drawn before the fill so only its
    // offset edge shows.
    g.fillPath (land, juce::AffineTransform::translation (s * 0.005f, s * 0.007f));
    // A gentle light from the north-west gives the land a finished, printed look.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4c4f), 0.0f, 0.0f, juce::Colour (0xff2f3133), s, s, false));
    g.fillPath (land);
    g.setColour (juce::Colour (0xff1c1d1e));
    // The stroke is at least 1 pixel so small maps keep a visible coastline.
    g.strokePath (land, juce::PathStrokeType (juce::jmax (1.0f, s * 0.003f), juce::PathStrokeType::curved));

    // Any value other than naples marks the Livorno point.
    auto centre = project (place == Place::naples ? naplesBay : livornoTown, s);
    // Three concentric discs with diameters of 4.4, 2.5 and 1.8 times r: a translucent orange
    // halo, a white ring and an orange dot. At size 1000, r is 22 px.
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
