// RealFFT: real-input FFT with split-complex spectra, owned by each convolver stage.
// Spectrum of size n: n/2 + 1 bins, X[k] = sum x[j] e^(-2 pi i jk/n), unscaled; the inverse
// carries the whole 1/n, so ifft(fft(x)) == x up to rounding. im[0] and im[n/2] are written as 0
// and ignored on input. init() allocates; fft()/ifft() allocate nothing, lock nothing, and
// rewrite the object's work areas, so one object runs one transform at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace torvix::details
{

/** Interface of an FFT implementation. */
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Prepares tables and work areas for transforms of `size` samples (a power of two >= 2). */
    virtual void init (std::uint64_t size) = 0;
    /** Reads size floats from data, writes size/2 + 1 floats to each of re and im. */
    virtual void fft (const float* data, float* re, float* im) = 0;
    /** As fft() of size/2 floats from data followed by size/2 zeros; reads only size/2 floats. */
    virtual void fftPadded (const float* data, float* re, float* im) = 0;
    /** Reads size/2 + 1 floats from each of re and im, writes size floats to data. */
    virtual void ifft (float* data, const float* re, const float* im) = 0;
};

/** Creates the implementation that RealFFT uses. */
std::unique_ptr<AudioFFTImpl> createAudioFFTImpl();

class RealFFT
{
public:
    RealFFT();
    ~RealFFT();

    RealFFT (const RealFFT&) = delete;
    RealFFT& operator= (const RealFFT&) = delete;

    /** [setup] Call before the first transform and whenever another size is needed. */
    void init (std::uint64_t size);
    /** [any, one at a time] Forward transform. */
    void fft (const float* data, float* re, float* im);
    /** [any, one at a time] Forward transform of size/2 samples zero-padded to size. */
    void fftPadded (const float* data, float* re, float* im);
    /** [any, one at a time] Inverse transform at unit gain. */
    void ifft (float* data, const float* re, const float* im);

    /** Bins of a transform of `size` samples: size/2 + 1. */
    static std::uint64_t complexSize (std::uint64_t size) noexcept   { return size / 2 + 1; }

private:
    std::unique_ptr<AudioFFTImpl> impl;
};

} // namespace torvix::details
