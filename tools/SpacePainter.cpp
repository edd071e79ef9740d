/*
 * Builds one of three procedural 3D scenes out of quads (floors, walls, pillars, arches, barrel
 * vaults, a coffered dome), takes a camera from a fixed table per space and shot, and composites
 * the picture in a fixed order. The order is fog fill, then the mirrored render with rippled rows
 * and a water tint when the scene has a water floor, then the direct render, a level stretch, and
 * finally 2D beams, glows and a vignette. The water layers come before the direct render so that
 * surfaces cover them and only uncovered, transparent pixels show the water. The random generator
 * is seeded from space and shot, so the same arguments give the same picture.
 */
#include "SpacePainter.h"
#include "Palette.h"
#include "SceneRenderer.h"

namespace resgen
{
namespace
{
    using Space = SpacePainter::Space;
    using Shot = SpacePainter::Shot;

    // View-space depth below which a point counts as behind or too close to the camera; beams and
    // glows are skipped then, so toScreen only ever receives points in front of it.
    constexpr float nearPlane = 0.05f;

    //==============================================================================================
    // Building blocks

    Face& addQuad (Scene& s, Vec3 a, Vec3 b, Vec3 c, Vec3 d, juce::Colour colour, Surface surface = Surface::plaster)
    {
        // Fields by position: outline, colour, a flag left false here (the sky and window faces
        // set it true), no decals, the surface, flat shading, no centre, not concave. Every caller
        // finishes with the returned reference before it adds another face.
        s.faces.push_back ({ { a, b, c, d }, colour, false, {}, surface, Curvature::flat, {}, false });
        return s.faces.back();
    }

    /** A horizontal rectangle split into tiles so that depth sorting stays correct. */
    void addFloor (Scene& s, float x0, float x1, float z0, float z1, float y, float tile, juce::Colour a, juce::Colour b,
                   Surface surface)
    {
        // Tile counts round up and are at least one; e.g. 25 units at tile 4 gives ceil(6.25) = 7
        // equal tiles about 3.57 wide, so no tile exceeds `tile`.
        auto nx = juce::jmax (1, (int) std::ceil ((x1 - x0) / tile));
        auto nz = juce::jmax (1, (int) std::ceil ((z1 - z0) / tile));
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < nz; ++k)
            {
                auto xa = x0 + (x1 - x0) * (float) i / (float) nx, xb = x0 + (x1 - x0) * (float) (i + 1) / (float) nx;
                auto za = z0 + (z1 - z0) * (float) k / (float) nz, zb = z0 + (z1 - z0) * (float) (k + 1) / (float) nz;
                // Checkerboard by the parity of i + k; where both colours are equal, as in the
                // large cistern, the floor looks uniform.
                addQuad (s, { xa, y, za }, { xb, y, za }, { xb, y, zb }, { xa, y, zb }, (i + k) % 2 == 0 ? a : b, surface);
            }
    }

    /** A vertical wall between two floor points, split into tiles. */
    void addWall (Scene& s, Vec3 from, Vec3 to, float y0, float y1, float tile, juce::Colour colour,
                  Surface surface = Surface::plaster)
    {
        // Only the x and z of from and to are used; heights come from y0 and y1, so the wall is
        // always vertical.
        auto length = (to - from).length();
        auto nu = juce::jmax (1, (int) std::ceil (length / tile));
        auto nv = juce::jmax (1, (int) std::ceil ((y1 - y0) / tile));
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
            {
                auto a = from + (to - from) * ((float) i / (float) nu);
                auto b = from + (to - from) * ((float) (i + 1) / (float) nu);
                auto ya = y0 + (y1 - y0) * (float) j / (float) nv, yb = y0 + (y1 - y0) * (float) (j + 1) / (float) nv;
                addQuad (s, { a.x, ya, a.z }, { b.x, ya, b.z }, { b.x, yb, b.z }, { a.x, yb, a.z }, colour, surface);
            }
    }

    /** A square pillar standing on the floor. */
    void addPillar (Scene& s, float x, float z, float half, float height, juce::Colour colour, Surface surface)
    {
        // Corners in order round the square, so each consecutive pair, wrapping from the last to
        // the first, gives one side; with tile 3 a pillar 8.3 high gets three rows per side.
        Vec3 corners[] { { x - half, 0, z - half }, { x + half, 0, z - half }, { x + half, 0, z + half }, { x - half, 0, z + half } };
        for (int i = 0; i < 4; ++i)
            addWall (s, corners[i], corners[(i + 1) % 4], 0.0f, height, 3.0f, colour, surface);
    }

