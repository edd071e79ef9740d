// The physics behind the generated impulse responses: air absorption against the values of
// ISO 9613-1, Eyring's formula and its inverse, the tracer's energy against an image source
// and the dome's focusing, and a render that is the same every time.

#include "ImpulseResponseSynth.h"

#include <gtest/gtest.h>

namespace
{
using namespace resgen;

TEST (RoomAcoustics, AirAbsorptionMatchesTheStandardsTableAt20DegreesAnd50Percent)
{
    // ISO 9613-1, dB per km at 20 degrees C and 50 % relative humidity.
    const std::pair<double, double> table[] { { 125.0, 0.44 }, { 1000.0, 4.66 }, { 2000.0, 9.86 },
                                              { 4000.0, 29.7 }, { 8000.0, 105.0 } };
    for (auto [frequency, dbPerKm] : table)
    {
        auto m = RoomAcoustics::airAttenuation (frequency, 20.0, 50.0);
        EXPECT_NEAR (m * 1000.0 * 10.0 * std::log10 (std::exp (1.0)), dbPerKm, 0.03 * dbPerKm) << frequency;
    }
    // Drier air absorbs more of the treble; more humid air less.
    EXPECT_GT (RoomAcoustics::airAttenuation (8000.0, 20.0, 30.0), RoomAcoustics::airAttenuation (8000.0, 20.0, 80.0));
}

TEST (RoomAcoustics, EyringAndItsInverseAgreeAndAirShortensLargeRoomsMore)
{
    auto c = RoomAcoustics::speedOfSound (20.0);
    EXPECT_NEAR (c, 343.2, 0.2);
    auto t = RoomAcoustics::eyringTime (10000.0, 3000.0, 0.1, 0.0, c);
    EXPECT_NEAR (RoomAcoustics::absorptionFor (t, 10000.0, 3000.0, 0.0, c), 0.1, 1.0e-9);
    EXPECT_NEAR (t, 55.262 * 10000.0 / (c * 3000.0 * -std::log (0.9)), 1.0e-9);

    // The same air costs a large room a larger share of its decay time.
    auto m = RoomAcoustics::airAttenuation (8000.0, 20.0, 50.0);
    auto shortening = [&] (double scale)
    {
        auto v = 1000.0 * scale * scale * scale, s = 600.0 * scale * scale;
        return RoomAcoustics::eyringTime (v, s, 0.05, m, c) / RoomAcoustics::eyringTime (v, s, 0.05, 0.0, c);
    };
    EXPECT_LT (shortening (3.0), shortening (1.0));
}

ReflectionTracer::Materials hardMaterials()
{
    ReflectionTracer::Materials m;
    m.absorption.fill (0.1);
    m.airM.fill (0.0);
    m.speedOfSound = 343.0;
    return m;
}

double energyBetween (const std::vector<ReflectionTracer::Hit>& hits, double from, double to)
{
    double sum = 0.0;
    for (const auto& h : hits)
        if (h.time >= from && h.time < to)
            sum += h.energy[4];
    return sum;
}

TEST (ReflectionTracer, AFloorReflectionCarriesTheEnergyOfItsImageSource)
{
    ReflectionTracer::Geometry box { ReflectionTracer::Geometry::Kind::pillaredHall, 0, 0, 40.0, 40.0, 20.0, 0, 0, 0, 0 };
    auto materials = hardMaterials();
    materials.scattering[(int) ReflectionTracer::Surface::floor] = 0.2;
    Vec3d source { 20, 18, 3 }, listener { 20, 22, 3 };
    auto hits = ReflectionTracer::trace (box, materials, source, listener, { 200000, 0.5, 0.1 });

    // The image below the floor is sqrt (4^2 + 6^2) m away; the floor keeps 0.9 x 0.8 of it.
    auto distance = std::sqrt (16.0 + 36.0);
    auto energy = energyBetween (hits, distance / 343.0 - 0.0005, distance / 343.0 + 0.0005);
    EXPECT_NEAR (energy, 0.9 * 0.8 / (distance * distance), 0.15 * 0.72 / (distance * distance));
    EXPECT_EQ (energyBetween (hits, 0.0, distance / 343.0 - 0.0005), 0.0) << "nothing before the first reflection";
}

TEST (ReflectionTracer, TheDomeFocusesItsReturnOnTheMirrorPointOfTheSource)
{
    ReflectionTracer::Geometry dome { ReflectionTracer::Geometry::Kind::roundHall, 10.0, 1.5, 0, 0, 0, 0, 0, 0, 0 };
    auto materials = hardMaterials();
    Vec3d source { -4, 0, 1.5 };
    auto returnEnergy = [&] (Vec3d listener)
    {
        auto hits = ReflectionTracer::trace (dome, materials, source, listener, { 100000, 0.5, 0.1 });
        return energyBetween (hits, 0.050, 0.075); // the first return from the shell, about 2 R / c
    };
    EXPECT_GT (returnEnergy ({ 4, 0, 1.5 }), 4.0 * returnEnergy ({ 0, 6, 1.5 }));
}

TEST (ImpulseResponseSynth, RendersTheSameResponseEveryTime)
{
    const auto& take = ImpulseResponseSynth::takes()[10];
    auto first = ImpulseResponseSynth::render (take);
    auto second = ImpulseResponseSynth::render (take);
    ASSERT_EQ (first.getNumChannels(), 2);
    ASSERT_EQ (first.getNumSamples(), second.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (first.getReadPointer (ch), second.getReadPointer (ch), sizeof (float) * (size_t) first.getNumSamples()), 0);
}
}
