// The CLAP C interface as the bridge and the test host use it: the published core and
// extension headers, plus declarations for the extensions those headers lack (log, POSIX file
// descriptors, tail, render, track info, note names, context menu) and the ids of the other
// extensions the bridge asks the host for or recognises. Plain C declarations; no state.
#pragma once

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- log -------------------------------------------------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_LOG[] = "clap.log";

// Severities run from 0 to 6 and travel as a clap_log_severity; init sends its start-up reports at
// CLAP_LOG_WARNING, and writes them to JUCE's logger instead when the host's log table or its log
// pointer is null.
enum
{
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
// A plain int32_t rather than the enum type, so the value has a fixed four-byte size across the C
// interface, whatever size the compiler picks for the enum.
typedef int32_t clap_log_severity;

typedef struct clap_host_log
{
    // [thread-safe]
    void (CLAP_ABI* log) (const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;

// ---- POSIX file descriptors ------------------------------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

// Each flag is a single bit, so they combine with OR: READ | ERROR is 1 | 4 = 5.
enum
{
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t clap_posix_fd_flags_t;

// The wrapper's onPosixFd ignores the flags and runs JUCE's event-loop callback for that
// descriptor while holding the message-manager lock.
typedef struct clap_plugin_posix_fd_support
{
    // [main-thread]
    void (CLAP_ABI* on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

// The wrapper uses this table only when register_fd, modify_fd and unregister_fd are all non-null;
// with any one missing it reports a partial extension and registers nothing. It registers each
// descriptor JUCE watches with CLAP_POSIX_FD_READ alone.
typedef struct clap_host_posix_fd_support
{
    // All [main-thread].
    bool (CLAP_ABI* register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

// ---- tail ------------------------------------------------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_TAIL[] = "clap.tail";

// The wrapper computes this as tail seconds times sample rate, clamped to 0..INT32_MAX, and
// returns 0 while inactive: a 1.5 s tail at 48000 Hz gives 72000.
typedef struct clap_plugin_tail
{
    // Tail length in samples. [main-thread, audio-thread]
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;

// The wrapper calls changed from process, only when the tail recomputed after a block differs from
// the last value reported; it checks both the table and the pointer for null first.
typedef struct clap_host_tail
{
    // [audio-thread]
    void (CLAP_ABI* changed) (const clap_host_t* host);
} clap_host_tail_t;

// ---- render ----------------------------------------------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_RENDER[] = "clap.render";

// The wrapper compares only against CLAP_RENDER_REALTIME, so offline or any unknown value switches
// the processor to non-realtime.
enum
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};
typedef int32_t clap_plugin_render_mode;

// The wrapper's renderSetMode accepts every mode and returns true.
typedef struct clap_plugin_render
{
    // [main-thread]
    bool (CLAP_ABI* has_hard_realtime_requirement) (const clap_plugin_t* plugin);
    // [main-thread]
    bool (CLAP_ABI* set) (const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

// ---- colour and track info -------------------------------------------------------------------
typedef struct clap_color
{
    // Alpha comes first here; the wrapper reorders the fields into juce::Colour (red, green, blue,
    // alpha).
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} clap_color_t;

static CLAP_CONSTEXPR const char CLAP_EXT_TRACK_INFO[] = "clap.track-info/1";
// A second id string declared beside the stable one for the same table, so a lookup can try both.
static CLAP_CONSTEXPR const char CLAP_EXT_TRACK_INFO_COMPAT[] = "clap.track-info.draft/1";

// Bits for clap_track_info.flags. The wrapper reads name only under HAS_TRACK_NAME and colour only
// under HAS_TRACK_COLOR; without them the colour stays transparent black.
enum
{
    CLAP_TRACK_INFO_HAS_TRACK_NAME = 1 << 0,
    CLAP_TRACK_INFO_HAS_TRACK_COLOR = 1 << 1,
    CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL = 1 << 2,
    CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = 1 << 3,
    CLAP_TRACK_INFO_IS_FOR_BUS = 1 << 4,
    CLAP_TRACK_INFO_IS_FOR_MASTER = 1 << 5,
};

typedef struct clap_track_info
{
    // 64 bits wide, though the bits defined above stop at 1 << 5 = 32.
    uint64_t flags;
    // A fixed CLAP_NAME_SIZE array. The wrapper measures it with strnlen bounded by the array
    // size, so a name that fills the array without a terminator is still read within bounds.
    char name[CLAP_NAME_SIZE];
    clap_color_t color;
    int32_t audio_channel_count;
    const char* audio_port_type;
} clap_track_info_t;

typedef struct clap_plugin_track_info
{
    // [main-thread]
    void (CLAP_ABI* changed) (const clap_plugin_t* plugin);
} clap_plugin_track_info_t;

// The caller owns the struct. The wrapper zero-initialises it before get and changes nothing on
// the processor when get returns false.
typedef struct clap_host_track_info
{
    // [main-thread]
    bool (CLAP_ABI* get) (const clap_host_t* host, clap_track_info_t* info);
} clap_host_track_info_t;

// ---- note names ------------------------------------------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_NOTE_NAME[] = "clap.note-name";

// port, key and channel are signed 16-bit values, unlike the unsigned 32-bit index that get takes.
typedef struct clap_note_name
{
    char name[CLAP_NAME_SIZE];
    int16_t port;
    int16_t key;
    int16_t channel;
} clap_note_name_t;

// Entries are read by index next to count. get fills a caller-owned clap_note_name_t and reports
// failure through its bool.
typedef struct clap_plugin_note_name
{
    // [main-thread]
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);
    // [main-thread]
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, clap_note_name_t* note_name);
} clap_plugin_note_name_t;

typedef struct clap_host_note_name
{
    // [main-thread]
    void (CLAP_ABI* changed) (const clap_host_t* host);
} clap_host_note_name_t;

// ---- context menu ----------------------------------------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_CONTEXT_MENU[] = "clap.context-menu/1";
static CLAP_CONSTEXPR const char CLAP_EXT_CONTEXT_MENU_COMPAT[] = "clap.context-menu.draft/0";

enum
{
    CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0,
    CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1,
};

// kind takes one of the target-kind values above and decides how id is to be read.
typedef struct clap_context_menu_target
{
    uint32_t kind;
    clap_id id;
} clap_context_menu_target_t;

enum
{
    CLAP_CONTEXT_MENU_ITEM_ENTRY = 0,
    CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY = 1,
    CLAP_CONTEXT_MENU_ITEM_SEPARATOR = 2,
    CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU = 3,
    CLAP_CONTEXT_MENU_ITEM_END_SUBMENU = 4,
    CLAP_CONTEXT_MENU_ITEM_TITLE = 5,
};
// An unsigned 32-bit type carrying the item-kind values above in add_item and supports.
typedef uint32_t clap_context_menu_item_kind_t;

typedef struct clap_context_menu_entry
{
    const char* label;
    bool is_enabled;
    clap_id action_id;
} clap_context_menu_entry_t;

typedef struct clap_context_menu_check_entry
{
    const char* label;
    bool is_enabled;
    bool is_checked;
    clap_id action_id;
} clap_context_menu_check_entry_t;

typedef struct clap_context_menu_item_title
{
    const char* title;
    bool is_enabled;
} clap_context_menu_item_title_t;

typedef struct clap_context_menu_submenu
{
    const char* label;
    bool is_enabled;
} clap_context_menu_submenu_t;

// ctx is opaque storage for the builder's own state. Each callback receives the builder pointer
// and can reach ctx through it.
typedef struct clap_context_menu_builder
{
    void* ctx;
    // item_data is untyped, so the kind argument alone tells the builder which of the item structs
    // above it points to.
    bool (CLAP_ABI* add_item) (const struct clap_context_menu_builder* builder,
                               clap_context_menu_item_kind_t item_kind,
                               const void* item_data);
    // Lets a caller ask, before calling add_item, whether a kind is handled at all.
    bool (CLAP_ABI* supports) (const struct clap_context_menu_builder* builder,
                               clap_context_menu_item_kind_t item_kind);
} clap_context_menu_builder_t;

// The wrapper gives this table to the editor's context-menu host together with main-thread
// checking and partial-extension reporting, rather than calling it here.
typedef struct clap_host_context_menu
{
    // All [main-thread].
    bool (CLAP_ABI* populate) (const clap_host_t* host,
                               const clap_context_menu_target_t* target,
                               const clap_context_menu_builder_t* builder);
    bool (CLAP_ABI* perform) (const clap_host_t* host,
                              const clap_context_menu_target_t* target,
                              clap_id action_id);
    bool (CLAP_ABI* can_popup) (const clap_host_t* host);
    // screen_index, x and y are signed 32-bit values.
    bool (CLAP_ABI* popup) (const clap_host_t* host,
                            const clap_context_menu_target_t* target,
                            int32_t screen_index,
                            int32_t x,
                            int32_t y);
} clap_host_context_menu_t;

// ---- ids of the extensions that are only recognised or asked for ----------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_THREAD_POOL[] = "clap.thread-pool";
// Only id strings are declared for these extensions, with no function tables, so code can request
// or compare them but cannot call through them.
static CLAP_CONSTEXPR const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";
static CLAP_CONSTEXPR const char CLAP_EXT_RESOURCE_DIRECTORY[] = "clap.resource-directory/1";
static CLAP_CONSTEXPR const char CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
static CLAP_CONSTEXPR const char CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";
static CLAP_CONSTEXPR const char CLAP_EXT_VOICE_INFO[] = "clap.voice-info";
static CLAP_CONSTEXPR const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
static CLAP_CONSTEXPR const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";
static CLAP_CONSTEXPR const char CLAP_EXT_UNDO[] = "clap.undo/4";
static CLAP_CONSTEXPR const char CLAP_EXT_SCRATCH_MEMORY[] = "clap.scratch-memory/1";
static CLAP_CONSTEXPR const char CLAP_EXT_MINI_CURVE_DISPLAY[] = "clap.mini-curve-display/3";
static CLAP_CONSTEXPR const char CLAP_EXT_WEBVIEW[] = "clap.webview/3";
static CLAP_CONSTEXPR const char CLAP_EXT_STATE_CONTEXT[] = "clap.state-context/2";
static CLAP_CONSTEXPR const char CLAP_EXT_AUDIO_PORTS_ACTIVATION[] = "clap.audio-ports-activation/2";
static CLAP_CONSTEXPR const char CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT[] = "clap.audio-ports-activation/draft-2";
static CLAP_CONSTEXPR const char CLAP_EXT_SURROUND[] = "clap.surround/4";
static CLAP_CONSTEXPR const char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS[] = "clap.configurable-audio-ports/1";
static CLAP_CONSTEXPR const char CLAP_EXT_PARAM_INDICATION[] = "clap.param-indication/4";
static CLAP_CONSTEXPR const char CLAP_EXT_PARAM_INDICATION_COMPAT[] = "clap.param-indication.draft/4";
static CLAP_CONSTEXPR const char CLAP_EXT_UNDO_DELTA[] = "clap.undo_delta/4";
static CLAP_CONSTEXPR const char CLAP_EXT_UNDO_CONTEXT[] = "clap.undo_context/4";
static CLAP_CONSTEXPR const char CLAP_EXT_PROJECT_LOCATION[] = "clap.project-location/2";
static CLAP_CONSTEXPR const char CLAP_EXT_GAIN_ADJUSTMENT_METERING[] = "clap.gain-adjustment-metering/0";

#ifdef __cplusplus
}
#endif
