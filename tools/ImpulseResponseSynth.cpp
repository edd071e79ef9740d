#include "ImpulseResponseSynth.h"

#include <juce_dsp/juce_dsp.h>

namespace resgen
{
namespace
{
    using Synth = ImpulseResponseSynth;
    using Geometry = ReflectionTracer::Geometry;
    using RoomAcoustics::numBands;
    using Bands = RoomAcoustics::Bands;

    constexpr double leadIn = 0.002;           // seconds of silence before the direct sound
    constexpr double earlyTime = 0.45;         // seconds after emission that the tracer follows
    constexpr double micSpacing = 0.17;        // metres between the two capsules
    constexpr double micSplay = 0.96;          // radians between each capsule and the facing direction
    constexpr double maxDiffuseDensity = 192000.0; // diffuse reflections per second once the tail is noise-like
    constexpr float peakLevel = 0.891f;        // -1 dBFS

    // The spaces. Each surface absorbs the same share per band; the shape of that absorption
    // over frequency is the material's, its level is what gives the published decay at 1 kHz.
    //
    // The round hall: a dome of 21.5 m springing 1.5 m above the water. The concave shell
    // sends its specular reflections back focused towards the centre; its rough concrete and
    // the niches of the low wall scatter the rest. Concrete and water: a slightly hollow,
    // even decay.
    const Synth::Room temple {
        { Geometry::Kind::roundHall, 10.75, 1.5, 0, 0, 0, 0, 0, 0, 0 },
        18.0, 65.0, 4.8,
        { 0.85, 0.88, 0.92, 0.96, 1.0, 1.05, 1.12, 1.2, 1.3 },
        { 0.1, 0.7, 0.6, 0.0 }, 250.0, 120000 };

    // The long cistern: five naves under barrel vaults, four rows of twelve pillars. The
    // porous terracotta lining swallows the treble: the darkest of the three.
    const Synth::Room piscina {
        { Geometry::Kind::pillaredHall, 0, 0, 25.0, 72.0, 12.5, 5, 4, 12, 0.6 },
        16.0, 60.0, 5.6,
        { 0.86, 0.9, 0.93, 0.96, 1.0, 1.25, 1.6, 2.0, 2.4 },
        { 0.25, 0.35, 0.25, 0.5 }, 130.0, 100000 };

    // The large cistern over water: a grid of pillars under a dense grid of vaults (a
    // strongly scattering ceiling). Hard plaster and water, and humid air: the airiest top.
    const Synth::Room cisternone {
        { Geometry::Kind::pillaredHall, 0, 0, 38.0, 42.0, 9.0, 0, 6, 7, 0.7 },
        15.0, 85.0, 6.4,
        { 0.82, 0.84, 0.9, 0.96, 1.0, 1.0, 1.0, 1.0, 1.0 },
        { 0.03, 0.35, 0.6, 0.5 }, 200.0, 100000 };

    /** A capsule of the near-coincident cardioid pair. */
    struct Microphone
    {
        Vec3d offset, axis;                     // from the pair's centre; unit facing direction

        double gainFrom (Vec3d direction) const { return 0.5 * (1.0 + direction.dot (axis)); }
        /** Arrival relative to the pair's centre of a plane wave from `direction`, seconds. */
        double delayFrom (Vec3d direction, double c) const { return -direction.dot (offset) / c; }
    };

    std::array<Microphone, 2> makePair (const Synth::Take& take)
    {
        auto toSource = take.source - take.listener;
        auto angle = std::atan2 (toSource.x, toSource.y); // 0 faces +y, clockwise seen from above
        auto axisAt = [] (double a) { return Vec3d { std::sin (a), std::cos (a), 0.0 }; };
        auto leftSide = axisAt (angle - juce::MathConstants<double>::halfPi);
        return { Microphone { leftSide * (0.5 * micSpacing), axisAt (angle - micSplay) },
                 Microphone { leftSide * (-0.5 * micSpacing), axisAt (angle + micSplay) } };
    }

