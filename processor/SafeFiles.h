// SafeFiles: reading files that the user (or anyone with access to the data folder) may have
// replaced by something else. A FIFO or a device blocks or never ends when JUCE opens and reads it
// as a file, so only regular files are opened, without waiting, and only up to a size limit; and a
// folder walk keeps to the real folder it was given, however its links point.
// Stateless free functions, callable from any thread but the audio thread.
#pragma once

#include <juce_core/juce_core.h>

namespace SafeFiles
{

/** True when the path (links followed) is a regular file. Never opens it. [any] */
bool isRegularFile (const juce::File& file);

/** Reads the whole of a regular file of at most maxBytes into `bytes`. False, with `bytes`
    empty, for anything else: missing, unreadable, a folder, FIFO, socket or device, or too
    large. The open never waits. [any] */
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes);

/** The path with every link resolved, or an empty string when it does not exist. [any] */
juce::String realPath (const juce::File& file);

/** True when `path` (already resolved) is `root` or lies below it. [any] */
bool isWithin (const juce::String& root, const juce::String& path);

} // namespace SafeFiles
