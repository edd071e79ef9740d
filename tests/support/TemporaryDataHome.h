// Points XDG_DATA_HOME at a fresh temporary folder for the lifetime of the object, so that
// settings, presets and samples written by a test never reach the user's real data folder.
// The previous value is restored and the folder deleted on destruction.
//
// ScopedEnvironmentVariable sets one variable and restores it (or its absence) on destruction,
// so a test that returns early through an ASSERT leaves the environment as it found it.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const juce::String& value)
        : name (variableName)
    {
        if (const char* previous = std::getenv (variableName))
            saved = previous;

        ::setenv (variableName, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (saved)
            ::setenv (name.c_str(), saved->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};

class TemporaryDataHome
{
public:
    TemporaryDataHome()
        : folder (makeUniqueFolder()), variable ("XDG_DATA_HOME", folder.getFullPathName())
    {
    }

    ~TemporaryDataHome() { folder.deleteRecursively(); }

    // Sets XDG_DATA_HOME to any text, e.g. to test blank or relative values; the destructor
    // restores it all the same.
    static void set (const juce::String& value) { ::setenv ("XDG_DATA_HOME", value.toRawUTF8(), 1); }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    // mkdtemp creates the folder atomically: tests run in parallel processes must never share one.
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("quirvale-test-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            return {};
        return juce::File (pattern);
    }

    juce::File folder;
    ScopedEnvironmentVariable variable;
};
