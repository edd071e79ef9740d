// One recorded space as the editor's information panel shows it: name, pictures, place, map
// link, description and the layout of its three photographs. Filled once by SharedData's
// constructor and read-only afterwards, so any thread may read it.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct EnvironmentRecord
{
    juce::String name;
    juce::Image backgroundPicture;   // all corners rounded
    juce::Image picture1, picture2, picture3;   // all corners rounded, placed by `layout`
    juce::Image mapPicture;          // a map of the region with the place marked
    juce::String place;              // town and country
    juce::URL mapLink;               // an online map of the place
    juce::String description;        // three paragraphs separated by blank lines
    int layout = 0;                  // 0: picture1 tall on the left; 1: picture3 tall on the right
};
