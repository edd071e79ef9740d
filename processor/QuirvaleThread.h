// QuirvaleThread: the environment loader thread "EnvironmentIRThread". The environment switch
// starts it from the audio thread once per switch; it loads the processor's current environment
// once and ends. The processor owns it and stops it in its destructor (5000 ms); this destructor
// waits without limit only if it is somehow still running then.
#pragma once

#include <juce_core/juce_core.h>

class QuirvaleProcessor;

class QuirvaleThread : public juce::Thread
{
public:
    QuirvaleThread();
    ~QuirvaleThread() override;

    void run() override;                        // [worker]

    QuirvaleProcessor* processor = nullptr;     // set by the processor during its construction

    JUCE_DECLARE_NON_COPYABLE (QuirvaleThread)
};
