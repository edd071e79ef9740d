/*
 * Drives one plug-in instance through a whole offline render. A fresh test host is built, the
 * entry's first plug-in is created and attached, then init and activate run and parameter events
 * are queued. Every block is processed inside one runOnAudioThread call, and deactivate and
 * destroy close it. renderWavFile wraps this with a WAV reader and writer and passes the file's
 * sample rate on.
 */
#include "PluginRenderer.h"

#include "ClapPluginHandle.h"
#include "ClapTestHost.h"

juce::AudioBuffer<float> renderThroughPlugin (const clap_plugin_entry_t& entry,
                                              const juce::AudioBuffer<float>& input,
                                              const RenderSettings& settings)
{
    ClapTestHost host;
    const auto* plugin = createFirstPlugin (entry, host.clapHost());
    if (plugin == nullptr)
        return {};
    host.attach (plugin);
    juce::AudioBuffer<float> result;

    // Both init and activate must succeed. When either fails the result stays empty (no channels),
    // but the plug-in is still destroyed below.
    if (plugin->init (plugin) && plugin->activate (plugin, settings.sampleRate, 1, settings.blockSize))
    {
        ClapEventList events, outEvents;
        if (auto* params = pluginExtension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS))
        {
            for (uint32_t i = 0; i < params->count (plugin); ++i)
            {
                clap_param_info_t info {};
                params->get_info (plugin, i, &info);
                // Parameters are matched by exact display name against info.name. Parameters not
                // named in settings are left untouched, and settings names that no parameter has
                // are ignored.
                if (const auto found = settings.parameters.find (info.name); found != settings.parameters.end())
                    events.pushParamValue (info.id, found->second);
            }
        }

        const int channels = input.getNumChannels();
        // Example: 1000 input samples, extraSamples 100 and blockSize 512 give total 1100,
        // processed as blocks of 512, 512 and 76 frames; every sample from 1000 on is fed as
        // silence.
        const int total = input.getNumSamples() + settings.extraSamples;
        result.setSize (channels, total);
        HostAudioBuffers buffers (settings.blockSize, (uint32_t) channels, (uint32_t) channels, false);

        host.runOnAudioThread ([&]
        {
            plugin->start_processing (plugin);
            for (int start = 0; start < total; start += (int) settings.blockSize)
            {
                const int frames = std::min ((int) settings.blockSize, total - start);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < frames; ++i)
                        buffers.in ((uint32_t) c)[i] = start + i < input.getNumSamples() ? input.getSample (c, start + i) : 0.0f;

                auto process = buffers.makeProcess ((uint32_t) frames, events, outEvents);
                plugin->process (plugin, &process);
                // Clearing after the first block means the parameter events reach the plug-in only
                // once, in the first block.
                events.clear();
                outEvents.clear();

                for (int c = 0; c < channels; ++c)
                    result.copyFrom (c, start, buffers.out ((uint32_t) c), frames);
            }
            plugin->stop_processing (plugin);
        });
        plugin->deactivate (plugin);
    }

    plugin->destroy (plugin);
    return result;
}

bool renderWavFile (const clap_plugin_entry_t& entry, const juce::File& inputFile,
                    const juce::File& outputFile, RenderSettings settings)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (inputFile.createInputStream().release(), true));
    if (reader == nullptr)
        return false;

    // The input buffer always has two channels, so the render runs with two channels whatever the
    // file holds.
    juce::AudioBuffer<float> input (2, (int) reader->lengthInSamples);
    reader->read (&input, 0, (int) reader->lengthInSamples, 0, true, true);
    settings.sampleRate = reader->sampleRate;

    const auto output = renderThroughPlugin (entry, input, settings);
    if (output.getNumChannels() == 0)
        return false;

    // The old file is removed first because createOutputStream would otherwise append to its
    // existing content.
    outputFile.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (outputFile.createOutputStream().release(),
                                                                          settings.sampleRate, (unsigned) output.getNumChannels(),
                                                                          32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples());
}
