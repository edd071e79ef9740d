// QuirvaleThread: the environment loader, "EnvironmentIRThread". The processor starts its thread
// at construction; each environment switch posts one load of the switch's environment to it from
// the audio thread (the switch itself is torvix::SwitchingLoader's). The processor owns it and
// stops it in its destructor; before a preparation a running load is cancelled and waited for,
// never killed.
#pragma once

#include "SwitchingLoader.h"

class QuirvaleProcessor;

class QuirvaleThread : public torvix::SwitchingLoader
{
public:
    QuirvaleThread();
    ~QuirvaleThread() override;

    QuirvaleProcessor* processor = nullptr;     // set by the processor during its construction

protected:
    bool enginesFree() const noexcept override;         // [audio]
    bool mayUnload() const noexcept override;           // [audio]
    void unloadEngines (int index) noexcept override;    // [audio] [message]
    void load (int index) override;                      // [worker] [audio inline] [message]
    bool holds (int index) const noexcept override;      // [message]

    JUCE_DECLARE_NON_COPYABLE (QuirvaleThread)
};
