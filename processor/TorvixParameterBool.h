// An on/off parameter: its plain value is the number last given to setValue (0 or 1 in normal
// use; on from 0.5), with two value texts and a linear smoother of the value.
//
// Threading: setValue runs on the audio thread (host automation) or the message thread
// (controls, states, presets); it stores `value` atomically and calls the change callback on the
// calling thread. Any thread reads `value`. The smoother belongs to the audio thread: it picks
// up the stored value by itself at each step. Owned by juce::AudioProcessor once added.
#pragma once

#include "TorvixParameterSupport.h"

#include <atomic>

namespace torvix
{

class TorvixParameterBool : public juce::RangedAudioParameter
{
public:
    // valueStrings[0] is the text of off, valueStrings[1] that of on.
    TorvixParameterBool (const juce::ParameterID& id, const juce::String& name, bool defaultState,
                         ParameterChangeCallback changeCallback, const juce::StringArray& valueStrings);

    // The name is the ID's string.
    TorvixParameterBool (const juce::ParameterID& id, bool defaultState,
                         ParameterChangeCallback changeCallback, const juce::StringArray& valueStrings);

    ~TorvixParameterBool() override;

    // juce::AudioProcessorParameter
    float getValue() const override { return value.load(); }               // [any]
    void setValue (float newValue) override;                                // [audio] or [message]
    float getDefaultValue() const override { return defaultValue; }         // [any]
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    // "on", "yes", "true", "enable(d)" and the on text give 1; the off words 0; else a non-zero integer.
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    // Never called by this class; kept for subclasses that want to observe changes.
    virtual void valueChanged (float) {}

    /** On when the stored value is 0.5 or more. [any] */
    bool isOn() const noexcept { return value.load() >= 0.5f; }

    /** What the switch means as a number: 1 when on, 0 when off, whatever number is stored. [any] */
    float onOffValue() const noexcept { return isOn() ? 1.0f : 0.0f; }

    /** Sets the smoothing time to 0.01 s at the new rate and puts the smoother at the stored
        value. [message] while audio is stopped (preparation) */
    void prepareSmoothing (double sampleRate) noexcept { valueRamp.prepare (sampleRate, value.load()); }

    /** Advances the smoother one sample towards the stored value and returns it. [audio] */
    float getNextSmoothedValue() noexcept { return valueRamp.next (value.load (std::memory_order_relaxed)); }

    /** For a switch that crossfades between two ways of working: the smoother advances one
        sample towards what the switch means, 1 when on and 0 when off, whatever number is
        stored, so that a glide always ends where isOn() has the switch. [audio] */
    float getNextSmoothedState() noexcept { return valueRamp.next (onOffValue()); }

    /** prepareSmoothing for a switch smoothed with getNextSmoothedState: the smoother rests on
        what the switch means. [message] while audio is stopped (preparation) */
    void prepareStateSmoothing (double sampleRate) noexcept { valueRamp.prepare (sampleRate, onOffValue()); }

    /** The smoother's value now, without advancing it. [audio] */
    float getSmoothedValue() const noexcept { return valueRamp.current(); }

    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value { 0.0f };   // 0..1
    float defaultValue = 0.0f;           // 1 when built on
    std::function<juce::String (bool state, int maximumLength)> stringFromBoolFunction;
    std::function<bool (const juce::String& text)> boolFromStringFunction;
    ParameterChangeCallback changeCallback;

private:
    ParameterSmoother valueRamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixParameterBool)
};

} // namespace torvix
