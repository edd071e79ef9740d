// PresetFile: reading and writing ".ovp" preset files, the state element as an XML document.
//
// A file is accepted for loading only when a fixed marker occurs in the hexadecimal transcript
// of its first 4096 bytes; every file written here carries it. Writes go through a temporary
// file in the same folder that replaces the target only when complete, and the target is then
// read back whole and compared, so a failed save reports failure and leaves the old file intact.
//
// Stateless; called on the message thread.
#pragma once

#include <juce_core/juce_core.h>

struct PresetFile
{
    static constexpr int sniffBytes = 4096;

    /** Each byte, widened as a signed 8-bit value, in lower-case hexadecimal without leading
        zeros or separators (0x3C gives "3c", 0x0A "a", 0x80..0xFF eight digits). */
    static juce::String hexTranscript (const void* data, size_t size);

    /** True when the file exists, is not empty, opens, and its first bytes carry the marker. */
    static bool hasLoadMarker (const juce::File& file);

    /** Writes the element as an XML document (default text format) to the file, creating its
        folders. Fails with a message for the user when any step fails or the file read back
        differs from what was written. */
    static juce::Result write (const juce::XmlElement& element, const juce::File& file);

    /** The document element of a file that passes hasLoadMarker, or null. */
    static std::unique_ptr<juce::XmlElement> read (const juce::File& file);
};
