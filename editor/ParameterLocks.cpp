/*
 * Moves lock marks between controls and lists of parameter names. Controls are matched to names by
 * the parameter's name cut to 50 characters, so two parameters whose first 50 characters agree
 * share one entry.
 */
#include "ParameterLocks.h"

juce::String ParameterLocks::nameOf (const torvix::ControlProtocol& control)
{
    return control.parameter != nullptr ? control.parameter->getName (50) : juce::String();
}

juce::StringArray ParameterLocks::collect (const Controls& knobs, const Controls& buttons, const Controls& boxes)
{
    juce::StringArray names;

    const auto addLocked = [&names] (const Controls& controls, bool needsLockEnabled)
    {
        // With needsLockEnabled false, a locked control counts even when the user cannot toggle
        // its lock.
        for (const auto* control : controls)
            if (control->parameter != nullptr && control->parameterLocked
                && (control->parameterLockEnabled || ! needsLockEnabled))
                names.add (nameOf (*control));
    };

    addLocked (knobs, true);
    addLocked (buttons, false);
    addLocked (boxes, true);
    return names;
}

void ParameterLocks::setAll (const Controls& controls, bool locked)
{
    // A control the user cannot unlock (Bypass) stays locked.
    for (auto* control : controls)
        if (locked || control->parameterLockEnabled)
            control->setLocked (locked);
}

void ParameterLocks::apply (const Controls& controls, const juce::StringArray& lockedNames)
{
    for (auto* control : controls)
    {
        if (control->parameter == nullptr)
            continue;

        // A name in the list locks each control carrying it. An empty list unlocks every lockable
        // control and leaves the others as they are.
        const bool named = lockedNames.contains (nameOf (*control));

        if (named && ! control->parameterLocked)
            control->setLocked (true);
        else if (! named && control->parameterLocked && control->parameterLockEnabled)
            control->setLocked (false);
    }
}
