#include "QuirvaleThread.h"

#include "QuirvaleProcessor.h"

QuirvaleThread::QuirvaleThread() : torvix::SwitchingLoader ("EnvironmentIRThread", 0) {}

QuirvaleThread::~QuirvaleThread()
{
    // The loader's job reaches the processor through this object.
    stopLoader();
}

bool QuirvaleThread::enginesFree() const noexcept
{
    return ! processor->enginesBusy();
}

bool QuirvaleThread::mayUnload() const noexcept
{
    // The load cancels a rebuild still running, so a slow rebuild does not hold the switch.
    return true;
}

void QuirvaleThread::unloadEngines (int) noexcept
{
    processor->engineA.markUnloaded();
    processor->engineB.markUnloaded();
    processor->loadedEnvironment = -1;   // the engines no longer hold any environment
}

void QuirvaleThread::load (int index)
{
    processor->loadEnvironment (index, false);
}

bool QuirvaleThread::holds (int index) const noexcept
{
    return processor->loadedEnvironment.load() == index;
}
