/*
 * Measures a stereo impulse response. measure first sums both channels' squared samples into one
 * energy envelope, finds the direct sound, and derives the broadband ratios and T30 from that
 * envelope. It then builds an echo-density profile per channel with echoDensityProfile and merges
 * the two. Finally it filters each channel into octave bands with octaveBand and reads each band's
 * decay times and late correlation. Mixing time must be settled before the band loop, because each
 * band's late-correlation window starts from it.
 */
#include "ImpulseResponseAnalysis.h"

namespace resgen
{
namespace
{
    using Analysis = ImpulseResponseAnalysis;

    /** Second-order section in double precision (the band decays are read down to -35 dB). */
    struct Biquad
    {
        // The defaults pass the input straight through; z1 and z2 are the only state, so each
        // filter instance must run one signal from its start.
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

        static Biquad make (bool highPass, double frequency, double q, double sampleRate)
        {
            // Audio-EQ-cookbook second-order high- or low-pass; for example, 1 kHz at 48 kHz gives
            // w of about 0.1309 radians.
            auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
            auto alpha = std::sin (w) / (2.0 * q);
            auto c = std::cos (w);
            auto a0 = 1.0 + alpha;
            Biquad f;
            f.b1 = (highPass ? -(1.0 + c) : 1.0 - c) / a0;
            f.b0 = f.b2 = (highPass ? 0.5 * (1.0 + c) : 0.5 * (1.0 - c)) / a0;
            f.a1 = -2.0 * c / a0;
            f.a2 = (1.0 - alpha) / a0;
            return f;
        }

        double process (double x)
        {
            // Transposed direct form II, which keeps two state values per section.
            auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    /** Sixth-order Butterworth high-pass at f / sqrt 2 and low-pass at f * sqrt 2: one octave. */
    std::vector<double> octaveBand (const float* samples, int numSamples, double centre, double sampleRate)
    {
        // The Q of each of the three second-order sections of a sixth-order Butterworth response;
        // both edges use all three.
        constexpr double qs[] { 0.51764, 0.70711, 1.93185 };
        std::vector<Biquad> sections;
        for (auto q : qs)
        {
            sections.push_back (Biquad::make (true, centre / std::sqrt (2.0), q, sampleRate));
            // The upper edge is capped at 0.45 of the sample rate: the 8 kHz band wants 11314 Hz,
            // which at 22050 Hz becomes 9922.5 Hz.
            sections.push_back (Biquad::make (false, juce::jmin (centre * std::sqrt (2.0), 0.45 * sampleRate), q,
                                              sampleRate));
        }

        std::vector<double> out ((size_t) numSamples);
        for (int n = 0; n < numSamples; ++n)
        {
            double x = samples[n];
            // All six sections run in series on each sample.
            for (auto& s : sections)
                x = s.process (x);
            out[(size_t) n] = x;
        }
        return out;
    }

    /** Schroeder backward integral of the energy from `start` on, in dB relative to its total. */
    std::vector<double> schroederCurve (const std::vector<double>& energy, int start)
    {
        std::vector<double> curve (energy.size() - (size_t) start);
        double sum = 0.0;
        // Sums backwards, so curve[0] holds all energy from `start` on; after normalising it reads
        // 0 dB and the curve never rises.
        for (auto i = energy.size(); i-- > (size_t) start;)
            curve[i - (size_t) start] = (sum += energy[i]);
        // The floor keeps log10 finite; a fully silent tail reads -3000 dB instead of minus
        // infinity.
        auto total = juce::jmax (1.0e-300, curve.front());
        for (auto& c : curve)
            c = 10.0 * std::log10 (juce::jmax (1.0e-300, c / total));
        return curve;
    }

    /** Reverberation time from a least-squares line through the curve between two levels. */
    double decayTime (const std::vector<double>& curve, double sampleRate, double fromDb, double toDb)
    {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        double count = 0;
        // Linear regression of level in dB against time in seconds.
        for (size_t i = 0; i < curve.size(); ++i)
        {
            // The curve only falls, so samples above fromDb come first and the first one below
            // toDb ends the range.
            if (curve[i] > fromDb)
                continue;
            if (curve[i] < toDb)
                break;
            auto t = (double) i / sampleRate;
            sx += t, sy += curve[i], sxx += t * t, sxy += t * curve[i], ++count;
        }
        if (count < 2)
            return 0.0;
        auto slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        // Slope is in dB per second; -30 dB/s gives 2 s. A flat or rising fit returns 0.
        return slope < 0.0 ? -60.0 / slope : 0.0;
    }

    double energyBetween (const std::vector<double>& energy, int from, int to)
    {
        double sum = 0.0;
        // The range is clipped to the envelope; an empty or inverted range sums to 0.
        for (auto i = juce::jmax (0, from); i < juce::jmin ((int) energy.size(), to); ++i)
            sum += energy[(size_t) i];
        return sum;
    }

    double decibels (double ratio) { return 10.0 * std::log10 (juce::jmax (1.0e-30, ratio)); }
}

std::vector<float> ImpulseResponseAnalysis::echoDensityProfile (const float* samples, int numSamples, int directIndex,
                                                                double sampleRate, double seconds)
{
    // Abel and Huang: the share of samples beyond one standard deviation of a Hann-weighted
    // window, divided by the share a Gaussian noise has (erfc (1 / sqrt 2)).
    const auto gaussianShare = std::erfc (1.0 / std::sqrt (2.0));
    // A 10 ms half window gives a 20 ms window, 961 weights at 48 kHz.
    const auto halfWindow = (int) (0.010 * sampleRate);
    // Samples closer than 1 ms after the direct index are never counted, so the direct click
    // doesn't set sigma.
    const auto firstReflection = directIndex + (int) (0.001 * sampleRate);
    const auto step = sampleRate / 1000.0;
    // Nothing 50 dB below the peak counts as an echo: a measurement's noise floor would hide
    // it, and it keeps the slow tail of a DC-blocking filter from reading as dense reflections.
    const auto floor = 0.00316 * std::abs (*std::max_element (samples, samples + numSamples,
                                                            [] (float a, float b) { return std::abs (a) < std::abs (b); }));

    // Hann weights taken at i + 1 over size + 1, so neither end weight is zero.
    std::vector<double> weights ((size_t) (2 * halfWindow + 1));
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) (i + 1)
                                           / (double) (weights.size() + 1));

