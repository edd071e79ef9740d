// Message-thread cost of the open editor: CPU time of the message thread per second of wall time
// with the editor on the desktop and its refresh timer running, idle (nothing changes), idle while
// the processor plays, with both LFOs moving the pad, morph and width, and with the pointer
// gliding over the pad; how much of the window is repainted; and the time of one full layout
// pass (initTopBar + initUI). Needs a display with room for the window at scale 2: run under
// Xvfb, e.g. xvfb-run -a -s "-screen 0 2560x1600x24 -noreset".
// Runs in a temporary data folder with the notification fetch off, so it touches no network.
#include "GlobalSettings.h"
#include "QuirvaleProcessor.h"

#include "QuirvaleEditor.h"
#include "QuirvalePluginWindow.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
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
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double measuredSeconds = 2.0;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

double wallSeconds()
{
    return 0.001 * juce::Time::getMillisecondCounterHiRes();
}

// The processor's blocks on a thread of their own, paced at real time as a host's audio thread.
class AudioThread
{
public:
    explicit AudioThread (QuirvaleProcessor& p) : processor (p)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.1f * (random.nextFloat() - 0.5f));

            processor.processBlock (buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    QuirvaleProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// Moves the X pointer back and forth along a line across a screen rectangle at 100 Hz, through a
// display connection of its own, as a user's mouse gliding over a component.
class PointerThread
{
public:
    explicit PointerThread (juce::Rectangle<int> area) : screenArea (area)
    {
        thread = std::thread ([this] { run(); });
    }

    ~PointerThread()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        const auto root = DefaultRootWindow (display);
        const int y = screenArea.getY() + screenArea.getHeight() / 5;
        const int span = juce::jmax (1, screenArea.getWidth() - 20);
        auto next = std::chrono::steady_clock::now();

        for (int step = 0; running; ++step)
        {
            const int phase = step % (2 * span);
            const int x = screenArea.getX() + 10 + (phase < span ? phase : 2 * span - phase);
            XWarpPointer (display, None, root, 0, 0, 0, 0, x, y);
            XFlush (display);
            next += std::chrono::milliseconds (10);
            std::this_thread::sleep_until (next);
        }

        XCloseDisplay (display);
    }

    juce::Rectangle<int> screenArea;
    std::atomic<bool> running { true };
    std::thread thread;
};

// Lies on top of the whole editor, draws nothing and takes no mouse events; JUCE paints it last
// with the clip of every repainted region, so it adds up how much of the window is repainted.
class RepaintProbe : public juce::Component
{
public:
    RepaintProbe()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds();
        paintedArea += (double) clip.getWidth() * (double) clip.getHeight();

        if (clip == getLocalBounds())
            ++wholePaints;
    }

    double paintedArea = 0.0;   // in the editor's logical pixels
    int wholePaints = 0;
};

// The processor and, on the desktop, either its editor or (for the floor of JUCE's own window
// machinery) an empty component of the same size.
struct BenchEditor
{
    juce::File home;
    std::unique_ptr<QuirvaleProcessor> processor;
    std::unique_ptr<QuirvaleEditor> editor;
    std::unique_ptr<juce::Component> emptyWindow;
    RepaintProbe probe;

    BenchEditor (double scale, bool empty)
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quirvale-bench-", {}, false))
    {
        home.createDirectory();
        ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        torvix::GlobalSettings ("Quirvale", "Orvalis").setGlobalBool ("OV-pn1", false, true);
        processor = std::make_unique<QuirvaleProcessor>();
        processor->windowScale = scale;

        if (empty)
        {
            emptyWindow = std::make_unique<juce::Component>();
            emptyWindow->setSize (juce::roundToInt (QuirvalePluginWindow::baseWidth * scale),
                                  juce::roundToInt (QuirvalePluginWindow::baseHeight * scale));
        }
        else
        {
            editor.reset (dynamic_cast<QuirvaleEditor*> (processor->createEditor()));
        }

        auto& window = this->window();
        window.addAndMakeVisible (probe);
        probe.setBounds (window.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);

        // First paint, settings save, picture decoding, and the processor's first load while no
        // audio runs (its idle watchdog loads the environment on this thread after about 1.2 s).
        // The expose of the new window repaints it whole once more, at times seconds later (the
        // event can wait in Xlib's queue until the next X event wakes the loop): wait for it a
        // while, so that it seldom falls into a measurement; a late one shows in whole_paints.
        pump (1.5);

        for (int i = 0; i < 20 && probe.wholePaints < 2; ++i)
        {
            wakeEventLoop();
            pump (0.25);
        }
    }

    ~BenchEditor()
    {
        editor.reset();
        emptyWindow.reset();
        processor.reset();
        home.deleteRecursively();
    }

