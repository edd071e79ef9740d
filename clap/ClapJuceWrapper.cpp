#include "ClapJuceWrapper.h"

#include "ClapProperties.h"
#include "ClapStateStreams.h"
#include "EditorContextMenu.h"
#include "EditorWrapperComponent.h"
#include "HostStopListener.h"
#include "PluginEntry.h"
#include "XmlText.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace juce
{
// JUCE's Linux message loop step; declared by JUCE only inside its own message thread code.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Upper bound of messages dispatched per timer tick, so a message that keeps re-posting itself
// cannot hold the host's main thread for ever.
constexpr int maxMessagesPerTick = 10000;

void storeWithFence (bool& flag, bool value) noexcept
{
    flag = value;
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

std::vector<int> defaultChannelCounts (juce::AudioProcessor& processor, bool isInput)
{
    std::vector<int> counts;
    for (int i = 0; i < processor.getBusCount (isInput); ++i)
        counts.push_back (processor.getBus (isInput, i)->getDefaultLayout().size());
    return counts;
}

// A processor that waits to see whether more blocks come (before a state load completes, say)
// need not wait once it knows that the host has stopped.
void tellHostStopped (juce::AudioProcessor& processor) noexcept
{
    if (auto* listener = dynamic_cast<HostStopListener*> (&processor))
        listener->hostStopped();
}

uint32_t tailInSamples (const juce::AudioProcessor& processor, double sampleRate) noexcept
{
    const double samples = processor.getTailLengthSeconds() * sampleRate;
    if (! (samples > 0.0))
        return 0;
    // CLAP reads INT32_MAX and above as an infinite tail.
    if (samples >= (double) INT32_MAX)
        return (uint32_t) INT32_MAX;
    return (uint32_t) juce::roundToIntAccurate (samples);
}
} // namespace

//==============================================================================================
// Construction and tear-down

ClapJuceWrapper::ClapJuceWrapper (const clap_host_t* h, std::unique_ptr<juce::AudioProcessor> p,
                                  juce::StringArray reports)
    : Plugin (&quirvale::getPluginDescriptor(), h),
      processor (std::move (p)),
      failedStartReports (std::move (reports))
{
    processor->setRateAndBufferSizeDetails (0, 0);
    processor->setPlayHead (this);
    processor->addListener (this);

    processorClapProperties = dynamic_cast<clap_juce_extensions::clap_properties*> (processor.get());
    acceptsNotes = processor->acceptsMidi();
    declaredInputChannels = defaultChannelCounts (*processor, true);
    declaredOutputChannels = defaultChannelCounts (*processor, false);
    parameters = std::make_unique<ClapParameterBridge> (*processor);

    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
}

ClapJuceWrapper::~ClapJuceWrapper()
{
    withdrawTimer();
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    withdrawFds();

    // The editor reads the processor, and the processor calls back into this object: both
    // links go before the processor does.
    if (editorWrapper != nullptr)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editorWrapper.reset();
    }
    processor->removeListener (this);
    processor->setPlayHead (nullptr);
    parameters.reset();
    processor.reset();
}

void ClapJuceWrapper::withdrawTimer()
{
    if (hostTimerSupport == nullptr || ! timerRegistered)
        return;
    if (hostTimerSupport->register_timer == nullptr || hostTimerSupport->unregister_timer == nullptr)
    {
        reportPartialHostExtension ("clap_timer_support");
        return;
    }
    checkMainThreadForHostCall ("timer_support.unregister_timer");
    hostTimerSupport->unregister_timer (host, hostTimerId);
    timerRegistered = false;
}

void ClapJuceWrapper::withdrawFds()
{
    if (hostPosixFdSupport != nullptr)
    {
        const auto& fds = *hostPosixFdSupport;
        if (fds.register_fd != nullptr && fds.modify_fd != nullptr && fds.unregister_fd != nullptr)
        {
            for (const auto fd : registeredFds)
            {
                checkMainThreadForHostCall ("posix_fd_support.unregister");
                fds.unregister_fd (host, fd);
            }
        }
        else
        {
            reportPartialHostExtension ("clap_posix_fd_support");
        }
    }
    registeredFds.clear();
}

//==============================================================================================
// Lifecycle