    /** Pole of a one-pole low-pass whose power gain at `omega` (radians per sample) is `power`. */
    double poleFor (double power, double omega)
    {
        power = juce::jlimit (1.0e-4, 0.999999, power);
        auto b = 1.0 - power * std::cos (omega);
        auto a = 1.0 - power;
        return (b - std::sqrt (juce::jmax (0.0, b * b - a * a))) / a;
    }

    /** Reflections arriving in one sample: their energy and their energy-weighted low-pass pole. */
    struct Arrivals
    {
        std::vector<double> energy, poleSum;

        explicit Arrivals (int length) : energy ((size_t) length), poleSum ((size_t) length) {}

        /** Adds an arrival at a fractional sample position, shared between the two neighbours. */
        void add (double position, double e, double pole)
        {
            auto index = (int) std::floor (position);
            auto fraction = position - index;
            if (index >= 0 && index + 1 < (int) energy.size())
            {
                energy[(size_t) index] += e * (1.0 - fraction);
                poleSum[(size_t) index] += e * (1.0 - fraction) * pole;
                energy[(size_t) index + 1] += e * fraction;
                poleSum[(size_t) index + 1] += e * fraction * pole;
            }
        }

        /** Each sample's arrivals as one pulse through its low-pass: minimum phase, so nothing
            rings before a reflection and the direct sound stays a clean click. */
        void renderInto (float* out, int numSamples) const
        {
            for (size_t n = 0; n < energy.size(); ++n)
            {
                if (energy[n] <= 0.0)
                    continue;
                auto pole = poleSum[n] / energy[n];
                auto value = std::sqrt (energy[n]) * (1.0 - pole);
                for (auto k = n; k < (size_t) numSamples && std::abs (value) > 1.0e-7; ++k, value *= pole)
                    out[k] += (float) value;
            }
        }
    };

    double gaussian (juce::Random& rng)
    {
        auto u = juce::jmax (1.0e-12, rng.nextDouble());
        return std::sqrt (-2.0 * std::log (u)) * std::cos (juce::MathConstants<double>::twoPi * rng.nextDouble());
    }

    Vec3d randomDirection (juce::Random& rng)
    {
        auto z = 2.0 * rng.nextDouble() - 1.0;
        auto a = juce::MathConstants<double>::twoPi * rng.nextDouble();
        auto ring = std::sqrt (1.0 - z * z);
        return { ring * std::cos (a), ring * std::sin (a), z };
    }

    /** Everything the renderer needs to place sound in the file. */
    struct Setup
    {
        const Synth::Take& take;
        Synth::Acoustics acoustics;
        std::array<Microphone, 2> mics;
        double directTime;                     // seconds from emission to the pair's centre
        int numSamples;

        double sampleAt (double emissionTime) const { return (leadIn + emissionTime - directTime) * Synth::sampleRate; }
    };

    /** Direct sound and traced specular reflections, each reaching each capsule with its own
        gain, delay and loss of treble. */
    void renderEarly (juce::AudioBuffer<float>& out, const Setup& s)
    {
        const auto& room = *s.take.room;
        const auto c = s.acoustics.speedOfSound;

        ReflectionTracer::Materials materials;
        materials.absorption = s.acoustics.absorption;
        materials.airM = s.acoustics.airM;
        materials.speedOfSound = c;
        std::copy (std::begin (room.scattering), std::end (room.scattering), std::begin (materials.scattering));

        ReflectionTracer::Settings settings;
        settings.numRays = room.numRays;
        settings.maxTime = earlyTime;
        auto hits = ReflectionTracer::trace (room.geometry, materials, s.take.source, s.take.listener, settings);

        // Each arrival keeps its 1 kHz energy; its loss of treble (surfaces and air) up to
        // 8 kHz sets a one-pole low-pass.
        const auto omega = juce::MathConstants<double>::twoPi * RoomAcoustics::bandCentre (7) / Synth::sampleRate;
        auto length = juce::jmin (s.numSamples, (int) s.sampleAt (earlyTime + 0.01) + 1);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& mic = s.mics[(size_t) ch];
            Arrivals arrivals (length);

            auto toCapsule = s.take.source - (s.take.listener + mic.offset);
            auto distance = toCapsule.length();
            auto directGain = juce::square (mic.gainFrom (toCapsule.normalised())) / (distance * distance);
            arrivals.add (s.sampleAt (distance / c), directGain * std::exp (-s.acoustics.airM[4] * distance),
                          poleFor (std::exp (-(s.acoustics.airM[7] - s.acoustics.airM[4]) * distance), omega));

            for (const auto& hit : hits)
                arrivals.add (s.sampleAt (hit.time + mic.delayFrom (hit.from, c)),
                              juce::square (mic.gainFrom (hit.from)) * hit.energy[4],
                              poleFor (hit.energy[7] / juce::jmax (1.0e-30, hit.energy[4]), omega));

            arrivals.renderInto (out.getWritePointer (ch), s.numSamples);
        }
    }

