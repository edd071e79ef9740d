/*
 * Acts as a scriptable CLAP host for tests. The constructor fills the clap_host and one table per
 * host extension with captureless lambdas that reach this object through host_data, and these
 * record what the plug-in asks for. HostOptions decide, per extension, whether getExtension offers
 * it whole, with one function nulled, or not at all, and whether strict checking turns thread and
 * timing rule breaks into violations and refused calls. Calls made on the main thread are kept in
 * a call order that checks compare. pumpMainThread plays the host's main loop for the plug-in
 * attached by initPlugin, while runOnAudioThread and startAudioThread mark a thread as the audio
 * thread.
 */
#include "ClapTestHost.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

ClapTestHost::ClapTestHost (HostOptions o) : options (o), mainThread (std::this_thread::get_id())
{
    host.clap_version = { 1, 2, 7 };
    host.host_data = this;
    host.name = "Quirvale test host";
    host.vendor = "Orvalis";
    host.url = "";
    host.version = "1.0";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host_t* h) { ++from (h).restartRequests; };
    host.request_process = [] (const clap_host_t*) {};
    // The pending flag is what pumpMainThread later answers with on_main_thread; it stays unset
    // only when a hook exists and answersRequestsOnlyAtOnce holds, which leaves the hook as the
    // only answer.
    host.request_callback = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.recordCall ("request_callback");
        ++self.callbackRequests;
        if (! self.onRequestCallback || ! self.answersRequestsOnlyAtOnce)
            self.callbackPending = true;
        if (self.onRequestCallback)
            self.onRequestCallback();
    };

    // Logs are kept under logMutex because a plug-in may log from any thread; the two misbehaving
    // severities also become violations on strict hosts.
    logExt.log = [] (const clap_host_t* h, clap_log_severity severity, const char* message)
    {
        auto& self = from (h);
        {
            const std::lock_guard<std::mutex> lock (self.logMutex);
            self.logs.push_back ({ severity, message });
        }
        if (severity == CLAP_LOG_PLUGIN_MISBEHAVING || severity == CLAP_LOG_HOST_MISBEHAVING)
            self.addViolation (std::string ("the plug-in reported: ") + message);
    };

    threadCheckExt.is_main_thread = [] (const clap_host_t* h) { return std::this_thread::get_id() == from (h).mainThread; };
    // audioThread holds the empty id while no audio thread runs, so at those times this is false
    // on every thread.
    threadCheckExt.is_audio_thread = [] (const clap_host_t* h) { return std::this_thread::get_id() == from (h).audioThread; };

    // On a strict host a timer is refused off the main thread or before init has returned. Ids
    // count up from nextTimerId; the period is stored, but pumpMainThread fires each timer on
    // every pump.
    timerExt.register_timer = [] (const clap_host_t* h, uint32_t period, clap_id* id)
    {
        auto& self = from (h);
        if (! self.mainThreadCall ("clap_host_timer_support.register_timer")
            || ! self.callNeedingPluginExtension ("clap_host_timer_support.register_timer"))
            return false;
        *id = self.nextTimerId++;
        self.timers[*id] = period;
        return true;
    };
    timerExt.unregister_timer = [] (const clap_host_t* h, clap_id id)
    {
        auto& self = from (h);
        // False for an id that was never registered or is already gone.
        return self.mainThreadCall ("clap_host_timer_support.unregister_timer") && self.timers.erase (id) == 1;
    };

    // Every attempt is logged in fdRegistrations, even a refused or repeated one; registering an
    // fd twice returns false.
    fdExt.register_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        auto& self = from (h);
        if (! self.mainThreadCall ("clap_host_posix_fd_support.register_fd")
            || ! self.callNeedingPluginExtension ("clap_host_posix_fd_support.register_fd"))
            return false;
        self.fdRegistrations.emplace_back (fd, flags);
        return self.fds.insert (fd).second;
    };
    // The flags are ignored; only a registered fd succeeds.
    fdExt.modify_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t)
    {
        auto& self = from (h);
        return self.mainThreadCall ("clap_host_posix_fd_support.modify_fd") && self.fds.count (fd) == 1;
    };
    fdExt.unregister_fd = [] (const clap_host_t* h, int fd)
    {
        auto& self = from (h);
        if (! self.mainThreadCall ("clap_host_posix_fd_support.unregister_fd"))
            return false;
        self.fdUnregistrations.push_back (fd);
        return self.fds.erase (fd) == 1;
    };

    // Records the flags and a call text built from them, e.g. the values and text flags give
    // "rescan values text".
    paramsExt.rescan = [] (const clap_host_t* h, clap_param_rescan_flags flags)
    {
        auto& self = from (h);
        if (! self.mainThreadCall ("clap_host_params.rescan"))
            return;
        self.rescans.push_back (flags);
        std::string text = "rescan";
        for (const auto& [flag, name] : { std::pair<uint32_t, const char*> { CLAP_PARAM_RESCAN_VALUES, " values" },
                                          { CLAP_PARAM_RESCAN_TEXT, " text" }, { CLAP_PARAM_RESCAN_INFO, " info" },
                                          { CLAP_PARAM_RESCAN_ALL, " all" } })
            if ((flags & flag) != 0)
                text += name;
        self.recordCall (text);
    };
    paramsExt.clear = [] (const clap_host_t* h, clap_id, clap_param_clear_flags) { from (h).mainThreadCall ("clap_host_params.clear"); };
    // Counted on any thread, but recordCall drops it off the main thread; only a strict host
    // treats a request from the audio thread, or one made before init returned, as a violation.
    paramsExt.request_flush = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.recordCall ("request_flush");
        ++self.flushRequests;
        // The plug-in is inside process or flush on the audio thread: nothing to ask for.
        if (self.options.strict && std::this_thread::get_id() == self.audioThread.load())
            self.addViolation ("clap_host_params.request_flush called on the audio thread");
        self.callNeedingPluginExtension ("clap_host_params.request_flush");
    };

    // Both recorded and counted; stateRoundTrip reads the count to see whether a load marked the
    // state dirty.
    stateExt.mark_dirty = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        if (! self.mainThreadCall ("clap_host_state.mark_dirty"))
            return;
        self.recordCall ("mark_dirty");
        ++self.dirtyMarks;
    };
    latencyExt.changed = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        if (self.mainThreadCall ("clap_host_latency.changed"))
            ++self.latencyChanges;
    };
    // Counted even when it breaks the rule; unlike most calls here, only the audio thread may make
    // this one.
    tailExt.changed = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        ++self.tailChanges;
        if (std::this_thread::get_id() != self.audioThread.load())
            self.addViolation ("clap_host_tail.changed called off the audio thread");
    };

    guiExt.resize_hints_changed = [] (const clap_host_t* h) { from (h).mainThreadCall ("clap_host_gui.resize_hints_changed"); };
    guiExt.request_resize = [] (const clap_host_t* h, uint32_t width, uint32_t height)
    {
        auto& self = from (h);
        if (! self.mainThreadCall ("clap_host_gui.request_resize"))
            return false;
        self.resizeRequests.emplace_back (width, height);
        return true;
    };
    guiExt.request_show = [] (const clap_host_t*) { return true; };
    guiExt.request_hide = [] (const clap_host_t*) { return true; };
    guiExt.closed = [] (const clap_host_t*, bool) {};

    // The track info is copied before the thread check, so an off-thread call on a strict host
    // still gets it but returns false.
    trackInfoExt.get = [] (const clap_host_t* h, clap_track_info_t* info)
    {
        auto& self = from (h);
        *info = self.trackInfo;
        return self.mainThreadCall ("clap_host_track_info.get");
    };

    contextMenuExt.populate = [] (const clap_host_t* h, const clap_context_menu_target_t*, const clap_context_menu_builder_t* builder)
    {
        if (! from (h).mainThreadCall ("clap_host_context_menu.populate"))
            return false;
        // All four item structs are built for each menu item and the one matching its kind is
        // passed; an unknown kind is passed with null data. The structs live only for the add_item
        // call.
        for (const auto& item : from (h).menuItems)
        {
            clap_context_menu_entry_t entry { item.label.c_str(), item.enabled, item.actionId };
            clap_context_menu_check_entry_t check { item.label.c_str(), item.enabled, item.checked, item.actionId };
            clap_context_menu_submenu_t submenu { item.label.c_str(), item.enabled };
            clap_context_menu_item_title_t title { item.label.c_str(), item.enabled };
            const void* data = nullptr;
            switch (item.kind)
            {
                case CLAP_CONTEXT_MENU_ITEM_ENTRY: data = &entry; break;
                case CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY: data = &check; break;
                case CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU: data = &submenu; break;
                case CLAP_CONTEXT_MENU_ITEM_TITLE: data = &title; break;
                default: break;
            }
            builder->add_item (builder, item.kind, data);
        }
        return true;
    };
    contextMenuExt.perform = [] (const clap_host_t* h, const clap_context_menu_target_t*, clap_id action)
    {
        if (! from (h).mainThreadCall ("clap_host_context_menu.perform"))
            return false;
        from (h).performedActions.push_back (action);
        return true;
    };
    contextMenuExt.can_popup = [] (const clap_host_t* h) { return from (h).mainThreadCall ("clap_host_context_menu.can_popup"); };
    contextMenuExt.popup = [] (const clap_host_t* h, const clap_context_menu_target_t*, int32_t, int32_t x, int32_t y)
    {
        if (! from (h).mainThreadCall ("clap_host_context_menu.popup"))
            return false;
        from (h).popups.emplace_back (x, y);
        return true;
    };

    // nullRequestFunctions leaves request_callback and request_restart null in the clap_host
    // itself, apart from the extension options below.
    if (options.nullRequestFunctions)
        host.request_callback = host.request_restart = nullptr;

    // The partial variants each lack one function.
    if (options.log == HostExtension::partial) logExt.log = nullptr;
    if (options.threadCheck == HostExtension::partial) threadCheckExt.is_audio_thread = nullptr;
    if (options.timerSupport == HostExtension::partial) timerExt.unregister_timer = nullptr;
    if (options.posixFdSupport == HostExtension::partial) fdExt.modify_fd = nullptr;
    if (options.params == HostExtension::partial) paramsExt.clear = nullptr;
    if (options.state == HostExtension::partial) stateExt.mark_dirty = nullptr;
    if (options.latency == HostExtension::partial) latencyExt.changed = nullptr;
    if (options.gui == HostExtension::partial) guiExt.request_resize = nullptr;
    if (options.tail == HostExtension::partial) tailExt.changed = nullptr;
    if (options.trackInfo == HostExtension::partial) trackInfoExt.get = nullptr;
    if (options.contextMenu == HostExtension::partial) contextMenuExt.popup = nullptr;
}

