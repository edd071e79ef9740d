// Cost of the whole processor: CPU time per second of stereo 48 kHz audio at several block sizes
// (1: a host that announces and sends single frames)
// with the default preset, with the LFOs on and with mid/side on; the time an environment
// switch takes from the parameter change to the end of its fade-in; a host state load while
// audio flows, and right after the host stopped or deactivated; and the worst block of a real-time stream with bypass engages and releases,
// environment switches and ER/Decay rebuilds against the same stream without them.
// Runs in a temporary data folder with the notification fetch off, so it touches no network.
#include "GlobalSettings.h"
#include "QuirvaleProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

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

// Plays blocks of noise through the processor paced at the block period, as a host's audio
// callback comes, while keepPlaying() holds.
template <typename KeepPlaying>
void playInRealTime (juce::AudioProcessor& processor, int block, KeepPlaying keepPlaying)
{
    using Clock = std::chrono::steady_clock;
    const auto input = noiseBlock (block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (block / rate));
    auto deadline = Clock::now();

    while (keepPlaying())
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        deadline += period;
        std::this_thread::sleep_until (deadline);
    }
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
            sawFadeIn = sawFadeIn || p.environmentLoader.getSwitchState() == 4;
            if (p.environmentLoader.getSwitchState() == 3)
                std::this_thread::yield();
        }
        while (! (sawFadeIn && p.environmentLoader.getSwitchState() == 0));
    }
}

// A host state load (the state the processor holds already) while audio flows: blocks of 256
// paced in real time on another thread, under an announced maximum of 8192. The load returns as
// soon as the next block shows that audio flows, so it takes about one real block (5.3 ms), not
// a few periods of the announced size. Wall time per load; max_ms is the slowest of them.
void BM_StateLoadWhileAudioFlows (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int announced = 8192, block = 256;

    BenchProcessor bench;
    auto& p = *bench.processor;
    bench.prepare (announced);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    std::atomic<bool> stop { false };
    std::thread audio ([&] { playInRealTime (p, block, [&] { return ! stop; }); });

    std::this_thread::sleep_for (std::chrono::milliseconds (300));   // audio flows
    double worst = 0.0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        worst = std::max (worst, std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }

    stop = true;
    audio.join();
    state.counters["max_ms"] = worst;
}

// A host state load (the state the processor holds already) right after the host stopped: blocks
// of 256 under an announced maximum of 8192 were played in real time on another thread, which
// then says that the host stopped processing (argument 0, on the audio thread after its last
// block, as stop_processing comes) or the benchmark's thread says that the host deactivated
// (argument 1, on the main thread). The load need not watch for more blocks then. Wall time of
// each load only (manual time); max_ms is the slowest of them.
void BM_StateLoadAfterHostStops (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int announced = 8192, block = 256, blocksPlayed = 16;
    const bool deactivate = state.range (0) != 0;

    BenchProcessor bench;
    auto& p = *bench.processor;
    bench.prepare (announced);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    double worst = 0.0;

    for (auto _ : state)
    {
        std::thread audio ([&]
        {
            int played = 0;
            playInRealTime (p, block, [&] { return played++ < blocksPlayed; });

            if (! deactivate)
                p.hostStopped();
        });
        audio.join();

        if (deactivate)
            p.hostStopped();

        const auto start = Clock::now();
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime (took.count());
        worst = std::max (worst, 1000.0 * took.count());
    }

    state.counters["max_ms"] = worst;
}

// Worst block of a real-time stream. Blocks of noise are paced at the block period (a sleep until
// each block's deadline, as a host's audio callback comes), so the workers that load and rebuild
// get the wall-clock time they have in a host. The stream plays one environment (the third
// argument). With events, the stream automates, as a host does from its audio thread just before
// the block, every 0.5 s one of: Bypass on, Bypass off, Environment (to another one), ER,
// Environment (back), Decay (the last one 1 s before the end), so each bypass comes in the
// stream's environment. A bypass engage or release takes 0.15 s: its crossfade and what follows
// (the clearing of the chain's histories after the engage, the reverb building up again after the
// release). Any other event must have finished before the next is sent: the output (the wet path
// only, Dry is 0) must have fallen silent (the fade-out and the load or rebuild) and come back,
// then 0.15 s more for the fade-in; an event that has not come back within 2 s is abandoned and
// the stream goes on, so `events_done` below `events` means loads did not complete. The timed span
// per block is the parameter change and processBlock.
//
// The stream's thread asks for SCHED_FIFO, as a host's audio thread runs; where that is refused
// it stays at its priority (`realtime` 0), and preemption by other processes then shows in the
// worst block too.
//
// Counters, microseconds of wall time per block: max_us (the worst block), p99_9_us, mean_us,
// period_us (the block period); max_switch_us and max_rebuild_us (the worst block from an
// Environment or an ER/Decay change until its sound came back); max_bypass_us (the worst block in
// the 0.15 s from a bypass engage or release); max_quiet_us (the worst block
// with no event in flight or settling, so the stream's own cost and preemption); max_settle_us (the
// worst block in the 0.15 s after an event's sound came back: its fade-in), settle_cpu_us (the CPU time
// the stream's thread spent in that block: far below its wall time, the thread was preempted or
// waited) and settle_over_period (blocks of that window slower than the period); settle_mean_us
// and quiet_mean_us (the mean block there and in the quiet stretches: the window's own work); and
// over_period (blocks that took longer than their period).
class RealtimePriority
{
public:
    RealtimePriority()
    {
        pthread_getschedparam (pthread_self(), &oldPolicy, &oldParam);
        sched_param param {};
        param.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        granted = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
    }

