/*
 * Traces sound rays through one of two room shapes and records where each ray passes near the
 * listener. trace sends numRays directions spread evenly over the sphere from the source. For each
 * ray it asks nextInRoundHall or nextInPillaredHall for the nearest surface, mirrors the direction
 * there and scales the per-band energy by the share not scattered or absorbed. It stops when the
 * path passes the time limit or the energy drops below 1e-6. Each stretch after the first that
 * crosses the listener sphere adds a Hit with arrival time, incoming direction and band energies.
 * Geometry's volume and surface use the same shapes.
 */
#include "ReflectionTracer.h"

#include <algorithm>
#include <limits>

namespace resgen
{
namespace
{
    using Tracer = ReflectionTracer;
    using Geometry = Tracer::Geometry;
    constexpr double pi = 3.14159265358979323846;
    // Hits closer than epsilon are ignored, and reflected points are moved epsilon off the
    // surface, so a ray does not hit again the surface it just left.
    constexpr double epsilon = 1.0e-9;
    constexpr double never = std::numeric_limits<double>::max();

    struct Reflection
    {
        double distance = never;
        Vec3d normal;                           // unit, pointing into the room
        Tracer::Surface surface = Tracer::Surface::wall;

        // Keeps only the nearest hit that lies ahead of the ray, so each surface can be offered in
        // any order.
        void offer (double t, Vec3d n, Tracer::Surface s)
        {
            if (t > epsilon && t < distance)
                distance = t, normal = n, surface = s;
        }
    };

    /** Larger root of a t^2 + b t + c = 0 (where a ray leaves a sphere or cylinder it is inside). */
    double exitRoot (double a, double b, double c)
    {
        // A tiny a (a ray along a cylinder's axis) or no real root counts as never. Because the
        // ray starts inside, the larger root is the one ahead of it.
        auto discriminant = b * b - 4.0 * a * c;
        if (a < 1.0e-12 || discriminant < 0.0)
            return never;
        return (-b + std::sqrt (discriminant)) / (2.0 * a);
    }

    Reflection nextInRoundHall (const Geometry& g, Vec3d p, Vec3d d)
    {
        Reflection r;
        if (d.z < 0.0)
            r.offer (-p.z / d.z, { 0, 0, 1 }, Tracer::Surface::floor);

        // The wall is an infinite cylinder about the z axis; hits above wallHeight are dropped
        // because the dome covers that part.
        auto tWall = exitRoot (d.x * d.x + d.y * d.y, 2.0 * (p.x * d.x + p.y * d.y), p.x * p.x + p.y * p.y - g.radius * g.radius);
        if (tWall != never)
        {
            auto q = p + d * tWall;
            if (q.z <= g.wallHeight)
                r.offer (tWall, Vec3d { -q.x, -q.y, 0 } * (1.0 / g.radius), Tracer::Surface::wall);
        }

        // The dome is a hemisphere with the wall's radius, centred on the top of the wall; hits
        // below that height belong to the wall.
        Vec3d centre { 0, 0, g.wallHeight };
        auto pc = p - centre;
        auto tDome = exitRoot (1.0, 2.0 * d.dot (pc), pc.dot (pc) - g.radius * g.radius);
        if (tDome != never)
        {
            auto q = p + d * tDome;
            if (q.z >= g.wallHeight)
                r.offer (tDome, (centre - q) * (1.0 / g.radius), Tracer::Surface::ceiling);
        }
        return r;
    }

