/*
 * Implements the on/off parameter. Construction turns the default state into 0 or 1 for both the
 * stored and the default value, wraps the two value texts in the text formatter, and builds the
 * text parser from translated on and off words plus those texts. setValue drops numbers
 * details::isUsable rejects, clamps the rest and notifies.
 */
#include "TorvixParameterBool.h"

namespace torvix
{

namespace
{
std::function<bool (const juce::String&)> makeTextParser (const juce::StringArray& valueStrings)
{
    juce::StringArray onWords, offWords;

    for (const char* word : { "on", "yes", "true", "enable", "enabled" })
        onWords.add (juce::translate (word));

    for (const char* word : { "off", "no", "false", "disable", "disabled" })
        offWords.add (juce::translate (word));

    onWords.add (valueStrings[1]);
    offWords.add (valueStrings[0]);

    // The lists are copied into the parser, so it keeps working after valueStrings goes away.
    return [onWords, offWords] (const juce::String& text)
    {
        const auto lower = text.toLowerCase();

        if (onWords.contains (lower))
            return true;

        if (offWords.contains (lower))
            return false;

        // Neither word list matched, so a number decides: "2" gives on, while "0.7" reads as
        // integer 0 and gives off.
        return text.getIntValue() != 0;
    };
}
} // namespace

TorvixParameterBool::TorvixParameterBool (const juce::ParameterID& id, const juce::String& name, bool defaultState,
                                          ParameterChangeCallback callback, const juce::StringArray& valueStrings)
    : RangedAudioParameter (details::spacelessId (id), name),
      value (defaultState ? 1.0f : 0.0f),
      defaultValue (defaultState ? 1.0f : 0.0f),
      stringFromBoolFunction ([valueStrings] (bool state, int) { return valueStrings[state ? 1 : 0]; }),
      boolFromStringFunction (makeTextParser (valueStrings)),
      changeCallback (std::move (callback))
{
}

TorvixParameterBool::TorvixParameterBool (const juce::ParameterID& id, bool defaultState,
                                          ParameterChangeCallback callback, const juce::StringArray& valueStrings)
    : TorvixParameterBool (id, id.getParamID(), defaultState, std::move (callback), valueStrings)
{
}

TorvixParameterBool::~TorvixParameterBool() = default;

void TorvixParameterBool::setValue (float newValue)
{
    if (! details::isUsable (newValue))
        return;

    // An out-of-range number is clamped, so 1.3 is stored as 1 and -0.2 as 0.
    value.store (juce::jlimit (0.0f, 1.0f, newValue));
    details::notifyChange (changeCallback, *this);
}

juce::String TorvixParameterBool::getText (float normalisedValue, int maximumLength) const
{
    // Same threshold as isOn: 0.5 reads as on, 0.49 as off.
    return stringFromBoolFunction (normalisedValue >= 0.5f, maximumLength);
}

float TorvixParameterBool::getValueForText (const juce::String& text) const
{
    return boolFromStringFunction (text) ? 1.0f : 0.0f;
}

} // namespace torvix
