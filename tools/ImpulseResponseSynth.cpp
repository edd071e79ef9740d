#include "ImpulseResponseSynth.h"

namespace resgen
{
namespace
{
    using Synth = ImpulseResponseSynth;

    constexpr double speedOfSound = 343.0;     // m/s at about 20 degrees C
    constexpr double leadIn = 0.002;           // seconds of silence before the direct sound
    constexpr double earlyWindow = 0.30;       // image sources arriving later are left to the tail
    constexpr float micSpacing = 0.17f;        // metres between the two capsules
    constexpr float micSplay = 0.96f;          // radians between each capsule and the facing direction
    constexpr float peakLevel = 0.891f;        // -1 dBFS

    // Octave-band crossovers between the bands 63 Hz .. 16 kHz.
    constexpr double crossovers[Synth::numBands - 1] = { 88.0, 177.0, 354.0, 707.0, 1414.0, 2828.0, 5657.0, 11314.0 };

    // Rooms. The band scales follow stone and air absorption: high bands die away sooner.
    const Synth::Room temple { { 21.5f, 21.5f, 16.0f }, { 0.92f, 0.92f, 0.90f }, 4.45f,
                               { 1.10f, 1.10f, 1.07f, 1.04f, 1.0f, 0.88f, 0.72f, 0.52f, 0.36f },
                               4200.0f, 6 };
    const Synth::Room piscina { { 25.0f, 72.0f, 15.0f }, { 0.86f, 0.90f, 0.88f }, 5.9f,
                                { 1.12f, 1.12f, 1.08f, 1.04f, 1.0f, 0.9f, 0.74f, 0.55f, 0.38f },
                                25000.0f, 4 };
    // The water surface is the floor: the vertical pair reflects almost fully.
    const Synth::Room cisternone { { 38.0f, 42.0f, 9.0f }, { 0.87f, 0.87f, 0.95f }, 6.4f,
                                   { 1.14f, 1.14f, 1.1f, 1.05f, 1.0f, 0.88f, 0.72f, 0.52f, 0.36f },
                                   14000.0f, 5 };

    struct Vec3
    {
        double x = 0, y = 0, z = 0;

        Vec3 operator- (const Vec3& o) const { return { x - o.x, y - o.y, z - o.z }; }
        Vec3 operator+ (const Vec3& o) const { return { x + o.x, y + o.y, z + o.z }; }
        Vec3 operator* (double f) const { return { x * f, y * f, z * f }; }
        double dot (const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
        double length() const { return std::sqrt (dot (*this)); }
    };

    Vec3 toVec (const float (&v)[3]) { return { v[0], v[1], v[2] }; }

    /** A capsule of the near-coincident cardioid pair. */
    struct Microphone
    {
        Vec3 position, axis;

        double gainFrom (const Vec3& soundPosition) const
        {
            auto direction = soundPosition - position;
            auto cosine = direction.dot (axis) / juce::jmax (1.0e-9, direction.length());
            return 0.5 * (1.0 + cosine);
        }
    };

    std::array<Microphone, 2> makePair (const Synth::Take& take)
    {
        auto centre = toVec (take.listener);
        auto toSource = toVec (take.source) - centre;
        auto angle = std::atan2 (toSource.x, toSource.y); // 0 faces +y, clockwise seen from above
        auto axisAt = [] (double a) { return Vec3 { std::sin (a), std::cos (a), 0.0 }; };
        auto leftSide = axisAt (angle - juce::MathConstants<double>::halfPi);

        return { Microphone { centre + leftSide * (0.5 * micSpacing), axisAt (angle - micSplay) },
                 Microphone { centre - leftSide * (0.5 * micSpacing), axisAt (angle + micSplay) } };
    }

    /** Coordinate of image n of a source at s between walls at 0 and length. */
    double imageCoordinate (int n, double s, double length)
    {
        return (n % 2 == 0) ? n * length + s : (n + 1) * length - s;
    }

