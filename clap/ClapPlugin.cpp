/*
 * Adapts the C function tables of a CLAP plug-in to the virtual methods of Plugin, checking every
 * host call before passing it on. The constructor fills clap_plugin with static Trampolines
 * functions and stores this in plugin_data. Each trampoline recovers the object from that pointer,
 * checks that init came first, the calling thread, the lifecycle flags (initialised, active,
 * processing, guiCreated) and the arguments, then either reports and refuses or forwards to the
 * virtual. Reports go to the host log when the host offers one, else to the standard streams, and
 * are built in a fixed buffer by ReportText. Host extensions are looked up in init, and queued
 * main-thread callbacks are drained in on_main_thread and destroy.
 */
#include "ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <type_traits>

namespace clap::helpers
{

namespace
{
// The text of a report, joined from its pieces in a fixed buffer: reports are made on the
// audio thread too, where nothing may allocate. Numbers are written as a standard stream
// writes them by default (integers in decimal, floating point with six significant digits).
class ReportText
{
public:
    // Appends the pieces left to right with a fold over the comma operator, so ReportText ("frames
    // ", 2048u, " > ", 1024u) yields "frames 2048 > 1024".
    template <typename... Pieces>
    explicit ReportText (const Pieces&... pieces) noexcept
    {
        (append (pieces), ...);
    }

    // The text is always NUL-terminated: the buffer starts zeroed and snprintf terminates whatever
    // it writes.
    const char* get() const noexcept { return buffer; }

private:
    // Plain C strings take this overload, which is preferred over the number template when both
    // match exactly.
    void append (const char* piece) noexcept { write ("%s", piece); }

    // Widens every arithmetic type to the largest matching printf type, so one format per kind
    // covers int, uint32_t, float and double alike.
    template <typename Number>
    void append (Number number) noexcept
    {
        // Rejects at compile time any non-pointer, non-number piece that would otherwise be passed
        // to a numeric format.
        static_assert (std::is_arithmetic_v<Number>);
        // Each branch is chosen at compile time: a double 44100.0 prints as "44100", a uint32_t
        // 0xFFFFFFFF as "4294967295", and a negative int through the signed branch keeps its sign.
        if constexpr (std::is_floating_point_v<Number>)
            write ("%g", (double) number);
        else if constexpr (std::is_signed_v<Number>)
            write ("%lld", (long long) number);
        else
            write ("%llu", (unsigned long long) number);
    }

    // Other pointer types are written as text through the char overload rather than as addresses.
    template <typename Value>
    void append (const Value* piece) noexcept { append ((const char*) piece); }

    template <typename Value>
    void write (const char* format, Value value) noexcept
    {
        // Stops once only the terminator slot is left; after that every further piece is dropped
        // silently.
        if (used + 1 >= sizeof (buffer))
            return;
        // snprintf returns the length the whole piece would have had, not what fitted, which is
        // why the next line clamps.
        const int written = std::snprintf (buffer + used, sizeof (buffer) - used, format, value);
        // With used at 500 and a 20-character piece, snprintf fits 11 characters and returns 20,
        // so used becomes min (520, 511) = 511 and later writes return early at the guard above.
        if (written > 0)
            used = std::min (used + (size_t) written, sizeof (buffer) - 1);
    }