    Reflection nextInPillaredHall (const Geometry& g, const std::vector<Vec3d>& pillars, Vec3d p, Vec3d d)
    {
        // Each nave spans width / vaults, so a width of 12 with 3 vaults gives 2 m radius.
        auto vaultRadius = g.vaults > 0 ? 0.5 * g.width / g.vaults : 0.0;
        double travelled = 0.0;

        // A ray may cross between the space below and a vault several times before it hits
        // anything. Each crossing restarts the loop from the crossing point and adds to travelled.
        // After 64 crossings the ray is returned with distance never.
        for (int crossing = 0; crossing < 64; ++crossing)
        {
            Reflection r;
            if (d.y < 0.0) r.offer (-p.y / d.y, { 0, 1, 0 }, Tracer::Surface::wall);
            if (d.y > 0.0) r.offer ((g.length - p.y) / d.y, { 0, -1, 0 }, Tracer::Surface::wall);

            if (g.vaults == 0 || p.z < g.height)
            {
                // Below the vaults: walls, floor, pillars, and the ceiling or the way up into a vault.
                if (d.x < 0.0) r.offer (-p.x / d.x, { 1, 0, 0 }, Tracer::Surface::wall);
                if (d.x > 0.0) r.offer ((g.width - p.x) / d.x, { -1, 0, 0 }, Tracer::Surface::wall);
                if (d.z < 0.0) r.offer (-p.z / d.z, { 0, 0, 1 }, Tracer::Surface::floor);

                auto toCeiling = d.z > 0.0 ? (g.height - p.z) / d.z : never;
                if (g.vaults == 0)
                    r.offer (toCeiling, { 0, 0, -1 }, Tracer::Surface::ceiling);

                // Pillars are vertical cylinders; a is the horizontal speed squared, so a vertical
                // ray cannot meet them.
                auto a = d.x * d.x + d.y * d.y;
                if (a > 1.0e-12)
                    for (const auto& c : pillars)
                    {
                        auto ox = p.x - c.x, oy = p.y - c.y;
                        auto b = 2.0 * (ox * d.x + oy * d.y);
                        auto cc = ox * ox + oy * oy - g.pillarRadius * g.pillarRadius;
                        auto discriminant = b * b - 4.0 * a * cc;
                        // Skips a pillar if the ray starts inside it, misses it, or is moving away
                        // from it. Otherwise the smaller root is the entry point.
                        if (cc <= 0.0 || discriminant < 0.0 || b >= 0.0)
                            continue;
                        auto t = (-b - std::sqrt (discriminant)) / (2.0 * a);
                        if (t > epsilon && t < r.distance)
                        {
                            auto q = p + d * t;
                            if (q.z <= g.height)
                                r.offer (t, Vec3d { q.x - c.x, q.y - c.y, 0 } * (1.0 / g.pillarRadius), Tracer::Surface::pillar);
                        }
                    }

                // When reaching the springing height comes before any other hit, the ray moves
                // just above it and the loop retraces inside the vault.
                if (g.vaults > 0 && toCeiling < r.distance)
                {
                    travelled += toCeiling;
                    p = p + d * toCeiling;
                    p.z = g.height + epsilon;
                    continue;
                }
            }
            else
            {
                // Inside the barrel vault of one nave, until the ray meets it or sinks below it again.
                auto nave = std::clamp ((int) std::floor (p.x / (2.0 * vaultRadius)), 0, g.vaults - 1);
                auto axisX = (2 * nave + 1) * vaultRadius;
                auto ox = p.x - axisX, oz = p.z - g.height;
                // Each vault is a horizontal half-cylinder along y over its nave's axis, so only x
                // and z enter the equation.
                auto tVault = exitRoot (d.x * d.x + d.z * d.z, 2.0 * (ox * d.x + oz * d.z),
                                        ox * ox + oz * oz - vaultRadius * vaultRadius);
                auto toSpringing = d.z < 0.0 ? (g.height - p.z) / d.z : never;
                // A ray that sinks below the springing line before meeting the vault goes back to
                // the lower space.
                if (toSpringing < tVault && toSpringing < r.distance)
                {
                    travelled += toSpringing;
                    p = p + d * toSpringing;
                    p.z = g.height - epsilon;
                    continue;
                }
                if (tVault != never)
                {
                    auto q = p + d * tVault;
                    r.offer (tVault, Vec3d { axisX - q.x, 0, g.height - q.z } * (1.0 / vaultRadius), Tracer::Surface::ceiling);
                }
            }

            // Adds the distance of the crossings, so the caller gets the full length from the
            // point it asked about.
            r.distance += travelled;
            return r;
        }
        return {};
    }
}

double Geometry::volume() const
{
    // A cylinder plus a hemisphere. For example, radius 10 and wall 5 give 1570.8 + 2094.4, about
    // 3665 m³.
    if (kind == Kind::roundHall)
        return pi * radius * radius * wallHeight + 2.0 / 3.0 * pi * radius * radius * radius;

    auto vaultRadius = vaults > 0 ? 0.5 * width / vaults : 0.0;
    // A box, plus half a cylinder per vault, minus the pillars up to the springing height.
    return width * length * height + vaults * 0.5 * pi * vaultRadius * vaultRadius * length
         - pillarColumns * pillarRows * pi * pillarRadius * pillarRadius * height;
}

double Geometry::surface() const
{
    if (kind == Kind::roundHall)
        return pi * radius * radius + 2.0 * pi * radius * wallHeight + 2.0 * pi * radius * radius;

    auto vaultRadius = vaults > 0 ? 0.5 * width / vaults : 0.0;
    // Each vault has a curved half-cylinder area pi r length plus two half-disc ends, pi r² in
    // total.
    auto ceiling = vaults > 0 ? vaults * (pi * vaultRadius * length + pi * vaultRadius * vaultRadius) : width * length;
    return width * length + 2.0 * (width + length) * height + ceiling
         + pillarColumns * pillarRows * 2.0 * pi * pillarRadius * height;
}

std::vector<Vec3d> Geometry::pillarCentres() const
{
    std::vector<Vec3d> centres;
    // Pillars are evenly spaced in a grid. For example, 2 columns in a width of 12 stand at x = 4
    // and x = 8.
    for (int i = 1; i <= pillarColumns; ++i)
        for (int j = 1; j <= pillarRows; ++j)
            centres.push_back ({ width * i / (pillarColumns + 1), length * j / (pillarRows + 1), 0.0 });
    return centres;
}

std::vector<Tracer::Hit> ReflectionTracer::trace (const Geometry& g, const Materials& m, Vec3d source, Vec3d listener,
                                                  const Settings& settings)
{
    using RoomAcoustics::numBands;
    const auto pillars = g.pillarCentres();
    const auto r2 = settings.receiverRadius * settings.receiverRadius;
    // A ray's share of the source energy, per metre of its path inside the listener sphere,
    // relative to the direct sound at 1 m: 4 pi / (rays x sphere volume).
    const auto hitScale = 4.0 * pi / (settings.numRays * 4.0 / 3.0 * pi * r2 * settings.receiverRadius);
    const auto maxPath = settings.maxTime * m.speedOfSound;
    // The directions follow a Fibonacci sphere: z steps evenly (N = 4 gives 0.75, 0.25, -0.25,
    // -0.75) while the azimuth advances by about 2.4 rad per ray.
    const auto goldenAngle = pi * (3.0 - std::sqrt (5.0));

    std::vector<Hit> hits;
    for (int i = 0; i < settings.numRays; ++i)
    {
        auto z = 1.0 - (2.0 * i + 1.0) / settings.numRays;
        auto ring = std::sqrt (1.0 - z * z);
        Vec3d d { ring * std::cos (goldenAngle * i), ring * std::sin (goldenAngle * i), z };
        auto p = source;
        double path = 0.0;
        RoomAcoustics::Bands energy;
        energy.fill (1.0);

        for (int order = 0; path < maxPath; ++order)
        {
            auto next = g.kind == Geometry::Kind::roundHall ? nextInRoundHall (g, p, d) : nextInPillaredHall (g, pillars, p, d);
            if (next.distance == never)
                break;

            // Order 0 is the straight stretch from the source, so the direct sound never becomes a
            // Hit here.
            if (order > 0)
            {
                // The closest approach of this straight stretch to the listener.
                auto along = (listener - p).dot (d);
                // The closest approach must lie ahead and before this stretch's surface, or it
                // belongs to another stretch.
                if (along > 0.0 && along < next.distance)
                {
                    auto miss = (listener - (p + d * along));
                    auto miss2 = miss.dot (miss);
                    if (miss2 < r2)
                    {
                        // The direction is reversed to record where the sound arrives from.
                        Hit hit { (path + along) / m.speedOfSound, d * -1.0, {} };
                        // Energy is proportional to the chord through the sphere, then reduced by
                        // air absorption over the whole path up to that point.
                        auto chord = 2.0 * std::sqrt (r2 - miss2);
                        for (int b = 0; b < numBands; ++b)
                            hit.energy[(size_t) b] = energy[(size_t) b] * hitScale * chord
                                                   * std::exp (-m.airM[(size_t) b] * (path + along));
                        hits.push_back (hit);
                    }
                }
            }

            path += next.distance;
            p = p + d * next.distance + next.normal * epsilon;
            // Mirrors d about the unit surface normal.
            d = d - next.normal * (2.0 * d.dot (next.normal));
            // Only the unscattered share stays in the ray; the scattering index is the surface's
            // enum value. For example, scattering 0.3 with absorption 0.1 keeps 0.63 per bounce.
            auto kept = 1.0 - m.scattering[(int) next.surface];
            auto strongest = 0.0;
            for (int b = 0; b < numBands; ++b)
            {
                energy[(size_t) b] *= kept * (1.0 - m.absorption[(size_t) b]);
                strongest = std::max (strongest, energy[(size_t) b]);
            }
            // Stops once every band is below a millionth of its starting energy.
            if (strongest < 1.0e-6)
                break;
        }
    }
    return hits;
}
}
