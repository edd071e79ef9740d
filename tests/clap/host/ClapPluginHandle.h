// Test-side helpers around one created plug-in: typed extension look-up, the factory call and
// host audio buffers (separate or in place) that make a clap_process for a block.
#pragma once

#include "ClapEventList.h"
#include "ClapExtensions.h"

#include <cstring>
#include <vector>

// Casts whatever get_extension returns to the caller's table type; the caller must name an id that
// matches Extension.
template <typename Extension>
const Extension* pluginExtension (const clap_plugin_t* plugin, const char* id)
{
    return static_cast<const Extension*> (plugin->get_extension (plugin, id));
}

// Creates the factory's first plug-in by the id of descriptor 0; returns null when there is no
// factory or it lists no plug-ins.
inline const clap_plugin_t* createFirstPlugin (const clap_plugin_entry_t& entry, const clap_host_t* host)
{
    auto* factory = static_cast<const clap_plugin_factory_t*> (entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr || factory->get_plugin_count (factory) < 1)
        return nullptr;
    return factory->create_plugin (factory, host, factory->get_plugin_descriptor (factory, 0)->id);
}

// Host-owned audio buffers for one block; inputs and outputs share memory when in place.
class HostAudioBuffers
{
public:
    // In place, no output vectors are made and each output pointer aliases the input channel of
    // the same index, so outputChannels must not exceed inputChannels.
    HostAudioBuffers (uint32_t maxFrames, uint32_t inputChannels, uint32_t outputChannels, bool inPlace)
        : inputs (inputChannels, std::vector<float> (maxFrames)),
          outputs (inPlace ? 0 : outputChannels, std::vector<float> (maxFrames))
    {
        for (auto& channel : inputs)
            inputPointers.push_back (channel.data());
        for (uint32_t c = 0; c < outputChannels; ++c)
            outputPointers.push_back (inPlace ? inputs[c].data() : outputs[c].data());
        // The buffers point into inputPointers and outputPointers, which never grow after this,
        // and carry no 64-bit data, zero latency and no constant channels.
        input = { inputPointers.data(), nullptr, inputChannels, 0, 0 };
        output = { outputPointers.data(), nullptr, outputChannels, 0, 0 };
    }

    float* in (uint32_t channel) { return inputPointers[channel]; }
    float* out (uint32_t channel) { return outputPointers[channel]; }

    // A side with zero channels is passed as a null buffer with count 0; the process keeps
    // pointers to both event lists and to this object's buffers, which must outlive it.
    clap_process_t makeProcess (uint32_t frames, const ClapEventList& events, const ClapEventList& outEvents,
                                const clap_event_transport_t* transport = nullptr)
    {
        clap_process_t process {};
        process.frames_count = frames;
        process.transport = transport;
        process.audio_inputs = input.channel_count > 0 ? &input : nullptr;
        process.audio_inputs_count = input.channel_count > 0 ? 1 : 0;
        process.audio_outputs = output.channel_count > 0 ? &output : nullptr;
        process.audio_outputs_count = output.channel_count > 0 ? 1 : 0;
        process.in_events = events.in();
        process.out_events = outEvents.out();
        return process;
    }

    clap_audio_buffer_t input {}, output {};

private:
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
};