    // 512 bytes bound every report; longer messages are cut, never allocated.
    char buffer[512] {};
    // Count of characters written so far, excluding the terminator; it never exceeds 511.
    size_t used = 0;
};

// Used when the clap_plugin pointer itself is unusable, so there is no object to report through or
// to return.
[[noreturn]] void terminateWith (const char* message)
{
    // std::endl flushes, so the message is out before the process ends on the next line.
    std::cerr << message << std::endl;
    std::terminate();
}
} // namespace

template <MisbehaviourHandler handler, CheckingLevel level>
Plugin<handler, level>::Plugin (const clap_plugin_descriptor_t* descriptor, const clap_host_t* h)
    : host (h)
{
    // The descriptor pointer is stored as given; the host reads it from this table.
    plugin.desc = descriptor;
    // Every trampoline casts plugin_data back to this object, so the host must hand back this same
    // clap_plugin for the object's lifetime.
    plugin.plugin_data = this;
    // The table holds only static functions of Trampolines, because the host calls plain C
    // function pointers.
    plugin.init = Trampolines::init;
    plugin.destroy = Trampolines::destroy;
    plugin.activate = Trampolines::activate;
    plugin.deactivate = Trampolines::deactivate;
    plugin.start_processing = Trampolines::startProcessing;
    plugin.stop_processing = Trampolines::stopProcessing;
    plugin.reset = Trampolines::reset;
    plugin.process = Trampolines::process;
    plugin.get_extension = Trampolines::getExtension;
    plugin.on_main_thread = Trampolines::onMainThread;
}

template <MisbehaviourHandler handler, CheckingLevel level>
Plugin<handler, level>::~Plugin() = default;

//==============================================================================================
// Reports

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::log (clap_log_severity severity, const char* message) const noexcept
{
    // Prefers the host's log once queryHostExtensions has found a clap_host_log with a log
    // function; the host then gets every severity.
    if (hostLog != nullptr && hostLog->log != nullptr)
    {
        hostLog->log (host, severity, message);
        return;
    }

    // Without a host log, errors and host misbehaviour go to the unbuffered error stream and the
    // other severities to std::clog.
    if (severity == CLAP_LOG_ERROR || severity == CLAP_LOG_HOST_MISBEHAVING)
        std::cerr << message << std::endl;
    else
        std::clog << message << std::endl;
}

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::reportHostMisbehaviour (const char* message) noexcept
{
    // The hook always sees the report, even when the once-per-kind filter below suppresses the log
    // line.
    logHook (CLAP_LOG_HOST_MISBEHAVING, message);
    // Logs only when hostReportsMade.isFirst accepts the text, and that record is cleared by
    // forgetAll on each activation that goes ahead, so a repeated fault logs once per activation.
    reportOncePerKind (CLAP_LOG_HOST_MISBEHAVING, message);

    // Chosen at compile time from the template argument: with MisbehaviourHandler::Terminate any
    // host misbehaviour ends the process after it is reported.
    if constexpr (handler == MisbehaviourHandler::Terminate)
        std::terminate();
}

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::reportPluginMisbehaviour (const char* message) const noexcept
{
    // Plug-in faults bypass the once-per-kind filter and are logged every time.
    log (CLAP_LOG_PLUGIN_MISBEHAVING, message);
}

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::reportPartialHostExtension (const char* extensionName) const noexcept
{
    // Uses the same once-per-kind filter, so a partly provided host extension is reported once per
    // activation however often it is touched.
    reportOncePerKind (CLAP_LOG_HOST_MISBEHAVING, ReportText (extensionName, " is partially implemented").get());
}

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::reportOncePerKind (clap_log_severity severity, const char* text) const noexcept
{
    if (hostReportsMade.isFirst (text))
        log (severity, text);
}

template <MisbehaviourHandler handler, CheckingLevel level>
bool Plugin<handler, level>::hostHasThreadCheck() const noexcept
{
    // CheckingLevel::Off disables every thread check, and a host that supplies thread_check
    // without both functions counts as having none, so the checks never call a null pointer.
    return level != CheckingLevel::Off && hostThreadCheck != nullptr
           && hostThreadCheck->is_main_thread != nullptr && hostThreadCheck->is_audio_thread != nullptr;
}

template <MisbehaviourHandler handler, CheckingLevel level>
bool Plugin<handler, level>::hostSaysMainThread() const noexcept
{
    // False both when the host says another thread and when no usable thread check exists.
    return hostHasThreadCheck() && hostThreadCheck->is_main_thread (host);
}

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::checkMainThreadForHostCall (const char* hostMethod) const noexcept
{
    // Guards plug-in calls into the host; without a usable thread check nothing is reported.
    if (hostHasThreadCheck() && ! hostThreadCheck->is_main_thread (host))
        reportPluginMisbehaviour (ReportText ("Plugin called the method clap_host_", hostMethod,
                                              "() on wrong thread! It must be called on main thread!").get());
}

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::runCallbacksOnMainThread()
{
    // Draining the queue off the main thread would run callbacks on the wrong thread, so the call
    // is refused and the queue left untouched.
    if (hostHasThreadCheck() && ! hostThreadCheck->is_main_thread (host))
    {
        reportPluginMisbehaviour ("plugin called runCallbacksOnMainThread(), but not on the main thread!");
        return;
    }

    // Takes one callback per turn, so callbacks queued while the loop runs are also run before it
    // returns.
    for (;;)
    {
        std::function<void()> callback;
        {
            // The lock covers only the pop; it is released before the callback runs, so a callback
            // may queue more work without deadlocking on this mutex.
            std::lock_guard<std::mutex> lock (mainThreadQueueMutex);
            if (mainThreadQueue.empty())
                return;
            callback = std::move (mainThreadQueue.front());
            mainThreadQueue.pop_front();
        }

        // An empty std::function in the queue is skipped rather than called, which would throw.
        if (callback)
            callback();
    }
}

template <MisbehaviourHandler handler, CheckingLevel level>
void Plugin<handler, level>::queryHostExtensions() noexcept
{
    // Asks in a fixed order and stops as soon as the host withdraws get_extension.
    auto ask = [this] (const char* id) -> const void*
    {
        // get_extension is checked on each lookup, so a host without it yields null for every
        // extension.
        return host->get_extension != nullptr ? host->get_extension (host, id) : nullptr;
    };
    auto askWithFallback = [&] (const char* id, const char* fallback) -> const void*
    {
        // Tries the final identifier first and falls back to the compatibility one, so hosts that
        // know either name are found.
        const void* result = ask (id);
        return result != nullptr ? result : ask (fallback);
    };

    // Stored as cast pointers where this file reads their fields; the rest stay const void* and
    // are only stored.
    hostLog = static_cast<const clap_host_log_t*> (ask (CLAP_EXT_LOG));
    hostThreadCheck = static_cast<const clap_host_thread_check_t*> (ask (CLAP_EXT_THREAD_CHECK));
    hostThreadPool = ask (CLAP_EXT_THREAD_POOL);
    hostAudioPorts = static_cast<const clap_host_audio_ports_t*> (ask (CLAP_EXT_AUDIO_PORTS));
    hostAudioPortsConfig = ask (CLAP_EXT_AUDIO_PORTS_CONFIG);
    hostNotePorts = static_cast<const clap_host_note_ports_t*> (ask (CLAP_EXT_NOTE_PORTS));
    hostTimerSupport = static_cast<const clap_host_timer_support_t*> (ask (CLAP_EXT_TIMER_SUPPORT));
    hostPosixFdSupport = static_cast<const clap_host_posix_fd_support_t*> (ask (CLAP_EXT_POSIX_FD_SUPPORT));
    hostResourceDirectory = ask (CLAP_EXT_RESOURCE_DIRECTORY);
    hostLatency = static_cast<const clap_host_latency_t*> (ask (CLAP_EXT_LATENCY));
    hostGui = static_cast<const clap_host_gui_t*> (ask (CLAP_EXT_GUI));
    hostParams = static_cast<const clap_host_params_t*> (ask (CLAP_EXT_PARAMS));
    hostTrackInfo = static_cast<const clap_host_track_info_t*> (askWithFallback (CLAP_EXT_TRACK_INFO, CLAP_EXT_TRACK_INFO_COMPAT));
    hostState = static_cast<const clap_host_state_t*> (ask (CLAP_EXT_STATE));
    hostNoteName = static_cast<const clap_host_note_name_t*> (ask (CLAP_EXT_NOTE_NAME));
    hostRemoteControls = askWithFallback (CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_REMOTE_CONTROLS_COMPAT);
    hostVoiceInfo = ask (CLAP_EXT_VOICE_INFO);
    hostContextMenu = static_cast<const clap_host_context_menu_t*> (askWithFallback (CLAP_EXT_CONTEXT_MENU, CLAP_EXT_CONTEXT_MENU_COMPAT));
    hostPresetLoad = askWithFallback (CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT);
    hostUndo = ask (CLAP_EXT_UNDO);
    hostScratchMemory = ask (CLAP_EXT_SCRATCH_MEMORY);
    hostMiniCurveDisplay = ask (CLAP_EXT_MINI_CURVE_DISPLAY);
    hostWebview = ask (CLAP_EXT_WEBVIEW);
}

//==============================================================================================
// Trampolines: one per C function; each checks, reports, then calls the virtual.

template <MisbehaviourHandler handler, CheckingLevel level>
struct Plugin<handler, level>::Trampolines
{
    using Self = Plugin<handler, level>;

