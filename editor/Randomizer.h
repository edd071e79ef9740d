// Randomizer: the draws and the rules of the top bar's randomizer. Knob values fall on steps of
// 0.01; Dry and Wet get narrower ranges so a random setting is never all dry or deafening; a
// control is left alone when its parameter is locked in any way.
//
// Stateless; message thread. The window applies the values through its controls, so they reach
// the parameters by the controls' normal path.
#pragma once

#include "ControlProtocol.h"

struct Randomizer
{
    /** 0.00 .. 0.99 in steps of 0.01 (single precision). */
    static float knobValue (juce::Random& random);

    /** Dry: 0.00 .. 0.49. */
    static float dryValue (juce::Random& random);

    /** Wet: 0.20 .. 0.59. */
    static float wetValue (juce::Random& random);

    /** An item index in [0, numItems), or -1 when there is nothing to choose from. */
    static int pickIndex (juce::Random& random, int numItems);

    /** True when the control must keep its value: it has no parameter, is locked itself or
        shielded by its random lock, or its parameter is named among the locked names (locked
        through another control showing the same parameter). */
    static bool isLeftAlone (const torvix::ControlProtocol& control, const juce::StringArray& lockedNames);
};
