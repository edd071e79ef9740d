// Preset file bytes through QuirvaleProcessor::loadPreset (the marker sniff, the XML parse and the
// locked apply), then a save of the state.
#include "FuzzSupport.h"
#include "QuirvaleProcessor.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::process();
    static auto* processor = new QuirvaleProcessor();  // lives until exit, like the process set-up

    const auto file = fuzz::writeScratchFile ("Fuzzed.ovp", data, size);
    processor->loadPreset (file.getFullPathName());
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    return 0;
}
