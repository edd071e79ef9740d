// Message-thread cost of the open editor: CPU time of the message thread per second of wall time
// with the editor on the desktop and its refresh timer running, idle (nothing changes) and with
// both LFOs moving the pad, morph and width; and the time of one full layout pass
// (initTopBar + initUI). Needs a display: run under Xvfb (xvfb-run -a).
// Runs in a temporary data folder with the notification fetch off, so it touches no network.
#include "GlobalSettings.h"
#include "QuirvaleProcessor.h"

#include "QuirvaleEditor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace juce
{
// JUCE's Linux message loop: dispatches one message, waiting for it when none is pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

struct BenchEditor
{
    juce::File home;
    std::unique_ptr<QuirvaleProcessor> processor;
    std::unique_ptr<QuirvaleEditor> editor;

    explicit BenchEditor (double scale)
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quirvale-bench-", {}, false))
    {
        home.createDirectory();
        ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        torvix::GlobalSettings ("Quirvale", "Orvalis").setGlobalBool ("OV-pn1", false, true);
        processor = std::make_unique<QuirvaleProcessor>();
        processor->windowScale = scale;
        editor.reset (dynamic_cast<QuirvaleEditor*> (processor->createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (0.5);   // first paint, settings save, picture decoding
    }

    ~BenchEditor()
    {
        editor.reset();
        processor.reset();
        home.deleteRecursively();
    }

    // Event-driven, as in a host: sleeps until the next message rather than polling (JUCE's own
    // runDispatchLoopUntil polls every millisecond, which would cost more than the editor).
    static void pump (double seconds)
    {
        const double end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // Message-thread CPU percent of one core over `seconds` of wall time.
    static double measure (double seconds)
    {
        const double cpuStart = threadCpuSeconds();
        const double wallStart = juce::Time::getMillisecondCounterHiRes();
        pump (seconds);
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
        return 100.0 * (threadCpuSeconds() - cpuStart) / wall;
    }
};

void setParameter (juce::AudioProcessorParameter* parameter, float value)
{
    parameter->setValueNotifyingHost (value);
}

void BM_EditorIdle (benchmark::State& state)
{
    BenchEditor bench ((double) state.range (0) / 100.0);
    double percent = 0.0;

    for (auto _ : state)
        percent = BenchEditor::measure (2.0);

    state.counters["message_cpu_percent"] = percent;
}

// The LFO values are written by a stand-in for the audio thread every 5 ms, as the processor's
// blocks would, with both LFOs on and all four depths above zero.
void BM_EditorLfos (benchmark::State& state)
{
    BenchEditor bench ((double) state.range (0) / 100.0);
    auto& processor = *bench.processor;
    auto& params = processor.params;

    for (auto* parameter : { params.lfoX, params.lfoY, params.lfoMorph, params.lfoWidth })
        setParameter (parameter, 0.5f);

    setParameter (params.lfoEnable, 1.0f);

    std::atomic<bool> running { true };
    std::thread audio ([&processor, &running]
    {
        double t = 0.0;

        while (running)
        {
            t += 0.005;
            processor.modulatedPositionX = 0.5f + 0.4f * (float) std::sin (2.0 * 3.14159265 * 0.7 * t);
            processor.modulatedPositionY = 0.5f + 0.4f * (float) std::cos (2.0 * 3.14159265 * 0.5 * t);
            processor.modulatedMorph = 0.5f + 0.5f * (float) std::sin (2.0 * 3.14159265 * 0.3 * t);
            processor.modulatedWidth = 0.5f + 0.5f * (float) std::cos (2.0 * 3.14159265 * 0.4 * t);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    double percent = 0.0;

    for (auto _ : state)
        percent = BenchEditor::measure (2.0);

    running = false;
    audio.join();
    state.counters["message_cpu_percent"] = percent;
}

void BM_InitUI (benchmark::State& state)
{
    BenchEditor bench (1.0);
    auto* window = bench.editor->getPluginWindow();

    for (auto _ : state)
    {
        window->initTopBar();
        window->initUI();
    }
}

BENCHMARK (BM_EditorIdle)->Arg (100)->Arg (200)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_EditorLfos)->Arg (100)->Arg (200)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_InitUI)->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace

int main (int argc, char** argv)
{
    // Under Xvfb without a window manager JUCE touches atoms that do not exist; hosts install a
    // handler like this one.
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    const juce::ScopedJuceInitialiser_GUI gui;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
