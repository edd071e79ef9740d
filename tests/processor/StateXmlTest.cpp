/*
 * Covers how StateXml turns a list of parameters into one XML element and reads values back from
 * it. create writes one attribute per non-null parameter, named by the parameter's ID, in list
 * order, then a Version attribute, under the tag built by tagFor. readValue returns a normalised
 * value for one parameter: numbers that are unreadable, non-finite or outside the range give the
 * parameter's default, and choices are matched by exact text. An extra index attribute is written
 * only for a choice whose text appears earlier in its list, and it is trusted only while it still
 * names that text.
 */
#include <gtest/gtest.h>

#include "StateXml.h"
#include "TorvixParameterBool.h"
#include "TorvixParameterChoice.h"
#include "TorvixParameterFloat.h"

namespace
{
// Three parameters owned by the fixture, and a list holding them with a null entry in second
// place, which create must skip.
struct Parameters
{
    Parameters()
    {
        // A float with range 0 to 1 and a normalised default of 0.25, the value every bad input
        // below falls back to.
        level = std::make_unique<torvix::TorvixParameterFloat> (juce::ParameterID { "Tilt EQ", 1 }, 0.25f,
                                                                juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                nullptr, nullptr, nullptr, false);
        // A three-item choice starting at its first item.
        space = std::make_unique<torvix::TorvixParameterChoice> (juce::ParameterID { "Environment", 1 }, 0.0f, nullptr,
                                                                 juce::StringArray { "Temple Of Mercury (A)", "Cisternone (B)", "NA" },
                                                                 true);
        // A bool whose default is on, so a missing attribute reads as 1.
        enable = std::make_unique<torvix::TorvixParameterBool> (juce::ParameterID { "Soft Clip", 1 }, true, nullptr,
                                                                juce::StringArray { "off", "on" });
        list = { level.get(), nullptr, space.get(), enable.get() };
    }

    std::unique_ptr<torvix::TorvixParameterFloat> level;
    std::unique_ptr<torvix::TorvixParameterChoice> space;
    std::unique_ptr<torvix::TorvixParameterBool> enable;
    juce::Array<juce::AudioProcessorParameter*> list;
};
} // namespace

TEST (StateXml, WritesOneAttributePerParameterInOrderThenVersion)
{
    Parameters p;
    // With three items, 0.5 times 2 gives index 1, "Cisternone (B)".
    p.space->setValue (0.5f); // item 1
    p.level->setValue (0.75f);

    // tagFor appends "_SETTINGS" to the product name.
    const auto element = StateXml::create (StateXml::tagFor ("Quirvale"), p.list);

    // There are four attributes: three parameters, the null entry contributing none, plus Version.
    EXPECT_EQ (element.getTagName(), "Quirvale_SETTINGS");
    ASSERT_EQ (element.getNumAttributes(), 4);
    // Attribute names are the parameter IDs, which have their spaces removed.
    EXPECT_EQ (element.getAttributeName (0), "TiltEQ");
    EXPECT_EQ (element.getAttributeName (1), "Environment");
    EXPECT_EQ (element.getAttributeName (2), "SoftClip");
    EXPECT_EQ (element.getAttributeName (3), "Version");
    // A choice is stored as its item text, not as a number.
    EXPECT_EQ (element.getStringAttribute ("Environment"), "Cisternone (B)");
    EXPECT_EQ (element.getDoubleAttribute ("TiltEQ"), 0.75);
    // The bool is stored as the number 1.
    EXPECT_EQ (element.getDoubleAttribute ("SoftClip"), 1.0);
    EXPECT_EQ (element.getStringAttribute ("Version"), "1.0.0");
}

