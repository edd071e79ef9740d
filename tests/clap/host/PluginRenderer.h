// Renders audio through a CLAP plug-in the way a host would: create, init, activate at a rate
// and block size, set parameters (by display name, in the CLAP value domain) with events in the
// first block, process on an audio thread, then tear down. For end-to-end tests and benchmarks.
#pragma once

#include "ClapExtensions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <string>

struct RenderSettings
{
    double sampleRate = 48000.0;
    uint32_t blockSize = 512;
    std::map<std::string, double> parameters;   // display name -> CLAP value
    int extraSamples = 0;                       // silence appended to hear the tail
};

// The plug-in's output for `input` (as many channels as the plug-in's ports take); empty when
// the plug-in cannot be created or activated.
juce::AudioBuffer<float> renderThroughPlugin (const clap_plugin_entry_t& entry,
                                              const juce::AudioBuffer<float>& input,
                                              const RenderSettings& settings);

// Reads a WAV file, renders it and writes the result as a 32-bit float WAV file.
bool renderWavFile (const clap_plugin_entry_t& entry, const juce::File& inputFile,
                    const juce::File& outputFile, RenderSettings settings);
