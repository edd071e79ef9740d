/*
 * Renders a Scene into a JUCE image. Every face, and then every decal, is first rasterised into an
 * oversampled depth buffer that keeps the nearest face for each sample. Each covered sample is
 * then unprojected to a world point and shaded with ambient light, the point lights, a procedural
 * texture and fog. The textures come from hash-based value noise, so the same scene and camera
 * always give the same pixels. The mirrored pass draws the reflection in a water floor by flipping
 * y and leaving out the water plane itself. stretchLevels is a separate step that remaps
 * brightness between histogram percentiles.
 */
#include "SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace resgen
{
namespace
{
    //==============================================================================================
    // Deterministic value noise

    float hash (int x, int y, int z)
    {
        // Coordinates are mixed as unsigned 32-bit values, where overflow wraps by definition, so
        // negative cells hash as well as positive ones.
        auto h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u + (uint32_t) z * 3266489917u + 0x9e3779b9u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        // The low 24 bits are scaled to 0..1 inclusive; 24 bits are represented exactly in a
        // float.
        return (float) (h & 0xffffffu) / (float) 0xffffffu;
    }

    // Smoothstep has zero slope at 0 and 1, so the noise shows no creases at cell borders.
    float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

    /** Smooth noise in 0..1 with features about one unit apart. */
    float valueNoise (Vec3 p)
    {
        // Floor rather than truncation puts negative coordinates in the cell below: -0.3 gives
        // cell -1 with fraction 0.7.
        auto fx = std::floor (p.x), fy = std::floor (p.y), fz = std::floor (p.z);
        auto ix = (int) fx, iy = (int) fy, iz = (int) fz;
        auto tx = smooth (p.x - fx), ty = smooth (p.y - fy), tz = smooth (p.z - fz);
        auto lerp = [] (float a, float b, float t) { return a + (b - a) * t; };
        auto plane = [&] (int z) {
            return lerp (lerp (hash (ix, iy, z), hash (ix + 1, iy, z), tx),
                         lerp (hash (ix, iy + 1, z), hash (ix + 1, iy + 1, z), tx), ty);
        };
        // Trilinear blend of the hashes at the cell's eight corners, weighted by the smoothed
        // fractions.
        return lerp (plane (iz), plane (iz + 1), tz);
    }

    /** Fractal noise centred on 0, roughly -0.5..0.5. */
    float fbm (Vec3 p, int octaves)
    {
        float sum = 0, amplitude = 0.5f, norm = 0;
        for (int i = 0; i < octaves; ++i)
        {
            // Each octave shifts valueNoise to -0.5..0.5 and halves the amplitude. Dividing by the
            // summed amplitudes (0.875 for three octaves) keeps the result near -0.5..0.5 for any
            // octave count.
            sum += amplitude * (valueNoise (p) - 0.5f);
            norm += amplitude;
            // The non-integer scale and the offset keep successive octaves off the same lattice
            // points.
            p = p * 2.03f + Vec3 { 17.1f, 5.3f, 11.7f };
            amplitude *= 0.5f;
        }
        return sum / norm;
    }

    //==============================================================================================
    // Surfaces

    float jointDistance (float coordinate, float period)
    {
        // Gives the distance to the nearest multiple of period. For coordinate 1.2 and period
        // 0.52, t is 2.31, so the distance is 0.31 * 0.52 ≈ 0.16 m.
        auto t = coordinate / period;
        return std::abs (t - std::round (t)) * period;
    }

    /** The coordinate running along a wall horizontally, in metres. */
    float alongWall (const Face& face, Vec3 p, Vec3 n)
    {
        if (face.curvature == Curvature::cylinderY || face.curvature == Curvature::sphere)
        {
            // Uses arc length around the vertical axis (angle times horizontal radius), so blocks
            // keep their size in metres around drums and domes.
            auto radius = std::hypot (p.x - face.centre.x, p.z - face.centre.z);
            return std::atan2 (p.z - face.centre.z, p.x - face.centre.x) * radius;
        }
        // A flat wall facing mostly along x runs along z; any other runs along x.
        return std::abs (n.x) > std::abs (n.z) ? p.z : p.x;
    }

    /** Brightness factor of the surface texture at a point (about 1 on average). */
    float texture (const Face& face, Vec3 p, Vec3 n, const Scene& scene)
    {
        const auto grain = fbm (p * 7.0f, 3);
        switch (face.surface)
        {
            case Surface::ashlar:
            {
                constexpr float course = 0.52f, block = 1.15f;
                float u, v;
                // Mostly horizontal flat faces lay their courses in the x-z plane.
                if (std::abs (n.y) > 0.75f && face.curvature == Curvature::flat)
                {
                    u = p.x; v = p.z;
                }
                else
                {
                    u = alongWall (face, p, n);
                    // On a sphere, v is latitude times distance from the centre, an arc height
                    // above the centre's level. The 0.1 floor and the clamp keep asin defined near
                    // the centre.
                    v = face.curvature == Curvature::sphere ? std::asin (juce::jlimit (-1.0f, 1.0f, (p.y - face.centre.y)
                                                                         / juce::jmax (0.1f, (p - face.centre).length())))
                                                                  * (p - face.centre).length()
                                                            : p.y;
                }
                auto row = (int) std::floor (v / course);
                // Every other course is shifted by half a block.
                auto shifted = u + (row % 2 == 0 ? 0.0f : block * 0.5f);
                auto column = (int) std::floor (shifted / block);
                auto joint = juce::jmin (jointDistance (v, course), jointDistance (shifted, block));
                // Within 8 mm of a joint the factor is 0, and it rises to 1 at 33 mm, so joints
                // are darkened to 0.78.
                auto mortar = juce::jlimit (0.0f, 1.0f, (joint - 0.008f) / 0.025f);
                // Each block gets its own tint between 0.88 and 1.12 from its row and column.
                auto tint = 0.88f + 0.24f * hash (row, column, 7);
                auto weathering = 1.0f + 0.22f * fbm (p * 0.6f, 3);
                return (0.78f + 0.22f * mortar) * tint * weathering * (1.0f + 0.18f * grain);
            }
            case Surface::plaster:
            {
                auto blotches = fbm (p * 0.45f, 4);
                auto streaks = valueNoise ({ p.x * 2.3f + p.z * 1.7f, p.y * 0.25f, p.z * 2.3f - p.x * 0.9f }) - 0.5f;
                float stain = 1.0f;
                if (scene.stainHeight > 0)
                {
                    // Noise uses only x and z, so the stain line stays level along a wall and
                    // wanders by roughly 0.17 m up or down.
                    auto edge = scene.stainHeight + 0.35f * fbm ({ p.x * 0.8f, 0.0f, p.z * 0.8f }, 3);
                    // Below the line the plaster is 0.74, rising to 0.84 over the last 0.6 m
                    // beneath it.
                    stain = p.y < edge ? 0.74f + 0.1f * juce::jlimit (0.0f, 1.0f, (p.y - edge + 0.6f) / 0.6f) : 1.0f;
                    // a thin mineral line where the water once stood
                    stain *= 1.0f - 0.12f * juce::jmax (0.0f, 1.0f - std::abs (p.y - edge) / 0.05f);
                }
                return (1.0f + 0.34f * blotches + 0.14f * streaks) * (1.0f + 0.12f * grain) * stain;
            }
            case Surface::floor:
            {
                // Slabs are 0.9 m across x and 1.3 m along z, and each column is shifted 0.31 m
                // further, so cross joints do not line up.
                auto slabs = juce::jmin (jointDistance (p.x, 0.9f), jointDistance (p.z + (std::floor (p.x / 0.9f)) * 0.31f, 1.3f));
                auto joint = 0.8f + 0.2f * juce::jlimit (0.0f, 1.0f, (slabs - 0.01f) / 0.02f);
                return joint * (1.0f + 0.3f * fbm (p * 0.9f, 4)) * (1.0f + 0.14f * grain);
            }
            case Surface::coffer:
                return (1.0f + 0.18f * fbm (p * 1.3f, 3)) * (1.0f + 0.12f * grain);
            case Surface::recess:
                return 1.0f + 0.1f * grain;
        }
        // Reached only for a value outside the listed cases.
        return 1.0f;
    }

    //==============================================================================================

    std::vector<Vec3> clipNear (const std::vector<Vec3>& in, float nearPlane)
    {
        // Sutherland-Hodgman clip against the plane z = nearPlane. Vertices in front are kept, and
        // each edge that crosses the plane adds its crossing point. A polygon wholly behind the
        // plane comes back empty.
        std::vector<Vec3> out;
        for (size_t i = 0; i < in.size(); ++i)
        {
            auto a = in[i], b = in[(i + 1) % in.size()];
            auto aIn = a.z >= nearPlane, bIn = b.z >= nearPlane;
            if (aIn)
                out.push_back (a);
            // a and b lie on opposite sides here, so b.z - a.z is nonzero and the fraction lies in
            // 0..1.
            if (aIn != bIn)
                out.push_back (a + (b - a) * ((nearPlane - a.z) / (b.z - a.z)));
        }
        return out;
    }

    Vec3 mirror (Vec3 p) { return { p.x, -p.y, p.z }; }

    struct Raster
    {
        int width, height;
        std::vector<float> depth;
        std::vector<const Face*> face;
    };

    /** Draws one polygon into the depth buffer. Decals win against the face they lie on
        through a small relative depth bias. */
    void rasterise (Raster& raster, const Face& face, const Camera& camera, bool mirrored, bool decal)
    {
        constexpr float nearPlane = 0.05f;
        std::vector<Vec3> view;
        view.reserve (face.points.size());
        for (auto p : face.points)
            view.push_back (camera.toView (mirrored ? mirror (p) : p));
        // Clipping before projection keeps toScreen from dividing by zero or by a negative depth.
        view = clipNear (view, nearPlane);
        if (view.size() < 3)
            return;

        std::vector<juce::Point<float>> screen;
        for (auto v : view)
            screen.push_back (camera.toScreen (v));

        const float bias = decal ? 0.996f : 1.0f;
        // Fan triangulation from vertex 0; this relies on faces being convex.
        for (size_t i = 1; i + 1 < view.size(); ++i)
        {
            const std::array<size_t, 3> idx { 0, i, i + 1 };
            auto s0 = screen[idx[0]], s1 = screen[idx[1]], s2 = screen[idx[2]];
            // Twice the signed screen area. Either winding is drawn, because the weights are
            // divided by this signed value. Near-zero triangles are skipped so that inv stays
            // finite.
            auto area = (s1.x - s0.x) * (s2.y - s0.y) - (s2.x - s0.x) * (s1.y - s0.y);
            if (std::abs (area) < 1e-6f)
                continue;

            auto x0 = juce::jmax (0, (int) std::floor (juce::jmin (s0.x, s1.x, s2.x)));
            auto x1 = juce::jmin (raster.width - 1, (int) std::ceil (juce::jmax (s0.x, s1.x, s2.x)));
            auto y0 = juce::jmax (0, (int) std::floor (juce::jmin (s0.y, s1.y, s2.y)));
            auto y1 = juce::jmin (raster.height - 1, (int) std::ceil (juce::jmax (s0.y, s1.y, s2.y)));
            if (x0 > x1 || y0 > y1)
                continue;

            // 1/z is linear in screen space, so interpolating it with the weights gives
            // perspective-correct depth.
            const float iz0 = 1.0f / view[idx[0]].z, iz1 = 1.0f / view[idx[1]].z, iz2 = 1.0f / view[idx[2]].z;
            const float inv = 1.0f / area;
            for (int y = y0; y <= y1; ++y)
            {
                const float py = (float) y + 0.5f;
                for (int x = x0; x <= x1; ++x)
                {
                    const float px = (float) x + 0.5f;
                    // Barycentric weights of the pixel centre.
                    auto b0 = ((s1.x - px) * (s2.y - py) - (s2.x - px) * (s1.y - py)) * inv;
                    auto b1 = ((s2.x - px) * (s0.y - py) - (s0.x - px) * (s2.y - py)) * inv;
                    auto b2 = 1.0f - b0 - b1;
                    constexpr float edge = -1e-5f; // shared edges are covered by both sides: no cracks
                    if (b0 < edge || b1 < edge || b2 < edge)
                        continue;
                    auto z = 1.0f / (b0 * iz0 + b1 * iz1 + b2 * iz2);
                    auto index = (size_t) y * (size_t) raster.width + (size_t) x;
                    // A decal competes at 0.4% nearer than its depth, so a decal on a face at 10 m
                    // beats that face as if it were at 9.96 m. The stored depth keeps this bias.
                    if (z * bias < raster.depth[index])
                    {
                        raster.depth[index] = decal ? z * bias : z;
                        raster.face[index] = &face;
                    }
                }
            }
        }
    }

    Vec3 normalAt (const Face& face, Vec3 p, Vec3 eye)
    {
        Vec3 n;
        switch (face.curvature)
        {
            case Curvature::flat:
                // Normal from the first three points, turned towards the eye, so either winding is
                // lit.
                n = (face.points[1] - face.points[0]).cross (face.points[2] - face.points[0]).normalised();
                return n.dot (eye - p) < 0 ? n * -1.0f : n;
            case Curvature::sphere:    n = (p - face.centre).normalised(); break;
            case Curvature::cylinderY: n = Vec3 { p.x - face.centre.x, 0.0f, p.z - face.centre.z }.normalised(); break;
            case Curvature::cylinderZ: n = Vec3 { p.x - face.centre.x, p.y - face.centre.y, 0.0f }.normalised(); break;
        }
        // Curved faces use the normal of the smooth surface; concave ones are turned to face the
        // centre.
        return face.concave ? n * -1.0f : n;
    }

    juce::Colour shadePixel (const Scene& scene, const Face& face, Vec3 p, Vec3 eye)
    {
        if (face.emissive)
            return face.albedo;

        auto n = normalAt (face, p, eye);
        // Ambient light is 0.6 of full on faces pointing down and 1.0 on faces pointing up.
        auto hemisphere = 0.8f + 0.2f * n.y;
        float r = scene.ambient.getFloatRed() * hemisphere, g = scene.ambient.getFloatGreen() * hemisphere,
              b = scene.ambient.getFloatBlue() * hemisphere;
        for (const auto& light : scene.lights)
        {
            auto toLight = light.position - p;
            auto distance = juce::jmax (0.05f, toLight.length());
            // Faces turned away from a light still receive 15% of it.
            auto facing = juce::jmax (0.0f, n.dot (toLight * (1.0f / distance))) * 0.85f + 0.15f;
            // At a distance equal to reach, the light has fallen to half its intensity.
            auto amount = light.intensity * facing / (1.0f + juce::square (distance / light.reach));
            r += light.colour.getFloatRed() * amount;
            g += light.colour.getFloatGreen() * amount;
            b += light.colour.getFloatBlue() * amount;
        }

        auto t = texture (face, p, n, scene);
        // Soft exposure curve: bright light saturates smoothly instead of clipping the hue.
        auto expose = [t] (float albedo, float light) { return 1.0f - std::exp (-1.8f * albedo * t * light); };
        // For example, albedo 0.5, texture 1 and light 1 give 1 - exp (-0.9) ≈ 0.59.
        auto lit = juce::Colour::fromFloatRGBA (expose (face.albedo.getFloatRed(), r), expose (face.albedo.getFloatGreen(), g),
                                                expose (face.albedo.getFloatBlue(), b), 1.0f);
        auto depth = (p - eye).length();
        // Fog grows with distance from the eye: with density 0.02, a point 50 m away is 1 - e^-1 ≈
        // 63% fog.
        return lit.interpolatedWith (scene.fog, 1.0f - std::exp (-scene.fogDensity * depth));
    }
}

juce::Image SceneRenderer::render (const Scene& scene, const Camera& camera, bool mirrored, int oversampling)
{
    const auto width = (int) camera.width, height = (int) camera.height;
    const auto os = juce::jmax (1, oversampling);

    // The raster has os times the resolution in each direction. The focal length is a fraction of
    // the width, so the fine camera sees the same view.
    auto fine = camera;
    fine.width = (float) (width * os);
    fine.height = (float) (height * os);

    Raster raster { width * os, height * os, {}, {} };
    raster.depth.assign ((size_t) raster.width * (size_t) raster.height, std::numeric_limits<float>::max());
    raster.face.assign (raster.depth.size(), nullptr);

    // In the mirrored pass the water plane at y = 0 is left out, so the reflection is not hidden
    // behind it.
    auto isWaterSurface = [] (const Face& f) {
        return std::all_of (f.points.begin(), f.points.end(), [] (Vec3 p) { return std::abs (p.y) < 0.01f; });
    };

    for (const auto& face : scene.faces)
        if (! (mirrored && isWaterSurface (face)))
            rasterise (raster, face, fine, mirrored, false);
    // Decals are drawn after all faces, so each one competes against the final depth of the face
    // it lies on.
    for (const auto& face : scene.faces)
        if (! (mirrored && isWaterSurface (face)))
            for (const auto& decal : face.decals)
                rasterise (raster, decal, fine, mirrored, true);

    // Shading happens in the unmirrored world: a reflection shows the same lit surfaces.
    const auto eye = mirrored ? mirror (camera.position) : camera.position;
    // Focal length in fine pixels, used to unproject a sample from its depth.
    const auto focal = fine.focal * fine.width;

    juce::Image picture (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < os; ++sy)
                for (int sx = 0; sx < os; ++sx)
                {
                    const auto fx = x * os + sx, fy = y * os + sy;
                    const auto index = (size_t) fy * (size_t) raster.width + (size_t) fx;
                    const auto* face = raster.face[index];
                    if (face == nullptr)
                        continue;
                    const auto z = raster.depth[index];
                    // Inverts toScreen at the sample centre, using the depth stored for that
                    // sample.
                    Vec3 view { ((float) fx + 0.5f - fine.width * 0.5f) * z / focal,
                                -((float) fy + 0.5f - fine.height * 0.5f) * z / focal, z };
                    auto world = fine.toWorld (view);
                    if (mirrored)
                        world = mirror (world);
                    auto colour = shadePixel (scene, *face, world, eye);
                    r += colour.getFloatRed();
                    g += colour.getFloatGreen();
                    b += colour.getFloatBlue();
                    ++covered;
                }
            if (covered == 0)
                continue;
            // Alpha is the share of covered samples and the colour is their mean. With 3 of 4
            // samples covered, alpha is 0.75 at full colour, so edges blend over the transparent
            // background.
            const auto alpha = (float) covered / (float) (os * os);
            const auto scale = 1.0f / (float) covered;
            pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (r * scale, g * scale, b * scale, alpha));
        }
    return picture;
}