    // Ends the process instead of returning: with a null clap_plugin or null plugin_data there is
    // no object to forward to.
    static Self& checkPointers (const clap_plugin_t* p)
    {
        if (p == nullptr)
            terminateWith ("called with a null clap_plugin pointer!");
        if (p->plugin_data == nullptr)
            terminateWith ("called with a null clap_plugin->plugin_data pointer! The host must never change this pointer!");
        return *static_cast<Self*> (p->plugin_data);
    }

    // Finds the object and checks that init came first; `note` names the clap_plugin function
    // for the second, error-stream note.
    static Self& resolve (const clap_plugin_t* p, const char* note = nullptr)
    {
        // Reports a call made before init but still returns the object, so the call goes ahead
        // after the report.
        auto& self = checkPointers (p);
        if (! self.initialised)
        {
            self.reportHostMisbehaviour ("Host is required to call clap_plugin.init() first");
            if (note != nullptr && ! self.initialised)
                std::cerr << "clap_plugin." << note << "() was called before clap_plugin.init()" << std::endl;
        }
        return self;
    }

    // Reports a main-thread method called elsewhere and then lets the call continue.
    static void onMain (Self& self, const char* method)
    {
        if (self.hostHasThreadCheck() && ! self.hostThreadCheck->is_main_thread (self.host))
            self.reportHostMisbehaviour (ReportText ("Host called the method ", method, "() on wrong thread! It must be called on main thread!").get());
    }

    // Same as onMain for methods the host must call on the audio thread.
    static void onAudio (Self& self, const char* method)
    {
        if (self.hostHasThreadCheck() && ! self.hostThreadCheck->is_audio_thread (self.host))
            self.reportHostMisbehaviour (ReportText ("Host called the method ", method, "() on wrong thread! It must be called on audio thread!").get());
    }

    // Both lists and every function of theirs that the plug-in calls are there.
    static bool eventListsAreUsable (const clap_input_events_t* in, const clap_output_events_t* out)
    {
        // The functions checked are the ones the plug-in calls, so a list lacking any of them is
        // treated like a missing list.
        return in != nullptr && out != nullptr && in->size != nullptr && in->get != nullptr && out->try_push != nullptr;
    }

    // Reports and answers false: the common shape of a refused call.
    static bool refuse (Self& self, const char* message)
    {
        // Callers returning void discard the false and keep only the report.
        self.reportHostMisbehaviour (message);
        return false;
    }

    //---- clap_plugin ---------------------------------------------------------------------------
    static bool init (const clap_plugin_t* p)
    {
        // init skips resolve, because resolve itself demands that init has already run.
        auto& self = checkPointers (p);
        // A second init is reported to the error stream only and answered true without running the
        // virtual init again.
        if (self.initialised)
        {
            std::cerr << "clap_plugin.init() has been called twice" << std::endl;
            return true;
        }
        // Set before the virtual runs, so calls the plug-in makes back into its own trampolines
        // during init pass resolve.
        self.initialised = true;
        // Must precede the thread check on the next line, which can only consult the host's
        // thread_check once it has been looked up.
        self.queryHostExtensions();
        onMain (self, "clap_plugin.init");
        // insideInit is true only while the virtual init runs.
        self.insideInit = true;
        const bool ok = self.init();
        self.insideInit = false;
        return ok;
    }

    static void destroy (const clap_plugin_t* p)
    {
        auto& self = checkPointers (p);
        onMain (self, "clap_plugin.destroy");
        // Marks teardown for code that runs during it, including the forced gui destruction and
        // deactivation below.
        self.destroying = true;

        // The gui is torn down before deactivation, reversing the usual order of setup.
        if (self.guiCreated)
        {
            self.log (CLAP_LOG_HOST_MISBEHAVING, "host forgot to destroy the gui");
            // Goes through the trampolines, so the same checks and flag updates apply as for a
            // host call.
            guiDestroy (p);
        }
        if (self.active)
        {
            self.log (CLAP_LOG_HOST_MISBEHAVING, "host forgot to deactivate the plugin before destroying it");
            deactivate (p);
        }

        // Runs callbacks still queued so none is dropped when the object is deleted.
        self.runCallbacksOnMainThread();
        // Requires the object to have been created with new; after this plugin_data points at
        // freed memory and the host must not call again.
        delete &self;
    }

