#include "SwitchingLoader.h"

#include "FailedThreadStart.h"

namespace torvix
{
SwitchingLoader::SwitchingLoader (Key, const juce::String& loaderThreadName, int initialIndex)
    : currentIndex (initialIndex), loader (loaderThreadName, [this] { load (currentIndex.load()); })
{
}

bool SwitchingLoader::startLoader()
{
    if (loader.start (juce::Thread::Priority::normal))
        return true;

    FailedThreadStart::report (loader.getName(), "its switches wait until no audio flows");
    return false;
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
    const bool loadsInBlock = loadInline || offline;

    switch (switchState)
    {
        case idle:
            // Without its thread a real-time switch would have to load in the block: it is left to
            // the owner's completeSwitch instead.
            if (requested != currentIndex.load() && loaderIdle && (loadsInBlock || loader.isStarted()) && mayUnload())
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

            if (loadsInBlock)
                load (requested);
            else if (! loader.post())
                break;   // posted again by the next block; the engines stay unloaded meanwhile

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

    restAt (requested);
}

void SwitchingLoader::restAt (int index) noexcept
{
    // At rest: nothing to fade, the next switch starts from full level.
    currentIndex = index;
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

void SwitchingLoader::setFadeTimes (double sampleRate, double fadeOutSeconds, double fadeInSeconds) noexcept
{
    switchFadeOut = { (float) (1.0 / (fadeOutSeconds * sampleRate)), 1.0f, 0.0f, 1 };
    switchFadeIn = { (float) (1.0 / (fadeInSeconds * sampleRate)), 0.0f, 0.0f, 0 };
}
} // namespace torvix
