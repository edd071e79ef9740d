/*
 * Wraps two native message boxes for the framework. confirm runs its action from the box's modal
 * callback, while showProblem shows a notice and returns straight away.
 */
#include "Dialogs.h"

namespace torvix
{

void Dialogs::confirm (juce::Component* component, const juce::String& title, const juce::String& message,
                       std::function<void()> action)
{
    juce::NativeMessageBox::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, title, message, component,
        juce::ModalCallbackFunction::create ([action = std::move (action)] (int result)
        {
            // The OK/Cancel box reports OK as a nonzero result, so Cancel or closing the box gives
            // 0 and skips the action.
            if (result != 0 && action != nullptr)
                action();
        }));
}

void Dialogs::showProblem (juce::Component* component, const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message, component);
}

} // namespace torvix