    void addImpulse (float* out, int numSamples, double timeSeconds, double gain)
    {
        auto position = timeSeconds * Synth::sampleRate;
        auto index = (int) std::floor (position);
        auto fraction = position - index;
        if (index >= 0 && index + 1 < numSamples)
        {
            out[index] += (float) (gain * (1.0 - fraction));
            out[index + 1] += (float) (gain * fraction);
        }
    }

    void lowPass (float* samples, int numSamples, double frequency)
    {
        juce::IIRFilter filter;
        filter.setCoefficients (juce::IIRCoefficients::makeLowPass (Synth::sampleRate, frequency));
        filter.processSamples (samples, numSamples);
    }

    /** Direct sound and image-source reflections; each order is duller than the one before. */
    double addEarlyReflections (juce::AudioBuffer<float>& out, const Synth::Take& take, juce::Random& rng)
    {
        const auto& room = *take.room;
        auto mics = makePair (take);
        auto source = toVec (take.source);
        auto directDistance = (source - toVec (take.listener)).length();
        auto maxOrder = room.maxEarlyOrder;
        auto numSamples = out.getNumSamples();

        std::vector<juce::AudioBuffer<float>> orders;
        for (int o = 0; o <= maxOrder; ++o)
            orders.emplace_back (2, numSamples), orders.back().clear();

        double energy = 0.0;
        for (int i = -maxOrder; i <= maxOrder; ++i)
            for (int j = -maxOrder; j <= maxOrder; ++j)
                for (int k = -maxOrder; k <= maxOrder; ++k)
                {
                    auto order = std::abs (i) + std::abs (j) + std::abs (k);
                    if (order > maxOrder)
                        continue;

                    Vec3 image { imageCoordinate (i, source.x, room.size[0]),
                                 imageCoordinate (j, source.y, room.size[1]),
                                 imageCoordinate (k, source.z, room.size[2]) };
                    auto reflection = std::pow ((double) room.reflection[0], std::abs (i))
                                    * std::pow ((double) room.reflection[1], std::abs (j))
                                    * std::pow ((double) room.reflection[2], std::abs (k));
                    // Walls are never perfectly flat: later reflections arrive slightly smeared.
                    auto jitter = order == 0 ? 0.0 : (rng.nextDouble() - 0.5) * 0.0006 * order;

                    for (int ch = 0; ch < 2; ++ch)
                    {
                        auto distance = (image - mics[(size_t) ch].position).length();
                        auto time = leadIn + (distance - directDistance) / speedOfSound + jitter;
                        if (time > earlyWindow)
                            continue;

                        auto gain = reflection / juce::jmax (1.0, distance) * mics[(size_t) ch].gainFrom (image);
                        addImpulse (orders[(size_t) order].getWritePointer (ch), numSamples, time, gain);
                        energy += 0.5 * gain * gain;
                    }
                }

        for (int o = 0; o <= maxOrder; ++o)
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* samples = orders[(size_t) o].getWritePointer (ch);
                lowPass (samples, numSamples, 18000.0 / (1.0 + 0.6 * o));
                out.addFrom (ch, 0, samples, numSamples);
            }

        return energy;
    }

