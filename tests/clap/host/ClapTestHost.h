// A small CLAP host for tests and benchmarks. It offers log, thread-check, timer-support,
// posix-fd-support, params, state, latency, gui, tail, track-info and context-menu, each of
// which can be left out or offered with a function missing, and records every call the plug-in
// makes, and the order of the calls that answer a change (callback and flush requests, rescans,
// dirty marks) among the host's own notes. The thread that builds it is the main thread; runOnAudioThread runs work on a separate
// audio thread and waits for it, startAudioThread/joinAudioThread run it alongside the main
// thread. pumpMainThread plays the host's event loop: timers, ready descriptors and the
// requested main-thread callback.
//
// Strict mode behaves like the CLAP project's reference host and records every breach of the
// contract the plug-in makes as a violation: the plug-in's extensions are looked up only once
// init has returned (initPlugin), so a host call that needs one of them before then (a timer, a
// descriptor, a flush request) is refused; host functions meant for the main thread called on
// another thread, a flush requested from the audio thread, and the plug-in's own reports of
// misbehaviour are violations too, and so is a tail change reported off the audio thread.
#pragma once

#include "ClapExtensions.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

enum class HostExtension
{
    absent,
    complete,
    partial   // offered with one function missing
};

struct HostOptions
{
    HostExtension log = HostExtension::complete;
    HostExtension threadCheck = HostExtension::complete;
    HostExtension timerSupport = HostExtension::complete;
    HostExtension posixFdSupport = HostExtension::complete;
    HostExtension params = HostExtension::complete;
    HostExtension state = HostExtension::complete;
    HostExtension latency = HostExtension::complete;
    HostExtension gui = HostExtension::complete;
    HostExtension tail = HostExtension::complete;
    HostExtension trackInfo = HostExtension::complete;
    HostExtension contextMenu = HostExtension::complete;
    bool strict = false;
    bool nullRequestFunctions = false;   // request_callback and request_restart left null, as a careless host has them
};

// One item the host puts into a context menu.
struct HostMenuItem
{
    clap_context_menu_item_kind_t kind;
    std::string label;
    bool enabled = true;
    bool checked = false;
    clap_id actionId = 0;
};

class ClapTestHost
{
public:
    explicit ClapTestHost (HostOptions options = {});
    ~ClapTestHost() { joinAudioThread(); }
    ClapTestHost (const ClapTestHost&) = delete;
    ClapTestHost& operator= (const ClapTestHost&) = delete;

    const clap_host_t* clapHost() const { return &host; }

    // The plug-in that pumpMainThread drives.
    void attach (const clap_plugin_t* plugin) { attachedPlugin = plugin; }
    // Attaches the plug-in, calls its init and only then looks up its extensions, as the
    // reference host does.
    bool initPlugin (const clap_plugin_t* plugin);

    void runOnAudioThread (const std::function<void()>& work);
    // Starts work on the audio thread and returns at once; joinAudioThread waits for its end.
    void startAudioThread (std::function<void()> work);
    void joinAudioThread();
    // Runs timers, ready descriptors and a requested on_main_thread once.
    void pumpMainThread();

    std::vector<std::string> logsOfSeverity (clap_log_severity severity) const;
    bool logged (const std::string& text) const;
    void clearLogs() { logs.clear(); }
    // What strict mode found wrong, in order.
    std::vector<std::string> violations() const;
    // The calls that answer a change made on the main thread, in order ("request_callback",
    // "request_flush", "rescan values", "rescan values text info", "mark_dirty"), with the
    // host's own notes (note) among them.
    std::vector<std::string> callOrder() const;
    void note (const std::string& text) { recordCall (text); }
    void clearCallOrder();

    // Records of what the plug-in asked of the host.
    struct Log
    {
        clap_log_severity severity;
        std::string text;
    };
    std::vector<Log> logs;
    std::vector<std::string> queriedExtensions;
    std::map<clap_id, uint32_t> timers;          // id -> period in ms
    std::vector<std::pair<int, clap_posix_fd_flags_t>> fdRegistrations;
    std::vector<int> fdUnregistrations;
    std::set<int> fds;
    // Counters of calls the plug-in may make from its audio thread.
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> flushRequests { 0 };
    std::atomic<int> restartRequests { 0 };
    std::atomic<int> latencyChanges { 0 };
    std::atomic<int> tailChanges { 0 };
    std::atomic<int> dirtyMarks { 0 };
    std::vector<uint32_t> rescans;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::vector<HostMenuItem> menuItems;         // what populate adds
    std::vector<clap_id> performedActions;
    std::vector<std::pair<int, int>> popups;
    clap_track_info_t trackInfo {};
    // Called from inside request_callback, as a host that answers at once would.
    std::function<void()> onRequestCallback;
    // With onRequestCallback: that answer is the only one, nothing is left for pumpMainThread.
    bool answersRequestsOnlyAtOnce = false;

private:
    static ClapTestHost& from (const clap_host_t* h) { return *static_cast<ClapTestHost*> (h->host_data); }
    static const void* getExtension (const clap_host_t* h, const char* id);

    void addViolation (const std::string& text);
    void recordCall (const std::string& text);
    // Strict checks of a host call; false when strict mode refuses it.
    bool mainThreadCall (const char* function);
    bool callNeedingPluginExtension (const char* function);

    HostOptions options;
    clap_host_t host {};
    const clap_plugin_t* attachedPlugin = nullptr;
    std::thread::id mainThread;
    std::atomic<std::thread::id> audioThread {};   // read by the plug-in from any thread
    std::thread asyncAudioThread;
    std::atomic<bool> callbackPending { false };
    mutable std::mutex logMutex;   // the plug-in may log and misbehave from its audio thread and the main thread at once
    std::vector<std::string> strictViolations;
    std::vector<std::string> calls;
    std::atomic<bool> pluginExtensionsKnown { false };
    clap_id nextTimerId = 1;

    clap_host_log_t logExt {};
    clap_host_thread_check_t threadCheckExt {};
    clap_host_timer_support_t timerExt {};
    clap_host_posix_fd_support_t fdExt {};
    clap_host_params_t paramsExt {};
    clap_host_state_t stateExt {};
    clap_host_latency_t latencyExt {};
    clap_host_gui_t guiExt {};
    clap_host_tail_t tailExt {};
    clap_host_track_info_t trackInfoExt {};
    clap_host_context_menu_t contextMenuExt {};
};