// Every queried id is recorded, even unknown ones. An absent extension yields null; partial and
// full ones return the same table, and a partial one has the function nulled in the constructor.
const void* ClapTestHost::getExtension (const clap_host_t* h, const char* id)
{
    auto& self = from (h);
    self.queriedExtensions.emplace_back (id);
    const auto& o = self.options;

    const std::pair<const char*, std::pair<HostExtension, const void*>> table[] = {
        { CLAP_EXT_LOG, { o.log, &self.logExt } },
        { CLAP_EXT_THREAD_CHECK, { o.threadCheck, &self.threadCheckExt } },
        { CLAP_EXT_TIMER_SUPPORT, { o.timerSupport, &self.timerExt } },
        { CLAP_EXT_POSIX_FD_SUPPORT, { o.posixFdSupport, &self.fdExt } },
        { CLAP_EXT_PARAMS, { o.params, &self.paramsExt } },
        { CLAP_EXT_STATE, { o.state, &self.stateExt } },
        { CLAP_EXT_LATENCY, { o.latency, &self.latencyExt } },
        { CLAP_EXT_GUI, { o.gui, &self.guiExt } },
        { CLAP_EXT_TAIL, { o.tail, &self.tailExt } },
        { CLAP_EXT_TRACK_INFO, { o.trackInfo, &self.trackInfoExt } },
        { CLAP_EXT_CONTEXT_MENU, { o.contextMenu, &self.contextMenuExt } },
    };
    for (const auto& [name, offer] : table)
        if (std::strcmp (id, name) == 0)
            return offer.first == HostExtension::absent ? nullptr : offer.second;
    return nullptr;
}

