// Room-acoustic measurements of a stereo impulse response, after ISO 3382-1 where it defines
// them: Schroeder decay times (EDT, T20, T30) in the octave bands 125 Hz .. 8 kHz, clarity C80,
// direct-to-reverberant ratio, normalised echo density over time (Abel and Huang) and the late
// correlation of the two channels per octave band. Used by the measurement tool and by the test
// that guards the generated responses. Pure computation, safe to call from several threads.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace resgen
{
class ImpulseResponseAnalysis
{
public:
    static constexpr int numOctaves = 7;
    static constexpr std::array<double, numOctaves> octaveCentres { 125.0, 250.0, 500.0, 1000.0, 2000.0,
                                                                   4000.0, 8000.0 };

    struct Result
    {
        double t30 = 0;                               // broadband, seconds
        std::array<double, numOctaves> edt {}, t20 {}, t30Band {}; // seconds, per octave band
        double c80 = 0;                               // dB, broadband
        double directToReverberant = 0;               // dB: direct window against everything after it
        double directTime = 0;                        // seconds from the file start to the direct sound
        double maxEarlyEchoDensity = 0;               // highest density in the first 10 ms after the direct sound
        double mixingTime = -1;                       // seconds after the direct sound until the density reaches 0.9; -1 never
        std::vector<float> echoDensity;               // per millisecond after the direct sound, the worse channel
        std::array<double, numOctaves> lateCorrelation {}; // left/right, per octave band
        float peak = 0;                               // largest absolute sample
        double dcOffset = 0;                          // mean of all samples, relative to the peak
        double endLevel = 0;                          // dB of the last 10 ms against the peak's 10 ms
        double preDirectLevel = 0;                    // dB of the energy before the direct sound against all
    };

    /** Measures a response of at least one second; stereo, or mono counted as two equal channels. */
    static Result measure (const juce::AudioBuffer<float>& ir, double sampleRate);

    /** Times at which the normalised echo density of one channel is evaluated: every millisecond
        from the direct sound on, over a 20 ms Hann window that leaves out the direct sound itself. */
    static std::vector<float> echoDensityProfile (const float* samples, int numSamples, int directIndex,
                                                  double sampleRate, double seconds);
};
}
