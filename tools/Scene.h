// The small 3D scene model the space pictures are drawn from: flat polygons with a surface
// material and a shading normal, point lights, fog and a camera. Plain data; any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace resgen
{
struct Vec3
{
    float x = 0, y = 0, z = 0; // x to the right, y up, z into the picture (metres)

    Vec3 operator+ (Vec3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator- (Vec3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator* (float f) const { return { x * f, y * f, z * f }; }
    float dot (Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross (Vec3 o) const { return { y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x }; }
    float length() const { return std::sqrt (dot (*this)); }
    Vec3 normalised() const { auto l = length(); return l > 0 ? *this * (1.0f / l) : *this; }
};

/** How a surface is textured. */
enum class Surface
{
    ashlar,   // squared stone blocks laid in courses
    plaster,  // lime plaster with blotches and water stains
    floor,    // worn paving
    coffer,   // the recessed panel of a coffered dome
    recess    // a dark niche or opening
};

/** How the shading normal is found: the polygon's own, or that of the smooth surface it
    approximates (so domes, drums and vaults read as curved, not faceted). */
enum class Curvature
{
    flat,
    sphere,     // normal points away from `centre`
    cylinderY,  // vertical axis through `centre`
    cylinderZ   // axis along z through `centre`
};

/** A flat convex polygon of the scene. Emissive faces (sky, windows) are drawn as they are;
    decals (coffers, niches) lie on the face and are drawn over it. */
struct Face
{
    std::vector<Vec3> points;
    juce::Colour albedo;
    bool emissive = false;
    std::vector<Face> decals;
    Surface surface = Surface::plaster;
    Curvature curvature = Curvature::flat;
    Vec3 centre;
    bool concave = false; // curved surface seen from inside: its normal points towards the centre
};

struct Light
{
    Vec3 position;
    juce::Colour colour;
    float intensity; // brightness at 1 m relative to full albedo
    float reach;     // metres over which the light falls to half (soft inverse square)
};

struct Scene
{
    std::vector<Face> faces;
    std::vector<Light> lights;
    juce::Colour ambient { 0xff2a2c30 };
    juce::Colour fog { 0xff101112 };
    float fogDensity = 0.02f;      // per metre
    bool waterFloor = false;       // mirror the scene in the plane y = 0
    float stainHeight = 0.0f;      // metres: plaster below this is darkened by old water levels
};

struct Camera
{
    Vec3 position;
    float yaw = 0, pitch = 0;      // radians: yaw turns right, pitch looks up
    float focal = 0.5f;            // focal length as a fraction of the picture width
    float width = 0, height = 0;

    Vec3 toView (Vec3 p) const
    {
        auto d = p - position;
        auto cy = std::cos (yaw), sy = std::sin (yaw);
        Vec3 r { d.x * cy - d.z * sy, d.y, d.x * sy + d.z * cy };
        auto cp = std::cos (pitch), sp = std::sin (pitch);
        return { r.x, r.y * cp - r.z * sp, r.y * sp + r.z * cp };
    }

    /** The inverse of toView. */
    Vec3 toWorld (Vec3 v) const
    {
        auto cp = std::cos (pitch), sp = std::sin (pitch);
        Vec3 r { v.x, v.y * cp + v.z * sp, -v.y * sp + v.z * cp };
        auto cy = std::cos (yaw), sy = std::sin (yaw);
        return Vec3 { r.x * cy + r.z * sy, r.y, -r.x * sy + r.z * cy } + position;
    }

    juce::Point<float> toScreen (Vec3 view) const
    {
        auto f = focal * width;
        return { width * 0.5f + f * view.x / view.z, height * 0.5f - f * view.y / view.z };
    }

    juce::Point<float> project (Vec3 world) const { return toScreen (toView (world)); }
};
}
