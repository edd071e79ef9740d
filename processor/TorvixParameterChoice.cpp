/*
 * Maps a list of item texts onto a discrete parameter whose plain value is the item index.
 * indexRange builds the range that converts between 0..1 and 0..items-1, and every getter and
 * setter goes through it. setValue drops non-finite input, stores the snapped index and then calls
 * the change callback. Text conversion looks the index up in `choices`, and looks text up there to
 * get an index.
 */
#include "TorvixParameterChoice.h"

namespace torvix
{

namespace
{
// Index range 0..items-1, snapped to the nearest index (halves to the even one). A list of one item has end 0: it maps every
// value to item 0 and back to 0 rather than dividing by zero.
juce::NormalisableRange<float> indexRange (int numItems)
{
    // A list with no items also gets end 0.
    const auto end = (float) juce::jmax (0, numItems - 1);

    // With four items the end is 3: normalised 0.5 gives 1.5, which the snap function turns into
    // 2, and index 2 reads back as 2/3.
    juce::NormalisableRange<float> range (
        0.0f, end,
        [] (float, float e, float v) { return juce::jlimit (0.0f, e, v * e); },
        [] (float, float e, float x) { return e > 0.0f ? juce::jlimit (0.0f, 1.0f, x / e) : 0.0f; },
        [] (float s, float e, float x) { return std::nearbyint (juce::jlimit (s, e, x)); });
    range.interval = 1.0f;
    return range;
}
} // namespace

TorvixParameterChoice::TorvixParameterChoice (const juce::ParameterID& id, float defaultNormalised,
                                              ParameterChangeCallback callback,
                                              const juce::StringArray& items, bool isAutomatable)
    : RangedAudioParameter (details::spacelessId (id), id.getParamID()),
      choices (items),
      range (indexRange (items.size())),
      stringFromIndexFunction ([this] (int index, int) { return choices[index]; }),
      indexFromStringFunction ([this] (const juce::String& text) { return choices.indexOf (text); }),
      changeCallback (std::move (callback)),
      automatable (isAutomatable)
{
    // Unlike the float parameter, construction calls no change callback.
    defaultValue = convertFrom0to1 (details::clampNormalised (defaultNormalised));
    value.store (defaultValue);
}

TorvixParameterChoice::~TorvixParameterChoice() = default;

float TorvixParameterChoice::getValue() const
{
    return convertTo0to1 (value.load());
}

void TorvixParameterChoice::setValue (float newNormalisedValue)
{
    if (! details::isUsable (newNormalisedValue))
        return;

    value.store (convertFrom0to1 (newNormalisedValue));
    // The callback runs after the store, so its getValue reads the new index.
    details::notifyChange (changeCallback, *this);
}

float TorvixParameterChoice::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

juce::String TorvixParameterChoice::getText (float normalisedValue, int maximumLength) const
{
    return stringFromIndexFunction ((int) convertFrom0to1 (details::clampNormalised (normalisedValue)), maximumLength);
}

float TorvixParameterChoice::getValueForText (const juce::String& text) const
{
    // Unknown text gives index -1; the range clamps that to 0, so it selects item 0.
    return convertTo0to1 ((float) indexFromStringFunction (text));
}

} // namespace torvix