    ~RealtimePriority()
    {
        if (granted)
            pthread_setschedparam (pthread_self(), oldPolicy, &oldParam);
    }

    bool granted = false;

private:
    int oldPolicy = SCHED_OTHER;
    sched_param oldParam {};
};

// CPU time of the calling thread, microseconds.
double threadCpuMicros()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1.0e6 * (double) t.tv_sec + 1.0e-3 * (double) t.tv_nsec;
}

void BM_WorstBlock (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    const int block = (int) state.range (0);
    const bool withEvents = state.range (1) != 0;
    const int environment = (int) state.range (2);
    constexpr double warmUpSeconds = 0.5, streamSeconds = 6.0;
    constexpr double eventSpacing = 0.5, settleAfterEvent = 0.15, abandonAfter = 2.0;
    constexpr double lastEventBefore = streamSeconds - 1.0;   // leaves time for the last to finish
    constexpr float quietPeak = 1.0e-4f, soundingPeak = 1.0e-3f;

    BenchProcessor bench;
    auto& p = *bench.processor;
    p.params.environment->setValue ((float) environment / 31.0f);
    bench.prepare (block);

    const auto input = noiseBlock (block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    const int warmUpBlocks = (int) (warmUpSeconds * rate) / block;
    const int streamBlocks = (int) (streamSeconds * rate) / block;
    const auto blockSeconds = [&] (int blocks) { return blocks * block / rate; };
    std::vector<double> micros;
    micros.reserve ((size_t) streamBlocks);

    // Event schedule: the environments visited away from the stream's one, in turn.
    std::vector<int> elsewhere;
    for (const int other : { 2, 4, 1, 3, 5, 0 })
        if (other != environment)
            elsewhere.push_back (other);
    int eventCount = 0, eventsDone = 0, environmentStep = 0, erStep = 0, decayStep = 0;
    enum EventKind { switchEvent, rebuildEvent, bypassEvent };
    EventKind eventKind = switchEvent;
    double worstSwitch = 0.0, worstRebuild = 0.0, worstBypass = 0.0, worstQuiet = 0.0;
    double worstSettle = 0.0, worstSettleCpu = 0.0;   // the 0.15 s after an event came back
    int settleOverPeriod = 0, settleBlocks = 0, quietBlocks = 0;
    double settleTotal = 0.0, quietTotal = 0.0;
    const double periodMicros = 1.0e6 * block / rate;
    enum Progress { none, awaitingSilence, awaitingSound, bypassWindow };
    Progress progress = none;
    double lastEventAt = 0.0, nextEventAt = 0.25, settleEndsAt = -1.0;

    const auto applyNextEvent = [&]
    {
        switch (eventCount % 6)
        {
            case 0: case 1:
                eventKind = bypassEvent;
                p.params.bypass->setValue (eventCount % 6 == 0 ? 0.0f : 1.0f);   // 0 bypasses
                break;
            case 2:
                eventKind = switchEvent;
                p.params.environment->setValue ((float) elsewhere[(size_t) environmentStep++ % elsewhere.size()] / 31.0f);
                break;
            case 4:
                eventKind = switchEvent;
                p.params.environment->setValue ((float) environment / 31.0f);
                break;
            case 3:
                eventKind = rebuildEvent;
                p.params.er->setValue ((erStep++ % 2) == 0 ? 0.5f : 1.0f);
                break;
            default:
                eventKind = rebuildEvent;
                p.params.decay->setValue ((decayStep++ % 2) == 0 ? 0.6f : 1.0f);
                break;
        }
        ++eventCount;
    };

    for (auto _ : state)
    {
        RealtimePriority priority;
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (block / rate));
        auto deadline = Clock::now();

        for (int b = -warmUpBlocks; b < streamBlocks; ++b)
        {
            const double now = blockSeconds (b);
            const bool eventDue = withEvents && b >= 0 && progress == none && now >= nextEventAt && now < lastEventBefore;
            buffer.makeCopyOf (input, true);

            const double cpuStart = threadCpuMicros();
            const auto start = Clock::now();
            if (eventDue)
                applyNextEvent();
            p.processBlock (buffer, midi);
            const auto end = Clock::now();
            const double cpu = threadCpuMicros() - cpuStart;

            const double elapsed = std::chrono::duration<double, std::micro> (end - start).count();
            if (b >= 0)
                micros.push_back (elapsed);
            if (eventDue || progress != none)
            {
                auto& worst = eventKind == switchEvent ? worstSwitch : eventKind == rebuildEvent ? worstRebuild : worstBypass;
                worst = std::max (worst, elapsed);
            }
            else if (b >= 0 && now >= settleEndsAt)
            {
                worstQuiet = std::max (worstQuiet, elapsed);
                quietTotal += elapsed;
                ++quietBlocks;
            }
            else if (b >= 0)
            {
                if (elapsed > worstSettle)
                {
                    worstSettle = elapsed;
                    worstSettleCpu = cpu;
                }
                settleOverPeriod += elapsed > periodMicros ? 1 : 0;
                settleTotal += elapsed;
                ++settleBlocks;
            }

            if (eventDue)
            {
                progress = eventKind == bypassEvent ? bypassWindow : awaitingSilence;
                lastEventAt = now;
                nextEventAt = now + eventSpacing;
            }
            else if (progress == bypassWindow)
            {
                // The window is the bypass's own settle: the stream is quiet right after it.
                if (now - lastEventAt >= settleAfterEvent)
                {
                    progress = none;
                    ++eventsDone;
                    settleEndsAt = now;
                }
            }
            else if (progress != none)
            {
                const float peak = juce::jmax (buffer.getMagnitude (0, 0, block), buffer.getMagnitude (1, 0, block));

                if (progress == awaitingSilence && peak < quietPeak)
                {
                    progress = awaitingSound;
                }
                else if (progress == awaitingSound && peak > soundingPeak)
                {
                    progress = none;
                    ++eventsDone;
                    settleEndsAt = now + settleAfterEvent;
                    nextEventAt = juce::jmax (nextEventAt, settleEndsAt);
                }
                else if (now - lastEventAt > abandonAfter)
                {
                    progress = none;
                    settleEndsAt = now + settleAfterEvent;
                }
            }

            deadline += period;
            const auto afterBlock = Clock::now();
            if (afterBlock > deadline + period)   // far behind (the process was preempted): do not burst
                deadline = afterBlock;
            std::this_thread::sleep_until (deadline);
        }

        state.counters["realtime"] = priority.granted ? 1.0 : 0.0;
    }

    std::vector<double> sorted (micros);
    std::sort (sorted.begin(), sorted.end());
    const auto n = sorted.size();
    double total = 0.0;
    for (auto t : sorted)
        total += t;

    state.counters["max_us"] = sorted.back();
    state.counters["p99_9_us"] = sorted[(size_t) std::ceil (0.999 * (double) n) - 1];
    state.counters["mean_us"] = total / (double) n;
    state.counters["period_us"] = periodMicros;
    state.counters["max_switch_us"] = worstSwitch;
    state.counters["max_rebuild_us"] = worstRebuild;
    state.counters["max_bypass_us"] = worstBypass;
    state.counters["max_quiet_us"] = worstQuiet;
    state.counters["max_settle_us"] = worstSettle;
    state.counters["settle_cpu_us"] = worstSettleCpu;
    state.counters["settle_over_period"] = settleOverPeriod;
    state.counters["settle_mean_us"] = settleBlocks > 0 ? settleTotal / settleBlocks : 0.0;
    state.counters["quiet_mean_us"] = quietBlocks > 0 ? quietTotal / quietBlocks : 0.0;
    state.counters["over_period"] = (double) std::count_if (sorted.begin(), sorted.end(), [=] (double t) { return t > periodMicros; });
    state.counters["events"] = eventCount;
    state.counters["events_done"] = eventsDone;
}
} // namespace

BENCHMARK (BM_ProcessorDefault)->Arg (1)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_ProcessorLfos)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_ProcessorMidSide)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_EnvironmentSwitch)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (6);
BENCHMARK (BM_StateLoadWhileAudioFlows)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (50);
// Argument: 0 the host stopped processing, 1 it deactivated.
BENCHMARK (BM_StateLoadAfterHostStops)->ArgName ("deactivate")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (10);
// Arguments: block size, events (0: the same stream without bypasses, switches or rebuilds), the
// stream's environment.
BENCHMARK (BM_WorstBlock)->ArgNames ({ "block", "events", "environment" })
    ->Args ({ 64, 0, 0 })->Args ({ 64, 1, 0 })->Args ({ 64, 1, 5 })->Args ({ 256, 0, 0 })->Args ({ 256, 1, 0 })->Args ({ 256, 1, 5 })
    ->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

BENCHMARK_MAIN();
