// Makes every thread that the calling thread starts fail to start while an object of this class
// lives, as on a system with no thread left to give. The test executable defines pthread_create,
// which JUCE's threads call, and forwards every other call to the C library. A sanitizer runtime
// owns pthread_create: there the seam is unavailable and the tests that need it skip.
#pragma once

class FailingThreadStarts
{
public:
    FailingThreadStarts() noexcept;
    ~FailingThreadStarts();

    FailingThreadStarts (const FailingThreadStarts&) = delete;
    FailingThreadStarts& operator= (const FailingThreadStarts&) = delete;

    static bool available() noexcept;
};