    /** The arch between two pillars: its two faces from the springing line up to the top, and
        the curved underside between them, as thick as the pillars so that arches meeting over a
        pillar close up cleanly. */
    void addArch (Scene& s, Vec3 a, Vec3 b, float spring, float top, float thickness, juce::Colour colour, Surface surface)
    {
        // a and b must differ, since span divides below; every caller passes points at least one
        // arch span apart.
        auto span = (b - a).length();
        auto radius = span * 0.5f;
        auto direction = (b - a) * (1.0f / span);
        // Horizontal unit perpendicular to the arch line, scaled to half the thickness, so the two
        // faces sit at ± across.
        auto across = Vec3 { -direction.z, 0.0f, direction.x } * (thickness * 0.5f);
        constexpr int steps = 14;
        for (int i = 0; i < steps; ++i)
        {
            auto angle0 = juce::MathConstants<float>::pi * (float) i / steps;
            auto angle1 = juce::MathConstants<float>::pi * (float) (i + 1) / steps;
            // radius − radius·cos moves along the chord from a (angle 0) to b (angle π) while the
            // height follows the semicircle.
            auto p0 = a + direction * (radius - radius * std::cos (angle0));
            auto p1 = a + direction * (radius - radius * std::cos (angle1));
            // If the crown would rise above top, the curve is flattened at top; e.g. a
            // large-cistern arch spans 4.75 − 1.4 = 3.35, radius 1.675, crown 5.2 + 1.675 = 6.875,
            // below top 8.
            auto y0 = juce::jmin (top, spring + radius * std::sin (angle0));
            auto y1 = juce::jmin (top, spring + radius * std::sin (angle1));
            for (auto side : { 1.0f, -1.0f })
            {
                auto q0 = p0 + across * side, q1 = p1 + across * side;
                // The face runs from the curve up to top, filling the spandrel above the arch on
                // each side.
                addQuad (s, { q0.x, y0, q0.z }, { q1.x, y1, q1.z }, { q1.x, top, q1.z }, { q0.x, top, q0.z }, colour, surface);
            }
            auto f0 = p0 + across, f1 = p1 + across, k0 = p0 - across, k1 = p1 - across;
            // The underside is plastered: stone courses would not follow its curve.
            auto& soffit = addQuad (s, { f0.x, y0, f0.z }, { f1.x, y1, f1.z }, { k1.x, y1, k1.z }, { k0.x, y0, k0.z },
                                    colour, Surface::plaster);
            // Segments flattened at top keep flat shading; only those wholly below top get the
            // curved normal.
            if (y0 < top && y1 < top)
            {
                // Curved shading about the arch's axis; its normal points down towards that axis.
                soffit.curvature = Curvature::sphere;
                auto axis = a + direction * radius;
                // The centre lies at the midpoint of the chord at springing height, the centre of
                // the semicircle.
                soffit.centre = { axis.x, spring, axis.z };
                soffit.concave = true;
            }
        }
    }

    /** A barrel vault along z over x0..x1, springing at the given height. */
    void addBarrelVault (Scene& s, float x0, float x1, float z0, float z1, float spring, float segment, juce::Colour colour)
    {
        auto radius = (x1 - x0) * 0.5f;
        auto cx = (x0 + x1) * 0.5f;
        constexpr int steps = 8;
        // The 0.01 margin keeps float drift in z from adding a near-zero-width last strip; e.g. 72
        // stepped by 72/13 may end just under 72.
        for (float z = z0; z < z1 - 0.01f; z += segment)
        {
            // The last strip is cut to z1 when the length is not a whole number of segments.
            auto za = z, zb = juce::jmin (z1, z + segment);
            for (int i = 0; i < steps; ++i)
            {
                auto a0 = juce::MathConstants<float>::pi * (float) i / steps;
                auto a1 = juce::MathConstants<float>::pi * (float) (i + 1) / steps;
                // x = cx − radius·cos runs from x0 at angle 0 over the crown to x1 at π, so the
                // half-cylinder's axis lies along z at (cx, spring).
                Vec3 p0 { cx - radius * std::cos (a0), spring + radius * std::sin (a0), 0 };
                Vec3 p1 { cx - radius * std::cos (a1), spring + radius * std::sin (a1), 0 };
                auto& face = addQuad (s, { p0.x, p0.y, za }, { p1.x, p1.y, za }, { p1.x, p1.y, zb }, { p0.x, p0.y, zb }, colour);
                face.curvature = Curvature::cylinderZ;
                face.centre = { cx, spring, 0.0f };
                face.concave = true;
            }
        }
    }

