/*
 * Provides stateless gain and copy loops over channel 0, or channels 0 and 1, and builds a trimmed
 * copy of a buffer with fades. copyTrimmedWithFades turns the fractional window and fade sizes
 * into sample counts, copies up to two channels into a zeroed buffer, and then scales the head and
 * tail through applyGainCurve. For curved fades, curveFactor picks a constant q and curveRatio
 * picks a per-sample ratio r with r^length = q / (1 + q), so each curve meets 0 and 1 exactly at
 * its ends.
 */
#include "StereoBufferOps.h"

#include <cmath>

namespace
{
    using Buffer = StereoBufferOps::Buffer;

    // Multiplies samples [from, from + count) of every channel by gainAt (index within the range).
    template <typename GainFunction>
    void applyGainCurve (Buffer& buffer, int from, int count, GainFunction gainAt)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch, from);

            for (int k = 0; k < count; ++k)
                data[k] = static_cast<float> (data[k] * gainAt (k));
        }
    }

    // The curve factor of a fade shape p in [0, 1]: 1e-6 at either end, 1 at the middle.
    double curveFactor (float p, bool fastStart)
    {
        // For example, p 0.25 with fastStart gives 10^-3; without fastStart the exponent changes
        // sign.
        return std::pow (10.0, (fastStart ? 6.0 : -6.0) * (2.0 * p - 1.0));
    }

    double curveRatio (double q, int length)
    {
        // jmax keeps a zero length from dividing by zero; the fade loops then do nothing.
        return std::pow (q / (1.0 + q), 1.0 / juce::jmax (1, length));
    }

    // Rises from 0 at sample 0 to 1 at sample `length`.
    void fadeIn (Buffer& buffer, int length, float curve)
    {
        if (curve == 0.5f)
        {
            // A length of 4 gives gains 0, 0.25, 0.5 and 0.75; sample 4 lies outside the fade and
            // keeps its value.
            applyGainCurve (buffer, 0, length, [length] (int j) { return (double) j / length; });
        }
        else if (curve < 0.5f)
        {
            const auto q = curveFactor (curve, true);
            const auto r = curveRatio (q, length);
            // (1 + q)(1 - r^m) is 0 at m = 0 and 1 at m = length. With a small q, r^m falls fast,
            // so most of the rise comes early, and jmin removes rounding above 1.
            applyGainCurve (buffer, 0, length, [q, r] (int m)
                            { return juce::jmin (1.0, (1.0 + q) * (1.0 - std::pow (r, m))); });
        }
        else
        {
            const auto q = curveFactor (curve, false);
            const auto r = curveRatio (q, length);
            // (1 + q) r^(length - j) - q is 0 at j = 0 and 1 at j = length. With a small q it
            // stays near 0 until close to the end.
            applyGainCurve (buffer, 0, length, [q, r, length] (int j)
                            { return juce::jmax (0.0, (1.0 + q) * std::pow (r, length - j) - q); });
        }
    }

    // Falls from 1 at sample `first` towards 0 just past the last sample.
    void fadeOut (Buffer& buffer, int first, float curve)
    {
        const int length = buffer.getNumSamples() - first;

        if (curve == 0.5f)
        {
            applyGainCurve (buffer, first, length, [length] (int k) { return 1.0 - (double) k / length; });
        }
        else if (curve > 0.5f)
        {
            const auto q = curveFactor (curve, false);
            const auto r = curveRatio (q, length);
            // The gain is 1 at k = 0 and 0 at k = length; with a small q most of the drop comes in
            // the first samples.
            applyGainCurve (buffer, first, length, [q, r] (int k)
                            { return juce::jmax (0.0, (1.0 + q) * std::pow (r, k) - q); });
        }
        else
        {
            const auto q = curveFactor (curve, true);
            const auto r = curveRatio (q, length);
            applyGainCurve (buffer, first, length, [q, r, length] (int k)
                            { return juce::jmin (1.0, (1.0 + q) * (1.0 - std::pow (r, length - k))); });
        }
    }

    float unitFraction (float f) noexcept
    {
        return std::isfinite (f) ? juce::jlimit (0.0f, 1.0f, f) : 0.0f;
    }
}