    std::vector<float> profile;
    // One value per millisecond; a zero or negative `seconds` yields an empty profile.
    for (int k = 0; k < (int) (seconds * 1000.0); ++k)
    {
        auto centre = directIndex + (int) std::lround (k * step);
        double weightSum = 0, energy = 0;
        for (int i = -halfWindow; i <= halfWindow; ++i)
        {
            auto n = centre + i;
            if (n < firstReflection || n >= numSamples)
                continue;
            auto w = weights[(size_t) (i + halfWindow)];
            weightSum += w;
            energy += w * juce::square ((double) samples[n]);
        }
        // A window that lies wholly before the first reflection, past the end, or in silence
        // reports 0.
        if (weightSum <= 0.0 || energy <= 0.0)
        {
            profile.push_back (0.0f);
            continue;
        }

        // Weighted RMS of the window, never below the -50 dB floor.
        auto sigma = juce::jmax (std::sqrt (energy / weightSum), floor);
        double beyond = 0;
        for (int i = -halfWindow; i <= halfWindow; ++i)
        {
            auto n = centre + i;
            if (n >= firstReflection && n < numSamples && std::abs ((double) samples[n]) > sigma)
                beyond += weights[(size_t) (i + halfWindow)];
        }
        // A Gaussian-like window scores about 1: a beyond-share of 0.3173 divided by erfc(1/sqrt
        // 2) ≈ 0.3173.
        profile.push_back ((float) (beyond / weightSum / gaussianShare));
    }
    return profile;
}

ImpulseResponseAnalysis::Result ImpulseResponseAnalysis::measure (const juce::AudioBuffer<float>& ir, double sampleRate)
{
    Result r;
    const auto numSamples = ir.getNumSamples();
    // A mono buffer reads channel 0 twice, so it counts as two equal channels.
    const float* channels[2] { ir.getReadPointer (0), ir.getReadPointer (juce::jmin (1, ir.getNumChannels() - 1)) };

    std::vector<double> energy ((size_t) numSamples);
    double sum = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        for (auto* c : channels)
        {
            energy[(size_t) n] += (double) c[n] * c[n];
            sum += c[n];
            r.peak = juce::jmax (r.peak, std::abs (c[n]));
        }
    }
    // Mean over both channels' samples, divided by the peak.
    r.dcOffset = r.peak > 0.0f ? sum / (2.0 * numSamples) / r.peak : 0.0;