    /** A soft beam of light between two screen points, drawn over the scene. */
    void drawBeam (juce::Graphics& g, juce::Point<float> from, float fromWidth, juce::Point<float> to, float toWidth,
                   juce::Colour colour)
    {
        auto axis = to - from;
        auto length = axis.getDistanceFromOrigin();
        // Shorter than a pixel: nothing to draw, and `across` below would divide by a near-zero
        // length.
        if (length < 1.0f)
            return;
        // Unit perpendicular on screen; the widths are half-widths, so the beam is 2·fromWidth
        // wide at its source.
        auto across = juce::Point<float> (-axis.y, axis.x) / length;
        juce::Path beam;
        beam.startNewSubPath (from + across * fromWidth);
        beam.lineTo (to + across * toWidth);
        beam.lineTo (to - across * toWidth);
        beam.lineTo (from - across * fromWidth);
        beam.closeSubPath();
        juce::ColourGradient fill (colour, from.x, from.y, colour.withAlpha (0.0f), to.x, to.y, false);
        // Full colour at the source, 55 % alpha at 60 % of the way, transparent at the far end.
        fill.addColour (0.6, colour.withMultipliedAlpha (0.55f));
        g.setGradientFill (fill);
        g.fillPath (beam);
    }

    void drawGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
    {
        // Radial gradient from full colour at the centre to transparent at `radius`, filling a
        // circle of that radius.
        juce::ColourGradient glow (colour, centre.x, centre.y, colour.withAlpha (0.0f), centre.x + radius, centre.y, true);
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    }

    /** The mirrored scene as still water shows it: each row shifted a little by slow ripples
        that grow towards the viewer. */
    void drawReflection (juce::Graphics& g, const juce::Image& mirrored, const Camera& camera)
    {
        // The horizon row is where a point on the water plane far ahead of the camera along world
        // +z projects, clamped to the image rows.
        auto horizon = juce::jlimit (0, mirrored.getHeight(),
                                     (int) camera.project ({ camera.position.x, 0.0f, camera.position.z + 1000.0f }).y);
        // Rows above the horizon are copied unshifted.
        g.drawImage (mirrored, 0, 0, mirrored.getWidth(), horizon, 0, 0, mirrored.getWidth(), horizon);
        for (int y = horizon; y < mirrored.getHeight(); ++y)
        {
            // 0 at the horizon rising to about 1 at the bottom row; jmax keeps the divisor at
            // least 1 when the horizon sits at the bottom.
            auto nearness = (float) (y - horizon) / juce::jmax (1.0f, camera.height - (float) horizon);
            // The two sines add to at most ±1.6, so the shift peaks near ±0.0064 of the width; at
            // width 1000 that is about 6 px on the nearest rows. It depends only on y, so it
            // repeats exactly.
            auto shift = camera.width * 0.004f * nearness
                         * (std::sin ((float) y * 0.21f) + 0.6f * std::sin ((float) y * 0.057f + 1.3f));
            // Each row is drawn one pixel high, offset sideways by its shift.
            g.drawImage (mirrored, juce::roundToInt (shift), y, mirrored.getWidth(), 1, 0, y, mirrored.getWidth(), 1);
        }
    }

    /** The water surface over the mirrored scene: a tint darkening towards the viewer and a few
        ripple lines that catch the light. */
    void drawWater (juce::Graphics& g, const Camera& camera, juce::Random& rng, juce::Colour tint)
    {
        auto horizon = camera.project ({ camera.position.x, 0.0f, camera.position.z + 1000.0f }).y;
        auto top = juce::jlimit (0.0f, camera.height, horizon);
        // The tint goes from 45 % alpha at the horizon to 80 % at the bottom, darkening towards
        // the viewer.
        juce::ColourGradient surface (tint.withAlpha (0.45f), 0.0f, top, tint.withAlpha (0.8f), 0.0f, camera.height, false);
        g.setGradientFill (surface);
        g.fillRect (0.0f, top, camera.width, camera.height - top);

        // 140 streaks. Raising the random value to 1.6 pulls them towards the horizon; lengths
        // span 1–15 % of the width, heights at least 1 px growing to 2.5 px near the bottom, alpha
        // 0.03–0.08. The rng calls come in a fixed order so a given seed always gives the same
        // streaks.
        for (int i = 0; i < 140; ++i)
        {
            auto y = top + (camera.height - top) * std::pow (rng.nextFloat(), 1.6f);
            auto depthScale = (y - top) / juce::jmax (1.0f, camera.height - top);
            auto length = camera.width * (0.02f + 0.08f * depthScale) * (0.5f + rng.nextFloat());
            auto x = rng.nextFloat() * camera.width;
            g.setColour (juce::Colours::white.withAlpha (0.03f + 0.05f * rng.nextFloat()));
            g.fillRect (x, y, length, juce::jmax (1.0f, 2.5f * depthScale));
        }
    }

