// Host state bytes straight into QuirvaleProcessor::setStateInformation, then a save: whatever
// the bytes, loading must neither crash nor leave a state that cannot be saved again.
#include "FuzzSupport.h"
#include "QuirvaleProcessor.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::process();
    static auto* processor = new QuirvaleProcessor();  // lives until exit, like the process set-up

    processor->setStateInformation (data, (int) size);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    return 0;
}
