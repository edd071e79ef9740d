// ParameterLocks: the window's side of parameter locks, over its lists of parameter-bound
// controls (knobs, buttons, boxes). It turns the controls' lock marks into the processor's list
// of locked parameter names, locks or unlocks them all, and brings the marks back in line with a
// list (after a layout pass, and when a state load changed the processor's list).
//
// Stateless; message thread.
#pragma once

#include "ControlProtocol.h"

struct ParameterLocks
{
    using Controls = juce::Array<torvix::ControlProtocol*>;

    template <typename Control>
    static Controls asControls (const juce::Array<Control*>& list)
    {
        Controls controls;
        for (auto* control : list)
            controls.add (control);
        return controls;
    }

    /** The parameter's name (at most 50 characters); empty for a control without parameter. */
    static juce::String nameOf (const torvix::ControlProtocol& control);

    /** The names of the locked parameters: knobs, then buttons, then boxes, each in list order,
        duplicates kept. Knobs and boxes count when lockable and locked; buttons whenever locked,
        so a button the user cannot lock (Bypass) is always listed. */
    static juce::StringArray collect (const Controls& knobs, const Controls& buttons, const Controls& boxes);

    /** "Lock All" / "Unlock All" on every control (setLocked); a control the user cannot lock
        (Bypass) is never unlocked. */
    static void setAll (const Controls& controls, bool locked);

    /** Locks every control whose parameter is named in the list and unlocks every lockable one
        whose parameter is not; controls without parameter are left alone. */
    static void apply (const Controls& controls, const juce::StringArray& lockedNames);
};
