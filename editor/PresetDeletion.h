// PresetDeletion: the rules of the top bar's Delete button. The preset to delete is fixed when
// the confirmation opens, the init preset (no file) is never deleted, and a failed move to the
// desktop trash is reported instead of being taken for success.
//
// The desktop trash is the freedesktop.org one in the user's data home (GlobalSettings::getDataHome,
// the same one the settings live in): the file goes to Trash/files and a Trash/info record tells a
// file manager where to restore it from. The folders are created when missing.
//
// Stateless; message thread.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

struct PresetDeletion
{
    /** True when the preset box names a preset file that exists; false for the init preset,
        whose path is empty, and for a preset whose file has gone. */
    static bool canDelete (const juce::String& presetPath);

    /** Why Delete cannot act on a name canDelete refuses: "Init" (the empty path) is no preset
        file, and a preset whose file has gone is said to be gone. */
    static juce::String refusal (const juce::String& presetPath);

    /** "Are you sure you want to delete " + the file name without extension + "?". */
    static juce::String question (const juce::String& presetPath);

    using TrashMover = std::function<bool (const juce::File&)>;

    /** The desktop trash (moveToDesktopTrash). */
    static TrashMover desktopTrash();

    /** Moves the file into the data home's trash under a name not used there yet, with its
        ".trashinfo" record (the original path, URL-encoded, and the local deletion time). False
        when the trash cannot be made or the file cannot be moved; the file then stays. */
    static bool moveToDesktopTrash (const juce::File& file);

    /** Moves the file with the mover; a failure names the file. A file that has gone meanwhile
        is a failure that says so, so nothing is reported as deleted that was not. */
    static juce::Result moveToTrash (const juce::File& file, const TrashMover& mover);
};
