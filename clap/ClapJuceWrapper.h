// The plug-in object a CLAP host holds: one per instance, created by the factory around a
// freshly built processor, which it owns. The checking layer (clap::helpers::Plugin) routes the
// host's calls to the overrides here after checking them. It is also the processor's listener
// (plug-in-side parameter changes go to the host), its play head (the host's transport), and a
// listener of JUCE's Linux event loop (JUCE's file descriptors are registered with the host).
//
// Threads: lifecycle, state, ports, GUI, timer and descriptor calls run on the host's main
// thread, which is also JUCE's message thread here (the host timer pumps JUCE's queue; it is
// registered on the first main-thread callback after init, not inside init). process,
// start/stop_processing and reset run on the audio thread and take no lock: host values reach
// the parameters' listeners later, on the timer. runOnMainThread may be called from any thread.
// A host's own state load sends no parameter event and no dirty mark back (it drops a mark still
// pending for an edit it replaced); values it changed are announced with one values rescan from
// an on_main_thread after the load has returned, never from inside the load: a callback the host
// makes while the load runs is asked for again at the next timer tick.
// Edits made on the message thread (the editor's controls, its randomizer, lock changes) mark
// the host's session dirty: parameter edits at the next timer tick, at most once per tick.
// Ownership: owns the processor, the editor wrapper and the parameter bridge; tears down the
// editor, then the processor, then its JUCE initialiser.
#pragma once

#include "ClapParameterBridge.h"
#include "ClapPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <memory>
#include <vector>

namespace clap_juce_extensions
{
struct clap_properties;
}

class EditorWrapperComponent;

