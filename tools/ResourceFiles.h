// File writers of the resource generator. Every writer produces the same bytes for the same
// input (no time stamps, no metadata), so the build's embedded data is reproducible.
// Called from the generator's worker threads; each call works on its own file.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

namespace resgen
{
    /** Writes the picture as PNG; false when the file cannot be written. */
    bool writePng (const juce::Image& picture, const juce::File& file);

    /** Writes the picture as baseline JPEG of the given quality (0..1). */
    bool writeJpeg (const juce::Image& picture, const juce::File& file, float quality);

    /** Writes the buffer as a PCM WAV file without metadata chunks. */
    bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                   const juce::File& file);
}
