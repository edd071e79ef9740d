// A parameter that selects one item of a list; its plain value is the item index.
//
// Threading: setValue runs on the audio thread (host automation) or the message thread
// (controls, states, presets); it stores `value` atomically and calls the change callback on the
// calling thread. Any thread reads `value`. `choices` may be replaced on the message thread (the
// gesture list grows when the user adds files); the range keeps the end it got at construction.
// Owned by juce::AudioProcessor once added with addParameter.
#pragma once

#include "TorvixParameterSupport.h"

#include <atomic>

namespace torvix
{

class TorvixParameterChoice : public juce::RangedAudioParameter
{
public:
    // `id` holds the display name; the parameter ID drops its spaces. The default is normalised.
    TorvixParameterChoice (const juce::ParameterID& id, float defaultNormalised,
                           ParameterChangeCallback changeCallback,
                           const juce::StringArray& choices, bool automatable);

    ~TorvixParameterChoice() override;

    // juce::AudioProcessorParameter
    float getValue() const override;                                        // [any]
    void setValue (float newNormalisedValue) override;                      // [audio] or [message]
    float getDefaultValue() const override;                                 // [any]
    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;       // unknown text: item 0
    bool isAutomatable() const override { return automatable; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    // Never called by this class; kept for subclasses that want to observe changes.
    virtual void valueChanged (float) {}

    /** The selected item's index. [any] */
    int getIndex() const noexcept { return (int) value.load(); }

    juce::StringArray choices;                                // item texts [message]
    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };                        // item index
    float defaultValue = 0.0f;                                // item index
    std::function<juce::String (int index, int maximumLength)> stringFromIndexFunction;
    std::function<int (const juce::String& text)> indexFromStringFunction;
    ParameterChangeCallback changeCallback;
    bool automatable = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixParameterChoice)
};

} // namespace torvix
