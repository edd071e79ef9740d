// torvix::Semaphore: a counting semaphore for waking a thread that waits for work. post() is
// lock-free for the poster (no lock, no allocation; it may enter the kernel to wake a sleeper),
// so the audio thread may hand work over with it; juce::WaitableEvent and juce::Thread::notify
// lock a mutex, which a waiter preempted while entering or leaving its wait holds against the
// audio thread. std::counting_semaphore is C++20, so this wraps POSIX sem_t.
//
// Threads: post() on any thread; wait() and tryWait() on the thread that waits for work (or, where
// the design says so, on the audio thread waiting for work it handed over). Construct and destroy
// while no thread posts or waits.
#pragma once

#include <juce_core/juce_core.h>

#include <semaphore.h>

namespace torvix
{
class Semaphore
{
public:
    Semaphore() noexcept;
    ~Semaphore();

    /** Adds one to the count, waking one waiter. [any] */
    void post() noexcept;

    /** Waits until the count is above zero, then takes one from it. */
    void wait() noexcept;

    /** Takes one from the count if it is above zero; never waits. True when it took one. */
    bool tryWait() noexcept;

private:
    sem_t semaphore;

    JUCE_DECLARE_NON_COPYABLE (Semaphore)
};
} // namespace torvix
