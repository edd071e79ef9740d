#include "FadeSettings.h"

#include <cmath>

namespace
{

// Base of the exponential curve for a curve value c and a range in dB. Below 0.5 the curve starts
// slowly (base above 1), above 0.5 it starts fast (base below 1); 0.5 is close to linear.
double curveBase (float curve, float rangeDb) noexcept
{
    const float q = rangeDb - 6.0f;

    if (curve <= 0.5f)
    {
        const float x = 2.0f * curve * q - rangeDb;
        if (x <= -100.0f)
            return std::numeric_limits<double>::infinity();

        const double p = std::pow (10.0f, 0.05f * x);
        return 1.0 / p - 1.0;
    }

    const float x = 2.0f * q * (1.0f - curve) - rangeDb;
    if (x <= -100.0f)
        return 0.0;

    const double p = std::pow (10.0f, 0.05f * x);
    return 1.0 / (1.0 - p) - 1.0;
}

// Gains s(k) = (base^(2k/N) - 1) / (base^2 - 1) for k = 1, 2, ... over a fade of N steps, by the
// recurrence s(k) = s(k-1) r + scale. Near base 1 (where the law divides 0 by 0) and for bases
// that give no usable curve it uses the limits instead: linear k/N near 1 or for a NaN base,
// silence until the last step for +infinity. Every gain is finite and within [0, 1].
class FadeCurve
{
public:
    FadeCurve (double base, int steps) noexcept : numSteps (steps)
    {
        if (std::isnan (base))
            law = Law::linear;
        else if (std::isinf (base))
            law = Law::silentUntilEnd;
        else if (base > 0.0 && std::abs (std::log (base)) < 1.0e-7)
            law = Law::linear;
        else
        {
            r = std::pow (base, 2.0 / steps);
            const double rN = std::pow (r, static_cast<double> (steps));
            scale = rN == r ? 1.0 : (r - 1.0) / (rN - 1.0);

            if (! std::isfinite (r) || ! std::isfinite (scale))
                law = Law::linear;
        }
    }

    double next() noexcept
    {
        ++k;

        switch (law)
        {
            case Law::linear:         value = static_cast<double> (k) / numSteps; break;
            case Law::silentUntilEnd: value = k >= numSteps ? 1.0 : 0.0; break;
            case Law::exponential:    value = value * r + scale; break;
        }

        return juce::jlimit (0.0, 1.0, value);
    }

private:
    enum class Law { exponential, linear, silentUntilEnd };

    Law law = Law::exponential;
    int numSteps;
    int k = 0;
    double r = 1.0, scale = 0.0, value = 0.0;
};

// Fade length in samples for a fraction of a length, rounded to nearest (ties to even) in single
// precision and kept within the length.
int fadeSteps (float fraction, int total) noexcept
{
    const auto steps = std::nearbyint (static_cast<float> (total) * fraction);
    return static_cast<int> (juce::jlimit (0.0f, static_cast<float> (total), steps));
}

juce::Path createFadePath (int width, int height, int steps, float curve, float range, bool mirrored)
{
    juce::Path path;
    path.startNewSubPath (mirrored ? static_cast<float> (width) : 0.0f, static_cast<float> (height + 1));

    FadeCurve gains (curveBase (curve, range), juce::jmax (1, steps));

    for (int k = 0; k < steps; ++k)
    {
        const auto y = static_cast<float> ((height + 2) * (1.0 - gains.next()));
        path.lineTo (static_cast<float> (mirrored ? width - k : k), y);
    }

    return path;
}

} // namespace

void FadeSettings::set (float newFadeIn, float newFadeInCurve, float newFadeOut,
                        float newFadeOutCurve, float newRangeDb) noexcept
{
    fadeIn = newFadeIn;
    fadeInCurve = newFadeInCurve;
    fadeOut = newFadeOut;
    fadeOutCurve = newFadeOutCurve;
    rangeDb = newRangeDb;
}

void FadeSettings::apply (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept
{
    const float in = fadeIn, inCurve = fadeInCurve, out = fadeOut, outCurve = fadeOutCurve,
                range = rangeDb;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels == 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();   // marks the buffer as not clear

    if (in > 0.0f)
    {
        const int steps = fadeSteps (in, numSamples);
        FadeCurve gains (curveBase (inCurve, range), juce::jmax (1, steps));

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][0] = 0.0f;

        for (int k = 1; k < steps; ++k)
        {
            const double gain = gains.next();

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][k] = static_cast<float> (channels[ch][k] * gain);
        }
    }

    if (out < 1.0f)
    {
        const int steps = fadeSteps (1.0f - out, numSamples);
        FadeCurve gains (curveBase (outCurve, range), juce::jmax (1, steps));
        const int last = numSamples - 1;

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][last] = 0.0f;

        for (int k = 1; k < steps; ++k)
        {
            const float gain = static_cast<float> (gains.next());

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][last - k] *= gain;
        }
    }
}

juce::Path FadeSettings::createFadeInPath (int width, int height, float amount, float curve, float range)
{
    if (amount <= 0.0f)
        return {};

    return createFadePath (width, height, fadeSteps (amount, width), curve, range, false);
}

juce::Path FadeSettings::createFadeOutPath (int width, int height, float amount, float curve, float range)
{
    if (amount >= 1.0f)
        return {};

    const auto steps = static_cast<int> (juce::jlimit (0.0, static_cast<double> (width),
                                                       std::nearbyint (width * (1.0 - static_cast<double> (amount)))));
    return createFadePath (width, height, steps, curve, range, true);
}