    /** Reverberation time at any frequency: interpolated over log frequency between the bands. */
    double t60At (const Bands& t60, double frequency)
    {
        auto position = juce::jlimit (0.0, (double) numBands - 1.0001, std::log2 (juce::jmax (1.0, frequency) / 1000.0) + 4.0);
        auto band = (int) position;
        auto fraction = position - band;
        return t60[(size_t) band] * (1.0 - fraction) + t60[(size_t) band + 1] * fraction;
    }

    /** Gives every frequency of the diffuse tail its own decay: short-time spectra (75 % overlap)
        multiplied by the reverberant level at that time and frequency, after Barron: energy per
        second (16 pi / A) (13.8 / T) exp (-13.8 t / T), t counted from the emission, relative to
        the direct sound at 1 m. A smooth gain per frequency keeps sparse reflections sparse, and
        unlike a bank of band filters no band leaks its longer decay into its neighbours. */
    void shapeDecay (const float* in, float* out, const Setup& s)
    {
        constexpr int fftOrder = 11, fftSize = 1 << fftOrder, frameLength = fftSize / 2, hop = frameLength / 4;
        constexpr int padding = (fftSize - frameLength) / 2; // room for the filter's response either side
        const auto& a = s.acoustics;
        // 16 pi 13.8 / (A T) is the same in every band, as A T = 55.26 V / c.
        const auto level = std::sqrt (16.0 * juce::MathConstants<double>::pi * 13.8 * a.speedOfSound / (55.262 * a.volume));

        std::vector<double> inverseT60 ((size_t) fftSize);
        for (int k = 0; k < fftSize; ++k)
            inverseT60[(size_t) k] = 1.0 / t60At (a.t60, juce::jmin (k, fftSize - k) * Synth::sampleRate / fftSize);

        std::vector<float> window ((size_t) frameLength), buffer ((size_t) (2 * fftSize));
        for (int i = 0; i < frameLength; ++i) // periodic Hann: at a quarter hop the windows sum to 2
            window[(size_t) i] = 0.25f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) frameLength));

        juce::dsp::FFT fft (fftOrder);
        for (int start = -frameLength; start < s.numSamples; start += hop)
        {
            std::fill (buffer.begin(), buffer.end(), 0.0f);
            auto any = false;
            for (int i = 0; i < frameLength; ++i)
                if (auto n = start + i; n >= 0 && n < s.numSamples && in[n] != 0.0f)
                    buffer[(size_t) (padding + i)] = in[n] * window[(size_t) i], any = true;
            if (! any)
                continue;

            fft.performRealOnlyForwardTransform (buffer.data());
            auto emissionTime = s.directTime + (start + frameLength / 2) / Synth::sampleRate - leadIn;
            for (int k = 0; k < fftSize; ++k)
            {
                auto gain = (float) (level * std::exp (-6.9 * emissionTime * inverseT60[(size_t) k]));
                buffer[(size_t) (2 * k)] *= gain;
                buffer[(size_t) (2 * k + 1)] *= gain;
            }
            fft.performRealOnlyInverseTransform (buffer.data());

            for (int i = 0; i < fftSize; ++i)
                if (auto n = start - padding + i; n >= 0 && n < s.numSamples)
                    out[n] += buffer[(size_t) i];
        }
    }

    /** The diffuse tail: reflections from random directions whose density grows with the square of
        time (the number of image sources within reach), weighted by the share of energy that the
        surfaces have scattered so far, then shaped so that every frequency decays with its own time. */
    void renderDiffuse (juce::AudioBuffer<float>& out, const Setup& s)
    {
        const auto& room = *s.take.room;
        const auto& a = s.acoustics;
        const auto c = a.speedOfSound;
        const auto& sc = room.scattering;
        const auto meanScattering = room.geometry.pillarColumns > 0 ? (sc[0] + sc[1] + sc[2] + sc[3]) / 4.0
                                                                    : (sc[0] + sc[1] + sc[2]) / 3.0;
        const auto meanFreePath = 4.0 * a.volume / a.surface;
        // The specular share after t seconds: (1 - s) to the power of the reflections so far.
        const auto specularDecay = std::log (1.0 - meanScattering) * c / meanFreePath;
        const auto densityScale = room.scatteredPaths * 4.0 * juce::MathConstants<double>::pi * c * c * c / a.volume;

        juce::Random rng ((juce::int64) s.take.seed * 7919 + 17);
        std::vector<Vec3d> directions (4096); // evenly over the sphere, picked at random
        for (auto& d : directions)
            d = randomDirection (rng);
        juce::AudioBuffer<float> impulses (2, s.numSamples);
        impulses.clear();

        // Arrivals of a Poisson process of rate k tau^2 (tau after the direct sound) up to the
        // dense limit: its integral k tau^3 / 3 grows by an exponential step per arrival.
        const auto denseFrom = std::sqrt (maxDiffuseDensity / densityScale);
        const auto denseCount = densityScale * denseFrom * denseFrom * denseFrom / 3.0;
        const auto duration = s.numSamples / Synth::sampleRate;
        for (auto count = 0.0;;)
        {
            count += -std::log (juce::jmax (1.0e-12, rng.nextDouble()));
            auto tau = count < denseCount ? std::cbrt (3.0 * count / densityScale)
                                          : denseFrom + (count - denseCount) / maxDiffuseDensity;
            if (tau >= duration)
                break;

            auto t = s.directTime + tau;
            auto density = juce::jmin (maxDiffuseDensity, densityScale * tau * tau);
            auto diffuseShare = 1.0 - std::exp (t * specularDecay);
            auto amplitude = gaussian (rng) * std::sqrt (diffuseShare / density);
            const auto& from = directions[(size_t) rng.nextInt ((int) directions.size())];
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& mic = s.mics[(size_t) ch];
                auto index = (int) std::lround (s.sampleAt (t + mic.delayFrom (from, c)));
                if (index >= 0 && index < s.numSamples)
                    impulses.addSample (ch, index, (float) (amplitude * mic.gainFrom (from)));
            }
        }

        for (int ch = 0; ch < 2; ++ch)
            shapeDecay (impulses.getReadPointer (ch), out.getWritePointer (ch), s);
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
        // No DC: a high-pass so low that its own slow tail stays far below the reflections.
        applyFilter (audio, C::makeHighPass (sr, 5.0));
    }
}