    // Sends the window an X event through a connection of our own, so that JUCE's loop drains
    // the events that already wait in Xlib's queue.
    void wakeEventLoop()
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            const auto atom = XInternAtom (display, "QUIRVALE_BENCH_WAKE", False);
            const long value = 1;
            XChangeProperty (display, (::Window) (juce::pointer_sized_uint) window().getWindowHandle(), atom,
                             XA_INTEGER, 32, PropModeReplace, (const unsigned char*) &value, 1);
            XCloseDisplay (display);
        }
    }

    juce::Component& window() { return editor != nullptr ? (juce::Component&) *editor : *emptyWindow; }

    struct PadValues
    {
        float x = 0.0f, y = 0.0f, morph = 0.0f, width = 0.0f;

        bool operator!= (const PadValues& other) const
        {
            return x != other.x || y != other.y || morph != other.morph || width != other.width;
        }
    };

    PadValues padValues() const
    {
        if (editor == nullptr)
            return {};

        const auto& pad = editor->getPluginWindow()->xyPad;
        return { pad.getXValue(), pad.getYValue(), pad.getMorph(), pad.getWidthValue() };
    }

    // Event-driven, as in a host: sleeps until the next message rather than polling (JUCE's own
    // runDispatchLoopUntil polls every millisecond, which would cost more than the editor).
    // Returns how many times the pad was found showing new values after a message.
    int pump (double seconds)
    {
        const double end = wallSeconds() + seconds;
        auto shown = padValues();
        int padChanges = 0;

        while (wallSeconds() < end)
        {
            juce::dispatchNextMessageOnSystemQueue (false);
            const auto now = padValues();

            if (now != shown)
            {
                shown = now;
                ++padChanges;
            }
        }

        return padChanges;
    }

    // Pumps the message queue for each iteration and reports, over all iterations, the message
    // thread's CPU time in percent of one core, the pad's changes per second, the repainted area
    // per second in whole windows, and how many of the paints covered the whole window.
    void measure (benchmark::State& state)
    {
        double cpu = 0.0, wall = 0.0;
        int padChanges = 0;
        probe.paintedArea = 0.0;
        probe.wholePaints = 0;

        for (auto _ : state)
        {
            const double cpuStart = threadCpuSeconds();
            const double wallStart = wallSeconds();
            padChanges += pump (measuredSeconds);
            cpu += threadCpuSeconds() - cpuStart;
            wall += wallSeconds() - wallStart;
        }

        const double windowArea = (double) probe.getWidth() * (double) probe.getHeight();
        state.counters["message_cpu_percent"] = 100.0 * cpu / wall;
        state.counters["pad_changes_per_s"] = (double) padChanges / wall;
        state.counters["repainted_windows_per_s"] = probe.paintedArea / windowArea / wall;
        state.counters["whole_paints"] = probe.wholePaints;
    }
};

double scaleOf (const benchmark::State& state)
{
    return (double) state.range (0) / 100.0;
}

// The floor: the processor and an empty JUCE window of the editor's size, no editor.
void BM_EmptyWindow (benchmark::State& state)
{
    BenchEditor bench (scaleOf (state), true);
    bench.measure (state);
}

// Nothing runs but the editor and the processor's own timers.
void BM_EditorIdle (benchmark::State& state)
{
    BenchEditor bench (scaleOf (state), false);
    bench.measure (state);
}

// The processor plays with the default preset (LFOs off): nothing the editor shows changes.
void BM_EditorIdlePlaying (benchmark::State& state)
{
    BenchEditor bench (scaleOf (state), false);
    AudioThread audio (*bench.processor);
    bench.pump (0.5);
    bench.measure (state);
}

// Both LFOs on, all four depths at 0.5: the processor's blocks move the pad's position, morph
// and width, so the pad repaints at every refresh.
void BM_EditorLfos (benchmark::State& state)
{
    BenchEditor bench (scaleOf (state), false);
    auto& params = bench.processor->params;

    for (auto* depth : { params.lfoX, params.lfoY, params.lfoMorph, params.lfoWidth })
        depth->setValueNotifyingHost (0.5f);

    params.lfoEnable->setValueNotifyingHost (1.0f);

    AudioThread audio (*bench.processor);
    bench.pump (0.5);
    bench.measure (state);
}

// The pointer glides over the pad, away from its listener dot, so that the hover halo never
// shows: nothing the pad draws changes.
void BM_EditorPointerOverPad (benchmark::State& state)
{
    BenchEditor bench (scaleOf (state), false);
    PointerThread pointer (bench.editor->getPluginWindow()->xyPad.getScreenBounds());
    bench.pump (0.5);
    bench.measure (state);
}

void BM_InitUI (benchmark::State& state)
{
    BenchEditor bench (1.0, false);
    auto* window = bench.editor->getPluginWindow();

    for (auto _ : state)
    {
        window->initTopBar();
        window->initUI();
    }
}

BENCHMARK (BM_EmptyWindow)->Arg (100)->Arg (200)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_EditorIdle)->Arg (100)->Arg (200)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_EditorIdlePlaying)->Arg (100)->Arg (200)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_EditorLfos)->Arg (100)->Arg (200)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_EditorPointerOverPad)->Arg (100)->Arg (200)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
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
