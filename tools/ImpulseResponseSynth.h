// Synthesises the stereo impulse responses of the three recorded spaces from their physics, per
// octave band: the reverberation time follows Eyring from each space's volume and surfaces plus
// air absorption (ISO 9613-1 at the space's temperature and humidity), so large rooms lose their
// treble sooner; the direct sound and the specular early reflections come from a ray tracer run
// in each space's own shape (dome, pillars, vaults); the energy the surfaces scatter becomes a
// diffuse tail of reflections whose density grows with the square of time, as it does in a
// room, so the tail grows out of sparse early reflections. Everything is picked up by a
// near-coincident pair of cardioids (17 cm apart, angled 110 degrees), so the two channels have
// the pair's coherence in the diffuse field: correlated in the bass, independent in the treble.
// Finally the sound that excited the space (clap, starter gun, balloon, whip) colours it.
// Deterministic: every take has a fixed seed. Pure computation, safe to call from several threads.
#pragma once

#include "ReflectionTracer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace resgen
{
class ImpulseResponseSynth
{
public:
    static constexpr double sampleRate = 48000.0;

    enum class Source { clap, gun, balloon, whip };

    struct Room
    {
        ReflectionTracer::Geometry geometry;
        double celsius, humidity;              // the air in the space (degrees C, percent)
        double midT60;                         // reverberation time at 1 kHz, seconds
        RoomAcoustics::Bands absorptionShape;  // surface absorption per band relative to 1 kHz
        double scattering[4];                  // share scattered per reflection: floor, walls, ceiling, pillars
        double scatteredPaths;                 // diffuse paths per specular path: how fast the echo density grows
        int numRays;                           // of the early-reflection tracer
    };

    /** One recording: where source and microphones stood, what made the sound. */
    struct Take
    {
        const char* fileName;
        const Room* room;
        Vec3d source;                           // metres, in the room's coordinates
        Vec3d listener;                         // centre of the microphone pair, which faces the source
        Source sourceType;
        juce::uint32 seed;
    };

    /** Decay of a room per octave band, from its volume, surfaces and air. */
    struct Acoustics
    {
        RoomAcoustics::Bands t60, absorption, airM;
        double speedOfSound, volume, surface;
    };

    /** The twelve takes, in the order of the environment table (two per environment). */
    static const std::vector<Take>& takes();

    static Acoustics acousticsOf (const Room& room);

    /** Renders one take: two channels at sampleRate, peak at -1 dBFS. */
    static juce::AudioBuffer<float> render (const Take& take);
};
}
