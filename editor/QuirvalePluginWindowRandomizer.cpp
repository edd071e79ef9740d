// The randomizer: new values for every control whose parameter is not locked, set through the
// controls so that they reach the parameters and the host by the controls' normal path.
// The controls notify the window synchronously: with queued notifications a refresh tick that
// ran first would put the old parameter values back into the controls, and the queued updates
// would then write those old values to the parameters.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

#include "Randomizer.h"

void QuirvalePluginWindow::randomizeParameters()
{
    auto& random = windowRandom;
    auto& params = quirvaleProcessor->params;

    // A parameter locked through any control stays, even when another control shows it too.
    const auto& locked = quirvaleProcessor->lockedParameters;

    for (auto* knob : knobList)
    {
        if (Randomizer::isLeftAlone (*knob, locked))
            continue;

        const auto value = knob->parameter == params.dry ? Randomizer::dryValue (random)
                         : knob->parameter == params.wet ? Randomizer::wetValue (random)
                                                         : Randomizer::knobValue (random);
        knob->setValueAndRefreshText (value, juce::sendNotificationSync);
    }

    for (auto* button : buttonList)
        if (! Randomizer::isLeftAlone (*button, locked))
            button->setToggleState (random.nextBool(), juce::sendNotificationSync);

    for (auto* box : boxList)
    {
        // The text box shows the same parameter as the picture box.
        if (box == &environmentTextBox || Randomizer::isLeftAlone (*box, locked))
            continue;

        const auto index = Randomizer::pickIndex (random, box->getNumItems());

        if (index >= 0)
            box->setSelectedItemIndex (index, juce::sendNotificationSync);
    }
}