// pluginExtensionsKnown becomes true after init whatever init returned, so later timer, descriptor
// and flush calls pass strict checks even after a failed init.
bool ClapTestHost::initPlugin (const clap_plugin_t* plugin)
{
    attach (plugin);
    const bool ok = plugin->init (plugin);
    // Only now does the reference host know where to route timers and descriptors.
    pluginExtensionsKnown = true;
    return ok;
}

// Non-strict hosts drop violations; the lock is needed because violations can come from the audio
// thread.
void ClapTestHost::addViolation (const std::string& text)
{
    if (! options.strict)
        return;
    const std::lock_guard<std::mutex> lock (logMutex);
    strictViolations.push_back (text);
}

std::vector<std::string> ClapTestHost::violations() const
{
    const std::lock_guard<std::mutex> lock (logMutex);
    return strictViolations;
}

void ClapTestHost::recordCall (const std::string& text)
{
    // The plug-in's audio thread is left alone: what it does there is watched for locks.
    if (std::this_thread::get_id() != mainThread)
        return;
    const std::lock_guard<std::mutex> lock (logMutex);
    calls.push_back (text);
}

std::vector<std::string> ClapTestHost::callOrder() const
{
    const std::lock_guard<std::mutex> lock (logMutex);
    return calls;
}

void ClapTestHost::clearCallOrder()
{
    const std::lock_guard<std::mutex> lock (logMutex);
    calls.clear();
}