    static bool activate (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    {
        // The name passed is the clap_plugin function named in the extra error-stream note when
        // init has not run.
        auto& self = resolve (p, "activate");
        onMain (self, "clap_plugin.activate");

        if (self.active)
        {
            // Re-preparing the processor while the audio thread runs it would race with process.
            if (self.processing)
                return refuse (self, "Host called clap_plugin.activate() while the plugin is processing");

            // A second activation with an unchanged rate is reported, then the plug-in is
            // activated again below.
            self.reportHostMisbehaviour ("Plugin was activated twice");
            // Written as a negated equality so a NaN rate also counts as different and forces the
            // simulated deactivation.
            if (! (rate == self.sampleRate))
            {
                self.reportHostMisbehaviour (ReportText ("The plugin was activated twice and with different sample rates: ",
                                                         self.sampleRate, " and ", rate,
                                                         ". The host must deactivate the plugin first.\nSimulating deactivation.").get());
                // Runs the full deactivate trampoline, clearing active, sampleRate and
                // maxFramesCount before the new activation is checked.
                deactivate (p);
            }
        }

        // The negated comparison also catches NaN, for which every comparison is false; the
        // isfinite test catches infinity.
        if (! (rate > 0.0) || ! std::isfinite (rate))
            return refuse (self, ReportText ("The plugin was activated with an invalid sample rates: ", rate).get());
        // A zero minimum would allow empty blocks, so it is refused before the maximum is
        // examined.
        if (minFrames == 0)
            return refuse (self, ReportText ("The plugin was activated with an invalid minimum frame count: ", minFrames).get());
        // Maxima of 2^31 and above are refused, keeping frame counts within a signed 32-bit range.
        if (maxFrames >= 0x80000000u)
            return refuse (self, ReportText ("The plugin was activated with an invalid maximum frame count: ", maxFrames).get());
        // For example min 512 and max 256 is refused, while min 32 and max 1024 at 48000 passes to
        // the virtual activate.
        if (minFrames > maxFrames)
            return refuse (self, ReportText ("The plugin was activated with an invalid minmum and maximum frame count: min > max: ",
                                             minFrames, " > ", maxFrames).get());

        // Only an activation that goes ahead starts a new round of reports: a refused one would
        // otherwise log its refusal at every call.
        self.hostReportsMade.forgetAll();
        // Lets latency queries made by the plug-in's own activate pass without a report, since
        // active is not yet set.
        self.activating = true;
        const bool ok = self.activate (rate, minFrames, maxFrames);
        self.activating = false;
        // Flags and stored limits change only on success, so a failed activation leaves the
        // plug-in inactive with its previous values.
        if (ok)
        {
            self.active = true;
            self.sampleRate = rate;
            // process compares every block's frames_count against this value.
            self.maxFramesCount = maxFrames;
        }
        return ok;
    }

    static void deactivate (const clap_plugin_t* p)
    {
        auto& self = resolve (p, "deactivate");
        onMain (self, "clap_plugin.deactivate");
        // Deactivating an inactive plug-in is reported and ignored, so the virtual never runs
        // twice.
        if (! self.active)
        {
            self.reportHostMisbehaviour ("The plugin was deactivated twice.");
            return;
        }
        self.deactivate();
        self.active = false;
        // Cleared so a later activation is compared against zero rather than a stale rate.
        self.sampleRate = 0.0;
        self.maxFramesCount = 0;
    }

    static bool startProcessing (const clap_plugin_t* p)
    {
        auto& self = resolve (p, "start_processing");
        onAudio (self, "clap_plugin.start_processing");
        // Start is only allowed between activate and deactivate.
        if (! self.active)
            return refuse (self, "Host called clap_plugin.start_processing() on a deactivated plugin");
        if (self.processing)
        {
            // A second start keeps the current state and answers true without calling the virtual
            // again.
            self.reportHostMisbehaviour ("Host called clap_plugin.start_processing() twice");
            return true;
        }
        // processing follows the virtual's answer, so a failed start leaves process refusing
        // blocks.
        self.processing = self.startProcessing();
        return self.processing;
    }

    static void stopProcessing (const clap_plugin_t* p)
    {
        auto& self = resolve (p, "stop_processing");
        onAudio (self, "clap_plugin.stop_processing");
        // Reports a stop on an inactive plug-in first, then a stop without a prior start; the
        // virtual runs only when both flags are set.
        if (! self.active)
            refuse (self, "Host called clap_plugin.stop_processing() on a deactivated plugin");
        else if (! self.processing)
            refuse (self, "Host called clap_plugin.stop_processing() twice");
        else
        {
            self.stopProcessing();
            self.processing = false;
        }
    }

    static void reset (const clap_plugin_t* p)
    {
        auto& self = resolve (p, "reset");
        onAudio (self, "clap_plugin.reset");
        // reset is forwarded only while active; otherwise it is reported and dropped.
        if (! self.active)
            refuse (self, "Host called clap_plugin.reset() on a deactivated plugin");
        else
            self.reset();
    }

    static clap_process_status process (const clap_plugin_t* p, const clap_process_t* block)
    {
        auto& self = resolve (p, "process");
        onAudio (self, "clap_plugin.process");
        // Each refusal uses the comma operator: it reports, discards the false and returns
        // CLAP_PROCESS_ERROR.
        if (! self.active)
            return refuse (self, "Host called clap_plugin.process() on a deactivated plugin"), CLAP_PROCESS_ERROR;
        // The checks run in order: active, processing, block present, frame count, event lists;
        // the first that fails decides the report.
        if (! self.processing)
            return refuse (self, "Host called clap_plugin.process() without calling clap_plugin.start_processing()"), CLAP_PROCESS_ERROR;
        if (block == nullptr)
            return refuse (self, "Host called clap_plugin.process() with a null process structure"), CLAP_PROCESS_ERROR;
        // The processor was prepared for at most maxFramesCount frames: a larger block would overrun it.
        if (block->frames_count > self.maxFramesCount)
            return refuse (self, ReportText ("Host called clap_plugin.process() with frames_count ", block->frames_count,
                                             " above the maximum frame count given to activate: ", self.maxFramesCount).get()),
                   CLAP_PROCESS_ERROR;
        // Runs after the frame check, so a block that is both too large and missing events is
        // reported for its size.
        if (! eventListsAreUsable (block->in_events, block->out_events))
            return refuse (self, "Host called clap_plugin.process() with a null event list"), CLAP_PROCESS_ERROR;
        // Only a block that passed every check reaches the virtual process.
        return self.process (block);
    }

    static const void* getExtension (const clap_plugin_t* p, const char* id)
    {
        // Extension lookups are not thread-checked here.
        auto& self = resolve (p, "extension");
        // A null id answers null without reaching the plug-in's own extension lookup.
        if (id == nullptr)
            return nullptr;

        auto is = [id] (const char* candidate) { return std::strcmp (id, candidate) == 0; };
        // Each table is offered only if the matching implements predicate allows it; the tables
        // are static members, so the returned pointers stay valid for the program's life.
        if (is (CLAP_EXT_STATE) && self.implementsState()) return &state;
        if (is (CLAP_EXT_RENDER) && self.implementsRender()) return &render;
        // Both the final and the compatibility track-info identifiers map to the same table.
        if ((is (CLAP_EXT_TRACK_INFO) || is (CLAP_EXT_TRACK_INFO_COMPAT)) && self.implementsTrackInfo()) return &trackInfo;
        if (is (CLAP_EXT_LATENCY) && self.implementsLatency()) return &latency;
        if (is (CLAP_EXT_AUDIO_PORTS) && self.implementsAudioPorts()) return &audioPorts;
        if (is (CLAP_EXT_PARAMS) && self.implementsParams()) return &params;
        if (is (CLAP_EXT_NOTE_PORTS) && self.implementsNotePorts()) return &notePorts;
        if (is (CLAP_EXT_NOTE_NAME) && self.implementsNoteName()) return &noteName;
        if (is (CLAP_EXT_TIMER_SUPPORT) && self.implementsTimerSupport()) return &timerSupport;
        if (is (CLAP_EXT_POSIX_FD_SUPPORT) && self.implementsPosixFdSupport()) return &posixFdSupport;
        if (is (CLAP_EXT_GUI) && self.implementsGui()) return &gui;
        if (is (CLAP_EXT_TAIL) && self.implementsTail()) return &tail;
        // Identifiers not matched above, or whose implements check failed, fall through to the
        // plug-in's own lookup.
        return self.extension (id);
    }

    static void onMainThread (const clap_plugin_t* p)
    {
        auto& self = resolve (p, "on_maint_thread");
        onMain (self, "clap_plugin.on_main_thread");
        // Queued callbacks run before the plug-in's own on_main_thread handler.
        self.runCallbacksOnMainThread();
        self.onMainThread();
    }

    //---- latency, tail, render -------------------------------------------------------------------
    static uint32_t latencyGet (const clap_plugin_t* p)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_latency.get");
        // activating lets a query made from inside activate pass unreported.
        if (! self.active && ! self.activating)
            self.reportHostMisbehaviour ("It is wrong to query the latency before the plugin is activated, because if the plugin "
                                         "doesn't know the sample rate, it can't know the number of samples of latency.");
        return self.latencyGet();
    }

