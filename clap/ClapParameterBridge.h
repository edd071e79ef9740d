// The parameter half of the CLAP bridge: a stable CLAP id per JUCE parameter (the hash of its
// ID text), the host's view of each parameter (info, value, texts) in the CLAP value domain, the
// hand-over of host values to the parameters, and the lock-free queue that carries plug-in-side
// changes and gestures to the host as output events.
//
// Threads: the maps are built at construction and read-only afterwards ([any]). The queue has
// one writer (the thread that changes parameters, normally [message]) and one reader (process
// on [audio], or params.flush), never both readers at once. Host values are applied on the
// thread of process or flush without any lock: the value is stored and the parameter is marked,
// and the parameter's listeners hear of it later on the message thread
// (notifyListenersOfHostChanges), so the audio thread never waits for a listener lock that the
// message thread may hold while it calls the host. Owns nothing but its maps, marks and queue;
// the parameters belong to the processor, which outlives this object.
#pragma once

#include "ClapExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class ClapParameterBridge
{
public:
    // One per CLAP id; its address is the id's cookie and stays valid for the bridge's life.
    struct ParamRecord
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* rangedParameter = nullptr;
    };

    enum class ChangeType : uint32_t
    {
        value = CLAP_EVENT_PARAM_VALUE,
        gestureBegin = CLAP_EVENT_PARAM_GESTURE_BEGIN,
        gestureEnd = CLAP_EVENT_PARAM_GESTURE_END
    };

    static constexpr int queueSize = 65536;

    explicit ClapParameterBridge (juce::AudioProcessor& processor);

    // juce::String::hashCode of the ID text read as unsigned.                               [any]
    static clap_id clapIdFor (const juce::String& parameterId) noexcept;

    uint32_t count() const noexcept { return (uint32_t) allClapIds.size(); }                // [any]
    bool isValidId (clap_id id) const noexcept { return allClapIds.count (id) != 0; }       // [any]
    clap_id idForIndex (int index) const noexcept;                                          // [any]
    const std::unordered_map<const juce::AudioProcessorParameter*, clap_id>& getClapIdByParam() const noexcept { return clapIdByParam; }

    bool info (uint32_t index, clap_param_info_t& info) const noexcept;                     // [main]
    bool value (clap_id id, double& value) const noexcept;                                  // [main]
    bool valueToText (clap_id id, double value, char* display, uint32_t size) const noexcept; // [main]
    // False for text the parameter cannot read.                                             [main]
    bool textToValue (clap_id id, const char* text, double& value) const noexcept;

    // Sets the parameter from a host event; non-finite values are dropped, others clamped to
    // the range. Takes no lock and calls no listener: the parameter is marked for
    // notifyListenersOfHostChanges. The change is not queued back to the host.  [audio or flush]
    void applyHostValue (const clap_event_param_value_t& event) noexcept;
    // Tells the listeners of every parameter the host changed since the last call.      [message]
    void notifyListenersOfHostChanges();
    // True while a change of the parameter made on the calling thread came from the host (its
    // host value reaching the listeners, a host state being loaded): not sent back.        [any]
    bool isApplyingHostChange (int parameterIndex) const noexcept;

    // Marks the calling thread as applying a host state for its lifetime. Events queued before
    // it are dropped from the queue, since the host reads the loaded values afresh: values,
    // gesture begins, and the ends of gestures whose begin never reached the host.  [message]
    class ScopedHostStateLoad
    {
    public:
        explicit ScopedHostStateLoad (ClapParameterBridge& bridge) noexcept;
        ~ScopedHostStateLoad();
        ScopedHostStateLoad (const ScopedHostStateLoad&) = delete;
        ScopedHostStateLoad& operator= (const ScopedHostStateLoad&) = delete;

    private:
        const ClapParameterBridge* previousBridge;
        int previousIndex;
    };

    // Queues a plug-in-side event; returns false when the queue is full. Gestures stay paired:
    // values and gesture begins leave room for the end of every gesture begun in the queue, and
    // the end of a gesture whose begin found no room is dropped too.                  [message]
    bool queueChange (ChangeType type, int parameterIndex, float normalisedValue) noexcept;
    // Moves every queued event into the host's output list; a gesture end reaches the host
    // only after its begin did. An end the list refuses stays queued, with what follows it,
    // for the next list.                                                        [audio or flush]
    void drainTo (const clap_output_events_t& out) noexcept;

private:
    struct ParamChangeEntry
    {
        uint32_t type = 0;
        uint32_t flags = 0;
        clap_id clapId = 0;
        float value = 0.0f;   // in the CLAP domain
    };

    const ParamRecord* recordFor (clap_id id) const noexcept;
    static bool usesPlainValues (const ParamRecord& record) noexcept;
    static float toClapDomain (const ParamRecord& record, float normalised) noexcept;
    static float fromClapDomain (const ParamRecord& record, float clapValue) noexcept;

    juce::AudioProcessor& processor;
    juce::Array<juce::AudioProcessorParameter*> juceParameters;
    std::unordered_map<clap_id, ParamRecord> paramByClapId;
    std::unordered_map<const juce::AudioProcessorParameter*, clap_id> clapIdByParam;
    std::unordered_set<clap_id> allClapIds;

    juce::AbstractFifo paramChangeQueue { queueSize };
    std::unique_ptr<ParamChangeEntry[]> queueSlots { new ParamChangeEntry[queueSize] };
    // Entries ever written (by the writer) and read (by the reader); values among the first
    // `staleBefore` entries were queued before the last host state load.
    std::atomic<uint64_t> entriesWritten { 0 }, entriesRead { 0 }, staleBefore { 0 };

    // Gestures begun and not yet ended, by parameter index: those queued (written and read by
    // the writer, with their total) and those sent to the host (by the reader).
    std::unique_ptr<int[]> gesturesQueued, gesturesSent;
    int openGesturesQueued = 0;

    // Parameters the host changed whose listeners have not heard of it yet, by index.
    std::unique_ptr<std::atomic<bool>[]> hostChangePending;
    std::atomic<bool> anyHostChangePending { false };
};