// A non-strict host always answers true, so it acts on calls from any thread without complaint.
bool ClapTestHost::mainThreadCall (const char* function)
{
    if (! options.strict || std::this_thread::get_id() == mainThread)
        return true;
    addViolation (std::string (function) + " called off the main thread");
    return false;
}

bool ClapTestHost::callNeedingPluginExtension (const char* function)
{
    if (! options.strict || pluginExtensionsKnown)
        return true;
    addViolation (std::string (function) + " called before init returned, when the plug-in's extensions are not known yet");
    return false;
}

// Blocks until work has finished on a fresh thread, which is marked as the audio thread for its
// duration; work is captured by reference because the join happens before returning.
void ClapTestHost::runOnAudioThread (const std::function<void()>& work)
{
    std::thread thread ([this, &work]
    {
        audioThread = std::this_thread::get_id();
        work();
        audioThread = std::thread::id();
    });
    thread.join();
}

// Joins any earlier audio thread first, as assigning to a joinable std::thread would terminate the
// program; the caller joins this one with joinAudioThread.
void ClapTestHost::startAudioThread (std::function<void()> work)
{
    joinAudioThread();
    asyncAudioThread = std::thread ([this, work = std::move (work)]
    {
        audioThread = std::this_thread::get_id();
        work();
        audioThread = std::thread::id();
    });
}

void ClapTestHost::joinAudioThread()
{
    if (asyncAudioThread.joinable())
        asyncAudioThread.join();
}

void ClapTestHost::pumpMainThread()
{
    if (attachedPlugin == nullptr)
        return;

    if (auto* timerSupport = static_cast<const clap_plugin_timer_support_t*> (attachedPlugin->get_extension (attachedPlugin, CLAP_EXT_TIMER_SUPPORT)))
    {
        // Iterates a copy, so timers that on_timer registers or unregisters do not change the loop
        // under way.
        const auto ids = timers;
        for (const auto& timer : ids)
            timerSupport->on_timer (attachedPlugin, timer.first);
    }

    if (auto* fdSupport = static_cast<const clap_plugin_posix_fd_support_t*> (attachedPlugin->get_extension (attachedPlugin, CLAP_EXT_POSIX_FD_SUPPORT)))
    {
        std::vector<pollfd> polled;
        for (const auto fd : fds)
            polled.push_back ({ fd, POLLIN, 0 });
        // poll with a timeout of 0 never waits; only descriptors readable now are passed to on_fd,
        // always with the read flag.
        if (! polled.empty() && poll (polled.data(), polled.size(), 0) > 0)
            for (const auto& p : polled)
                if ((p.revents & POLLIN) != 0)
                    fdSupport->on_fd (attachedPlugin, p.fd, CLAP_POSIX_FD_READ);
    }

    // exchange clears the flag before on_main_thread runs, so a request made inside it stays
    // pending for the next pump rather than looping here.
    if (callbackPending.exchange (false))
    {
        attachedPlugin->on_main_thread (attachedPlugin);
    }
}

std::vector<std::string> ClapTestHost::logsOfSeverity (clap_log_severity severity) const
{
    std::vector<std::string> result;
    for (const auto& entry : logs)
        if (entry.severity == severity)
            result.push_back (entry.text);
    return result;
}

// Matches whole log texts only, not substrings.
bool ClapTestHost::logged (const std::string& text) const
{
    return std::any_of (logs.begin(), logs.end(), [&] (const Log& entry) { return entry.text == text; });
}