    // Radial from clear at the centre to 55 % black at the corner distance, so corners get the
    // full darkening and edge midpoints less.
    void drawVignette (juce::Graphics& g, float w, float h)
    {
        juce::ColourGradient vignette (juce::Colours::transparentBlack, w * 0.5f, h * 0.5f,
                                       juce::Colours::black.withAlpha (0.55f), 0.0f, 0.0f, true);
        g.setGradientFill (vignette);
        g.fillRect (0.0f, 0.0f, w, h);
    }

    //==============================================================================================
    // The three spaces

    constexpr float oculusLatitude = 1.36f;    // radians: where the dome opens
    // Pillar columns stand at x = 0 and x = 4.75, so this is midway between them; cameras on this
    // x look straight down that aisle.
    constexpr float cisternoneWindowX = 2.375f; // between two rows of pillars
    const juce::Colour tuff { 0xff8a7c6c };      // warm volcanic stone
    const juce::Colour tuffDark { 0xff5f5549 };
    const juce::Colour plaster { 0xff8e8274 };   // lime plaster and terracotta lining
    const juce::Colour plasterDark { 0xff62594f };

    /** The round hall: a drum with niches under a coffered hemispherical dome with an oculus. */
    Scene templeScene()
    {
        Scene s;
        constexpr float radius = 10.75f, spring = 5.5f;
        constexpr int sectors = 32;
        // i = sectors gives angle 2π, the same point as i = 0, so the last quad closes the ring.
        auto ring = [] (float r, float y, int i) {
            auto a = juce::MathConstants<float>::twoPi * (float) i / sectors;
            return Vec3 { r * std::cos (a), y, r * std::sin (a) };
        };

        for (int i = 0; i < sectors; ++i)
        {
            // Drum in three courses; every fourth sector holds an arched niche.
            const float courses[] { 0.0f, 0.8f, 3.8f, spring };
            // Courses 0–0.8 (dark base), 0.8–3.8 and 3.8–5.5.
            for (int row = 0; row < 3; ++row)
            {
                auto& wall = addQuad (s, ring (radius, courses[row], i), ring (radius, courses[row], i + 1),
                                      ring (radius, courses[row + 1], i + 1), ring (radius, courses[row + 1], i),
                                      row == 0 ? tuffDark : tuff, Surface::ashlar);
                wall.curvature = Curvature::cylinderY;
                wall.concave = true;
                // Sectors 1, 5, …, 29: eight niches, all in the middle course.
                if (row == 1 && i % 4 == 1)
                {
                    Face niche { {}, juce::Colour (0xff2b2621), false, {}, Surface::recess, Curvature::cylinderY, {}, true };
                    auto at = [&] (float u, float y) {
                        auto a = juce::MathConstants<float>::twoPi * ((float) i + u) / sectors;
                        return Vec3 { radius * std::cos (a), y, radius * std::sin (a) };
                    };
                    // The outline starts with the sill at 15 % and 85 % of the sector at height
                    // 0.8, then the arc runs from u = 0.85 over a crown at 2.9 + 0.8 = 3.7 (below
                    // the course top 3.8) to u = 0.15; closing the polygon gives the vertical
                    // sides.
                    niche.points.push_back (at (0.15f, courses[1]));
                    niche.points.push_back (at (0.85f, courses[1]));
                    for (int k = 0; k <= 6; ++k)
                    {
                        auto angle = juce::MathConstants<float>::pi * (float) k / 6.0f;
                        niche.points.push_back (at (0.5f + 0.35f * std::cos (angle), 2.9f + 0.8f * std::sin (angle)));
                    }
                    // The niche is a decal on the middle-course wall face, not a face of its own.
                    wall.decals.push_back (niche);
                }
            }

            // Dome: rings of coffers up to the oculus.
            constexpr int rings = 9;
            for (int k = 0; k < rings; ++k)
            {
                // Nine bands of 1.36/9 ≈ 0.151 rad each from the springing up to the oculus.
                auto lat0 = oculusLatitude * (float) k / rings, lat1 = oculusLatitude * (float) (k + 1) / rings;
                auto corner = [&] (float lat, float sector) {
                    auto a = juce::MathConstants<float>::twoPi * sector / sectors;
                    // A point on the sphere of the drum's radius centred at (0, spring, 0), so the
                    // dome meets the drum's top edge.
                    return Vec3 { radius * std::cos (lat) * std::cos (a), spring + radius * std::sin (lat),
                                  radius * std::cos (lat) * std::sin (a) };
                };
                auto fi = (float) i;
                auto& cell = addQuad (s, corner (lat0, fi), corner (lat0, fi + 1), corner (lat1, fi + 1), corner (lat1, fi), tuff, Surface::ashlar);
                cell.curvature = Curvature::sphere;
                cell.centre = { 0.0f, spring, 0.0f };
                cell.concave = true;
                // The topmost ring, at the oculus rim, gets no coffer.
                if (k < rings - 1)
                {
                    auto inner = [&] (float u, float v) { return corner (lat0 + (lat1 - lat0) * v, fi + u); };
                    // The coffer is inset to 18–82 % across the sector and 20–80 % of the band's
                    // height.
                    cell.decals.push_back ({ { inner (0.18f, 0.2f), inner (0.82f, 0.2f), inner (0.82f, 0.8f), inner (0.18f, 0.8f) },
                                             tuffDark, false, {}, Surface::coffer, Curvature::sphere, { 0.0f, spring, 0.0f }, true });
                }
            }

            // Sky seen through the oculus.
            auto r = radius * std::cos (oculusLatitude);
            // With latitude 1.36 the rim radius is 10.75·cos 1.36 ≈ 2.25 and its height 5.5 +
            // 10.75·sin 1.36 ≈ 16.0.
            auto y = spring + radius * std::sin (oculusLatitude);
            // One triangle per sector from an apex 0.3 above the rim's centre makes a shallow cone
            // of sky closing the opening.
            s.faces.push_back ({ { { 0, y + 0.3f, 0 }, ring (r, y, i), ring (r, y, i + 1) }, palette::sunlight, true, {}, Surface::recess, Curvature::flat, {}, false });
        }

        // No floor face is added; paint draws the reflection and water tint wherever the direct
        // render leaves pixels uncovered.
        s.waterFloor = true; // shallow water covers the floor
        // Daylight through the oculus washes down the dome and the drum.
        s.lights.push_back ({ { 0.0f, spring + radius * 0.55f, 0.0f }, palette::sunlight, 2.2f, 8.0f });
        s.ambient = juce::Colour (0xff34373c);
        s.fog = juce::Colour (0xff0f1011);
        s.fogDensity = 0.03f;
        return s;
    }

