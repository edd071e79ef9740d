// torvix::FailedThreadStart: what happens when a worker thread cannot be started, said here once
// for every worker of the engine and the processor, and the report that tells of it.
//
// A worker that cannot be started (a switching loader's thread, an engine's rebuild worker
// "ConvolverEngineParameters", a far-tail thread "ConvolutionBackground") is reported once, when
// its start fails, by whoever starts it: at construction, never on the audio thread. Its work is
// then kept out of real-time blocks: a switch or a rebuild waits until its owner completes it on
// the message thread while no audio flows, and a far tail is left out (silent) while the host
// plays in real time. While the host renders offline the block does that work itself, as it may
// then.
//
// report() hands its text to the route installed on the calling thread, or to JUCE's log when
// there is none. The CLAP layer installs one while it builds a processor and, at init, passes
// that instance's reports on to its host's log, each kind once (to JUCE's log for a host without
// one). Header-only, so that the CLAP layer, which does not link the engine, can install a route.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace torvix
{
class FailedThreadStart
{
public:
    using Route = std::function<void (const juce::String& text)>;

    /** Reports that the thread could not be started, and what waits for it instead. [setup] */
    static void report (const juce::String& threadName, const juce::String& consequence)
    {
        const auto text = "The thread " + threadName + " could not be started: " + consequence;

        if (currentRoute != nullptr)
            (*currentRoute) (text);
        else
            juce::Logger::writeToLog (text);
    }

    /** Sends the reports made on the calling thread to `route` while it lives. [setup] */
    class ScopedRoute
    {
    public:
        explicit ScopedRoute (Route routeToUse) : route (std::move (routeToUse)), previous (currentRoute)
        {
            currentRoute = &route;
        }

        ~ScopedRoute()   { currentRoute = previous; }

    private:
        const Route route;
        const Route* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedRoute)
    };

private:
    static inline thread_local const Route* currentRoute = nullptr;
};
} // namespace torvix
