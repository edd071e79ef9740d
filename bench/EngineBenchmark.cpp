// Convolver engine costs that a user hears: how long a 6 s stereo 48 kHz response takes to be
// prepared at 44.1 kHz (the time only the dry path sounds when switching environments; target
// under 150 ms), and the worst audio block while ER is swept and the engine rebuilds on its
// worker (target: no block waits on a rebuild, so the worst block stays near the mean).
#include "ConvolverEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
juce::AudioBuffer<float> roomResponse (double rate, double seconds)
{
    const int length = (int) (rate * seconds);
    juce::AudioBuffer<float> ir (2, length);
    juce::Random random (17);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i, (random.nextFloat() - 0.5f) * std::exp (-5.0f * (float) i / (float) length));

    return ir;
}

// The shaping that the processor derives from ER (and Decay at 1).
ImpulseResponseSettings erShaping (float er)
{
    ImpulseResponseSettings s;
    s.gain = 1.0f;
    s.stretch = 0.5f;
    s.start = 0.02f * (1.0f - er);
    s.end = 1.0f;
    s.fadeIn = 0.05f * (1.0f - er);
    s.fadeInCurve = 0.5f + 0.05f * (1.0f - er);
    s.fadeOut = 1.0f;
    s.fadeOutCurve = 0.5f;
    s.filterType = 0;
    return s;
}

void BM_PrepareSixSecondResponse (benchmark::State& state)
{
    const auto ir = roomResponse (48000.0, 6.0);
    torvix::ConvolverEngine engine;

    for (auto _ : state)
        benchmark::DoNotOptimize (engine.loadImpulseResponseWithSettings (ir, 0, erShaping (1.0f), 48000.0, 44100.0, 512.0, -1.0f));
}
BENCHMARK (BM_PrepareSixSecondResponse)->Unit (benchmark::kMillisecond)->UseRealTime();

// Real-time paced blocks of 256 at 48 kHz; ER moves every 100 blocks, so each move runs a full
// fade-out, rebuild and fade-in while blocks keep coming.
void BM_WorstBlockDuringErSweep (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr int blocks = 1200;
    const auto ir = roomResponse (rate, 6.0);

    for (auto _ : state)
    {
        torvix::ConvolverEngine engine;
        engine.loadImpulseResponseWithSettings (ir, 0, erShaping (1.0f), rate, rate, block, -1.0f);

        juce::AudioBuffer<float> buffer (2, block);
        juce::Random random (3);
        double worstMs = 0.0, totalMs = 0.0;
        const auto period = std::chrono::duration<double> (block / rate);
        auto deadline = std::chrono::steady_clock::now();

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, 0.2f * (random.nextFloat() - 0.5f));

            const auto start = std::chrono::steady_clock::now();

            if (b % 100 == 50)
                engine.setSettings (erShaping ((float) ((b / 100) % 5) / 4.0f), false);

            engine.process (buffer, block);
            const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
            worstMs = std::max (worstMs, ms);
            totalMs += ms;

            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (deadline);
        }

        state.counters["worst_block_ms"] = worstMs;
        state.counters["mean_block_ms"] = totalMs / blocks;
        state.counters["block_period_ms"] = 1000.0 * block / rate;
    }
}
BENCHMARK (BM_WorstBlockDuringErSweep)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

BENCHMARK_MAIN();
