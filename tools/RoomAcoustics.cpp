/*
 * Computes per-band room values: octave centre frequencies, the speed of sound, the energy
 * attenuation of air, and Eyring's reverberation time with its inverse. eyringTime and
 * absorptionFor share one constant and the 0.99 cap. Feeding absorptionFor's result into
 * eyringTime therefore gives back the original time whenever the needed absorption lies within
 * 0.001..0.99.
 */
#include "RoomAcoustics.h"

#include <algorithm>
#include <cmath>

namespace resgen
{
namespace RoomAcoustics
{
namespace
{
    // 24 ln 10: Sabine's constant times the speed of sound.
    constexpr double sabineFactor = 55.262;
}

// Band 0 is 1000 * 2^-4 = 62.5 Hz and band 8 is 16 kHz.
double bandCentre (int band) { return 1000.0 * std::pow (2.0, band - 4); }

// At 20 degrees: 331.3 * sqrt (1.0732) ≈ 343.2 m/s.
double speedOfSound (double celsius) { return 331.3 * std::sqrt (1.0 + celsius / 273.15); }

double airAttenuation (double f, double celsius, double humidityPercent)
{
    const auto t = celsius + 273.15;
    const auto tRef = 293.15;   // reference temperature
    const auto tTriple = 273.16; // triple point of water
    const auto saturation = std::pow (10.0, -6.8346 * std::pow (tTriple / t, 1.261) + 4.6151);
    const auto h = humidityPercent * saturation; // molar concentration of water vapour, percent
    const auto frO = 24.0 + 4.04e4 * h * (0.02 + h) / (0.391 + h);
    const auto frN = std::pow (t / tRef, -0.5) * (9.0 + 280.0 * h * std::exp (-4.170 * (std::pow (t / tRef, -1.0 / 3.0) - 1.0)));
    const auto f2 = f * f;
    const auto dbPerMetre = 8.686 * f2
                          * (1.84e-11 * std::sqrt (t / tRef)
                             + std::pow (t / tRef, -2.5)
                                   * (0.01275 * std::exp (-2239.1 / t) / (frO + f2 / frO)
                                      + 0.1068 * std::exp (-3352.0 / t) / (frN + f2 / frN)));
    // The formula gives dB per metre, and 10 log10 e ≈ 4.343 converts that to the exponent's
    // coefficient: 1 dB/m becomes m ≈ 0.23 per metre.
    return dbPerMetre / (10.0 * std::log10 (std::exp (1.0)));
}

double eyringTime (double volume, double surface, double alpha, double airM, double c)
{
    // The cap keeps the logarithm finite when alpha is 1; the 4 m V term adds the air's absorption
    // to that of the surfaces.
    return sabineFactor * volume / (c * (-surface * std::log (1.0 - std::min (alpha, 0.99)) + 4.0 * airM * volume));
}

double absorptionFor (double t60, double volume, double surface, double airM, double c)
{
    // Solves Eyring for -S ln (1 - alpha). With V = 1000, S = 600, c = 343, t60 = 2 and m = 0 this
    // is 80.56, so alpha = 1 - exp (-0.134) ≈ 0.126. If the air alone already absorbs more than
    // t60 needs, the value is negative and is taken as 0 before the clamp.
    auto surfaceArea = sabineFactor * volume / (c * t60) - 4.0 * airM * volume;
    return std::clamp (1.0 - std::exp (-std::max (0.0, surfaceArea) / surface), 0.001, 0.99);
}
}
}