    /** The long cistern: four rows of pillars, five naves under barrel vaults, along z. */
    Scene piscinaScene()
    {
        Scene s;
        constexpr float width = 25.0f, length = 72.0f, spring = 10.5f;
        // bay = 72/13 ≈ 5.54 and nave = 5.
        constexpr float halfWidth = width * 0.5f, bay = length / 13.0f, nave = width / 5.0f;

        addFloor (s, -halfWidth, halfWidth, 0.0f, length, 0.0f, 4.0f, juce::Colour (0xff4e4640), juce::Colour (0xff4a423c), Surface::floor);
        addWall (s, { -halfWidth, 0, 0 }, { -halfWidth, 0, length }, 0.0f, spring, 4.0f, plasterDark);
        addWall (s, { halfWidth, 0, 0 }, { halfWidth, 0, length }, 0.0f, spring, 4.0f, plasterDark);
        // The end wall rises to spring + nave/2 = 13, the crown of the 2.5-radius vaults.
        addWall (s, { -halfWidth, 0, length }, { halfWidth, 0, length }, 0.0f, spring + nave * 0.5f, 4.0f, plasterDark);

        for (int n = 0; n < 5; ++n)
            addBarrelVault (s, -halfWidth + nave * (float) n, -halfWidth + nave * (float) (n + 1), 0.0f, length, spring,
                            bay, plaster);

        // Pillar rows at x = −7.5, −2.5, 2.5 and 7.5, the boundaries between the five naves.
        for (int row = 1; row <= 4; ++row)
        {
            auto x = -halfWidth + nave * (float) row;
            for (int k = 1; k <= 12; ++k)
            {
                auto z = bay * (float) k;
                // Pillars reach spring − 2.2 = 8.3; the arches fill 8.3 to 10.5, where the vaults
                // begin.
                addPillar (s, x, z, 0.65f, spring - 2.2f, plaster, Surface::plaster);
                // The forward arch from pillar 12 ends at z = 72, the far wall, and the backward
                // arch from pillar 1 starts at z = 0.
                addArch (s, { x, 0, z + 0.65f }, { x, 0, z + bay - 0.65f }, spring - 2.2f, spring, 1.3f, plaster, Surface::plaster);
                addArch (s, { x, 0, z - bay + 0.65f }, { x, 0, z - 0.65f }, spring - 2.2f, spring, 1.3f, plaster, Surface::plaster);
            }
        }

        // Openings in the vault let in shafts of afternoon light.
        for (auto z : { 22.0f, 47.0f })
            s.lights.push_back ({ { -2.5f, spring + 2.0f, z }, palette::orangeLight, 5.5f, 7.0f });
        // Daylight from the entrance stairs behind the viewer.
        s.lights.push_back ({ { 4.0f, 4.0f, -2.0f }, palette::sunlight, 1.7f, 9.0f });
        s.ambient = juce::Colour (0xff1e2024);
        s.fog = juce::Colour (0xff141210);
        s.fogDensity = 0.028f;
        s.stainHeight = 3.2f; // the old water line on the plaster
        return s;
    }