    /** Band-split noise, each band decaying with its own time, fading in after the direct sound. */
    void renderLateChannel (float* out, int numSamples, const Synth::Take& take, int channel)
    {
        const auto& room = *take.room;
        juce::Random rng ((juce::int64) take.seed * 7919 + channel);
        std::vector<float> rest ((size_t) numSamples), band ((size_t) numSamples);
        for (auto& s : rest)
            s = rng.nextFloat() * 2.0f - 1.0f;

        auto buildUp = 0.015 + 0.0002 * std::sqrt ((double) room.volume); // seconds
        auto t60Mid = (double) room.midT60 + take.t60Offset;
        auto onset = (int) (leadIn * Synth::sampleRate);

        for (int b = 0; b < Synth::numBands; ++b)
        {
            if (b < Synth::numBands - 1)
            {
                // Fourth-order Linkwitz-Riley split: the bands sum back to a flat magnitude.
                band = rest;
                for (int pass = 0; pass < 2; ++pass)
                {
                    juce::IIRFilter low, high;
                    low.setCoefficients (juce::IIRCoefficients::makeLowPass (Synth::sampleRate, crossovers[b]));
                    high.setCoefficients (juce::IIRCoefficients::makeHighPass (Synth::sampleRate, crossovers[b]));
                    low.processSamples (band.data(), numSamples);
                    high.processSamples (rest.data(), numSamples);
                }
            }
            else
            {
                band = rest;
            }

            // Equal energy per octave, with a gentler lowest octave pair.
            auto lowEdge = b == 0 ? 22.0 : crossovers[b - 1];
            auto highEdge = b == Synth::numBands - 1 ? 22000.0 : crossovers[b];
            auto gain = std::sqrt (1000.0 / (highEdge - lowEdge)) * (b == 0 ? 0.5 : b == 1 ? 0.8 : 1.0);
            auto decayPerSample = std::exp (-6.907755 / (t60Mid * room.bandT60Scale[b] * Synth::sampleRate));

            auto envelope = gain;
            for (int n = onset; n < numSamples; ++n)
            {
                auto t = (n - onset) / Synth::sampleRate;
                out[n] += (float) (envelope * (1.0 - std::exp (-t / buildUp))) * band[(size_t) n];
                envelope *= decayPerSample;
            }
        }
    }

    void applyFilter (juce::AudioBuffer<float>& audio, const juce::IIRCoefficients& coefficients)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            juce::IIRFilter filter;
            filter.setCoefficients (coefficients);
            filter.processSamples (audio.getWritePointer (ch), audio.getNumSamples());
        }
    }

    /** The spectrum of the sound that excited the space. */
    void applySourceColour (juce::AudioBuffer<float>& audio, Synth::Source source)
    {
        constexpr auto sr = Synth::sampleRate;
        using C = juce::IIRCoefficients;
        switch (source)
        {
            case Synth::Source::clap: // hand clap: little bass, a presence peak
                applyFilter (audio, C::makeLowShelf (sr, 180.0, 0.7, 0.45f));
                applyFilter (audio, C::makePeakFilter (sr, 1900.0, 0.9, 1.6f));
                break;
            case Synth::Source::gun: // starter pistol: broadband with a crisp top
                applyFilter (audio, C::makeHighShelf (sr, 6000.0, 0.7, 1.25f));
                break;
            case Synth::Source::balloon: // balloon burst: full low end, softer top
                applyFilter (audio, C::makeLowShelf (sr, 220.0, 0.7, 1.4f));
                applyFilter (audio, C::makeHighShelf (sr, 5000.0, 0.7, 0.6f));
                break;
            case Synth::Source::whip: // whip crack: thin and bright
                applyFilter (audio, C::makeLowShelf (sr, 250.0, 0.7, 0.6f));
                applyFilter (audio, C::makeHighShelf (sr, 3500.0, 0.7, 1.6f));
                break;
        }
        applyFilter (audio, C::makeHighPass (sr, 20.0));
    }

    double energyOf (const juce::AudioBuffer<float>& audio)
    {
        double sum = 0.0;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            auto* samples = audio.getReadPointer (ch);
            for (int n = 0; n < audio.getNumSamples(); ++n)
                sum += (double) samples[n] * samples[n];
        }
        return sum / audio.getNumChannels();
    }
}