void SceneRenderer::stretchLevels (juce::Image& picture, float lowFraction, float highFraction, float gamma)
{
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    std::array<int, 256> histogram {};
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            auto c = pixels.getPixelColour (x, y);
            ++histogram[(size_t) juce::jlimit (0, 255, (int) (c.getPerceivedBrightness() * 255.0f))];
        }

    const auto total = (float) (pixels.width * pixels.height);
    // Returns the first bin whose running count reaches the fraction. For 0.01 on a 100 x 100
    // picture, this is the bin holding the 100th darkest pixel.
    auto percentile = [&] (float fraction) {
        float sum = 0;
        for (int i = 0; i < 256; ++i)
            if ((sum += (float) histogram[(size_t) i]) >= fraction * total)
                return i;
        return 255;
    };
    const auto low = (float) percentile (lowFraction) / 255.0f;
    // Keeping high at least 0.1 above low keeps the divisor below from reaching zero on flat
    // pictures.
    const auto high = juce::jmax (low + 0.1f, (float) percentile (1.0f - highFraction) / 255.0f);

    std::array<juce::uint8, 256> curve {};
    for (int i = 0; i < 256; ++i)
    {
        // Maps low..high to 0..1 and applies gamma, then scales into 0.02..0.98, so curve values
        // run from 5 to 250.
        auto v = juce::jlimit (0.0f, 1.0f, ((float) i / 255.0f - low) / (high - low));
        curve[(size_t) i] = (juce::uint8) juce::roundToInt (255.0f * (0.02f + 0.96f * std::pow (v, gamma)));
    }

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            auto c = pixels.getPixelColour (x, y);
            // The curve is built from brightness but applied to each channel separately, and alpha
            // is kept.
            pixels.setPixelColour (x, y, juce::Colour (curve[c.getRed()], curve[c.getGreen()], curve[c.getBlue()], c.getAlpha()));
        }
}
}
