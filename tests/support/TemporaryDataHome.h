// Points XDG_DATA_HOME at a fresh temporary folder for the lifetime of the object, so that
// settings, presets and samples written by a test never reach the user's real data folder.
// The previous value is restored and the folder deleted on destruction.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

class TemporaryDataHome
{
public:
    TemporaryDataHome()
        : folder (makeUniqueFolder())
    {
        if (const char* previous = std::getenv ("XDG_DATA_HOME"))
            saved = previous;

        set (folder.getFullPathName());
    }

    ~TemporaryDataHome()
    {
        if (saved)
            ::setenv ("XDG_DATA_HOME", saved->c_str(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");

        folder.deleteRecursively();
    }

    // Sets XDG_DATA_HOME to any text, e.g. to test blank or relative values.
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
    std::optional<std::string> saved;
};
