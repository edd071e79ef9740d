// Counts heap allocations made by the audio thread (here: the test's thread inside processBlock)
// through a malloc hook. malloc, calloc and realloc are interposed for the whole test program and
// forward to glibc; only calls made while this thread's counting flag is up are counted, so other
// tests and threads are unaffected. Sanitizer builds bring their own allocator: skipped there.
#include "QuirvaleProcessorTestSupport.h"

#include <atomic>
#include <cstdlib>

#include "SanitizerRuntime.h"

#ifdef QUIRVALE_SANITIZER_RUNTIME
 #define QUIRVALE_ALLOCATION_HOOK 0
#else
 #define QUIRVALE_ALLOCATION_HOOK 1
#endif

namespace
{
thread_local bool countAllocations = false;
std::atomic<int> allocationCount { 0 };

[[maybe_unused]] void noteAllocation() noexcept
{
    if (countAllocations)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}
}

#if QUIRVALE_ALLOCATION_HOOK
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);

void* malloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}
}
#endif

namespace
{
// Puts a gesture file in the samples folder and selects it, so that the gesture stage convolves.
void addGesture (ProcessorHarness& p)
{
    addGestureFile (*p, 48000.0);
    p->params.gestureType->setValue (0.0f);
    p->params.gestureEnable->setValue (1.0f);
    p->params.gestureMix->setValue (0.7f);
}

// Ten seconds of audio with the gesture loaded and, every 20 blocks, a change of a parameter
// that the chain follows per sample or per block (not those that reload or rebuild responses).
int allocationsOverTenSeconds (ProcessorHarness& p, int ins, int outs)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    p.prepare (ins, outs, rate, block);
    EXPECT_TRUE (p->gestureLoader.engine.isLoaded()) << "the gesture is loaded";

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (7);

    const auto processOne = [&]
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block; ++i)
                buffer.setSample (channel, i, 0.2f * (random.nextFloat() - 0.5f));

        p->processBlock (buffer, midi);
    };

    juce::AudioProcessorParameter* const changing[] = {
        p->params.wet, p->params.dry, p->params.morph, p->params.positionX, p->params.positionY,
        p->params.stereoWidth, p->params.tiltEq, p->params.preDelay, p->params.gestureMix,
        p->params.gestureCompressor, p->params.lfoXRate, p->params.lfoWidth, p->params.bypass
    };

    // One second to let every ramp, fade and engine cycle come to rest.
    for (int i = 0; i < (int) rate / block; ++i)
        processOne();

    allocationCount = 0;
    for (int i = 0; i < 10 * (int) rate / block; ++i)
    {
        countAllocations = true;

        if (i % 20 == 0)
        {
            auto* parameter = changing[(size_t) (i / 20) % std::size (changing)];
            parameter->setValue (parameter == p->params.bypass ? (parameter->getValue() < 0.5f ? 1.0f : 0.0f)
                                                               : random.nextFloat());
        }

        processOne();
        countAllocations = false;
    }

    return allocationCount.load();
}
}

TEST (QuirvaleProcessorAllocation, SteadyProcessingAllocatesNothingOnTheAudioThread)
{
    if (! QUIRVALE_ALLOCATION_HOOK)
        GTEST_SKIP() << "sanitizer builds replace the allocator";

    // The hook itself works.
    countAllocations = true;
    auto* probe = std::malloc (16);
    countAllocations = false;
    std::free (probe);
    ASSERT_EQ (allocationCount.exchange (0), 1);

    {
        ProcessorHarness p;
        addGesture (p);
        EXPECT_EQ (allocationsOverTenSeconds (p, 2, 2), 0) << "default preset, stereo";
    }
    {
        ProcessorHarness p;
        addGesture (p);
        p->params.lfoEnable->setValue (1.0f);
        p->params.lfoMorph->setValue (0.4f);
        p->params.lfoWidth->setValue (0.4f);
        p->params.lfoX->setValue (0.3f);
        p->params.midSide->setValue (1.0f);
        p->params.preDelay->setValue (0.3f);
        EXPECT_EQ (allocationsOverTenSeconds (p, 1, 2), 0) << "LFOs and mid/side, mono to stereo";
    }
}
