// Test helpers for convolvers: white noise, a double-precision direct convolution evaluated at
// chosen output samples, feeding a signal in pieces of given sizes, and an error ratio in dB.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace testing_support
{

inline std::vector<float> whiteNoise (std::size_t n, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

/** Decaying noise, shaped like a room's impulse response. */
inline std::vector<float> decayingNoise (std::size_t n, unsigned seed)
{
    auto x = whiteNoise (n, seed);
    for (std::size_t i = 0; i < n; ++i)
        x[i] *= static_cast<float> (std::exp (-3.0 * double (i) / double (n)));
    return x;
}

/** y[t] = sum x[t - j] h[j], in double. */
inline double directConvolutionAt (const std::vector<float>& x, const std::vector<float>& h, std::size_t t)
{
    double sum = 0.0;
    const std::size_t last = std::min (t, h.size() - 1);
    for (std::size_t j = 0; j <= last; ++j)
        if (t - j < x.size())
            sum += double (x[t - j]) * double (h[j]);
    return sum;
}

/** Feeds x through process(in, out, n) in pieces whose sizes come from nextSize. */
inline std::vector<float> runInPieces (const std::vector<float>& x,
                                       const std::function<int()>& nextSize,
                                       const std::function<void (const float*, float*, int)>& process)
{
    std::vector<float> y (x.size(), 0.0f);
    for (std::size_t done = 0; done < x.size();)
    {
        const auto n = std::min<std::size_t> (static_cast<std::size_t> (nextSize()), x.size() - done);
        process (x.data() + done, y.data() + done, static_cast<int> (n));
        done += n;
    }
    return y;
}

/** Error energy relative to the reference's energy over the given output samples, in dB. */
inline double relativeErrorDb (const std::vector<float>& x, const std::vector<float>& h,
                               const std::vector<float>& y, const std::vector<std::size_t>& samples)
{
    double signal = 0.0, error = 0.0;
    for (auto t : samples)
    {
        const double expected = directConvolutionAt (x, h, t);
        signal += expected * expected;
        error += (expected - y[t]) * (expected - y[t]);
    }
    return 10.0 * std::log10 (std::max (error, 1.0e-300) / signal);
}

} // namespace testing_support
