/*
 * Runs one environment load on a worker thread: run() reloads the processor's current environment
 * unless exit was already requested.
 */
#include "QuirvaleThread.h"

#include "QuirvaleProcessor.h"

QuirvaleThread::QuirvaleThread() : juce::Thread ("EnvironmentIRThread") {}

QuirvaleThread::~QuirvaleThread()
{
    if (isThreadRunning())
        stopThread (-1);
}

void QuirvaleThread::run()
{
    if (processor != nullptr && ! threadShouldExit())
        processor->loadEnvironment (processor->currentEnvironment.load(), false);
}
