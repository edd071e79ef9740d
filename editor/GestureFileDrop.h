// GestureFileDrop: the file side of dropping an audio file on the window's gesture section:
// which drags the window takes, whether a file decodes, and taking the file into the samples
// folder's "User" sub-folder without replacing anything already there.
//
// Stateless; message thread. The copy runs on the calling thread.
#pragma once

#include <juce_core/juce_core.h>

struct GestureFileDrop
{
    /** True when the list is not empty and its first file has an extension, in any case, that
        the gesture loader decodes: ".wav", ".aif" or ".aiff". Other files of the list play no
        part. */
    static bool isCandidate (const juce::StringArray& files);

    /** The same test for one file. */
    static bool hasDecodableExtension (const juce::File& file);

    /** True when the file exists and an audio reader of the gesture loader's formats opens it. */
    static bool canDecode (const juce::File& file);

    struct Copy
    {
        juce::Result result;   // failed when the folder cannot be made or the copy fails
        juce::File file;       // the file in the folder; meaningful only on success
    };

    /** Puts the file into the folder (creating it with its parents): under its own name when that
        is free, else under the first free "name(2)", "name(3)", ... A file that already lies in
        the folder is used as it is, and so is an earlier copy of it (findSameFile): dropping a
        file again adds nothing. */
    static Copy copyInto (const juce::File& source, const juce::File& folder);

    /** The file in the folder that holds the same gesture as `source`: the same name, or that
        name numbered as copyInto numbers it, with the same extension and the same content. None
        when there is no such file. */
    static juce::File findSameFile (const juce::File& source, const juce::File& folder);
};
