#include "EnvironmentLoader.h"

#include "QuirvaleProcessor.h"

EnvironmentLoader::EnvironmentLoader (Key key, QuirvaleProcessor& owner)
    : torvix::SwitchingLoader (key, "EnvironmentIRThread", 0), processor (owner)
{
}

bool EnvironmentLoader::enginesFree() const noexcept
{
    return ! processor.enginesBusy();
}

bool EnvironmentLoader::mayUnload() const noexcept
{
    // The load cancels a rebuild still running, so a slow rebuild does not hold the switch.
    return true;
}

void EnvironmentLoader::unloadEngines (int) noexcept
{
    processor.engineA.markUnloaded();
    processor.engineB.markUnloaded();
    processor.loadedEnvironment = -1;   // the engines no longer hold any environment
}

void EnvironmentLoader::load (int index)
{
    processor.loadEnvironment (index, false);
}

bool EnvironmentLoader::holds (int index) const noexcept
{
    return processor.loadedEnvironment.load() == index;
}
