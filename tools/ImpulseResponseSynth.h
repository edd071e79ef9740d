// Synthesises the stereo impulse responses of the three recorded spaces: geometric early
// reflections from image sources in a box that approximates the space, a late tail of
// band-split noise with a reverberation time per octave band, and the colour of the source
// used (clap, starter gun, balloon, whip). Deterministic: every response has a fixed seed.
// Pure computation, safe to call from several threads at once.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace resgen
{
class ImpulseResponseSynth
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int numBands = 9; // octave bands 63 Hz .. 16 kHz

    enum class Source { clap, gun, balloon, whip };

    /** A space approximated as a box, with its reverberation time. */
    struct Room
    {
        float size[3];          // width (x), length (y), height (z) in metres
        float reflection[3];    // pressure reflection factor of the wall pairs along x, y, z
        float midT60;           // reverberation time at 1 kHz in seconds
        float bandT60Scale[numBands]; // per-band reverberation time relative to midT60
        float volume;           // m^3, sets the reverberant level (critical distance)
        int maxEarlyOrder;      // highest image-source order kept
    };

    /** One recording: where source and microphones stood, what made the sound. */
    struct Take
    {
        const char* fileName;
        const Room* room;
        float source[3];        // metres, inside the box
        float listener[3];      // centre of the microphone pair
        Source sourceType;
        float t60Offset;        // seconds added to the room's reverberation time
        juce::uint32 seed;
    };

    /** The twelve takes, in the order of the environment table (two per environment). */
    static const std::vector<Take>& takes();

    /** Renders one take: two channels at sampleRate, peak normalised. */
    static juce::AudioBuffer<float> render (const Take& take);
};
}
