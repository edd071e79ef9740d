/*
 * Hides the FFT engine behind a pointer to AudioFFTImpl, built by createAudioFFTImpl, which here
 * builds an OouraFFT. Each public call forwards unchanged to that engine.
 */
#include "RealFFT.h"
#include "OouraFFT.h"

namespace torvix::details
{

std::unique_ptr<AudioFFTImpl> createAudioFFTImpl()
{
    return std::make_unique<OouraFFT>();
}

RealFFT::RealFFT() : impl (createAudioFFTImpl()) {}
RealFFT::~RealFFT() = default;

void RealFFT::init (std::uint64_t size)                            { impl->init (size); }
void RealFFT::fft (const float* data, float* re, float* im)        { impl->fft (data, re, im); }
void RealFFT::fftPadded (const float* data, float* re, float* im)  { impl->fftPadded (data, re, im); }
void RealFFT::ifft (float* data, const float* re, const float* im) { impl->ifft (data, re, im); }

} // namespace torvix::details
