// gtest comes first: the X11 headers that JUCE pulls in define None, which gtest also uses.
#include <gtest/gtest.h>

#include "TemporaryDataHome.h"
#include "TorvixProcessor.h"

namespace
{
// The smallest product on the base: the chain is left out, the bypass crossfade is all it runs.
class BareProcessor : public TorvixProcessor
{
public:
    // AudioProcessor can only be initialised from this most-derived class because it is a virtual
    // base of TorvixProcessor; it receives the buses from defaultBuses().
    BareProcessor() : juce::AudioProcessor (defaultBuses()) {}

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// A stereo buffer with every sample set to level.
juce::AudioBuffer<float> constant (float level, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), level, numSamples);
    return buffer;
}

class TorvixProcessorTest : public ::testing::Test
{
protected:
    // One block of the crossfade with the processed signal at 0.25 and the input at 1.
    juce::AudioBuffer<float> runBlock (int numSamples)
    {
        // With the processed signal at 0.25 and the input at 1, each output sample reads as 0.25
        // times the wet gain plus the dry gain.
        auto processed = constant (0.25f, numSamples);
        auto dry = constant (1.0f, numSamples);
        processor.applyBypassCrossfade (processed, dry, numSamples);
        return processed;
    }

    // Declared first, so it is built before the processor and destroyed after it.
    TemporaryDataHome home;
    BareProcessor processor;
};
} // namespace

TEST_F (TorvixProcessorTest, AcceptsMonoAndStereoLayoutsOnly)
{
    using Set = juce::AudioChannelSet;
    // A negative count leaves that bus out.
    const auto layout = [] (int ins, int outs)
    {
        juce::AudioProcessor::BusesLayout l;
        if (ins >= 0) l.inputBuses.add (Set::canonicalChannelSet (ins));
        if (outs >= 0) l.outputBuses.add (Set::canonicalChannelSet (outs));
        return l;
    };

    // Mono or stereo input into an output with at least as many channels is accepted; mono output
    // from stereo, zero or missing buses and six-channel buses are refused.
    const struct { int ins, outs; bool accepted; } cases[] = {
        { 1, 1, true }, { 1, 2, true }, { 2, 2, true },
        { 2, 1, false }, { 0, 2, false }, { 2, 0, false }, { -1, 2, false }, { 2, -1, false },
        { 6, 2, false }, { 2, 6, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layout (c.ins, c.outs)), c.accepted) << c.ins << " in, " << c.outs << " out";
}

TEST_F (TorvixProcessorTest, FixedAnswers)
{
    EXPECT_EQ (processor.getName(), "Quirvale");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    // The only program is 0, so setting 5 is ignored.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (3), "");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.globalSettings.getProductName(), "Quirvale");
}

TEST_F (TorvixProcessorTest, CrossfadeIntoBypassEndsWithTheInputExactly)
{
    // 40000 Hz gives 1000 samples, that is 25 ms.
    processor.prepareBypass (40000.0);   // 1000-sample crossfade

    EXPECT_EQ (runBlock (64).getSample (0, 10), 0.25f);   // processing: untouched

    processor.setBypassed (true);
    auto fading = runBlock (500);
    EXPECT_EQ (fading.getSample (0, 0), 0.25f);   // processed at 1, dry at 0
    // After 499 of the 1000 steps the wet gain is 0.501 and the dry gain 0.499.
    EXPECT_NEAR (fading.getSample (1, 499), 0.25f * 0.501f + 0.499f, 1.0e-3f);
    EXPECT_FALSE (processor.bypassFinished);

    // This block passes the 1000-sample end, so the next block is the input alone.
    runBlock (600);
    auto bypassedBlock = runBlock (64);
    EXPECT_TRUE (processor.bypassFinished);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (bypassedBlock.getSample (0, i), 1.0f);
}

TEST_F (TorvixProcessorTest, ReversalCarriesOnFromTheGainsReached)
{
    processor.prepareBypass (40000.0);   // 1000-sample crossfade
    processor.setBypassed (true);
    processor.setBypassed (true);   // repeated: no restart
    runBlock (300);

    // After 300 samples the gains are 0.7 and 0.3, and the reversed fade starts from them.
    processor.setBypassed (false);
    EXPECT_FALSE (processor.bypassed);
    EXPECT_NEAR (processor.wetFadeIn.gain, 0.7f, 1.0e-4f);
    EXPECT_NEAR (processor.dryFadeOut.gain, 0.3f, 1.0e-4f);

    EXPECT_NEAR (runBlock (1).getSample (0, 0), 0.25f * 0.7f + 0.3f, 1.0e-4f);   // no jump
    // These 1100 samples exceed the full 1000-sample length, so the last block is the processed
    // signal alone.
    runBlock (1100);
    EXPECT_EQ (runBlock (8).getSample (1, 7), 0.25f);
}