    /** The large cistern: a grid of pillars and arches standing in still water, a lunette
        window in the far wall. */
    Scene cisternoneScene()
    {
        Scene s;
        constexpr float width = 38.0f, length = 42.0f, spring = 5.2f, top = 8.0f;
        constexpr float halfWidth = width * 0.5f;
        constexpr int columns = 7, rows = 8;
        // dx = 38/8 = 4.75 and dz = 42/9 ≈ 4.67.
        auto dx = width / (columns + 1), dz = length / (rows + 1);

        // Called with height top + 0.6 = 8.6, this is the flat ceiling over the arches, not a
        // floor; the walls rise to the same height.
        addFloor (s, -halfWidth, halfWidth, 0.0f, length, top + 0.6f, 5.0f, juce::Colour (0xff3b3935), juce::Colour (0xff3b3935), Surface::plaster);
        addWall (s, { -halfWidth, 0, 0 }, { -halfWidth, 0, length }, 0.0f, top + 0.6f, 4.0f, plasterDark);
        addWall (s, { halfWidth, 0, 0 }, { halfWidth, 0, length }, 0.0f, top + 0.6f, 4.0f, plasterDark);
        addWall (s, { -halfWidth, 0, length }, { halfWidth, 0, length }, 0.0f, top + 0.6f, 4.0f, plasterDark);

        for (int c = 1; c <= columns; ++c)
            for (int r = 1; r <= rows; ++r)
            {
                auto x = -halfWidth + dx * (float) c, z = dz * (float) r;
                addPillar (s, x, z, 0.7f, top, plaster, Surface::ashlar);
                // Arches join neighbouring pillars only; none run from the outer pillars to the
                // walls.
                if (c < columns)
                    addArch (s, { x + 0.7f, 0, z }, { x + dx - 0.7f, 0, z }, spring, top, 1.4f, plaster, Surface::ashlar);
                if (r < rows)
                    addArch (s, { x, 0, z + 0.7f }, { x, 0, z + dz - 0.7f }, spring, top, 1.4f, plaster, Surface::ashlar);
            }

        // Lunette window high in the far wall, on the axis of the middle aisle.
        Face window { {}, palette::sunlight, true, {}, Surface::recess, Curvature::flat, {}, false };
        for (int i = 0; i <= 12; ++i)
        {
            auto a = juce::MathConstants<float>::pi * (float) i / 12.0f;
            // A half disc of 13 points centred on the aisle, radius 1.8, base 5.6, crown 7.2, set
            // 0.05 in front of the far wall so it is not hidden by the wall at the same depth.
            window.points.push_back ({ cisternoneWindowX + 1.8f * std::cos (a), 5.6f + 1.6f * std::sin (a), length - 0.05f });
        }
        s.faces.push_back (window);
        // This light stands 2 units in front of the window.
        s.lights.push_back ({ { cisternoneWindowX, 6.0f, length - 2.0f }, palette::orangeLight, 7.0f, 10.0f });
        s.lights.push_back ({ { -8.0f, 7.8f, 18.0f }, palette::orangeLight, 2.5f, 9.0f });
        s.lights.push_back ({ { 9.0f, 7.8f, 9.0f }, palette::sunlight, 1.6f, 8.0f });
        s.waterFloor = true;
        s.stainHeight = 1.4f;
        s.ambient = juce::Colour (0xff383b40);
        s.fog = juce::Colour (0xff15130f);
        s.fogDensity = 0.03f;
        return s;
    }