const std::vector<Synth::Take>& ImpulseResponseSynth::takes()
{
    using S = Source;
    static const std::vector<Take> all {
        { "Temple of Mercury (clap8).wav",     &temple,     { 10.7f, 5.5f, 1.6f }, { 10.7f, 15.0f, 1.5f }, S::clap,    0.00f, 101 },
        { "Temple of Mercury (gun4).wav",      &temple,     { 9.5f, 6.0f, 1.5f },  { 11.0f, 15.5f, 1.5f }, S::gun,     0.10f, 102 },
        { "Temple of Mercury (clap4).wav",     &temple,     { 5.0f, 10.0f, 1.6f }, { 15.5f, 12.0f, 1.5f }, S::clap,   -0.15f, 103 },
        { "Temple of Mercury (gun3).wav",      &temple,     { 5.5f, 9.0f, 1.5f },  { 16.0f, 11.0f, 1.5f }, S::gun,    -0.05f, 104 },
        { "Piscina Mirabilis (balloon1).wav",  &piscina,    { 12.5f, 10.0f, 1.7f }, { 12.5f, 40.0f, 1.6f }, S::balloon, 0.00f, 201 },
        { "Piscina Mirabilis (gun).wav",       &piscina,    { 8.0f, 15.0f, 1.5f },  { 16.0f, 50.0f, 1.6f }, S::gun,     0.15f, 202 },
        { "Piscina Mirabilis (balloon2).wav",  &piscina,    { 12.5f, 60.0f, 1.7f }, { 10.0f, 25.0f, 1.6f }, S::balloon, -0.2f, 203 },
        { "Piscina_gun 2.wav",                 &piscina,    { 18.0f, 8.0f, 1.5f },  { 6.0f, 35.0f, 1.6f },  S::gun,    -0.1f,  204 },
        { "Cisternone balloon far.wav",        &cisternone, { 19.0f, 4.0f, 2.0f },  { 19.0f, 32.0f, 1.8f }, S::balloon, 0.2f,  301 },
        { "Cisternone frusta larga far.wav",   &cisternone, { 17.0f, 5.0f, 2.0f },  { 21.0f, 33.0f, 1.8f }, S::whip,    0.1f,  302 },
        { "Cisternone balloon near.wav",       &cisternone, { 19.0f, 18.0f, 2.0f }, { 19.0f, 21.0f, 1.8f }, S::balloon, 0.0f,  303 },
        { "Cisternone frusta larga near.wav",  &cisternone, { 20.0f, 18.5f, 2.0f }, { 18.5f, 21.5f, 1.8f }, S::whip,   -0.1f,  304 },
    };
    return all;
}

juce::AudioBuffer<float> ImpulseResponseSynth::render (const Take& take)
{
    const auto& room = *take.room;
    auto t60 = (double) room.midT60 + take.t60Offset;
    auto numSamples = (int) std::ceil ((1.3 * t60 + 0.1) * sampleRate);

    juce::Random rng ((juce::int64) take.seed);
    juce::AudioBuffer<float> early (2, numSamples), late (2, numSamples);
    early.clear();
    late.clear();

    auto earlyEnergy = addEarlyReflections (early, take, rng);
    for (int ch = 0; ch < 2; ++ch)
        renderLateChannel (late.getWritePointer (ch), numSamples, take, ch);

    // Diffuse level from the critical distance: late energy / direct energy = (r / rc)^2.
    auto directDistance = (toVec (take.source) - toVec (take.listener)).length();
    auto criticalDistance = 0.057 * std::sqrt (room.volume / t60);
    auto directEnergy = 1.0 / (directDistance * directDistance);
    auto lateTarget = juce::jmax (0.1 * earlyEnergy,
                                  directEnergy * juce::square (directDistance / criticalDistance) - earlyEnergy);
    late.applyGain ((float) std::sqrt (lateTarget / energyOf (late)));

    for (int ch = 0; ch < 2; ++ch)
        early.addFrom (ch, 0, late, ch, 0, numSamples);

    applySourceColour (early, take.sourceType);

    // Half-cosine fade over the last tenth, where the tail is already about 70 dB down.
    auto fadeLength = numSamples / 10;
    for (int n = 0; n < fadeLength; ++n)
    {
        auto g = 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * (float) n / (float) fadeLength));
        for (int ch = 0; ch < 2; ++ch)
            early.getWritePointer (ch)[numSamples - fadeLength + n] *= g;
    }

    auto peak = early.getMagnitude (0, numSamples);
    if (peak > 0.0f)
        early.applyGain (peakLevel / peak);
    return early;
}
}
