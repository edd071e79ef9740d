// Dialogs: the framework's two asynchronous message boxes, a question with OK and Cancel and a
// notice of a failure. Both return at once; the boxes live until the user closes them.
//
// Threads: message thread only [message].
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvix
{

struct Dialogs
{
    /** Asks with OK and Cancel (question icon), associated with the component; the action runs
        only when the box ends with OK and the action is set. */
    static void confirm (juce::Component* component, const juce::String& title, const juce::String& message,
                         std::function<void()> action);

    /** Tells of a failure (no icon, as a plain notice), associated with the component. */
    static void showProblem (juce::Component* component, const juce::String& title, const juce::String& message);
};

} // namespace torvix