class ClapJuceWrapper final : public clap::helpers::Plugin<clap::helpers::MisbehaviourHandler::Ignore,
                                                           clap::helpers::CheckingLevel::Minimal>,
                              public juce::AudioProcessorListener,
                              public juce::AudioPlayHead,
                              public juce::LinuxEventLoopInternal::Listener
{
public:
    static constexpr uint32_t timerPeriodMs = 20;
    static constexpr int maxChannels = 128;
    static constexpr int maxSpareFrames = 8192;   // longer blocks with spare channels run in pieces
    static constexpr int midiBytesReserved = 2048; // the block's MIDI storage, reserved at activation
    // Largest state accepted from a host stream; more is not a state of this plug-in.
    static constexpr size_t maxStateSize = 64 * 1024 * 1024;

    // failedStartReports: what the processor reported of threads it could not start while it was
    // built, before the host's log could be asked for; init passes them on.
    ClapJuceWrapper (const clap_host_t* host, std::unique_ptr<juce::AudioProcessor> processor,
                     juce::StringArray failedStartReports = {});
    ~ClapJuceWrapper() override;

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    ClapParameterBridge& getParameterBridge() noexcept { return *parameters; }

    // Runs the callback now when the host says this is the main thread, else queues it and
    // asks the host for a main-thread callback.                                             [any]
    void runOnMainThread (std::function<void()> callback);

    // juce::AudioPlayHead: the transport of the block under way.                            [audio]
    juce::Optional<PositionInfo> getPosition() const override;

private:
    //---- lifecycle and main-thread services ----------------------------------------------------
    bool init() noexcept override;
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames) noexcept override;
    void deactivate() noexcept override;
    bool startProcessing() noexcept override;
    void stopProcessing() noexcept override;
    void reset() noexcept override;
    // Starts the timer and the descriptor registrations on the first call after init.
    void onMainThread() noexcept override;
    void startMainThreadServices() noexcept;
    bool implementsTimerSupport() const noexcept override { return true; }
    void onTimer (clap_id timerId) noexcept override;
    void dispatchQueuedXEvents() noexcept;
    bool implementsPosixFdSupport() const noexcept override { return true; }
    void onPosixFd (int fd, clap_posix_fd_flags_t flags) noexcept override;
    void fdCallbacksChanged() override;

    //---- audio -------------------------------------------------------------------------------------
    clap_process_status process (const clap_process_t* block) noexcept override;
    void processEvent (const clap_event_header_t& event, uint32_t offset) noexcept;
    bool hostBuffersAreUsable (const clap_process_t& block) noexcept;
    void updateTail() noexcept;

    //---- parameters ----------------------------------------------------------------------------------
    bool implementsParams() const noexcept override { return true; }
    uint32_t paramsCount() const noexcept override { return parameters->count(); }
    bool isValidParamId (clap_id id) const noexcept override { return parameters->isValidId (id); }
    bool paramsInfo (uint32_t index, clap_param_info_t* info) const noexcept override { return parameters->info (index, *info); }
    bool paramsValue (clap_id id, double* value) noexcept override { return parameters->value (id, *value); }
    bool paramsValueToText (clap_id id, double value, char* display, uint32_t size) noexcept override;
    bool paramsTextToValue (clap_id id, const char* display, double* value) noexcept override;
    void paramsFlush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void queueChange (ClapParameterBridge::ChangeType type, int index, float value);
    void rescanParams (uint32_t flags);
    void markSessionDirty();

    //---- state, ports, latency, tail, render, track info, note names -----------------------------
    bool implementsState() const noexcept override { return true; }
    bool stateSave (const clap_ostream_t* stream) noexcept override;
    bool stateLoad (const clap_istream_t* stream) noexcept override;
    bool isStateOfThisPlugin (const juce::MemoryBlock& bytes) const;
    std::vector<float> parameterValues() const;
    void sendValuesRescanAfterHostStateLoad();
    bool implementsAudioPorts() const noexcept override { return true; }
    uint32_t audioPortsCount (bool isInput) const noexcept override;
    bool audioPortsInfo (uint32_t index, bool isInput, clap_audio_port_info_t* info) const noexcept override;
    bool implementsNotePorts() const noexcept override { return true; }
    uint32_t notePortsCount (bool isInput) const noexcept override;
    bool implementsLatency() const noexcept override { return true; }
    uint32_t latencyGet() const noexcept override { return (uint32_t) juce::jmax (0, processor->getLatencySamples()); }
    bool implementsTail() const noexcept override { return true; }
    uint32_t tailGet() const noexcept override;
    bool implementsRender() const noexcept override { return true; }
    bool renderSetMode (clap_plugin_render_mode mode) noexcept override;
    bool implementsTrackInfo() const noexcept override { return true; }
    void trackInfoChanged() noexcept override;
    bool implementsNoteName() const noexcept override { return true; }

    //---- editor ------------------------------------------------------------------------------------
    bool implementsGui() const noexcept override { return processor->hasEditor(); }
    bool guiIsApiSupported (const char* api, bool isFloating) noexcept override;
    bool guiCreate (const char* api, bool isFloating) noexcept override;
    void guiDestroy() noexcept override;
    bool guiSetScale (double scale) noexcept override;
    bool guiGetSize (uint32_t* width, uint32_t* height) noexcept override;
    bool guiCanResize() const noexcept override;
    bool guiGetResizeHints (clap_gui_resize_hints_t* hints) noexcept override;
    bool guiAdjustSize (uint32_t* width, uint32_t* height) noexcept override;
    bool guiSetSize (uint32_t width, uint32_t height) noexcept override;
    bool guiSetParent (const clap_window_t* window) noexcept override;
    bool guiShow() noexcept override;

    void withdrawFds();
    void withdrawTimer();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::StringArray failedStartReports;         // until init logs them
    clap_juce_extensions::clap_properties* processorClapProperties = nullptr;
    std::atomic<bool> latencyChangePending { false };
    std::vector<int> registeredFds;
    clap_id hostTimerId = 0;
    bool timerRegistered = false;
    bool mainThreadServicesPending = false;   // init asked for the callback that starts them
    bool mainThreadServicesStarted = false;   // timer registered, descriptors follow JUCE's set
    juce::MidiBuffer midiBuffer;
    std::unique_ptr<EditorWrapperComponent> editorWrapper;
    bool guiParented = false;
    float guiScale = 1.0f;
    juce::CriticalSection stateMutex;
    juce::MemoryBlock stateChunk;
    bool insideHostStateLoad = false;
    bool valuesRescanPending = false;             // a host state load changed values; sent on_main_thread
    bool valuesRescanRequestUsedUp = false;       // its callback came while the load still ran; asked again on the timer
    std::atomic<bool> editorEditPending { false }; // a message-thread edit the host's session has not been told of
    std::unique_ptr<ClapParameterBridge> parameters;
    clap_event_transport_t currentTransport {};   // a copy: the host's pointer dies with the block
    bool hasTransport = false;
    juce::AudioBuffer<float> spareChannels;       // inputs beyond the outputs are processed here
    bool acceptsNotes = false;                    // a note input port is declared
    std::vector<int> declaredInputChannels;       // per input port, from the default layouts
    std::vector<int> declaredOutputChannels;
    const clap_host_tail_t* hostTail = nullptr;
    uint32_t reportedTail = 0;                    // samples, as last told to the host
};
