// The layer between the host's C calls and the plug-in object. For every C entry point of
// clap_plugin and of the extensions it hands out, one static trampoline finds the object,
// checks what the CLAP contract asks of the host at that moment (initialisation, thread,
// activation and processing state, arguments), reports each violation through the host's log
// (or standard error without one), each kind of report once per activation, and then calls one
// virtual that the derived class overrides.
// It also asks the host for its extensions at init, owns the lifecycle flags and the queue of
// callbacks for the main thread, and reports the plug-in's own misuse of host functions.
//
// Threads: each trampoline runs on the thread the host calls it from; the lifecycle flags are
// written by the host's ordered lifecycle calls. The main-thread queue is the only state shared
// across threads and is guarded by `mainThreadQueueMutex`.
// Policy: with MisbehaviourHandler::Terminate a host misbehaviour report ends the process; with
// CheckingLevel::Off no thread is checked. Null plug-in pointers always end the process.
#pragma once

#include "ClapExtensions.h"
#include "ReportOncePerKind.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace clap::helpers
{

enum class MisbehaviourHandler
{
    Ignore,
    Terminate
};

enum class CheckingLevel
{
    Off,
    Minimal
};

template <MisbehaviourHandler handler, CheckingLevel level>
class Plugin
{
public:
    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    // The structure handed to the host; its plugin_data points back at this object.
    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }

protected:
    Plugin (const clap_plugin_descriptor_t* descriptor, const clap_host_t* host);
    virtual ~Plugin();

    // ---- overridden by the plug-in (defaults do nothing and return false, 0 or null) ----------
    virtual bool init() noexcept { return true; }                                       // [main]
    virtual bool activate (double, uint32_t, uint32_t) noexcept { return true; }        // [main]
    virtual void deactivate() noexcept {}                                               // [main]
    virtual bool startProcessing() noexcept { return true; }                            // [audio]
    virtual void stopProcessing() noexcept {}                                           // [audio]
    virtual clap_process_status process (const clap_process_t*) noexcept { return CLAP_PROCESS_SLEEP; } // [audio]
    virtual void reset() noexcept {}                                                    // [audio]
    virtual void onMainThread() noexcept {}                                             // [main]
    virtual const void* extension (const char*) noexcept { return nullptr; }            // [any]

    virtual bool implementsLatency() const noexcept { return false; }
    virtual uint32_t latencyGet() const noexcept { return 0; }                          // [main]
    virtual bool implementsTail() const noexcept { return false; }
    virtual uint32_t tailGet() const noexcept { return 0; }                             // [main, audio]
    virtual bool implementsRender() const noexcept { return false; }
    virtual bool renderHasHardRealtimeRequirement() noexcept { return false; }          // [main]
    virtual bool renderSetMode (clap_plugin_render_mode) noexcept { return false; }     // [main]
    virtual bool implementsState() const noexcept { return false; }
    virtual bool stateSave (const clap_ostream_t*) noexcept { return false; }           // [main]
    virtual bool stateLoad (const clap_istream_t*) noexcept { return false; }           // [main]
    virtual bool implementsTrackInfo() const noexcept { return false; }
    virtual void trackInfoChanged() noexcept {}                                         // [main]
    virtual bool implementsAudioPorts() const noexcept { return false; }
    virtual uint32_t audioPortsCount (bool) const noexcept { return 0; }                // [main]
    virtual bool audioPortsInfo (uint32_t, bool, clap_audio_port_info_t*) const noexcept { return false; } // [main]
    virtual bool implementsParams() const noexcept { return false; }
    virtual uint32_t paramsCount() const noexcept { return 0; }                         // [main]
    virtual bool paramsInfo (uint32_t, clap_param_info_t*) const noexcept { return false; } // [main]
    virtual bool paramsValue (clap_id, double*) noexcept { return false; }              // [main]
    virtual bool paramsValueToText (clap_id, double, char*, uint32_t) noexcept { return false; } // [main]
    virtual bool paramsTextToValue (clap_id, const char*, double*) noexcept { return false; }    // [main]
    virtual void paramsFlush (const clap_input_events_t*, const clap_output_events_t*) noexcept {} // [audio or main]
    virtual bool isValidParamId (clap_id) const noexcept { return false; }              // [any]
    virtual bool implementsNotePorts() const noexcept { return false; }
    virtual uint32_t notePortsCount (bool) const noexcept { return 0; }                 // [main]
    virtual bool notePortsInfo (uint32_t, bool, clap_note_port_info_t*) const noexcept { return false; } // [main]
    virtual bool implementsNoteName() const noexcept { return false; }
    virtual uint32_t noteNameCount() noexcept { return 0; }                             // [main]
    virtual bool noteNameGet (uint32_t, clap_note_name_t*) noexcept { return false; }   // [main]
    virtual bool implementsTimerSupport() const noexcept { return false; }
    virtual void onTimer (clap_id) noexcept {}                                          // [main]
    virtual bool implementsPosixFdSupport() const noexcept { return false; }
    virtual void onPosixFd (int, clap_posix_fd_flags_t) noexcept {}                     // [main]
    virtual bool implementsGui() const noexcept { return false; }
    virtual bool guiIsApiSupported (const char*, bool) noexcept { return false; }       // [main] (all gui*)
    virtual bool guiGetPreferredApi (const char**, bool*) noexcept { return false; }
    virtual bool guiCreate (const char*, bool) noexcept { return false; }
    virtual void guiDestroy() noexcept {}
    virtual bool guiSetScale (double) noexcept { return false; }
    virtual bool guiShow() noexcept { return false; }
    virtual bool guiHide() noexcept { return false; }
    virtual bool guiGetSize (uint32_t*, uint32_t*) noexcept { return false; }
    virtual bool guiCanResize() const noexcept { return false; }
    virtual bool guiGetResizeHints (clap_gui_resize_hints_t*) noexcept { return false; }
    virtual bool guiAdjustSize (uint32_t* w, uint32_t* h) noexcept { return guiGetSize (w, h); }
    virtual bool guiSetSize (uint32_t, uint32_t) noexcept { return false; }
    virtual void guiSuggestTitle (const char*) noexcept {}
    virtual bool guiSetParent (const clap_window_t*) noexcept { return false; }
    virtual bool guiSetTransient (const clap_window_t*) noexcept { return false; }
    // Sees every host-misbehaviour report before it is logged.
    virtual void logHook (clap_log_severity, const char*) noexcept {}                   // [any]

    // ---- services for the plug-in -------------------------------------------------------------
    void log (clap_log_severity severity, const char* text) const noexcept;             // [any]
    // Reports take no allocation, so that the audio thread may make them. The host's
    // misbehaviour is logged once per kind and activation (a repeat is still checked and the
    // call goes ahead): a host that repeats it every block would flood its own log.
    void reportHostMisbehaviour (const char* text) noexcept;                            // [any]
    void reportPluginMisbehaviour (const char* text) const noexcept;                    // [any]
    // "<name> is partially implemented", to the log once per activation.
    void reportPartialHostExtension (const char* extensionName) const noexcept;         // [any]
    // A report of the plug-in's own, to the log once per kind and activation.
    void reportOncePerKind (clap_log_severity severity, const char* text) const noexcept; // [any]
    // Reports a host function about to be called off the main thread (the call still goes on).
    void checkMainThreadForHostCall (const char* hostMethod) const noexcept;            // [any]
    bool hostHasThreadCheck() const noexcept;
    bool hostSaysMainThread() const noexcept;   // false without a complete thread check
    // Runs the queued callbacks one at a time outside the lock.                          [main]
    void runCallbacksOnMainThread();

    bool isInitialised() const noexcept { return initialised; }
    bool isInsideInit() const noexcept { return insideInit; }
    bool isActive() const noexcept { return active; }
    bool isProcessing() const noexcept { return processing; }
    bool isBeingDestroyed() const noexcept { return destroying; }
    double getActiveSampleRate() const noexcept { return sampleRate; }
    uint32_t getMaxFramesCount() const noexcept { return maxFramesCount; }

    const clap_host_t* const host;
    const clap_host_log_t* hostLog = nullptr;
    const clap_host_thread_check_t* hostThreadCheck = nullptr;
    const void* hostThreadPool = nullptr;
    const clap_host_audio_ports_t* hostAudioPorts = nullptr;
    const void* hostAudioPortsConfig = nullptr;
    const clap_host_note_ports_t* hostNotePorts = nullptr;
    const void* hostResourceDirectory = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimerSupport = nullptr;
    const clap_host_posix_fd_support_t* hostPosixFdSupport = nullptr;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_track_info_t* hostTrackInfo = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_note_name_t* hostNoteName = nullptr;
    const void* hostRemoteControls = nullptr;
    const void* hostVoiceInfo = nullptr;
    const clap_host_context_menu_t* hostContextMenu = nullptr;
    const void* hostPresetLoad = nullptr;
    const void* hostUndo = nullptr;
    const void* hostScratchMemory = nullptr;
    const void* hostMiniCurveDisplay = nullptr;
    const void* hostWebview = nullptr;

    std::mutex mainThreadQueueMutex;
    std::deque<std::function<void()>> mainThreadQueue;

private:
    struct Trampolines;
    friend struct Trampolines;

    void queryHostExtensions() noexcept;

    clap_plugin_t plugin;
    bool initialised = false;
    bool insideInit = false;   // true only while the derived init runs
    bool active = false;
    bool activating = false;   // true only while the derived activate runs
    bool processing = false;
    bool destroying = false;
    double sampleRate = 0.0;   // of the current activation; 0 when inactive
    uint32_t maxFramesCount = 0;  // largest block allowed by the current activation
    mutable ReportOncePerKind hostReportsMade;   // forgotten at each activation
    std::string guiApi;
    bool guiCreated = false;
    bool guiFloating = false;
    bool guiEmbedded = false;
};

} // namespace clap::helpers