    static uint32_t tailGet (const clap_plugin_t* p)
    {
        // Unlike latency, the tail query has no thread check.
        auto& self = resolve (p);
        if (! self.active)
            self.reportHostMisbehaviour ("It is wrong to query the tail before the plugin is activated, because if the plugin "
                                         "doesn't know the sample rate, it can't know the tail length in samples.");
        return self.tailGet();
    }

    static bool renderHasHardRealtimeRequirement (const clap_plugin_t* p)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_render.has_hard_realtime_requirement");
        return self.renderHasHardRealtimeRequirement();
    }

    static bool renderSet (const clap_plugin_t* p, clap_plugin_render_mode mode)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_render.set_mode");
        // Realtime mode is always forwarded to the plug-in.
        if (mode == CLAP_RENDER_REALTIME)
            return self.renderSetMode (mode);
        if (mode == CLAP_RENDER_OFFLINE)
            return self.renderHasHardRealtimeRequirement() ? false : self.renderSetMode (mode);
        // Any other mode value is reported as unknown.
        return refuse (self, ReportText ("host called clap_plugin_render.set_mode with an unknown mode : ", mode).get());
    }

    //---- state, track info -------------------------------------------------------------------------
    static bool stateSave (const clap_plugin_t* p, const clap_ostream_t* stream)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_state.save");
        // Checks the one stream function the save path uses; a null stream or a stream without
        // write is refused before the virtual runs.
        if (stream == nullptr || stream->write == nullptr)
            return refuse (self, "clap_plugin_state.save called with a null stream");
        return self.stateSave (stream);
    }

    static bool stateLoad (const clap_plugin_t* p, const clap_istream_t* stream)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_state.load");
        if (stream == nullptr || stream->read == nullptr)
            return refuse (self, "clap_plugin_state.load called with a null stream");
        return self.stateLoad (stream);
    }

    static void trackInfoChanged (const clap_plugin_t* p)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_track_info.changed");
        // The plug-in is told of the change only when it can ask the host for the new track info.
        if (self.hostTrackInfo != nullptr && self.hostTrackInfo->get != nullptr)
        {
            self.trackInfoChanged();
            return;
        }
        // A host that provides the extension without get gets an extra once-per-activation note on
        // the partial interface.
        if (self.hostTrackInfo != nullptr)
            self.reportPartialHostExtension ("clap_host_track_info");
        self.reportHostMisbehaviour ("host called clap_plugin_track_info.changed() but does not provide a complete clap_host_track_info interface");
    }

    //---- ports and note names ----------------------------------------------------------------------
    static uint32_t audioPortsCount (const clap_plugin_t* p, bool isInput)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_audio_ports.count");
        return self.audioPortsCount (isInput);
    }

    static bool audioPortsGet (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        auto& self = resolve (p);
        // Both names are checked because this call also runs count internally.
        onMain (self, "clap_plugin_audio_ports.info");
        onMain (self, "clap_plugin_audio_ports.count");
        const auto count = self.audioPortsCount (isInput);
        // Bounds come from the plug-in's own count: with two ports, index 2 is refused with "2 >=
        // 2".
        if (index >= count)
            return refuse (self, ReportText ("Host called clap_plugin_audio_ports.info() with an index out of bounds: ", index, " >= ", count).get());
        if (info == nullptr)
            return refuse (self, "Host called clap_plugin_audio_ports.info() with a null info pointer");
        return self.audioPortsInfo (index, isInput, info);
    }

    static uint32_t notePortsCount (const clap_plugin_t* p, bool isInput)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_note_port.count");
        return self.notePortsCount (isInput);
    }

    static bool notePortsGet (const clap_plugin_t* p, uint32_t index, bool isInput, clap_note_port_info_t* info)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_note_ports.info");
        onMain (self, "clap_plugin_note_port.count");
        // Same order as audio ports: the count bound is checked before the null info pointer.
        const auto count = self.notePortsCount (isInput);
        if (index >= count)
            return refuse (self, ReportText ("Host called clap_plugin_note_ports.info() with an index out of bounds: ", index, " >= ", count).get());
        if (info == nullptr)
            return refuse (self, "Host called clap_plugin_note_ports.info() with a null info pointer");
        return self.notePortsInfo (index, isInput, info);
    }

    static uint32_t noteNameCount (const clap_plugin_t* p)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_note_name.count");
        return self.noteNameCount();
    }

    static bool noteNameGet (const clap_plugin_t* p, uint32_t index, clap_note_name_t* noteName)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_note_name.get");
        onMain (self, "clap_plugin_note_name.count");
        const auto count = self.noteNameCount();
        // Index checks come before the null pointer check, so a bad index is reported even if the
        // pointer is also null.
        if (index >= count)
            return refuse (self, ReportText ("host called clap_plugin_note_name.get with an index out of bounds: ", index, " >= ", count).get());
        if (noteName == nullptr)
            return refuse (self, "host called clap_plugin_note_name.get with a null note name pointer");
        return self.noteNameGet (index, noteName);
    }

    //---- params ----------------------------------------------------------------------------------
    static uint32_t paramsCount (const clap_plugin_t* p)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_params.count");
        return self.paramsCount();
    }

    static bool paramsGetInfo (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_params.info");
        onMain (self, "clap_plugin_params.count");
        // Counting on every call keeps the bound current if the plug-in's parameter list changes.
        const auto count = self.paramsCount();
        if (index >= count)
            return refuse (self, ReportText ("called clap_plugin_params.info with an index out of bounds: ", index, " >= ", count).get());
        if (info == nullptr)
            return refuse (self, "called clap_plugin_params.info with a null info pointer");
        return self.paramsInfo (index, info);
    }

    static bool paramsGetValue (const clap_plugin_t* p, clap_id id, double* value)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_params.value");
        // Parameter id validity is decided by the plug-in's isValidParamId before any pointer is
        // checked.
        if (! self.isValidParamId (id))
            return refuse (self, ReportText ("clap_plugin_params.value called with invalid param_id: ", id).get());
        if (value == nullptr)
            return refuse (self, "clap_plugin_params.value called with a null value pointer");
        return self.paramsValue (id, value);
    }

    static bool paramsValueToText (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_params.value_to_text");
        if (! self.isValidParamId (id))
            return refuse (self, ReportText ("clap_plugin_params.value_to_text called with invalid param_id: ", id).get());
        if (display == nullptr)
            return refuse (self, "clap_plugin_params.value_to_text called with a null display pointer");
        // A size of 1 holds only the terminator, so the plug-in could write no text; sizes 0 and 1
        // are refused.
        if (size <= 1)
            return refuse (self, "clap_plugin_params.value_to_text called with a empty buffer (less than one character)");
        return self.paramsValueToText (id, value, display, size);
    }

    static bool paramsTextToValue (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_params.text_to_value");
        if (! self.isValidParamId (id))
            return refuse (self, ReportText ("clap_plugin_params.text_to_value called with invalid param_id: ", id).get());
        if (display == nullptr)
            return refuse (self, "clap_plugin_params.text_to_value called with a null display pointer");
        if (value == nullptr)
            return refuse (self, "clap_plugin_params.text_to_value called with a null value pointer");
        return self.paramsTextToValue (id, display, value);
    }

    static void paramsFlush (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        auto& self = resolve (p);
        // Flush is an audio-thread call while active and a main-thread call otherwise, so the
        // expected thread follows the active flag.
        if (self.active)
            onAudio (self, "clap_plugin_params.flush");
        else
            onMain (self, "clap_plugin_params.flush");
        // Unusable event lists are reported and the virtual is not called.
        if (! eventListsAreUsable (in, out))
            refuse (self, "clap_plugin_params.flush called with a null event list");
        else
            self.paramsFlush (in, out);
    }

    //---- timer and file descriptors -----------------------------------------------------------------
    static void onTimer (const clap_plugin_t* p, clap_id timerId)
    {
        auto& self = resolve (p);
        onMain (self, "clap_plugin_timer_support.on_timer");
        // The invalid id can never name a registered timer, so it is refused instead of forwarded.
        if (timerId == CLAP_INVALID_ID)
            refuse (self, "Host called clap_plugin_timer_support.on_timer with an invalid timer_id");
        else
            self.onTimer (timerId);
    }

    static void onFd (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags)
    {
        auto& self = resolve (p);
        // The descriptor and flags are forwarded without checks.
        onMain (self, "clap_plugin_event_loop.on_fd");
        self.onPosixFd (fd, flags);
    }

    //---- gui ---------------------------------------------------------------------------------------
    // Resolves, checks the thread and, for every call but create, that the gui exists.
    static Self* guiCall (const clap_plugin_t* p, const char* method, const char* notCreatedMessage)
    {
        // A null notCreatedMessage skips the created check, so such callers always get a non-null
        // pointer back; otherwise null means the call was refused.
        auto& self = resolve (p);
        onMain (self, method);
        if (notCreatedMessage != nullptr && ! self.guiCreated)
        {
            refuse (self, notCreatedMessage);
            return nullptr;
        }
        return &self;
    }

    static bool guiIsApiSupported (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        auto* self = guiCall (p, "clap_plugin_gui.is_api_supported", nullptr);
        // A null api answers false without reaching the plug-in.
        return api != nullptr && self->guiIsApiSupported (api, isFloating);
    }

    static bool guiGetPreferredApi (const clap_plugin_t* p, const char** api, bool* isFloating)
    {
        auto* self = guiCall (p, "clap_plugin_gui.get_preferred_api", nullptr);
        return api != nullptr && isFloating != nullptr && self->guiGetPreferredApi (api, isFloating);
    }

    static bool guiCreate (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        auto& self = *guiCall (p, "clap_plugin_gui.create", nullptr);
        // A second create is refused while the first gui exists; destroy must come first.
        if (self.guiCreated)
            return refuse (self, "clap_plugin_gui.create() was called while the plugin gui was already created");
        // An embedded window needs an api, whereas a floating window may leave it null.
        if (! isFloating && api == nullptr)
            return refuse (self, "clap_plugin_gui.create() was called with a null api and a non floating window");

        // The api and mode are recorded before the virtual runs; a null api is stored as empty
        // text.
        self.guiApi = api != nullptr ? api : "";
        self.guiFloating = isFloating;
        self.guiEmbedded = false;
        // guiCreated follows the virtual's answer, so a failed create leaves later gui calls
        // refused as not created.
        self.guiCreated = self.guiCreate (api, isFloating);
        return self.guiCreated;
    }

    static void guiDestroy (const clap_plugin_t* p)
    {
        if (auto* self = guiCall (p, "clap_plugin_gui.destroy", "clap_plugin_gui.destroy() was called while the plugin gui not created"))
        {
            self->guiDestroy();
            // All three gui flags are cleared together, so a later create starts from a clean
            // state.
            self->guiCreated = self->guiFloating = self->guiEmbedded = false;
        }
    }

    static bool guiSetScale (const clap_plugin_t* p, double scale)
    {
        auto* self = guiCall (p, "clap_plugin_gui.set_scale", "clap_plugin_gui.set_scale() was called without a prior call to clap_plugin_gui.create()");
        return self != nullptr && self->guiSetScale (scale);
    }

    static bool guiGetSize (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* self = guiCall (p, "clap_plugin_gui.size", "clap_plugin_gui.size() was called without a prior call to clap_plugin_gui.create()");
        return self != nullptr && width != nullptr && height != nullptr && self->guiGetSize (width, height);
    }

    static bool guiCanResize (const clap_plugin_t* p)
    {
        auto* self = guiCall (p, "clap_plugin_gui.can_resize", "clap_plugin_gui.can_resize() was called without a prior call to clap_plugin_gui.create()");
        return self != nullptr && self->guiCanResize();
    }

    static bool guiGetResizeHints (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    {
        auto* self = guiCall (p, "clap_plugin_gui.get_resize_hints", "clap_plugin_gui.get_resize_hints() was called without a prior call to clap_plugin_gui.create()");
        return self != nullptr && hints != nullptr && self->guiGetResizeHints (hints);
    }

    static bool guiAdjustSize (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* self = guiCall (p, "clap_plugin_gui.adjust_size", "clap_plugin_gui.adjust_size() was called without a prior call to clap_plugin_gui.create()");
        return self != nullptr && width != nullptr && height != nullptr && self->guiAdjustSize (width, height);
    }

    static bool guiSetSize (const clap_plugin_t* p, uint32_t width, uint32_t height)
    {
        auto* self = guiCall (p, "clap_plugin_gui.set_size", "clap_plugin_gui.set_size() was called without a prior call to clap_plugin_gui.create()");
        if (self == nullptr)
            return false;
        // Resizing a non-resizable gui is refused before the size is checked.
        if (! self->guiCanResize())
            return refuse (*self, "clap_plugin_gui.set_size() was called but the gui is not resizable");

        // The adjustment runs on copies, so the host's requested size is what is finally applied.
        auto adjustedWidth = width, adjustedHeight = height;
        // For example 1000x700 adjusted to 1000x600 is reported, but the host's 1000x700 is still
        // passed to the plug-in below; a failed adjustment reports nothing.
        if (self->guiAdjustSize (&adjustedWidth, &adjustedHeight) && (adjustedWidth != width || adjustedHeight != height))
            self->reportHostMisbehaviour (ReportText ("clap_plugin_gui.set_size() was called with a size which was not adjusted by clap_plugin_gui.adjust_size(): ",
                                                      width, "x", height, " vs ", adjustedWidth, "x", adjustedHeight).get());
        return self->guiSetSize (width, height);
    }

    static bool guiSetParent (const clap_plugin_t* p, const clap_window_t* window)
    {
        auto* self = guiCall (p, "clap_plugin_gui.set_parent", "clap_plugin_gui.set_parent() was called while the plugin gui was not created");
        if (self == nullptr)
            return false;
        // Floating windows take set_transient instead, so parenting one is refused.
        if (self->guiFloating)
            return refuse (*self, "clap_plugin_gui.set_parent() was called while the plugin gui is a floating window, use set_transient() instead");
        if (window == nullptr)
            return refuse (*self, "clap_plugin_gui.set_parent() was called with a null window");
        const bool ok = self->guiSetParent (window);
        // guiEmbedded is set only when the plug-in accepted the parent window.
        if (ok)
            self->guiEmbedded = true;
        return ok;
    }

    static bool guiSetTransient (const clap_plugin_t* p, const clap_window_t* window)
    {
        auto* self = guiCall (p, "clap_plugin_gui.set_transient", "clap_plugin_gui.set_transient() was called while the plugin gui was not created");
        if (self == nullptr)
            return false;
        // The reverse of set_parent: only a floating gui may be made transient.
        if (! self->guiFloating)
            return refuse (*self, "clap_plugin_gui.set_transient() was called while the plugin gui isn't a floating window, use set_parent() instead");
        return self->guiSetTransient (window);
    }

    static void guiSuggestTitle (const clap_plugin_t* p, const char* title)
    {
        auto* self = guiCall (p, "clap_plugin_gui.suggest_title", "clap_plugin_gui.suggest_title() was called without a prior call to clap_plugin_gui.create()");
        if (self == nullptr)
            return;
        // A title applies only to a floating window; an embedded gui's title request is refused.
        if (! self->guiFloating)
            refuse (*self, "clap_plugin_gui.suggest_title() but the gui was not created as a floating window");
        else if (title == nullptr)
            refuse (*self, "clap_plugin_gui.suggest_title() was called with a null title");
        else
            self->guiSuggestTitle (title);
    }

    static bool guiShow (const clap_plugin_t* p)
    {
        auto* self = guiCall (p, "clap_plugin_gui.show", "clap_plugin_gui.show() was called without a prior call to clap_plugin_gui.create()");
        return self != nullptr && self->guiShow();
    }

    static bool guiHide (const clap_plugin_t* p)
    {
        auto* self = guiCall (p, "clap_plugin_gui.hide", "clap_plugin_gui.hide() was called without a prior call to clap_plugin_gui.create()");
        return self != nullptr && self->guiHide();
    }

    //---- the extension tables handed to the host ------------------------------------------------------
    static constexpr clap_plugin_latency_t latency { latencyGet };
    // Each table is aggregate-initialised, so the functions must be listed in the order of the C
    // struct's fields.
    static constexpr clap_plugin_tail_t tail { tailGet };
    static constexpr clap_plugin_render_t render { renderHasHardRealtimeRequirement, renderSet };
    static constexpr clap_plugin_state_t state { stateSave, stateLoad };
    static constexpr clap_plugin_track_info_t trackInfo { trackInfoChanged };
    static constexpr clap_plugin_audio_ports_t audioPorts { audioPortsCount, audioPortsGet };
    static constexpr clap_plugin_note_ports_t notePorts { notePortsCount, notePortsGet };
    static constexpr clap_plugin_note_name_t noteName { noteNameCount, noteNameGet };
    // Parameter functions in field order: count, info, value, value to text, text to value, flush.
    static constexpr clap_plugin_params_t params { paramsCount, paramsGetInfo, paramsGetValue,
                                                   paramsValueToText, paramsTextToValue, paramsFlush };
    static constexpr clap_plugin_timer_support_t timerSupport { onTimer };
    static constexpr clap_plugin_posix_fd_support_t posixFdSupport { onFd };
    // The gui table lists all fifteen gui functions in field order.
    static constexpr clap_plugin_gui_t gui { guiIsApiSupported, guiGetPreferredApi, guiCreate, guiDestroy,
                                             guiSetScale, guiGetSize, guiCanResize, guiGetResizeHints,
                                             guiAdjustSize, guiSetSize, guiSetParent, guiSetTransient,
                                             guiSuggestTitle, guiShow, guiHide };
};

// Compiles only this configuration, with host misbehaviour reported but never terminating and
// checks at the minimal level; any other template arguments need their own explicit instantiation.
template class Plugin<MisbehaviourHandler::Ignore, CheckingLevel::Minimal>;

} // namespace clap::helpers
