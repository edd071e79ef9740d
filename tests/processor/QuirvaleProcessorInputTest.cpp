// What the processor does with whatever comes from upstream: non-finite, huge and subnormal
// samples, resets and activations in the middle of a sound, and hosts announcing huge blocks.
#include "QuirvaleProcessorTestSupport.h"

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace
{
// Returns true at the first sample in any channel that std::fpclassify reports as subnormal. Zero,
// NaN and infinity do not count, so output with NaNs in it needs allFinite as well.
bool hasSubnormal (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (channel, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

// Demands exact zeros in the first `channels` channels, so even a tail decayed to 1e-30 fails. The
// caller must not pass more channels than the buffer holds.
bool isSilent (const juce::AudioBuffer<float>& buffer, int channels)
{
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;
    return true;
}
} // namespace

TEST (QuirvaleProcessorInput, NonFiniteAndHugeSamplesNeverSpoilTheOutput)
{
    constexpr double rate = 44100.0;
    constexpr float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f };

    // Tries stereo and then mono input. With one input channel, random.nextInt (1) always returns
    // 0, so every bad sample lands on channel 0.
    for (const int ins : { 2, 1 })
    {
        SCOPED_TRACE (juce::String (ins) + " input channel(s)");
        // Both harnesses get the same settings and the same noise, and only spoiled sees the bad
        // samples, so any lasting difference comes from them.
        ProcessorHarness clean, spoiled;
        for (auto* p : { &clean, &spoiled })
        {
            (*p)->params.dry->setValueNotifyingHost (0.25f);   // the dry path shows what passes straight through
            p->prepare (ins, 2, rate, 512);
        }

        const double tail = clean->getTailLengthSeconds();
        ASSERT_GT (tail, 0.1);
        // Covers the half second of bad samples, the whole tail and 0.2 s to spare. For example, a
        // 2 s tail at 44.1 kHz gives (0.5 + 2 + 0.2) * 44100 = 119070 samples.
        const int length = (int) ((0.5 + tail + 0.2) * rate);
        const auto input = noise (2, length);
        auto spoiledInput = input;

        // The bad samples all fall in the first half second, in either channel.
        juce::Random random (7);
        // k % 5 cycles through the five bad values, eight writes each. Two writes can land on the
        // same position, and the later one then replaces the earlier.
        for (int k = 0; k < 40; ++k)
            spoiledInput.setSample (random.nextInt (ins), random.nextInt ((int) (0.5 * rate)), bad[k % 5]);

        const auto expected = clean.run (input, 512);
        const auto output = spoiled.run (spoiledInput, 512);
        // Checked over the whole output, including the blocks that process the bad samples.
        ASSERT_TRUE (allFinite (output));

        // Once the response has passed the last bad sample, the reverb is the one without them.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = (int) ((0.5 + tail + 0.1) * rate); i < length; ++i)
                ASSERT_NEAR (output.getSample (channel, i), expected.getSample (channel, i), 1.0e-4f) << "sample " << i;
    }
}

TEST (QuirvaleProcessorInput, SubnormalInputLeavesNothingSubnormal)
{
    struct Case { const char* what; float wet, dry; bool bypassed; };
    // The three cases put the subnormal input through the wet-only path, the dry-only path and the
    // bypass in turn.
    const Case cases[] { { "defaults", 0.5f, 0.0f, false }, { "dry only", 0.0f, 0.25f, false },
                         { "bypassed", 0.5f, 0.0f, true } };

    for (const auto& c : cases)
    {
        ProcessorHarness p;
        p->params.wet->setValueNotifyingHost (c.wet);
        p->params.dry->setValueNotifyingHost (c.dry);
        p.prepare (2, 2, 48000.0, 256);

        if (c.bypassed)
        {
            p->params.bypass->setValue (0.0f);
            // The second of noise lets the bypass crossfade run out, which bypassFinished
            // confirms, before the subnormal input arrives.
            p.run (noise (2, 4096), 256);
            ASSERT_TRUE (p->bypassFinished) << c.what;
        }

        juce::AudioBuffer<float> input (2, 4096);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (channel, i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * (float) (1 + i % 1000));

        EXPECT_FALSE (hasSubnormal (p.run (input, 256))) << c.what;
    }

    // Before any preparation the host's audio passes, but nothing subnormal with it.
    ProcessorHarness unprepared;
    // Only the play configuration is set and prepare is never called, so run meets a processor
    // with nothing prepared.
    unprepared->setPlayConfigDetails (2, 2, 48000.0, 256);
    juce::AudioBuffer<float> input (2, 256);
    input.clear();
    // 1.0e-40f is below the smallest normal float, about 1.18e-38, so it is subnormal. The NaN at
    // sample 5 of channel 1 tests the same unprepared path with non-finite input.
    input.setSample (0, 0, 1.0e-40f);
    input.setSample (1, 5, std::numeric_limits<float>::quiet_NaN());
    const auto output = unprepared.run (input, 256);
    EXPECT_FALSE (hasSubnormal (output));
    EXPECT_TRUE (allFinite (output));
}

TEST (QuirvaleProcessorInput, ResetAndActivationClearEveryHistory)
{
    for (const bool activate : { false, true })
    {
        SCOPED_TRACE (activate ? "activation" : "reset");
        ProcessorHarness p;
        addGestureFile (*p, 48000.0);   // the gesture's engine holds a history of its own
        p->params.preDelay->setValueNotifyingHost (0.6f);
        p->params.tiltEq->setValueNotifyingHost (0.9f);
        p->params.positionX->setValueNotifyingHost (0.1f);
        p->params.positionY->setValueNotifyingHost (0.2f);
        p.prepare (2, 2, 48000.0, 512);
        p.run (noise (2, 48000), 512);

        // prepareToPlay is called again in the middle of the sound, with no release before it, as
        // a host's new activation would do.
        if (activate)
            p->prepareToPlay (48000.0, 512);
        else
            p->reset();

        juce::AudioBuffer<float> silence (2, 48000);
        silence.clear();
        // A second of silence must come out as exact zeros after a second of noise, so anything
        // left in a delay, filter or engine fails the test.
        EXPECT_TRUE (isSilent (p.run (silence, 512), 2));
    }
}

TEST (QuirvaleProcessorInput, HugeAnnouncedBlocksPrepareABoundedSize)
{
    // Announces INT_MAX samples and then 2^22 = 4194304 samples. Both must end up at
    // maxPreparedBlockSize.
    for (const int announced : { std::numeric_limits<int>::max(), 1 << 22 })
    {
        ProcessorHarness p;
        p.prepare (2, 2, 48000.0, announced);
        EXPECT_EQ (p->blockSize, QuirvaleProcessor::maxPreparedBlockSize);
        EXPECT_EQ (p->engineBufferA.getNumSamples(), QuirvaleProcessor::maxPreparedBlockSize);
        EXPECT_TRUE (p->engineA.isLoaded());

        // Each block here holds 3 * maxPreparedBlockSize + 17 samples, which is more than was
        // prepared and leaves a remainder of 17.
        const auto output = p.run (noise (2, 3 * QuirvaleProcessor::maxPreparedBlockSize + 17), 3 * QuirvaleProcessor::maxPreparedBlockSize + 17);
        EXPECT_TRUE (allFinite (output));
    }
}

TEST (QuirvaleProcessorInput, CreationAndActivationSurviveHostileSettingsAndSamplesFolders)
{
    TemporaryDataHome home;
    torvix::GlobalSettings settings ("Quirvale", "Orvalis");
    settings.setGlobalBool ("OV-pn1", false, true);

    // A product settings file of 40,000 attributes (about 500 KB): refused, the defaults apply.
    juce::MemoryOutputStream text;   // grows geometrically, unlike a String
    text << "<Quirvale_GLOBAL_SETTINGS WindowSize=\"1.5\"";
    for (int i = 0; i < 40000; ++i)
        text << " Key" << i << "=\"" << i << "\"";
    text << "/>";
    ASSERT_TRUE (juce::File (settings.getSettingsFile()).replaceWithText (text.toString()));

    // A link to "/" and FIFOs in the samples folder.
    const auto samples = settings.getSamplesFolder();
    // Passing true replaces any existing file at that path. The link points at the root of the
    // filesystem.
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (samples.getChildFile ("Everything"), true));
    // mkfifo returns 0 on success. Opening a FIFO for reading blocks until a writer appears, so
    // anything that opened these files would wait.
    ASSERT_EQ (::mkfifo (samples.getChildFile ("Pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::mkfifo (samples.getChildFile ("blank.jpg").getFullPathName().toRawUTF8(), 0644), 0);

    QuirvaleProcessor processor;
    // The file's WindowSize of 1.5 must not reach the processor, because the oversized file is
    // refused.
    EXPECT_EQ (processor.windowScale, 1.0);
    EXPECT_TRUE (processor.gestureEntries.isEmpty());

    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // Activation still loads engine A despite the refused settings and the hostile samples folder.
    EXPECT_TRUE (processor.engineA.isLoaded());
}
