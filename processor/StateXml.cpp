#include "StateXml.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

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
} // namespace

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

    for (auto* parameter : parameters)
    {
        if (parameter == nullptr)
            continue;

        const auto name = attributeFor (*parameter);

        if (isChoice (*parameter))
            element.setAttribute (name, parameter->getText (parameter->getValue(), 1024));
        else
            element.setAttribute (name, (double) parameter->getValue());
    }

    element.setAttribute ("Version", versionText);
    return element;
}

float StateXml::readValue (const juce::XmlElement& element, const juce::AudioProcessorParameter& parameter)
{
    const auto name = attributeFor (parameter);

    if (isChoice (parameter))
        return parameter.getValueForText (element.getStringAttribute (name));

    double number = 0.0;
    if (! element.hasAttribute (name) || ! parseNumber (element.getStringAttribute (name), number))
        return parameter.getDefaultValue();

    const auto value = (float) number;
    if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
        return parameter.getDefaultValue();

    return value;
}
