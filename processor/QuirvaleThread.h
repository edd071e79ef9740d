// QuirvaleThread: the environment loader thread "EnvironmentIRThread". The environment switch
// starts it from the audio thread once per switch; it loads the processor's current environment
// once and ends. The processor owns it and stops it in its destructor and before a preparation:
// asked to exit, its load gives up at the engines' next check, and it is waited for, never killed.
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
