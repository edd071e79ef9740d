#include "SwitchingLoader.h"

namespace torvix
{
SwitchingLoader::SwitchingLoader (const juce::String& loaderThreadName, int initialIndex)
    : currentIndex (initialIndex), loader (loaderThreadName, [this] { load (currentIndex.load()); })
{
}

void SwitchingLoader::startLoader()
{
    loader.start (juce::Thread::Priority::normal);
}

void SwitchingLoader::stopLoader()
{
    loader.stop();
}

void SwitchingLoader::cancelLoad()
{
    loader.cancel();
    loader.waitUntilIdle (-1);
}

void SwitchingLoader::waitForLoad()
{
    loader.waitUntilIdle (-1);
}

void SwitchingLoader::stepSwitch (int requested, bool loadInline, bool offline)
{
    // Offline, the block waits for a load on the loader thread, and loads inline itself.
    if (offline)
        loader.waitUntilIdle (-1);

    const bool loaderIdle = ! loader.isWorking();

    switch (switchState)
    {
        case idle:
            if (requested != currentIndex.load() && loaderIdle && mayUnload())
            {
                switchFadeOut.restart();
                switchStarts();
                switchState = fadingOut;
            }
            break;

        case fadingOut:
            if (switchFadeOut.isFinished() && loaderIdle && mayUnload())
                switchState = loadStarts;
            break;

        case loadStarts:
            // The item requested now, so a change during the fade-out needs no second switch.
            currentIndex = requested;
            unloadEngines (requested);

            if (loadInline || offline || ! loader.isStarted() || ! loader.post())
                load (requested);

            switchState = loading;
            break;

        case loading:
            if (loaderIdle && enginesFree())
            {
                switchFadeIn.restart();
                switchState = fadingIn;
            }
            break;

        case fadingIn:
            if (switchFadeIn.isFinished())
                switchState = idle;
            break;

        default:
            switchState = idle;
            break;
    }
}

void SwitchingLoader::completeSwitch (int requested)
{
    // A load on the loader may be the one wanted; it is let finish rather than repeated.
    loader.waitUntilIdle (-1);

    if (requested != currentIndex.load() || switchState == loadStarts || ! holds (requested))
    {
        currentIndex = requested;
        unloadEngines (requested);
        load (requested);
    }

    // At rest: nothing to fade, the next switch starts from full level.
    switchState = idle;
    switchFadeOut.restart();
    switchFadeIn.gain = 1.0f;
}

void SwitchingLoader::applyFades (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (switchState == fadingOut || switchState == loadStarts || switchState == loading)
        switchFadeOut.apply (buffer, numSamples);
    else if (switchState == fadingIn)
        switchFadeIn.apply (buffer, numSamples);
}
} // namespace torvix