void StereoBufferOps::mixStereo (Buffer& destination, Buffer& source, int count,
                                 float destinationGain, float sourceGain) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* d = destination.getWritePointer (ch);
        // The source is read through getWritePointer, which is why it is taken by non-const
        // reference.
        const auto* s = source.getWritePointer (ch);

        for (int i = 0; i < count; ++i)
            d[i] = d[i] * destinationGain + s[i] * sourceGain;
    }
}

void StereoBufferOps::addStereo (Buffer& destination, Buffer& source, int count) noexcept
{
    mixStereo (destination, source, count, 1.0f, 1.0f);
}

void StereoBufferOps::sumStereoInto (Buffer& destination, Buffer& first, Buffer& second, int count) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* d = destination.getWritePointer (ch);
        const auto* a = first.getWritePointer (ch);
        const auto* b = second.getWritePointer (ch);

        for (int i = 0; i < count; ++i)
            d[i] = a[i] + b[i];
    }
}

void StereoBufferOps::mixMono (Buffer& destination, Buffer& source, int count,
                               float destinationGain, float sourceGain) noexcept
{
    auto* d = destination.getWritePointer (0);
    const auto* s = source.getWritePointer (0);

    for (int i = 0; i < count; ++i)
        d[i] = d[i] * destinationGain + s[i] * sourceGain;
}

void StereoBufferOps::copyMono (Buffer& destination, Buffer& source, int count) noexcept
{
    auto* d = destination.getWritePointer (0);
    const auto* s = source.getWritePointer (0);
    // jmax turns a negative count into an empty copy, since std::copy needs a non-negative range.
    std::copy (s, s + juce::jmax (0, count), d);
}

void StereoBufferOps::copyStereo (Buffer& destination, Buffer& source, int count) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* d = destination.getWritePointer (ch);
        const auto* s = source.getWritePointer (ch);
        std::copy (s, s + juce::jmax (0, count), d);
    }
}

StereoBufferOps::Buffer StereoBufferOps::copyTrimmedWithFades (const Buffer& source, float startFraction,
                                                               float endFraction, float fadeInFraction,
                                                               float fadeInCurve, float fadeOutFraction,
                                                               float fadeOutCurve)
{
    const int len = source.getNumSamples();

    if (len < 2 || source.getNumChannels() < 1)
        return {};

    int start = static_cast<int> (unitFraction (startFraction) * (float) len);

    // A start fraction of 1 lands on len; moving it to len - 2 keeps the copy inside the source.
    if (start >= len)
        start = len - 2;

    const int end = juce::jmin (static_cast<int> (unitFraction (endFraction) * (float) len), len);
    // An end at or before start still gives one sample. For example, len 1000 with fractions 0.25
    // and 0.75 gives start 250 and n 500.
    const int n = juce::jmax (1, end - start);

    Buffer result (source.getNumChannels(), n);
    result.clear();

    // A source flagged as cleared is all silence, so the zeroed result is returned without copying
    // or fading.
    if (source.hasBeenCleared())
        return result;

    for (int ch = 0; ch < juce::jmin (2, source.getNumChannels()); ++ch)
        result.copyFrom (ch, 0, source, ch, start, n);

    // For example, n 500 with a fade-in fraction of 0.1 fades the first 50 samples.
    if (fadeInFraction > 0.0f)
        fadeIn (result, juce::jmin (n, static_cast<int> ((float) n * unitFraction (fadeInFraction))),
                fadeInCurve);

    // The fade-out starts at n minus the fraction of n: a fraction of 0.2 with n 500 starts at
    // sample 400.
    if (fadeOutFraction > 0.0f)
        fadeOut (result, juce::jmax (0, static_cast<int> ((float) n - unitFraction (fadeOutFraction) * (float) n)),
                 fadeOutCurve);

    return result;
}
