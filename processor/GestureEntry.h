// GestureEntry: one gesture file found in the samples folder. A plain value record; copies
// share the picture's pixels. Built by the gesture scan on the message thread and listed by
// the editor's gesture box.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct GestureEntry
{
    juce::String name;     // the file's name without extension; also its Gesture Type item text
    juce::String text;     // category: the holding folder's name, empty directly in the samples folder
    juce::File file;       // the audio file
    juce::Image picture;   // preview picture with rounded top corners; may be null
    int index = 0;         // position in the list, counted from 1
};
