// A continuous parameter with its own range, text conversions, change callback and a linear
// smoother of its plain value.
//
// Threading: setValue runs on the audio thread (host automation) or the message thread
// (controls, states, presets); it stores `value` atomically and calls the change callback on the
// calling thread. Any thread reads `value`. The smoother belongs to the audio thread: it picks
// up the stored value by itself at each step, so no thread but the audio thread touches it while
// audio runs. Owned by juce::AudioProcessor once added with addParameter.
#pragma once

#include "ParameterUnits.h"
#include "TorvixParameterSupport.h"

#include <atomic>

namespace torvix
{

class TorvixParameterFloat : public juce::RangedAudioParameter
{
public:
    // `id` holds the display name ("Pre Delay"); the parameter ID drops its spaces. The default is
    // normalised. Empty text functions are replaced by a decimal text and a number parse.
    TorvixParameterFloat (const juce::ParameterID& id, float defaultNormalised,
                          juce::NormalisableRange<float> range,
                          ValueToTextFunction valueToText, TextToValueFunction textToValue,
                          ParameterChangeCallback changeCallback, bool meta);

    // Range and texts from a unit type; minimum and maximum are used where the type needs them.
    TorvixParameterFloat (const juce::ParameterID& id, ParameterChangeCallback changeCallback,
                          UnitType unitType, bool meta, float defaultNormalised,
                          float minimum, float maximum);

    ~TorvixParameterFloat() override;

    // juce::AudioProcessorParameter
    float getValue() const override;                                        // [any]
    void setValue (float newNormalisedValue) override;                      // [audio] or [message]
    float getDefaultValue() const override;                                 // [any]
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override { return meta; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    // Never called by this class; kept for subclasses that want to observe changes.
    virtual void valueChanged (float) {}

    /** Sets the smoothing time to 0.01 s at the new rate and puts the smoother at the stored
        value. [message] while audio is stopped (preparation) */
    void prepareSmoothing (double sampleRate) noexcept { valueRamp.prepare (sampleRate, value.load()); }

    /** Advances the smoother one sample towards the stored value and returns it. [audio] */
    float getNextSmoothedValue() noexcept { return valueRamp.next (value.load (std::memory_order_relaxed)); }

    /** The smoother's value now, without advancing it. [audio] */
    float getSmoothedValue() const noexcept { return valueRamp.current(); }

    int getSmoothingLength() const noexcept { return valueRamp.length(); }

    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };   // plain value, inside the range
    float defaultValue = 0.0f;           // plain; rewritten when the initial preset sets defaults
    ValueToTextFunction stringFromValueFunction;
    TextToValueFunction valueFromStringFunction;
    ParameterChangeCallback changeCallback;
    bool meta = false;

private:
    ParameterSmoother valueRamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixParameterFloat)
};

} // namespace torvix
