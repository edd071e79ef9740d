#include "StateXml.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
// Parses the whole text as one number (surrounding white space and a leading '+' allowed); false
// when any other character remains or the number is out of a double's range. Independent of the
// C locale, like JUCE's own XML number writing (std::from_chars; JUCE's reader overflows an int
// on long exponents).
bool parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim().toStdString();
    const char* first = trimmed.data();
    const char* const last = first + trimmed.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;

    const auto [end, error] = std::from_chars (first, last, result);
    return error == std::errc() && end == last;
}
// The item index of a choice, when the parameter is ranged over its items.
int itemIndex (const juce::AudioProcessorParameter& parameter, float normalised)
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return juce::roundToInt (ranged->convertFrom0to1 (normalised));
    return -1;
}

float normalisedItem (const juce::AudioProcessorParameter& parameter, int index)
{
    auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);
    return ranged != nullptr ? ranged->convertTo0to1 ((float) index) : 0.0f;
}

// Whether an item before `index` has the same text: then the text alone would restore that one.
bool textIsShared (const juce::AudioProcessorParameter& parameter, int index, const juce::String& text)
{
    for (int i = 0; i < index; ++i)
        if (parameter.getText (normalisedItem (parameter, i), 1024) == text)
            return true;
    return false;
}
} // namespace

juce::String StateXml::indexAttributeFor (const juce::AudioProcessorParameter& parameter)
{
    return attributeFor (parameter) + "Index";
}

juce::String StateXml::tagFor (const juce::String& processorName)
{
    return processorName.removeCharacters (" ") + "_SETTINGS";
}

juce::String StateXml::attributeFor (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (50).removeCharacters (" ");
}

bool StateXml::isChoice (const juce::AudioProcessorParameter& parameter)
{
    return parameter.isDiscrete() && ! parameter.isBoolean();
}

juce::XmlElement StateXml::create (const juce::String& tag,
                                   const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::XmlElement element (tag);
    std::vector<std::pair<juce::String, int>> sharedItems;

    for (auto* parameter : parameters)
    {
        if (parameter == nullptr)
            continue;

        const auto name = attributeFor (*parameter);

        // One read: the audio thread may change the value meanwhile.
        const auto value = parameter->getValue();
        if (isChoice (*parameter))
        {
            const auto text = parameter->getText (value, 1024);
            element.setAttribute (name, text);

            // Items that share their text with an earlier one (the unused places of a list, all
            // named alike) also keep their index, so that the state restores that very item.
            const int index = itemIndex (*parameter, value);
            if (index > 0 && textIsShared (*parameter, index, text))
                sharedItems.emplace_back (indexAttributeFor (*parameter), index);
        }
        else
        {
            element.setAttribute (name, (double) value);
        }
    }

    element.setAttribute ("Version", versionText);
    for (const auto& [name, index] : sharedItems)
        element.setAttribute (name, index);
    return element;
}

float StateXml::readValue (const juce::XmlElement& element, const juce::AudioProcessorParameter& parameter)
{
    const auto name = attributeFor (parameter);

    if (isChoice (parameter))
    {
        const auto text = element.getStringAttribute (name);
        const auto indexName = indexAttributeFor (parameter);
        if (element.hasAttribute (indexName))
        {
            // Only an index that still names the same text: the list may have changed since.
            const auto index = element.getIntAttribute (indexName, -1);
            const auto steps = parameter.getNumSteps();
            if (index >= 0 && index < steps && parameter.getText (normalisedItem (parameter, index), 1024) == text)
                return normalisedItem (parameter, index);
        }
        return parameter.getValueForText (text);
    }

    double number = 0.0;
    if (! element.hasAttribute (name) || ! parseNumber (element.getStringAttribute (name), number))
        return parameter.getDefaultValue();

    const auto value = (float) number;
    if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
        return parameter.getDefaultValue();

    return value;
}