    // The direct sound: the first sample within 20 dB of the peak.
    auto directIndex = 0;
    // 0.1 of the peak amplitude is -20 dB; either channel crossing it counts.
    while (directIndex < numSamples && std::abs (channels[0][directIndex]) < 0.1f * r.peak
           && std::abs (channels[1][directIndex]) < 0.1f * r.peak)
        ++directIndex;
    r.directTime = directIndex / sampleRate;

    const auto ms = sampleRate / 1000.0;
    // Early windows start half a millisecond before the direct index (24 samples at 48 kHz),
    // clamped to 0.
    const auto start = juce::jmax (0, directIndex - (int) (0.5 * ms));
    const auto total = energyBetween (energy, 0, numSamples);
    r.preDirectLevel = decibels (energyBetween (energy, 0, start) / total);
    r.c80 = decibels (energyBetween (energy, start, directIndex + (int) (80 * ms))
                      / energyBetween (energy, directIndex + (int) (80 * ms), numSamples));
    r.directToReverberant = decibels (energyBetween (energy, start, directIndex + (int) (2.5 * ms))
                                      / energyBetween (energy, directIndex + (int) (2.5 * ms), numSamples));
    r.t30 = decayTime (schroederCurve (energy, start), sampleRate, -5.0, -35.0);

    // The end level compares the last 10 ms with the 10 ms centred on the energy peak.
    auto peakIndex = (int) std::distance (energy.begin(), std::max_element (energy.begin(), energy.end()));
    r.endLevel = decibels (energyBetween (energy, numSamples - (int) (10 * ms), numSamples)
                           / energyBetween (energy, peakIndex - (int) (5 * ms), peakIndex + (int) (5 * ms)));

    // Echo density: the worse of the two channels at every time.
    const auto profileSeconds = juce::jmin (0.5, (numSamples - directIndex) / sampleRate - 0.02);
    for (auto* c : channels)
    {
        auto profile = echoDensityProfile (c, numSamples, directIndex, sampleRate, profileSeconds);
        if (r.echoDensity.empty())
            r.echoDensity = profile;
        else
            for (size_t i = 0; i < profile.size(); ++i)
                r.echoDensity[i] = i < 10 ? juce::jmax (r.echoDensity[i], profile[i])
                                          : juce::jmin (r.echoDensity[i], profile[i]);
    }
    for (size_t i = 0; i < r.echoDensity.size(); ++i)
    {
        // Indices 0 to 10 cover 11 points, through 10 ms after the direct sound.
        if (i <= 10)
            r.maxEarlyEchoDensity = juce::jmax (r.maxEarlyEchoDensity, (double) r.echoDensity[i]);
        // The first millisecond reaching 0.9 is kept; mixingTime stays -1 if none does.
        if (r.mixingTime < 0.0 && r.echoDensity[i] >= 0.9f)
            r.mixingTime = (double) i / 1000.0;
    }

    for (size_t b = 0; b < (size_t) numOctaves; ++b)
    {
        auto left = octaveBand (channels[0], numSamples, octaveCentres[b], sampleRate);
        auto right = octaveBand (channels[1], numSamples, octaveCentres[b], sampleRate);
        std::vector<double> bandEnergy ((size_t) numSamples);
        for (size_t n = 0; n < bandEnergy.size(); ++n)
            bandEnergy[n] = left[n] * left[n] + right[n] * right[n];

        auto curve = schroederCurve (bandEnergy, start);
        r.edt[b] = decayTime (curve, sampleRate, 0.0, -10.0);
        r.t20[b] = decayTime (curve, sampleRate, -5.0, -25.0);
        r.t30Band[b] = decayTime (curve, sampleRate, -5.0, -35.0);

        // Late correlation: from 150 ms (or the mixing time) over about the next 30 dB of decay.
        auto lateStart = directIndex + (int) (sampleRate * juce::jmax (0.15, r.mixingTime));
        auto lateEnd = juce::jmin (numSamples, lateStart + (int) (sampleRate * juce::jmax (0.3, 0.5 * r.t30Band[b])));
        double lr = 0, ll = 0, rr = 0;
        for (auto n = (size_t) lateStart; n < (size_t) lateEnd; ++n)
            lr += left[n] * right[n], ll += left[n] * left[n], rr += right[n] * right[n];
        // Normalised zero-lag cross-correlation, in the range -1 to 1; a silent channel gives 0.
        r.lateCorrelation[b] = ll > 0.0 && rr > 0.0 ? lr / std::sqrt (ll * rr) : 0.0;
    }
    return r;
}
}