bool ClapJuceWrapper::init() noexcept
{
    auto layout = processor->getBusesLayout();
    for (int i = 0; i < layout.inputBuses.size(); ++i)
        layout.inputBuses.getReference (i) = processor->getBus (true, i)->getDefaultLayout();
    for (int i = 0; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference (i) = processor->getBus (false, i)->getDefaultLayout();
    processor->setBusesLayout (layout);

    if (host->get_extension != nullptr)
        hostTail = static_cast<const clap_host_tail_t*> (host->get_extension (host, CLAP_EXT_TAIL));

    // The host's log is known from here on.
    for (const auto& text : failedStartReports)
    {
        if (hostLog != nullptr && hostLog->log != nullptr)
            reportOncePerKind (CLAP_LOG_WARNING, text.toRawUTF8());
        else
            juce::Logger::writeToLog (text);
    }
    failedStartReports.clear();

    // The timer and the descriptors wait for the first main-thread callback: some hosts look up
    // the plug-in's timer and descriptor extensions only once init has returned, and a
    // registration they cannot yet route makes them give up (the CLAP reference host aborts).
    mainThreadServicesPending = true;
    if (host->request_callback != nullptr)
        host->request_callback (host);
    return true;
}

void ClapJuceWrapper::onMainThread() noexcept
{
    startMainThreadServices();
    sendValuesRescanAfterHostStateLoad();
}

void ClapJuceWrapper::startMainThreadServices() noexcept
{
    // Not from inside init, where a host that answers request_callback at once would call here.
    if (! mainThreadServicesPending || isInsideInit())
        return;
    mainThreadServicesPending = false;

    if (hostTimerSupport != nullptr)
    {
        if (hostTimerSupport->register_timer != nullptr && hostTimerSupport->unregister_timer != nullptr)
        {
            checkMainThreadForHostCall ("timer_support.register_timer");
            timerRegistered = hostTimerSupport->register_timer (host, timerPeriodMs, &hostTimerId);
        }
        else
        {
            reportPartialHostExtension ("clap_timer_support");
        }
    }

    mainThreadServicesStarted = true;
    // JUCE may already watch descriptors (an X connection opened by an earlier instance).
    fdCallbacksChanged();
}

bool ClapJuceWrapper::activate (double sampleRate, uint32_t, uint32_t maxFrames) noexcept
{
    // For a host that answered init's callback request at once, while init still ran.
    startMainThreadServices();

    if (latencyChangePending.load() && hostLatency != nullptr)
    {
        if (hostLatency->changed != nullptr)
        {
            checkMainThreadForHostCall ("latency.changed");
            hostLatency->changed (host);
            latencyChangePending = false;
        }
        else
        {
            reportPartialHostExtension ("clap_host_latency");
        }
    }

    try
    {
        processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
        processor->prepareToPlay (sampleRate, (int) maxFrames);
        midiBuffer.ensureSize ((size_t) midiBytesReserved);
        midiBuffer.clear();

        int inputChannels = 0;
        for (const auto count : declaredInputChannels)
            inputChannels += count;
        spareChannels.setSize (juce::jmin (inputChannels, maxChannels), (int) juce::jmin (maxFrames, (uint32_t) maxSpareFrames));
    }
    catch (const std::bad_alloc&)
    {
        reportPluginMisbehaviour ("not enough memory to activate the plugin with this maximum frame count");
        return false;
    }

    reportedTail = tailInSamples (*processor, sampleRate);
    if (processorClapProperties != nullptr)
        storeWithFence (processorClapProperties->is_active, true);
    return true;
}

void ClapJuceWrapper::deactivate() noexcept
{
    if (processorClapProperties != nullptr)
        storeWithFence (processorClapProperties->is_active, false);
    tellHostStopped (*processor);
}

bool ClapJuceWrapper::startProcessing() noexcept
{
    if (processorClapProperties != nullptr)
        storeWithFence (processorClapProperties->is_processing, true);
    return true;
}

void ClapJuceWrapper::stopProcessing() noexcept
{
    if (processorClapProperties != nullptr)
        storeWithFence (processorClapProperties->is_processing, false);
    tellHostStopped (*processor);
}

void ClapJuceWrapper::reset() noexcept
{
    processor->reset();
}

//==============================================================================================
// Main-thread services

void ClapJuceWrapper::onTimer (clap_id) noexcept
{
    const juce::ScopedJuceInitialiser_GUI keepJuceAlive;
    const juce::MessageManagerLock lock;
    for (int i = 0; i < maxMessagesPerTick && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
    dispatchQueuedXEvents();
    parameters->notifyListenersOfHostChanges();

    // Hosts that collect parameter events only while audio runs (Qtractor) would otherwise
    // not know that an edit made while stopped changed the session.
    if (editorEditPending.exchange (false))
        markSessionDirty();

    // Once, now that the load that used the callback up has returned: the rescan itself goes
    // out from the on_main_thread this asks for, at once or later.
    if (valuesRescanRequestUsedUp && ! insideHostStateLoad && host->request_callback != nullptr)
    {
        valuesRescanRequestUsedUp = false;
        host->request_callback (host);
    }
}

void ClapJuceWrapper::dispatchQueuedXEvents() noexcept
{
    // Xlib reads whatever events have arrived into its own queue whenever it waits for a reply
    // (a pointer query, a sync after drawing). Those events no longer make the connection
    // readable, so the host's descriptor poll would leave them, a mouse-up say, waiting until
    // the next event arrives: each tick runs JUCE's handler for the connection, which returns at
    // once when nothing is pending.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

void ClapJuceWrapper::onPosixFd (int fd, clap_posix_fd_flags_t) noexcept
{
    const juce::ScopedJuceInitialiser_GUI keepJuceAlive;
    const juce::MessageManagerLock lock;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void ClapJuceWrapper::fdCallbacksChanged()
{
    // Before the main-thread services start, the set is taken up when they do.
    if (! mainThreadServicesStarted)
        return;

    withdrawFds();
    registeredFds = juce::LinuxEventLoopInternal::getRegisteredFds();

    if (hostPosixFdSupport == nullptr)
        return;
    const auto& fds = *hostPosixFdSupport;
    if (fds.register_fd == nullptr || fds.modify_fd == nullptr || fds.unregister_fd == nullptr)
    {
        reportPartialHostExtension ("clap_posix_fd_support");
        return;
    }
    for (const auto fd : registeredFds)
    {
        checkMainThreadForHostCall ("posix_fd_support.register");
        fds.register_fd (host, fd, CLAP_POSIX_FD_READ);
    }
}

void ClapJuceWrapper::runOnMainThread (std::function<void()> callback)
{
    if (hostSaysMainThread())
    {
        callback();
        return;
    }

    {
        std::lock_guard<std::mutex> lock (mainThreadQueueMutex);
        mainThreadQueue.push_back (std::move (callback));
    }
    // Outside the lock: a host may call on_main_thread from inside request_callback.
    if (host->request_callback != nullptr)
        host->request_callback (host);
}

//==============================================================================================
// Audio

bool ClapJuceWrapper::hostBuffersAreUsable (const clap_process_t& block) noexcept
{
    // Only the declared ports and channels are read: an input port the host leaves out, or
    // gives no channels, is silence, and ports or channels beyond the declared ones are not
    // looked at.
    auto usable = [] (const clap_audio_buffer_t* buffers, uint32_t count, const std::vector<int>& declared, bool isInput)
    {
        if (count > 0 && buffers == nullptr)
            return false;
        for (uint32_t i = 0; i < count && i < declared.size(); ++i)
        {
            const auto& buffer = buffers[i];
            if (isInput && buffer.channel_count == 0)
                continue;
            if ((int) buffer.channel_count < declared[i])
                return false;
            if (declared[i] > 0 && buffer.data32 == nullptr)
                return false;
            for (int c = 0; c < declared[i]; ++c)
                if (buffer.data32[c] == nullptr)
                    return false;
        }
        return true;
    };

    if (block.frames_count == 0
        || (usable (block.audio_inputs, block.audio_inputs_count, declaredInputChannels, true)
            && usable (block.audio_outputs, block.audio_outputs_count, declaredOutputChannels, false)))
        return true;

    reportHostMisbehaviour ("Host called clap_plugin.process() with audio buffers that do not match the audio ports");
    return false;
}

clap_process_status ClapJuceWrapper::process (const clap_process_t* block) noexcept
{
    if (! hostBuffersAreUsable (*block))
        return CLAP_PROCESS_ERROR;

    hasTransport = block->transport != nullptr;
    if (hasTransport)
        currentTransport = *block->transport;
    if (processorClapProperties != nullptr)
        processorClapProperties->transport = hasTransport ? &currentTransport : nullptr;

    parameters->drainTo (*block->out_events);

    const auto& in = *block->in_events;
    const uint32_t frames = block->frames_count;
    const uint32_t numEvents = in.size (&in);
    uint32_t nextEvent = 0;

    auto applyEvents = [&] (bool onlyInsideBlock, uint32_t offset)
    {
        for (; nextEvent < numEvents; ++nextEvent)
        {
            const auto* event = in.get (&in, nextEvent);
            if (event == nullptr)
                continue;
            if (onlyInsideBlock && (int32_t) event->time >= (int32_t) frames)
                return;
            processEvent (*event, offset);
        }
    };

    if (frames == 0)
    {
        applyEvents (false, frames);
        return CLAP_PROCESS_CONTINUE;
    }

    applyEvents (true, 0);

    float* channels[maxChannels] = {};
    int numOutputs = 0;
    for (uint32_t b = 0; b < block->audio_outputs_count && b < declaredOutputChannels.size(); ++b)
        for (int c = 0; c < declaredOutputChannels[b] && numOutputs < maxChannels; ++c)
            channels[numOutputs++] = block->audio_outputs[b].data32[c];

    // Inputs are read-only: they are copied into the outputs, or into spare channels when there
    // are more inputs than outputs. An output with no input to carry (the host left the input
    // port out) holds whatever the host's buffer held: it is processed as silence.
    int numChannels = numOutputs;
    int inputIndex = 0;
    const float* spareSources[maxChannels] = {};
    for (uint32_t b = 0; b < declaredInputChannels.size(); ++b)
    {
        const bool present = b < block->audio_inputs_count && block->audio_inputs[b].channel_count > 0;
        for (int c = 0; c < declaredInputChannels[b] && inputIndex < maxChannels; ++c, ++inputIndex)
        {
            const float* source = present ? block->audio_inputs[b].data32[c] : nullptr;
            if (inputIndex < numOutputs)
            {
                if (source == nullptr)
                    juce::FloatVectorOperations::clear (channels[inputIndex], (int) frames);
                else if (source != channels[inputIndex])
                    juce::FloatVectorOperations::copy (channels[inputIndex], source, (int) frames);
            }
            else if (const int spare = numChannels - numOutputs; source != nullptr && spare < spareChannels.getNumChannels())
            {
                spareSources[spare] = source;
                ++numChannels;
            }
        }
    }
    for (int c = inputIndex; c < numOutputs; ++c)
        juce::FloatVectorOperations::clear (channels[c], (int) frames);

    // The spare channels hold at most maxSpareFrames: a longer block then runs in pieces.
    const int pieceFrames = numChannels > numOutputs ? juce::jmax (1, spareChannels.getNumSamples()) : (int) frames;

    for (int start = 0; start < (int) frames; start += pieceFrames)
    {
        const int length = juce::jmin (pieceFrames, (int) frames - start);
        float* piece[maxChannels] = {};

        for (int c = 0; c < numOutputs; ++c)
            piece[c] = channels[c] + start;

        for (int c = numOutputs; c < numChannels; ++c)
        {
            piece[c] = spareChannels.getWritePointer (c - numOutputs);
            juce::FloatVectorOperations::copy (piece[c], spareSources[c - numOutputs] + start, length);
        }

        juce::AudioBuffer<float> buffer (piece, numChannels, length);

        if (processor->isSuspended())
        {
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::clear (piece[c], length);
        }
        else
        {
            processor->processBlock (buffer, midiBuffer);
        }
    }

    if (processor->producesMidi())
    {
        for (const auto metadata : midiBuffer)
        {
            if (metadata.numBytes != 3)
                continue;
            clap_event_midi_t event {};
            event.header = { sizeof (event), (uint32_t) metadata.samplePosition, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
            std::memcpy (event.data, metadata.data, 3);
            block->out_events->try_push (block->out_events, &event.header);
        }
    }

    if (! midiBuffer.isEmpty())
        midiBuffer.clear();

    applyEvents (false, frames);
    updateTail();
    return CLAP_PROCESS_CONTINUE;
}

void ClapJuceWrapper::processEvent (const clap_event_header_t& event, uint32_t offset) noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    // An event shorter than its type's structure would be read past its end.
    auto fits = [&event] (size_t size) { return event.size >= size; };
    const int position = (int) (event.time - offset);

    // Notes and MIDI reach the processor only through a declared note port, and only while
    // they fit the room reserved at activation: growing the buffer would allocate here.
    auto addMidi = [this, position] (const void* bytes, int numBytes)
    {
        constexpr int eventHeaderBytes = (int) (sizeof (int32_t) + sizeof (uint16_t));   // position and size
        if (acceptsNotes && midiBuffer.data.size() + eventHeaderBytes + numBytes <= midiBytesReserved)
            midiBuffer.addEvent (bytes, numBytes, position);
    };

    switch (event.type)
    {
        case CLAP_EVENT_NOTE_ON:
        case CLAP_EVENT_NOTE_OFF:
        {
            if (! fits (sizeof (clap_event_note_t)))
                return;
            const auto& note = reinterpret_cast<const clap_event_note_t&> (event);
            const auto velocity = std::isfinite (note.velocity) ? juce::jlimit (0.0f, 1.0f, (float) note.velocity) : 0.0f;
            const auto message = event.type == CLAP_EVENT_NOTE_ON ? juce::MidiMessage::noteOn (note.channel + 1, note.key & 127, velocity)
                                                                  : juce::MidiMessage::noteOff (note.channel + 1, note.key & 127, velocity);
            addMidi (message.getRawData(), message.getRawDataSize());
            return;
        }
        case CLAP_EVENT_PARAM_VALUE:
            if (fits (sizeof (clap_event_param_value_t)))
                parameters->applyHostValue (reinterpret_cast<const clap_event_param_value_t&> (event));
            return;
        case CLAP_EVENT_MIDI:
            if (fits (sizeof (clap_event_midi_t)))
                addMidi (reinterpret_cast<const clap_event_midi_t&> (event).data, 3);
            return;
        case CLAP_EVENT_MIDI_SYSEX:
        {
            if (! fits (sizeof (clap_event_midi_sysex_t)))
                return;
            const auto& sysex = reinterpret_cast<const clap_event_midi_sysex_t&> (event);
            if (sysex.buffer != nullptr && sysex.size > 0 && sysex.size <= (uint32_t) midiBytesReserved)
                addMidi (sysex.buffer, (int) sysex.size);
            return;
        }
        default:
            return;
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapJuceWrapper::getPosition() const
{
    if (! hasTransport)
        return {};

    const auto& t = currentTransport;
    constexpr double fixedPoint = (double) CLAP_BEATTIME_FACTOR;
    PositionInfo info;

    if ((t.flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
        info.setBpm (t.tempo);
    if ((t.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { t.tsig_num, t.tsig_denom });
    if ((t.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info.setPpqPosition ((double) t.song_pos_beats / fixedPoint);
        info.setPpqPositionOfLastBarStart ((double) t.bar_start / fixedPoint);
        info.setBarCount (t.bar_number);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { (double) t.loop_start_beats / fixedPoint,
                                                              (double) t.loop_end_beats / fixedPoint });
    }
    if ((t.flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const double seconds = (double) t.song_pos_seconds / (double) CLAP_SECTIME_FACTOR;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples ((int64_t) (getActiveSampleRate() * seconds));
    }
    info.setIsPlaying ((t.flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording ((t.flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((t.flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    return info;
}

uint32_t ClapJuceWrapper::tailGet() const noexcept
{
    return isActive() ? tailInSamples (*processor, getActiveSampleRate()) : 0;
}

void ClapJuceWrapper::updateTail() noexcept
{
    const auto tail = tailGet();
    if (tail == reportedTail)
        return;
    reportedTail = tail;
    if (hostTail != nullptr && hostTail->changed != nullptr)
        hostTail->changed (host);
}

//==============================================================================================
// Parameters

bool ClapJuceWrapper::paramsValueToText (clap_id id, double value, char* display, uint32_t size) noexcept
{
    return parameters->valueToText (id, value, display, size);
}

bool ClapJuceWrapper::paramsTextToValue (clap_id id, const char* display, double* value) noexcept
{
    return parameters->textToValue (id, display, *value);
}

void ClapJuceWrapper::paramsFlush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    parameters->drainTo (*out);
    const uint32_t numEvents = in->size (in);
    for (uint32_t i = 0; i < numEvents; ++i)
        if (const auto* event = in->get (in, i))
            processEvent (*event, 0);

    // A flush on the main thread (an inactive plug-in) can tell the listeners at once.
    if (hostSaysMainThread())
        parameters->notifyListenersOfHostChanges();
}

void ClapJuceWrapper::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (parameters->isApplyingHostChange (index))
        return;
    queueChange (ClapParameterBridge::ChangeType::value, index, newValue);
    // An edit made on the message thread is the user's (a control, the randomizer, a preset);
    // the next timer tick tells the host that the session changed.
    if (juce::MessageManager::existsAndIsCurrentThread())
        editorEditPending = true;
}

void ClapJuceWrapper::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (parameters->isApplyingHostChange (index))
        return;
    if (auto* parameter = processor->getParameters()[index])
        queueChange (ClapParameterBridge::ChangeType::gestureBegin, index, parameter->getValue());
}

void ClapJuceWrapper::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (parameters->isApplyingHostChange (index))
        return;
    if (auto* parameter = processor->getParameters()[index])
        queueChange (ClapParameterBridge::ChangeType::gestureEnd, index, parameter->getValue());
}

void ClapJuceWrapper::queueChange (ClapParameterBridge::ChangeType type, int index, float value)
{
    parameters->queueChange (type, index, value);

    if (hostParams == nullptr)
        return;
    if (hostParams->rescan == nullptr || hostParams->clear == nullptr || hostParams->request_flush == nullptr)
        reportPartialHostExtension ("clap_host_params");
    else
        hostParams->request_flush (host);
}

void ClapJuceWrapper::rescanParams (uint32_t flags)
{
    if (hostParams == nullptr)
        return;
    if (hostParams->rescan == nullptr || hostParams->clear == nullptr || hostParams->request_flush == nullptr)
    {
        reportPartialHostExtension ("clap_host_params");
        return;
    }
    checkMainThreadForHostCall ("params.rescan");
    hostParams->rescan (host, flags);
}

void ClapJuceWrapper::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
        runOnMainThread ([this]
        {
            if (isBeingDestroyed() || hostLatency == nullptr)
                return;
            if (hostLatency->changed == nullptr)
            {
                reportPartialHostExtension ("clap_host_latency");
                return;
            }
            latencyChangePending = true;
            if (host->request_restart != nullptr)
                host->request_restart (host);
        });

    if (details.programChanged)
        runOnMainThread ([this] { if (! isBeingDestroyed()) rescanParams (CLAP_PARAM_RESCAN_VALUES); });

    if (details.nonParameterStateChanged)
        runOnMainThread ([this] { if (! isBeingDestroyed()) markSessionDirty(); });

    if (details.parameterInfoChanged)
        runOnMainThread ([this]
        {
            if (! isBeingDestroyed())
                rescanParams (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO);
        });
}

void ClapJuceWrapper::markSessionDirty()
{
    if (hostState == nullptr)
        return;
    if (hostState->mark_dirty == nullptr)
    {
        reportPartialHostExtension ("clap_host_state");
        return;
    }
    checkMainThreadForHostCall ("state.mark_dirty");
    hostState->mark_dirty (host);
}

//==============================================================================================
// State, ports, render, track info

bool ClapJuceWrapper::stateSave (const clap_ostream_t* stream) noexcept
{
    const juce::ScopedLock lock (stateMutex);
    stateChunk.reset();
    processor->getStateInformation (stateChunk);
    return ClapStateStreams::writeAll (*stream, stateChunk.getData(), stateChunk.getSize());
}

bool ClapJuceWrapper::stateLoad (const clap_istream_t* stream) noexcept
{
    const juce::ScopedLock lock (stateMutex);
    // Until this returns, request included, the host holds its values from before.
    const juce::ScopedValueSetter<bool> insideLoad (insideHostStateLoad, true);
    stateChunk.reset();

    // Only a complete, recognisable state reaches the processor; anything else leaves it as it was.
    const bool ok = ClapStateStreams::readAll (*stream, stateChunk, maxStateSize) && isStateOfThisPlugin (stateChunk);
    if (ok)
    {
        // The host asked for these values: no parameter event and no dirty mark goes back, not
        // even for an edit made since the last timer tick, which the load has replaced. Values
        // the load changed are announced by one rescan once the load has returned: a host that
        // applies its own saved values in the same call as the state (Qtractor) then compares
        // ours with those, not with the ones it held before, which would read as an edit.
        const auto before = parameterValues();
        {
            const ClapParameterBridge::ScopedHostStateLoad hostStateLoad (*parameters);
            processor->setStateInformation (stateChunk.getData(), (int) stateChunk.getSize());
            if (parameterValues() != before)
                valuesRescanPending = true;
        }
        editorEditPending = false;
    }
    stateChunk.reset();

    // A host that answers at once calls on_main_thread from inside request_callback, still
    // inside the load: that callback leaves the rescan pending and the next timer tick asks again.
    if (valuesRescanPending && host->request_callback != nullptr)
        host->request_callback (host);
    return ok;
}

std::vector<float> ClapJuceWrapper::parameterValues() const
{
    std::vector<float> values;
    for (auto* parameter : processor->getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void ClapJuceWrapper::sendValuesRescanAfterHostStateLoad()
{
    if (! valuesRescanPending || isBeingDestroyed())
        return;
    if (insideHostStateLoad)
    {
        // Answered before the load returned: the callback it asked for is used up.
        valuesRescanRequestUsedUp = true;
        return;
    }
    valuesRescanPending = false;
    valuesRescanRequestUsedUp = false;
    rescanParams (CLAP_PARAM_RESCAN_VALUES);
}

bool ClapJuceWrapper::isStateOfThisPlugin (const juce::MemoryBlock& bytes) const
{
    // XmlText refuses a wrapper cut short (JUCE would parse what is there and apply half a
    // session) and text JUCE's parser cannot walk safely.
    const auto xml = XmlText::parseBinaryWrapper (bytes.getData(), bytes.getSize());
    return xml != nullptr && xml->hasTagName (processor->getName().removeCharacters (" ") + "_SETTINGS");
}

uint32_t ClapJuceWrapper::audioPortsCount (bool isInput) const noexcept
{
    return (uint32_t) processor->getBusCount (isInput);
}

bool ClapJuceWrapper::audioPortsInfo (uint32_t index, bool isInput, clap_audio_port_info_t* info) const noexcept
{
    const auto* bus = processor->getBus (isInput, (int) index);
    if (bus == nullptr)
        return false;

    constexpr clap_id inputIdBase = 32768, outputIdBase = 1;
    const auto layout = bus->getDefaultLayout();
    *info = {};
    info->id = index + (isInput ? inputIdBase : outputIdBase);
    bus->getName().copyToUTF8 (info->name, sizeof (info->name));
    info->flags = index == 0 ? CLAP_AUDIO_PORT_IS_MAIN : 0;
    if (processor->supportsDoublePrecisionProcessing())
        info->flags |= CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_PREFERS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
    info->in_place_pair = processor->getBus (! isInput, (int) index) != nullptr ? index + (isInput ? outputIdBase : inputIdBase)
                                                                               : CLAP_INVALID_ID;
    info->channel_count = (uint32_t) layout.size();
    info->port_type = layout == juce::AudioChannelSet::mono()     ? CLAP_PORT_MONO
                      : layout == juce::AudioChannelSet::stereo() ? CLAP_PORT_STEREO
                                                                  : nullptr;
    return true;
}

uint32_t ClapJuceWrapper::notePortsCount (bool isInput) const noexcept
{
    return (isInput ? processor->acceptsMidi() : processor->producesMidi()) ? 1 : 0;
}

bool ClapJuceWrapper::renderSetMode (clap_plugin_render_mode mode) noexcept
{
    processor->setNonRealtime (mode != CLAP_RENDER_REALTIME);
    return true;
}

void ClapJuceWrapper::trackInfoChanged() noexcept
{
    checkMainThreadForHostCall ("track_info.get");
    clap_track_info_t info {};
    if (! hostTrackInfo->get (host, &info))
        return;

    juce::AudioProcessor::TrackProperties properties;
    properties.colour = juce::Colours::transparentBlack;
    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_NAME) != 0)
        properties.name = juce::String::fromUTF8 (info.name, (int) strnlen (info.name, sizeof (info.name)));
    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_COLOR) != 0)
        properties.colour = juce::Colour (info.color.red, info.color.green, info.color.blue, info.color.alpha);
    processor->updateTrackProperties (properties);
}

//==============================================================================================
// Editor

bool ClapJuceWrapper::guiIsApiSupported (const char* api, bool isFloating) noexcept
{
    // Only embedding into an X11 window is implemented.
    return ! isFloating && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
}

bool ClapJuceWrapper::guiCreate (const char* api, bool isFloating) noexcept
{
    if (api == nullptr || ! guiIsApiSupported (api, isFloating))
        return false;

    const juce::MessageManagerLock lock;
    if (editorWrapper == nullptr)
        editorWrapper = std::make_unique<EditorWrapperComponent> (*processor, [this] (int width, int height)
        {
            if (hostGui == nullptr || hostGui->request_resize == nullptr)
                return;
            checkMainThreadForHostCall ("gui.request_resize");
            hostGui->request_resize (host, (uint32_t) width, (uint32_t) height);
        });

    startMainThreadServices();   // the editor needs JUCE's queue running
    auto* editor = processor->createEditorIfNeeded();
    if (editor == nullptr)
        return false;

    ClapContextMenuHost menuHost { host, hostContextMenu,
                                   [this] (const char* method) { checkMainThreadForHostCall (method); },
                                   [this] (const char* name) { reportPartialHostExtension (name); } };
    editorWrapper->setEditor (editor, std::make_unique<EditorHostContext> (std::move (menuHost), parameters->getClapIdByParam()), guiScale);
    return true;
}

void ClapJuceWrapper::guiDestroy() noexcept
{
    if (editorWrapper != nullptr)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editorWrapper.reset();
    }
    guiParented = false;
}

bool ClapJuceWrapper::guiSetScale (double scale) noexcept
{
    if (! std::isfinite (scale) || scale <= 0.0)
        return false;

    // Hosts that think in percent send 100 for 1.
    guiScale = (float) (scale > 50.0 ? scale * 0.01 : scale);
    if (editorWrapper != nullptr && editorWrapper->getEditor() != nullptr)
        editorWrapper->applyScale (guiScale);
    return true;
}

bool ClapJuceWrapper::guiGetSize (uint32_t* width, uint32_t* height) noexcept
{
    const juce::MessageManagerLock lock;
    if (editorWrapper == nullptr || editorWrapper->getEditor() == nullptr)
    {
        *width = 1000;
        *height = 800;
        return false;
    }
    *width = (uint32_t) editorWrapper->getWidth();
    *height = (uint32_t) editorWrapper->getHeight();
    return true;
}

bool ClapJuceWrapper::guiCanResize() const noexcept
{
    if (editorWrapper == nullptr || editorWrapper->getEditor() == nullptr)
        return true;
    return editorWrapper->getEditor()->isResizable();
}

bool ClapJuceWrapper::guiGetResizeHints (clap_gui_resize_hints_t* hints) noexcept
{
    return editorWrapper != nullptr && editorWrapper->getResizeHints (*hints);
}

bool ClapJuceWrapper::guiAdjustSize (uint32_t* width, uint32_t* height) noexcept
{
    return editorWrapper != nullptr && editorWrapper->adjustSize (*width, *height, guiScale);
}

bool ClapJuceWrapper::guiSetSize (uint32_t width, uint32_t height) noexcept
{
    if (editorWrapper == nullptr || editorWrapper->getEditor() == nullptr || ! editorWrapper->getEditor()->isResizable())
        return false;
    editorWrapper->setSize ((int) width, (int) height);
    return true;
}

bool ClapJuceWrapper::guiSetParent (const clap_window_t* window) noexcept
{
    if (editorWrapper == nullptr || window->x11 == 0)
        return false;

    const juce::MessageManagerLock lock;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
    {
        reportPluginMisbehaviour ("clap_plugin_gui.set_parent() failed: there is no X display");
        return false;
    }

    editorWrapper->setVisible (false);
    editorWrapper->addToDesktop (0, (void*) (uintptr_t) window->x11);
    auto* peerWindow = editorWrapper->getWindowHandle();
    if (peerWindow == nullptr)
        return false;

    juce::X11Symbols::getInstance()->xReparentWindow (display, (::Window) (uintptr_t) peerWindow, (::Window) window->x11, 0, 0);
    editorWrapper->setVisible (true);
    guiParented = true;
    return true;
}

bool ClapJuceWrapper::guiShow() noexcept
{
    return guiParented && editorWrapper != nullptr && editorWrapper->getEditor() != nullptr;
}
