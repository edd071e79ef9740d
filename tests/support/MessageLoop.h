// Waiting in tests for what a timer, another thread or the host does, rather than for a fixed
// time: a test then holds on a slow or sanitized machine and ends as soon as it can.
#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <utility>

namespace testsupport
{
// Calls pumpOnce() until condition() holds or `limit` has passed; returns the condition.
template <typename Pump, typename Condition>
bool pumpUntil (Pump&& pumpOnce, Condition&& condition,
                std::chrono::milliseconds limit = std::chrono::seconds (30))
{
    const auto end = std::chrono::steady_clock::now() + limit;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();

        pumpOnce();
    }

    return true;
}

// Runs JUCE's message loop until condition() holds or `limit` has passed; returns the condition.
template <typename Condition>
bool runMessageLoopUntil (Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds (30))
{
    return pumpUntil ([] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); },
                      std::forward<Condition> (condition), limit);
}
} // namespace testsupport
