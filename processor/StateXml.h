// StateXml: the state element shared by the host state, preset files and clipboard text.
// Tag: the processor's name without spaces followed by "_SETTINGS"; one attribute per
// parameter (its name without spaces; choice parameters by item text, all others by their
// normalised value), then "Version", then, for a choice whose item text an earlier item shares,
// the item index under the attribute's name followed by "Index".
//
// Stateless helpers over juce::AudioProcessorParameter, so they work on any parameter list.
// Called on the message thread by the processor's state and preset code.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

struct StateXml
{
    static constexpr const char* versionText = "1.0.0";

    /** The element's tag for a processor name: spaces removed, "_SETTINGS" appended. */
    static juce::String tagFor (const juce::String& processorName);

    /** The attribute that holds a parameter: its name (at most 50 characters) without spaces. */
    static juce::String attributeFor (const juce::AudioProcessorParameter& parameter);

    /** The attribute that holds the item index of a choice whose text is shared. */
    static juce::String indexAttributeFor (const juce::AudioProcessorParameter& parameter);

    /** Discrete but not boolean parameters are stored by their item text. */
    static bool isChoice (const juce::AudioProcessorParameter& parameter);

    /** Builds the element: one attribute per non-null parameter in order, then "Version". */
    static juce::XmlElement create (const juce::String& tag,
                                    const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** The normalised value an element gives a parameter. A choice takes the item of the stored
        index when that item still has the stored text, else the item whose text matches exactly
        (the first item for a missing or unknown text); any other parameter reads
        its attribute as a number, and a missing, unreadable, non-finite (also after conversion
        to float) or out-of-range [0, 1] value gives the parameter's default. */
    static float readValue (const juce::XmlElement& element, const juce::AudioProcessorParameter& parameter);
};
