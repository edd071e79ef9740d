// Impulse-response file bytes (WAV, AIFF, Ogg Vorbis or anything else) through
// torvix::ConvolverEngine::loadImpulseResponseFromMemory with the shaping settings on, then one
// block through the engine when the load was accepted.
#include "ConvolverEngine.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::process();
    static auto* engine = new torvix::ConvolverEngine();  // lives until exit, like the process set-up
    static juce::AudioBuffer<float> block (2, 256);

    if (! engine->loadImpulseResponseFromMemory (data, size, 64, true, {}, 48000.0, 256.0, 0.0f))
        return 0;

    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    engine->process (block, block.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (c, i)))
                std::abort();
    return 0;
}
