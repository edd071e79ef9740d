// Helpers shared by the control tests: synthetic mouse events, wheel details, a listener that
// collects action messages, and saving snapshots for a look by eye.
#pragma once

#include "MessageLoop.h"
#include "TestAudioFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace controltest
{
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position,
                                      juce::ModifierKeys modifiers = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, position, now, clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Delivers every message posted so far (action and change messages, async calls): the queue is
// first in, first out, so once a message posted now arrives, all earlier ones have.
inline void deliverPostedMessages()
{
    const auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    testsupport::runMessageLoopUntil ([&delivered] { return *delivered; });
}

// Fading through a snapshot (juce::ComponentAnimator's proxy) and placing a JUCE bubble that has
// no parent read the display's scale and area; without a display JUCE dereferences a null display.
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

inline constexpr const char* noDisplay = "fades through a snapshot, which needs a display (run under Xvfb)";

struct MessageLog : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    juce::StringArray receive()
    {
        deliverPostedMessages();
        auto received = messages;
        messages.clear();
        return received;
    }

    juce::StringArray messages;
};

// Writes the picture as PNG into the folder named by QUIRVALE_SNAPSHOT_DIR, when it is set.
inline void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("QUIRVALE_SNAPSHOT_DIR", {});

    if (folder.isEmpty())
        return;

    testfiles::writeImage (juce::File (folder).getChildFile (name + ".png"), image);
}
} // namespace controltest
