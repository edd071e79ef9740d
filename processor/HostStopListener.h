// HostStopListener: an optional interface of an audio processor that wants to know when its host
// stops sending blocks, which JUCE's AudioProcessor has no callback for. The CLAP bridge calls
// hostStopped from stop_processing ([audio]) and from deactivate ([main]); the next block the host
// sends tells the processor that audio flows again. An implementation returns at once: no lock,
// no allocation, no wait.
#pragma once

class HostStopListener
{
public:
    virtual ~HostStopListener() = default;

    /** No block comes until the host processes again. [audio] or [main] */
    virtual void hostStopped() noexcept = 0;
};
