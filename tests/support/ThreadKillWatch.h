// Counts JUCE's "killing thread by force" messages while it exists, so tests can check that no
// thread was stopped by force.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

struct ThreadKillWatch : juce::Logger
{
    std::atomic<int> kills { 0 };
    ThreadKillWatch()           { juce::Logger::setCurrentLogger (this); }
    ~ThreadKillWatch() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        if (message.containsIgnoreCase ("killing thread"))
            ++kills;
    }
};