    // One camera pose per space and shot; focal goes straight to Camera.
    struct ShotSetup
    {
        Vec3 position;
        float yawDegrees, pitchDegrees, focal;
        // Only templeOfMercury shots fill this; paint adds a light there and aims the beam at it.
        Vec3 sun; // where the light patch falls (temple) or unused
    };

    ShotSetup setupFor (Space space, Shot shot)
    {
        switch (space)
        {
            case Space::templeOfMercury:
                switch (shot)
                {
                    case Shot::modelA:     return { { 0.0f, 1.8f, -8.5f }, 0.0f, 24.0f, 0.42f, { 3.0f, 0.4f, 8.0f } };
                    case Shot::modelB:     return { { -5.0f, 1.2f, -6.0f }, 28.0f, 30.0f, 0.40f, { -6.0f, 0.4f, 6.5f } };
                    case Shot::background: return { { 0.0f, 2.5f, -9.0f }, 0.0f, 20.0f, 0.45f, { 2.0f, 0.4f, 8.5f } };
                    case Shot::photo1:     return { { 0.0f, 1.6f, -2.0f }, 0.0f, 62.0f, 0.55f, { 3.0f, 0.4f, 8.0f } };
                    case Shot::photo2:     return { { 3.0f, 2.0f, -7.0f }, -15.0f, 10.0f, 0.55f, { -2.0f, 0.4f, 9.0f } };
                    case Shot::photo3:     return { { -2.0f, 0.7f, -8.0f }, 10.0f, 2.0f, 0.6f, { 4.0f, 0.4f, 8.0f } };
                }
                break;
            case Space::piscinaMirabilis:
                switch (shot)
                {
                    case Shot::modelA:     return { { 0.0f, 1.8f, 0.5f }, 0.0f, 8.0f, 0.42f, {} };
                    case Shot::modelB:     return { { -10.0f, 1.7f, 2.5f }, 24.0f, 10.0f, 0.45f, {} };
                    case Shot::background: return { { 0.0f, 2.0f, 0.8f }, 0.0f, 6.0f, 0.42f, {} };
                    case Shot::photo1:     return { { 0.0f, 1.6f, 8.3f }, 6.0f, 38.0f, 0.6f, {} };
                    case Shot::photo2:     return { { 5.0f, 1.8f, 4.0f }, -8.0f, 4.0f, 0.6f, {} };
                    case Shot::photo3:     return { { -10.0f, 1.5f, 14.0f }, 70.0f, 12.0f, 0.55f, {} };
                }
                break;
            case Space::cisternone:
                switch (shot)
                {
                    case Shot::modelA:     return { { 2.375f, 1.6f, 0.3f }, 0.0f, 6.0f, 0.38f, {} };
                    case Shot::modelB:     return { { 2.375f, 0.6f, 14.0f }, 0.0f, 18.0f, 0.4f, {} };
                    case Shot::background: return { { 2.375f, 1.8f, 0.6f }, 0.0f, 4.0f, 0.42f, {} };
                    case Shot::photo1:     return { { 7.1f, 1.2f, 1.5f }, -10.0f, 3.0f, 0.55f, {} };
                    case Shot::photo2:     return { { -2.375f, 1.0f, 7.0f }, 22.0f, 14.0f, 0.6f, {} };
                    case Shot::photo3:     return { { 2.375f, 1.2f, 11.7f }, 0.0f, 24.0f, 0.6f, {} };
                }
                break;
        }
        // An enum value outside the listed cases falls through to a zero-initialised setup.
        return {};
    }
}

