// EnvironmentLoader: the environment stage's loader, whose thread is "EnvironmentIRThread". Each
// environment switch posts one load of the switch's environment to it from the audio thread (the
// switch itself is torvix::SwitchingLoader's). The processor holds it as
// torvix::Running<EnvironmentLoader>, so its thread waits for work from the processor's
// construction on; the processor stops it first in its destructor, since a load reaches the
// processor's engines. Before a preparation a running load is cancelled and waited for, never
// killed.
#pragma once

#include "SwitchingLoader.h"

class QuirvaleProcessor;

class EnvironmentLoader : public torvix::SwitchingLoader
{
public:
    EnvironmentLoader (Key key, QuirvaleProcessor& owner);

protected:
    bool enginesFree() const noexcept override;         // [audio]
    bool mayUnload() const noexcept override;           // [audio]
    void unloadEngines (int index) noexcept override;    // [audio] [message]
    void load (int index) override;                      // [worker] [audio inline] [message]
    bool holds (int index) const noexcept override;      // [message]

private:
    QuirvaleProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (EnvironmentLoader)
};
