// Specular ray tracer for the early reflections of the generated impulse responses. A space is
// one of two shapes: a round hall (a low cylinder under a hemispherical dome, on a reflecting
// floor) or a pillared hall (a box with a grid of round pillars, under a flat ceiling or barrel
// vaults running lengthwise). Rays leave the source evenly in all directions (a Fibonacci
// sphere, so there is no randomness) and reflect specularly; at every reflection the surface
// absorbs its share and scatters its share, which leaves the traced (specular) energy and is
// rendered as the diffuse tail instead. Every crossing of a sphere around the listener is a
// hit. Pure computation, safe to call from several threads at once.
#pragma once

#include "RoomAcoustics.h"

#include <cmath>

#include <vector>

namespace resgen
{
/** A point or direction in metres, double precision (the tracer follows paths of hundreds of metres). */
struct Vec3d
{
    double x = 0, y = 0, z = 0;

    Vec3d operator- (const Vec3d& o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3d operator+ (const Vec3d& o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3d operator* (double f) const { return { x * f, y * f, z * f }; }
    double dot (const Vec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt (dot (*this)); }
    Vec3d normalised() const { return *this * (1.0 / length()); }
};

class ReflectionTracer
{
public:
    enum class Surface { floor, wall, ceiling, pillar };

    struct Geometry
    {
        enum class Kind { roundHall, pillaredHall };
        Kind kind = Kind::pillaredHall;
        double radius = 0, wallHeight = 0;      // round hall: centre at x = y = 0, floor at z = 0
        double width = 0, length = 0, height = 0; // pillared hall: x, y, and z up to the ceiling or the vaults' springing
        int vaults = 0;                         // barrel vaults side by side across the width; 0 is a flat ceiling
        int pillarColumns = 0, pillarRows = 0;  // pillars on an even grid across x and along y
        double pillarRadius = 0;

        double volume() const;
        double surface() const;
        std::vector<Vec3d> pillarCentres() const; // z = 0
    };

    struct Materials
    {
        RoomAcoustics::Bands absorption {};     // energy absorption coefficient per band, every surface
        double scattering[4] {};                // share scattered per reflection, by Surface
        RoomAcoustics::Bands airM {};           // air attenuation per band, 1/m
        double speedOfSound = 343.0;
    };

    struct Hit
    {
        double time;                            // seconds after emission, at the closest approach to the listener
        Vec3d from;                              // unit vector towards where the sound comes from
        RoomAcoustics::Bands energy;            // relative to the direct sound at 1 m in each band
    };

    struct Settings
    {
        int numRays = 100000;
        double receiverRadius = 0.6;            // metres
        double maxTime = 0.4;                   // seconds after emission
    };

    /** Traces the specular reflections (order 1 and up) from source to listener. */
    static std::vector<Hit> trace (const Geometry& geometry, const Materials& materials, Vec3d source, Vec3d listener,
                                   const Settings& settings);
};
}
