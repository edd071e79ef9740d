// GestureScan: lists the gesture files of a samples folder as GestureEntry records.
//
// The folder is searched recursively (hidden files included, symbolic links followed only to
// targets inside the folder, each real folder once, at most 16 levels deep and 20,000 directory
// entries) for regular ".wav", ".flac", ".aif" and ".aiff" files, sorted by file name in natural
// order ignoring case, with the full path as a tie-break so equal names always sort the same way;
// the first 2000 are listed.
// Each file's picture is the ".png", ".jpg" or ".jpeg" beside it named after the longest
// "_"-separated prefix of its name that has one, else "blank.jpg" in the samples folder; each
// picture is decoded once per scan and gets rounded top corners.
//
// Stateless; runs on the message thread.
#pragma once

#include "GestureEntry.h"

struct GestureScanResult
{
    juce::Array<GestureEntry> entries;  // list order, index counted from 1
    juce::StringArray categories;       // distinct categories, sorted ignoring case
    juce::StringArray names;            // one per entry, then "none" up to the minimum
};

struct GestureScan
{
    static GestureScanResult scan (const juce::File& samplesFolder, int nameMinimum);

    /** The entry whose file is `file`, or -1. */
    static int indexOfFile (const juce::Array<GestureEntry>& entries, const juce::File& file);
};