Synth::Acoustics ImpulseResponseSynth::acousticsOf (const Room& room)
{
    Acoustics a;
    a.speedOfSound = RoomAcoustics::speedOfSound (room.celsius);
    a.volume = room.geometry.volume();
    a.surface = room.geometry.surface();
    for (int b = 0; b < numBands; ++b)
        a.airM[(size_t) b] = RoomAcoustics::airAttenuation (RoomAcoustics::bandCentre (b), room.celsius, room.humidity);

    auto midAbsorption = RoomAcoustics::absorptionFor (room.midT60, a.volume, a.surface, a.airM[4], a.speedOfSound);
    for (int b = 0; b < numBands; ++b)
    {
        a.absorption[(size_t) b] = juce::jmin (0.95, midAbsorption * room.absorptionShape[(size_t) b]);
        a.t60[(size_t) b] = RoomAcoustics::eyringTime (a.volume, a.surface, a.absorption[(size_t) b],
                                                       a.airM[(size_t) b], a.speedOfSound);
    }
    return a;
}

const std::vector<Synth::Take>& ImpulseResponseSynth::takes()
{
    using S = Source;
    // (A) and (B) of each space are two places in it. The temple: (A) across the middle of the
    // hall, where the dome focuses the sound back; (B) from wall to wall. The Piscina: (A) down
    // the central nave, (B) far along a side nave, behind the pillars' shoulder. The
    // Cisternone: (A) across the hall, (B) close to the source.
    static const std::vector<Take> all {
        { "Temple of Mercury (clap8).wav",     &temple,     { -4.0, 0.0, 1.6 },   { 2.8, 2.4, 1.5 },   S::clap,    101 },
        { "Temple of Mercury (gun4).wav",      &temple,     { -4.5, 0.8, 1.5 },   { 3.0, -1.2, 1.5 },  S::gun,     102 },
        { "Temple of Mercury (clap4).wav",     &temple,     { -8.0, -3.5, 1.6 },  { 7.2, 5.0, 1.5 },   S::clap,    103 },
        { "Temple of Mercury (gun3).wav",      &temple,     { -8.3, -2.5, 1.5 },  { 7.0, 5.8, 1.5 },   S::gun,     104 },
        { "Piscina Mirabilis (balloon1).wav",  &piscina,    { 12.5, 12.0, 2.2 },  { 12.5, 31.0, 1.6 }, S::balloon, 201 },
        { "Piscina Mirabilis (gun).wav",       &piscina,    { 12.2, 13.0, 1.5 },  { 12.9, 32.0, 1.6 }, S::gun,     202 },
        { "Piscina Mirabilis (balloon2).wav",  &piscina,    { 7.5, 9.0, 1.7 },    { 7.5, 56.0, 1.6 },  S::balloon, 203 },
        { "Piscina_gun 2.wav",                 &piscina,    { 7.8, 8.0, 1.5 },    { 7.2, 57.0, 1.6 },  S::gun,     204 },
        { "Cisternone balloon far.wav",        &cisternone, { 19.0, 4.0, 2.0 },   { 19.0, 32.0, 1.8 }, S::balloon, 301 },
        { "Cisternone frusta larga far.wav",   &cisternone, { 18.0, 5.0, 2.0 },   { 20.0, 33.0, 1.8 }, S::whip,    302 },
        { "Cisternone balloon near.wav",       &cisternone, { 19.0, 18.0, 2.0 },  { 19.0, 21.0, 1.8 }, S::balloon, 303 },
        { "Cisternone frusta larga near.wav",  &cisternone, { 19.8, 18.5, 2.0 },  { 18.4, 21.5, 1.8 }, S::whip,    304 },
    };
    return all;
}

juce::AudioBuffer<float> ImpulseResponseSynth::render (const Take& take)
{
    const auto& room = *take.room;
    auto acoustics = acousticsOf (room);
    Setup setup { take, acoustics, makePair (take), (take.source - take.listener).length() / acoustics.speedOfSound,
                  (int) std::ceil ((1.3 * room.midT60 + 0.1) * sampleRate) };

    juce::AudioBuffer<float> ir (2, setup.numSamples);
    ir.clear();
    renderEarly (ir, setup);
    renderDiffuse (ir, setup);
    applySourceColour (ir, take.sourceType);

    // Half-cosine fade over the last tenth, where the tail is already more than 60 dB down.
    auto fadeLength = setup.numSamples / 10;
    for (int n = 0; n < fadeLength; ++n)
    {
        auto g = 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * (float) n / (float) fadeLength));
        for (int ch = 0; ch < 2; ++ch)
            ir.getWritePointer (ch)[setup.numSamples - fadeLength + n] *= g;
    }

    auto peak = ir.getMagnitude (0, setup.numSamples);
    if (peak > 0.0f)
        ir.applyGain (peakLevel / peak);
    return ir;
}
}