TEST (StateXml, UnreadableOrOutOfRangeNumbersGiveTheDefault)
{
    Parameters p;
    struct Case
    {
        const char* text;
        float expected;
    };
    // NaN, infinities, values outside 0 to 1 and text with trailing junk all give the default
    // 0.25; surrounding spaces are accepted, and exponent notation is read, so 6.25e-1 gives
    // 0.625.
    const Case cases[] = {
        { "nan", 0.25f }, { "inf", 0.25f }, { "-inf", 0.25f }, { "1e300", 0.25f }, { "-5", 0.25f },
        { "1.5", 0.25f }, { "abc", 0.25f }, { "", 0.25f }, { "0.5x", 0.25f }, { " 0.5 ", 0.5f },
        { "0", 0.0f }, { "1", 1.0f }, { "6.25e-1", 0.625f },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement element ("Quirvale_SETTINGS");
        element.setAttribute ("TiltEQ", c.text);
        EXPECT_FLOAT_EQ (StateXml::readValue (element, *p.level), c.expected) << "text '" << c.text << "'";
    }

    juce::XmlElement missing ("Quirvale_SETTINGS");
    // A missing attribute gives each parameter's own default.
    EXPECT_FLOAT_EQ (StateXml::readValue (missing, *p.level), 0.25f);
    EXPECT_FLOAT_EQ (StateXml::readValue (missing, *p.enable), 1.0f);
}

TEST (StateXml, ChoiceTextMustMatchExactlyElseFirstItem)
{
    Parameters p;
    // Matching is exact and case-sensitive: a wrong case, an unknown name or an empty text gives
    // the first item, 0; "NA" is the last of three items, so 1.
    const std::pair<const char*, float> cases[] = {
        { "Cisternone (B)", 0.5f }, { "NA", 1.0f }, { "cisternone (b)", 0.0f }, { "Nowhere", 0.0f }, { "", 0.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        juce::XmlElement element ("Quirvale_SETTINGS");
        element.setAttribute ("Environment", text);
        EXPECT_FLOAT_EQ (StateXml::readValue (element, *p.space), expected) << text;
    }

    juce::XmlElement missing ("Quirvale_SETTINGS");
    EXPECT_FLOAT_EQ (StateXml::readValue (missing, *p.space), 0.0f);
}

TEST (StateXml, ItemsSharingTheirTextKeepTheirIndex)
{
    Parameters p;
    // The new list repeats "NA" three times, and it replaces the choice in the third list slot,
    // where the old one sat.
    p.space = std::make_unique<torvix::TorvixParameterChoice> (juce::ParameterID { "Environment", 1 }, 0.0f, nullptr,
                                                               juce::StringArray { "Cisternone (B)", "NA", "NA", "NA" }, true);
    p.list.set (2, p.space.get());

    struct Case
    {
        int savedIndex;
        bool keepsIndex;
    };
    // Index 0 has unique text and index 1 is the first "NA", so text alone finds them; index 3
    // shares its text with an earlier item and needs EnvironmentIndex to come back.
    for (const auto& c : { Case { 0, false }, Case { 1, false }, Case { 3, true } })
    {
        // With four items, index 3 maps to 1.0 and index 1 to 1/3.
        p.space->setValue (p.space->convertTo0to1 ((float) c.savedIndex));
        const auto element = StateXml::create (StateXml::tagFor ("Quirvale"), p.list);
        EXPECT_EQ (element.hasAttribute ("EnvironmentIndex"), c.keepsIndex) << c.savedIndex;
        EXPECT_EQ (StateXml::readValue (element, *p.space), p.space->convertTo0to1 ((float) c.savedIndex)) << c.savedIndex;
    }

    // An index that no longer names its text (another list) falls back to the text.
    juce::XmlElement element ("Quirvale_SETTINGS");
    element.setAttribute ("Environment", "NA");
    // Index 0 names "Cisternone (B)", not "NA", so it is ignored and the text gives the first
    // "NA", index 1; the out-of-range 99 is ignored the same way.
    element.setAttribute ("EnvironmentIndex", 0);
    EXPECT_EQ (StateXml::readValue (element, *p.space), p.space->convertTo0to1 (1.0f));
    element.setAttribute ("EnvironmentIndex", 99);
    EXPECT_EQ (StateXml::readValue (element, *p.space), p.space->convertTo0to1 (1.0f));
}