juce::Image SpacePainter::paint (Space space, Shot shot, int width, int height)
{
    // RGB without alpha, cleared at creation, so the finished picture is opaque even where the
    // renders are transparent.
    juce::Image picture (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (picture);

    auto setup = setupFor (space, shot);
    // Camera takes position, yaw, pitch, focal, width, height in that order, angles in radians.
    Camera camera { setup.position, juce::degreesToRadians (setup.yawDegrees), juce::degreesToRadians (setup.pitchDegrees),
                    setup.focal, (float) width, (float) height };
    // Tall pictures keep the same field of view across their height.
    if (height > width)
        camera.focal *= (float) height / (float) width * 0.75f;

    // Any space other than the first two gets the large cistern.
    auto scene = space == Space::templeOfMercury ? templeScene()
               : space == Space::piscinaMirabilis ? piscinaScene()
                                                  : cisternoneScene();
    // The temple's light patch on the floor becomes a real light at the shot's sun point.
    if (space == Space::templeOfMercury)
        scene.lights.push_back ({ setup.sun, palette::orangeLight, 7.0f, 3.0f });

    // Fog colour is the backdrop where neither a surface nor water covers a pixel.
    g.fillAll (scene.fog);
    // Shot values stay below 16, so every space and shot pair gets its own seed.
    juce::Random rng (0x5eed + (int) space * 16 + (int) shot);
    if (scene.waterFloor)
    {
        // Reset before the mirrored render so its rows are drawn fully opaque whatever fill state
        // came before.
        g.setOpacity (1.0f);
        drawReflection (g, SceneRenderer::render (scene, camera, true), camera);
        drawWater (g, camera, rng, palette::water);
    }
    g.setOpacity (1.0f); // images are drawn with the context's opacity: the ripples left it low
    g.drawImageAt (SceneRenderer::render (scene, camera, false), 0, 0);
    // Stretched after the scene layers and before the overlays, so beams, glows and vignette keep
    // their set strength: the darkest 0.5 % and brightest 1 %, gamma 0.8.
    SceneRenderer::stretchLevels (picture, 0.005f, 0.01f, 0.8f);

    // Light shafts and glows over the geometry.
    auto size = (float) juce::jmax (width, height);
    switch (space)
    {
        case Space::templeOfMercury:
        {
            // Must match templeScene's spring 5.5 and radius 10.75; changing the dome there
            // without changing this moves the beam off the oculus.
            Vec3 oculus { 0.0f, 5.5f + 10.75f * std::sin (oculusLatitude), 0.0f };
            auto from = camera.toView (oculus), to = camera.toView (setup.sun);
            // The beam needs both ends in front of the camera; the oculus glow below needs only
            // the oculus.
            if (from.z > nearPlane && to.z > nearPlane)
            {
                drawBeam (g, camera.toScreen (from), size * 0.035f, camera.toScreen (to), size * 0.09f,
                          palette::sunlight.withAlpha (0.22f));
                drawGlow (g, camera.toScreen (to), size * 0.12f, palette::orangeLight.withAlpha (0.35f));
            }
            if (from.z > nearPlane)
                drawGlow (g, camera.toScreen (from), size * 0.08f, palette::sunlight.withAlpha (0.5f));
            break;
        }
        case Space::piscinaMirabilis:
            for (const auto& light : scene.lights)
            {
                // Every light in the scene, the entrance daylight included, gets a beam slanting
                // to a floor point 3 along x and 4 along z from it.
                auto from = camera.toView (light.position), to = camera.toView ({ light.position.x + 3.0f, 0.0f, light.position.z + 4.0f });
                if (from.z > nearPlane && to.z > nearPlane)
                    drawBeam (g, camera.toScreen (from), size * 0.01f, camera.toScreen (to), size * 0.05f,
                              palette::orangeLight.withAlpha (0.16f));
            }
            break;
        case Space::cisternone:
        {
            // A point near the window's centre (between base 5.6 and crown 7.2), just in front of
            // the far wall.
            auto window = camera.toView ({ cisternoneWindowX, 6.2f, 41.9f });
            if (window.z > nearPlane)
            {
                drawGlow (g, camera.toScreen (window), size * 0.12f, palette::orangeLight.withAlpha (0.35f));
                // The same point mirrored in y = 0, checked only when the window itself is
                // visible.
                auto reflection = camera.toView ({ cisternoneWindowX, -6.2f, 41.9f });
                if (reflection.z > nearPlane)
                    drawGlow (g, camera.toScreen (reflection), size * 0.1f, palette::orange.withAlpha (0.18f));
            }
            break;
        }
    }

    // Last, so the darkening also covers the beams and glows.
    drawVignette (g, (float) width, (float) height);
    return picture;
}
}
