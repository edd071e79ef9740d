/*
 * Checks only that JUCE is linked, by taking the length of an eight-character juce::String.
 */
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

TEST(Build, JuceIsLinked)
{
    EXPECT_EQ(juce::String("Quirvale").length(), 8);
}
