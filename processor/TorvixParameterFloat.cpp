/*
 * Implements a continuous parameter that keeps its plain value in an atomic and converts through
 * its own NormalisableRange. When no text functions are given, the value is shown with as many
 * decimals as the range's interval needs and parsed as a number. setValue rejects non-finite
 * input, stores the converted value and then calls the change callback. The unit-type constructor
 * only builds the range and text functions, then delegates.
 */
#include "TorvixParameterFloat.h"

namespace torvix
{

namespace
{
// Decimal places that show every step of the interval: 7 for a continuous range, none for a
// whole-number interval, else 7 less one per trailing zero of the interval in units of 1e-7.
int decimalPlacesFor (float interval)
{
    if (interval == 0.0f)
        return 7;

    if (interval == std::floor (interval))
        return 0;

    // An interval of 0.25 scales to 2500000; five trailing zeros come off and 2 places remain. An
    // interval below 5e-8 rounds to 0 and keeps 7.
    auto scaled = (long long) std::llround ((double) interval * 1.0e7);
    int places = 7;

    while (places > 0 && scaled != 0 && scaled % 10 == 0)
    {
        scaled /= 10;
        --places;
    }

    return places;
}

ValueToTextFunction defaultValueToText (float interval)
{
    return [places = decimalPlacesFor (interval)] (float plain, float, int maximumLength)
    {
        const juce::String text (plain, places);
        // A positive maximumLength cuts characters without rounding, so "12.345" with 4 becomes
        // "12.3".
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    };
}

// Non-numeric text reads as 0, never NaN, so it sets plain 0 rather than keeping the current
// value.
float defaultTextToValue (const juce::String& text) { return text.getFloatValue(); }
} // namespace

// The default text function reads `range.interval` from the member, which is initialised before
// it; `newRange` has been moved from by then.
TorvixParameterFloat::TorvixParameterFloat (const juce::ParameterID& id, float defaultNormalised,
                                            juce::NormalisableRange<float> newRange,
                                            ValueToTextFunction valueToText, TextToValueFunction textToValue,
                                            ParameterChangeCallback callback, bool isMeta)
    : RangedAudioParameter (details::spacelessId (id), id.getParamID()),
      range (std::move (newRange)),
      stringFromValueFunction (valueToText ? std::move (valueToText) : defaultValueToText (range.interval)),
      valueFromStringFunction (textToValue ? std::move (textToValue) : TextToValueFunction (defaultTextToValue)),
      changeCallback (std::move (callback)),
      meta (isMeta)
{
    const auto normalised = details::clampNormalised (defaultNormalised);
    defaultValue = convertFrom0to1 (normalised);
    value.store (defaultValue);
    // The callback fires during construction, here and once more through setValue below, both
    // times with the default as getValue reads it.
    details::notifyChange (changeCallback, *this);
    setValue (normalised);
}

TorvixParameterFloat::TorvixParameterFloat (const juce::ParameterID& id, ParameterChangeCallback callback,
                                            UnitType unitType, bool isMeta, float defaultNormalised,
                                            float minimum, float maximum)
    : TorvixParameterFloat (id, defaultNormalised, rangeForUnit (unitType, minimum, maximum),
                            valueToTextForUnit (unitType), textToValueForUnit (unitType),
                            std::move (callback), isMeta)
{
}

TorvixParameterFloat::~TorvixParameterFloat() = default;

float TorvixParameterFloat::getValue() const
{
    return convertTo0to1 (value.load());
}

void TorvixParameterFloat::setValue (float newNormalisedValue)
{
    if (! details::isUsable (newNormalisedValue))
        return;

    value.store (convertFrom0to1 (newNormalisedValue));
    details::notifyChange (changeCallback, *this);
}

float TorvixParameterFloat::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int TorvixParameterFloat::getNumSteps() const
{
    // The processor-wide default count, not derived from the range's interval.
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String TorvixParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    const auto normalised = details::clampNormalised (normalisedValue);
    return stringFromValueFunction (convertFrom0to1 (normalised), normalised, maximumLength);
}

float TorvixParameterFloat::getValueForText (const juce::String& text) const
{
    const auto plain = valueFromStringFunction (text);
    // A custom parse that returns NaN leaves the value where it is.
    return std::isnan (plain) ? getValue() : convertTo0to1 (plain);
}

} // namespace torvix
