// Shared set-up of the libFuzzer targets: a temporary XDG_DATA_HOME and a JUCE GUI initialiser
// for the whole fuzzing process (settings, presets and caches never reach the user's folders),
// the notification fetch switched off, and scratch files that hand bytes to file-based loaders.
// Everything runs on the fuzzer's one thread, which is JUCE's message thread.
#pragma once

// juce_dsp before the GUI headers, whose X11 `None` macro breaks it.
#include <juce_dsp/juce_dsp.h>

#include "GlobalSettings.h"
#include "TemporaryDataHome.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>

namespace fuzz
{

struct Process
{
    Process()
    {
        torvix::GlobalSettings settings ("Quirvale", "Orvalis");
        settings.setGlobalBool ("OV-pn1", false, true);
    }

    TemporaryDataHome home;
    juce::ScopedJuceInitialiser_GUI gui;
};

// Built before the first input and never destroyed: at exit JUCE's own statics may already be
// gone, so shutting JUCE down then would touch freed memory.
inline Process& process()
{
    static auto* instance = new Process();
    return *instance;
}

// A file in the scratch folder holding exactly the given bytes.
inline juce::File writeScratchFile (const juce::String& name, const uint8_t* data, size_t size)
{
    auto file = process().home.getFolder().getChildFile ("scratch").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    return file;
}

} // namespace fuzz
