// Room acoustics per octave band for the impulse-response generator: air absorption after
// ISO 9613-1 and Eyring's reverberation time from a room's volume, surface and absorption.
// Pure functions, safe to call from any thread.
#pragma once

#include <array>

namespace resgen
{
namespace RoomAcoustics
{
    constexpr int numBands = 9; // octave bands 63 Hz .. 16 kHz
    using Bands = std::array<double, numBands>;

    /** Exact octave centre frequency of band b (band 4 is 1 kHz). */
    double bandCentre (int band);

    /** Speed of sound in m/s at the given air temperature in degrees Celsius. */
    double speedOfSound (double celsius);

    /** Energy attenuation coefficient m in 1/m (intensity falls as exp (-m x)) of air at the given
        temperature and relative humidity (percent) at standard pressure, ISO 9613-1. */
    double airAttenuation (double frequency, double celsius, double humidityPercent);

    /** Eyring reverberation time in seconds of a room with mean absorption coefficient alpha
        and air attenuation m (1/m). */
    double eyringTime (double volume, double surface, double alpha, double airM, double c);

    /** The mean absorption coefficient that gives the reverberation time t60 (Eyring inverted). */
    double absorptionFor (double t60, double volume, double surface, double airM, double c);
}
}
