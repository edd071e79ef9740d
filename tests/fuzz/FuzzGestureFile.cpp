// Gesture audio file bytes through torvix::ConvolverIRloader::loadFile: the first byte picks the
// file's extension (".wav", ".aif", ".ogg"), the rest is its content. An accepted file is then
// rendered for one block, which must come out finite.
#include "ConvolverIRloader.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    fuzz::process();
    static auto loader = []
    {
        auto* l = new torvix::Running<torvix::ConvolverIRloader>();  // lives until exit, like the process set-up
        l->loadJob = [] (int) {};
        l->swapJob = [] {};
        l->prepare (48000.0, 256, -1, false);
        return l;
    }();
    static juce::AudioBuffer<float> block (2, 256);
    static LinearRamp mix;

    static const char* const extensions[] = { ".wav", ".aif", ".ogg" };
    const auto file = fuzz::writeScratchFile (juce::String ("gesture") + extensions[data[0] % 3], data + 1, size - 1);
    if (! loader->loadFile (file))
        return 0;

    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    loader->process (block, block.getNumSamples(), mix);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (c, i)))
                std::abort();
    return 0;
}
