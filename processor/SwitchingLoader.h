// torvix::SwitchingLoader: the click-free switch of a convolution stage to another load, the one
// mechanism behind the environment loader and the gesture loader. Stepped once per block on the
// audio thread, at most one transition per block: fade out, unload the engines, load the
// requested item on the loader thread (inline when the owner loads on the audio
// thread or the host renders offline), wait for the load and fade back in. In real time the block
// never waits; offline it waits for the loader, so a bounce sounds as playback does. The engines'
// histories are not cleared at the end of the fade-out: the load replaces their convolvers, and
// clearing those of a long response costs milliseconds of the audio thread for nothing.
// For a loader thread that could not be started see FailedThreadStart.h: a real-time switch then
// does not start, and the owner completes it with completeSwitch.
//
// Threads: the loader thread is started when the loader has been built and then waits for work;
// the audio thread only posts a load to it. completeSwitch() finishes a switch on the calling
// thread while no audio flows (a state restored into an idle instance). Derived classes supply
// the engines' side through the protected hooks.
// Lifetime: a derived loader can only be created as torvix::Running<Derived>, whose destructor
// stops the loader thread before any member of the derived class is destroyed, so the loader's
// job never calls into a half-destroyed object.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <utility>

#include "GainRamp.h"
#include "WorkerThread.h"

namespace torvix
{
template <class Loader>
class Running;

class SwitchingLoader
{
public:
    enum State
    {
        idle = 0,
        fadingOut = 1,
        loadStarts = 2,
        loading = 3,
        fadingIn = 4
    };

    virtual ~SwitchingLoader() = default;

    /** Starts the loader thread unless it runs already; Running<> does it after construction.
        False, reported, when the thread cannot be started. [message] */
    bool startLoader();
    /** Asks a running load to leave, waits for it and ends the loader thread. [message] */
    void stopLoader();
    /** Asks a running load to leave and waits for it; the thread goes on waiting for work.
        [not audio] */
    void cancelLoad();
    /** Waits until the loader has no load pending or running. [not audio] */
    void waitForLoad();

    /** One step of the switch toward `requested`. [audio] */
    void stepSwitch (int requested, bool loadInline, bool offline);

    /** Ends any switch at once with `requested` loaded on the calling thread, without fades: a
        load still running on the loader is waited for first. [message] while the audio thread is
        off the engines */
    void completeSwitch (int requested);

    /** Ends any switch with `index` taken as loaded by the owner itself, without fades.
        [message] while the audio thread is off the engines */
    void restAt (int index) noexcept;

    /** The switch's fade on every channel: out in states 1 to 3, in in state 4. [audio] */
    void applyFades (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Sets the lengths of the fade-out and the fade-in and puts both at their start.
        [message] while the audio thread is off the loader */
    void setFadeTimes (double sampleRate, double fadeOutSeconds, double fadeInSeconds) noexcept;

    /** Puts the fade-in back at silence, so a switch fading in starts it again. [audio] */
    void restartFadeIn() noexcept   { switchFadeIn.restart(); }

    /** Where the switch is (State). [audio], or [message] while the audio is off */
    int getSwitchState() const noexcept   { return switchState; }

    /** True from a posted load until it has ended. [any] */
    bool isLoading() const noexcept   { return loader.isWorking(); }

    std::atomic<int> currentIndex;          // the item the engines hold or are loading

protected:
    /** Only Running<> creates one, so no derived loader exists without its stop on destruction. */
    class Key
    {
        Key() noexcept {}
        template <class Loader>
        friend class Running;
    };

    SwitchingLoader (Key, const juce::String& loaderThreadName, int initialIndex);

    /** No load holds the engines, so the fade-in may begin. [audio] */
    virtual bool enginesFree() const noexcept = 0;
    /** A switch may start and unload the engines now (a stage whose loads cancel a running
        rebuild need not wait for it). [audio] */
    virtual bool mayUnload() const noexcept { return enginesFree(); }
    /** A switch leaves idle. [audio] */
    virtual void switchStarts() noexcept {}
    /** Right before the load of `index`: the engines are marked unloaded. [audio] [message] */
    virtual void unloadEngines (int index) noexcept = 0;
    /** Loads `index` into the engines. [loader] [audio inline] [message] */
    virtual void load (int index) = 0;
    /** The engines already hold `index`, so completing a switch to it loads nothing. [message] */
    virtual bool holds (int index) const noexcept = 0;

private:
    int switchState = idle;                 // [audio], or [message] while the audio is off
    GainRamp switchFadeIn { 0.01f, 1.0f, 0.0f, 0 };
    GainRamp switchFadeOut { 0.01f, 1.0f, 0.0f, 1 };
    WorkerThread loader;

    JUCE_DECLARE_NON_COPYABLE (SwitchingLoader)
};

/** A Loader (derived from SwitchingLoader) whose loader thread runs while the whole object
    exists: started once it is built, stopped before any member of Loader is destroyed. [message] */
template <class Loader>
class Running final : public Loader
{
public:
    template <typename... Args>
    explicit Running (Args&&... args) : Loader (SwitchingLoader::Key(), std::forward<Args> (args)...)
    {
        this->startLoader();
    }

    ~Running() override { this->stopLoader(); }
};
} // namespace torvix
