#include "StateXml.h"

#include <cmath>

namespace
{
// Parses the whole text as one number (surrounding white space allowed); false when any other
// character remains. Independent of the C locale, like JUCE's own XML number writing.
bool parseNumber (const juce::String& text, double& result)
{
    auto start = text.getCharPointer().findEndOfWhitespace();
    if (start.isEmpty())
        return false;

    auto end = start;
    result = juce::CharacterFunctions::readDoubleValue (end);
    return end != start && end.findEndOfWhitespace().isEmpty();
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
