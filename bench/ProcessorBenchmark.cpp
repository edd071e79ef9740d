// Cost of the whole processor: CPU time per second of stereo 48 kHz audio at several block sizes
// (1: a host that announces and sends single frames)
// with the default preset, with the LFOs on and with mid/side on; and the time an environment
// switch takes from the parameter change to the end of its fade-in.
// Runs in a temporary data folder with the notification fetch off, so it touches no network.
#include "GlobalSettings.h"
#include "QuirvaleProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <thread>

namespace
{
constexpr double rate = 48000.0;

struct BenchProcessor
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home;
    std::unique_ptr<QuirvaleProcessor> processor;

    BenchProcessor()
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quirvale-bench-", {}, false))
    {
        home.createDirectory();
        ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        torvix::GlobalSettings ("Quirvale", "Orvalis").setGlobalBool ("OV-pn1", false, true);
        processor = std::make_unique<QuirvaleProcessor>();
    }

    ~BenchProcessor()
    {
        processor.reset();
        home.deleteRecursively();
    }

    void prepare (int block)
    {
        processor->setPlayConfigDetails (2, 2, rate, block);
        processor->prepareToPlay (rate, block);
    }
};

juce::AudioBuffer<float> noiseBlock (int block)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::Random random (1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < block; ++i)
            buffer.setSample (channel, i, 0.2f * (random.nextFloat() - 0.5f));
    return buffer;
}

enum Variant { defaultPreset, lfosOn, midSideOn };

// One iteration processes one second of audio; the reported CPU time (of the whole process, the
// convolvers' background threads included) per iteration is therefore the cost per second of
// audio: 10 ms is 1 % of one core.
void processOneSecond (benchmark::State& state, Variant variant)
{
    const int block = (int) state.range (0);
    BenchProcessor bench;
    auto& p = *bench.processor;

    if (variant == lfosOn)
    {
        p.params.lfoEnable->setValue (1.0f);
        for (auto* depth : { p.params.lfoX, p.params.lfoY, p.params.lfoMorph, p.params.lfoWidth })
            depth->setValue (0.5f);
    }
    else if (variant == midSideOn)
    {
        p.params.midSide->setValue (1.0f);
    }

    bench.prepare (block);
    const auto input = noiseBlock (block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int blocksPerSecond = (int) rate / block;

    for (int i = 0; i < blocksPerSecond; ++i)   // warm-up: ramps and fades settle
    {
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        for (int i = 0; i < blocksPerSecond; ++i)
        {
            buffer.makeCopyOf (input, true);
            p.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
}

void BM_ProcessorDefault (benchmark::State& state) { processOneSecond (state, defaultPreset); }
void BM_ProcessorLfos (benchmark::State& state)    { processOneSecond (state, lfosOn); }
void BM_ProcessorMidSide (benchmark::State& state) { processOneSecond (state, midSideOn); }

// From the Environment change to the end of the fade-in, blocks of 256 fed as fast as the
// processor takes them (the loader thread works meanwhile).
void BM_EnvironmentSwitch (benchmark::State& state)
{
    BenchProcessor bench;
    auto& p = *bench.processor;
    bench.prepare (256);
    const auto input = noiseBlock (256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int target = 0;

    for (auto _ : state)
    {
        target = (target + 2) % 6;
        p.params.environment->setValue ((float) target / 31.0f);

        bool sawFadeIn = false;
        do
        {
            buffer.makeCopyOf (input, true);
            p.processBlock (buffer, midi);
            sawFadeIn = sawFadeIn || p.switchState == 4;
            if (p.switchState == 3)
                std::this_thread::yield();
        }
        while (! (sawFadeIn && p.switchState == 0));
    }
}
}

BENCHMARK (BM_ProcessorDefault)->Arg (1)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_ProcessorLfos)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_ProcessorMidSide)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_EnvironmentSwitch)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (6);

BENCHMARK_MAIN();
