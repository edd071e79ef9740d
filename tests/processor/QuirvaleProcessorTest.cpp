/*
 * Exercises the whole processor through a test harness that prepares it and feeds it blocks. The
 * tests cover the parameter table and its texts, preparation with bad or changed rates and block
 * sizes, and repeatable output over layouts and block lengths. They also cover the bypass
 * crossfade, how parameter values reach the chain, and the LFO's switching, glide and rates. The
 * last ones check the idle timer's watchdog and reload, destruction during a load, settings read
 * at construction, and the editor. Most checks compare two processors fed the same audio, or
 * compare output with input bit for bit, so any extra state change shows.
 */
#include "QuirvaleProcessorTestSupport.h"

#include <chrono>
#include <thread>

//==================================================================================================
TEST (QuirvaleProcessor, ParametersInHostOrderWithIdsRangesAndDefaults)
{
    ProcessorHarness p;

    // A step count of 0 means the count is not checked, as for the continuous parameters.
    struct Expected { const char* name; const char* id; float defaultValue; int steps; };
    // Entry i is compared with the host's parameter i, so this table must keep the order in which
    // the processor registers its parameters.
    const Expected expected[] {
        { "Environment", "Environment", 0.0f, 32 },   { "Wet", "Wet", 0.5f, 0 },
        { "Dry", "Dry", 0.0f, 0 },                      { "Position X", "PositionX", 0.5f, 0 },
        { "Position Y", "PositionY", 1.0f, 0 },         { "Morph", "Morph", 0.5f, 0 },
        { "Stereo Width", "StereoWidth", 0.0f, 0 },     { "Mid Side", "MidSide", 0.0f, 2 },
        { "Tilt EQ", "TiltEQ", 0.5f, 0 },               { "Pre Delay", "PreDelay", 0.0f, 0 },
        { "ER", "ER", 1.0f, 0 },                        { "Decay", "Decay", 1.0f, 0 },
        { "Gesture Enable", "GestureEnable", 1.0f, 2 }, { "Gesture Type", "GestureType", 0.0f, 200 },
        { "Gesture Mix", "GestureMix", 0.5f, 0 },       { "Gesture Compressor", "GestureCompressor", 0.0f, 0 },
        { "LFO X Rate", "LFOXRate", 0.5f, 0 },          { "LFO Y Rate", "LFOYRate", 0.5f, 0 },
        { "LFO Phase", "LFOPhase", 0.0f, 0 },           { "LFO X", "LFOX", 0.0f, 0 },
        { "LFO Y", "LFOY", 0.0f, 0 },                   { "LFO Morph", "LFOMorph", 0.0f, 0 },
        { "LFO Width", "LFOWidth", 0.0f, 0 },           { "LFO Sync", "LFOSync", 1.0f, 2 },
        { "LFO Enable", "LFOEnable", 0.0f, 2 },         { "Soft Clip", "SoftClip", 1.0f, 2 },
        { "Bypass", "Bypass", 1.0f, 2 },
    };

    const auto& parameters = p->getParameters();
    // Both this count and the loop bound must change with the table if a parameter is added.
    ASSERT_EQ (parameters.size(), 27);

    for (int i = 0; i < 27; ++i)
    {
        // Every parameter must be a ranged one; a null here stops the test before the texts are
        // read.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (parameter->getName (50), expected[i].name);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expected[i].defaultValue);
        // A fresh, unprepared processor still holds each default as its value.
        EXPECT_FLOAT_EQ (parameter->getValue(), expected[i].defaultValue);
        if (expected[i].steps > 0)
        {
            EXPECT_EQ (parameter->getNumSteps(), expected[i].steps);
        }
    }

    // The Environment choice has 32 steps but only 6 environments; choice 4 names one of them, and
    // the last value (1.0) reads "NA".
    EXPECT_EQ (p->environmentCount, 6);
    EXPECT_EQ (p->params.environment->getText (choiceValue (4, 32), 50), "Cisternone (A)");
    EXPECT_EQ (p->params.environment->getText (1.0f, 50), "NA");
    EXPECT_FLOAT_EQ (p->params.wet->value.load(), 1.0f);      // gain 1 at its default
    // Dry at its default of 0 shows as minus infinity decibels.
    EXPECT_EQ (p->params.dry->getText (0.0f, 50), "-inf");
}

TEST (QuirvaleProcessor, ParameterTextsFollowTheLfoSyncSetting)
{
    ProcessorHarness p;
    auto* rate = p->params.lfoXRate;

    // LFO Sync is on by default, so the rate shows and parses as note lengths.
    EXPECT_EQ (rate->getText (0.5f, 50), "1/2T");
    EXPECT_NEAR (rate->getValueForText ("1/8"), 0.64f, 1.0e-6f);
    EXPECT_NEAR (rate->getValueForText ("1 bar"), 0.28f, 1.0e-6f);

    // Only the text changes with the sync: the same normalized 0.5 now reads in Hz.
    p->params.lfoSync->setValue (0.0f);
    // The free rate is 0.01 x 5000^v Hz: at 0.5 that is 0.01 x 70.7 = 0.707 Hz, and at 1.0 it is
    // 50 Hz.
    EXPECT_EQ (rate->getText (0.5f, 50), "0.707 Hz");
    EXPECT_EQ (rate->getText (1.0f, 50), "50.00 Hz");

    // 0.999 shows as 99%, so the percent is not rounded up to 100.
    EXPECT_EQ (p->params.stereoWidth->getText (0.999f, 50), "99%");
    EXPECT_EQ (p->params.tiltEq->getText (0.0f, 50), "-12.0dB");
    // Parsing goes the other way: -6 dB is a quarter of the range that starts at -12 dB.
    EXPECT_NEAR (p->params.tiltEq->getValueForText ("-6 dB"), 0.25f, 1.0e-6f);
    // Half of the pre-delay range is 250 ms, so the full range is 0.5 s, as the tail test below
    // also shows.
    EXPECT_EQ (p->params.preDelay->getText (0.5f, 50), "250 ms");
}

TEST (QuirvaleProcessor, SeveralInstancesLiveAndDieTogether)
{
    ProcessorHarness a, c;
    auto b = std::make_unique<ProcessorHarness>();
    b.reset();   // destroying one leaves the others working
    a.prepare (2, 2, 48000.0, 256);
    // A mono-in, stereo-out instance at another rate and block size runs beside the stereo one and
    // is fed two channels of noise.
    c.prepare (1, 2, 44100.0, 128);
    EXPECT_TRUE (allFinite (a.run (noise (2, 1024), 256)));
    EXPECT_TRUE (allFinite (c.run (noise (2, 1024), 128)));
    // Both live instances point to the same shared data.
    EXPECT_EQ (a->sharedData, c->sharedData);
}

//==================================================================================================
TEST (QuirvaleProcessor, PreparationSurvivesBadRatesAndBlockSizes)
{
    ProcessorHarness p;
    // Sets a valid rate first, so the bad preparations have a previous rate to keep.
    p->setPlayConfigDetails (2, 2, 44100.0, 0);

    // A zero rate is rejected, and a zero block size falls back to 256, the size the buffers are
    // then made with.
    p->prepareToPlay (0.0, 0);
    EXPECT_EQ (p->sampleRate, 44100.0);   // the previous rate is kept
    EXPECT_EQ (p->blockSize, 256);
    EXPECT_EQ (p->engineBufferA.getNumSamples(), 256);
    EXPECT_EQ (p->lfoXBuffer.getNumChannels(), 1);

    // A negative rate and block are rejected. A NaN rate with a valid block of 64 keeps 44.1 kHz
    // but takes the new block size.
    p->prepareToPlay (-48000.0, -5);
    p->prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 64);
    EXPECT_EQ (p->sampleRate, 44100.0);
    EXPECT_EQ (p->blockSize, 64);
    // Blocks of 100 after preparing for 64 must still give finite output.
    EXPECT_TRUE (allFinite (p.run (noise (2, 1000), 100)));
}

TEST (QuirvaleProcessor, PreparationLoadsTheEnvironmentOnlyWhenRateOrBlockChanges)
{
    ProcessorHarness p;
    p.prepare (2, 2, 48000.0, 256);
    // Environment 0 is loaded by the first preparation itself.
    EXPECT_EQ (p->loadedEnvironment.load(), 0);
    EXPECT_TRUE (p->engineA.isLoaded());
    EXPECT_TRUE (p->engineB.isLoaded());

    // The tail covers the loaded response and the pre-delay.
    const double tail = p->getTailLengthSeconds();
    EXPECT_GT (tail, 0.1);
    p->params.preDelay->setValue (1.0f);
    // One block is needed for the new pre-delay to reach the chain before the tail is read again:
    // 0.5 s more.
    p.step (256);
    EXPECT_NEAR (p->getTailLengthSeconds(), tail + 0.5, 1.0e-6);

    // A second identical preparation does not reload: an unloaded engine stays unloaded.
    p->engineA.markUnloaded();
    p->prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p->engineA.isLoaded());

    // A new block size alone is enough to reload, and the prepared size follows it.
    p->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (p->engineA.isLoaded());
    EXPECT_EQ (p->preparedBlockSize, 512);
}

//==================================================================================================
TEST (QuirvaleProcessor, AllLayoutsRatesAndBlockSizesGiveFiniteRepeatableOutput)
{
    struct Layout { int ins, outs; };
    const Layout layouts[] { { 1, 1 }, { 1, 2 }, { 2, 2 } };
    const double rates[] { 44100.0, 48000.0, 96000.0 };
    const int blocks[] { 1, 64, 480, 4096 };

    for (const double rate : rates)
    {
        // Two instances per rate with the same settings. The LFO is on with a morph depth, so its
        // path takes part in the comparison.
        ProcessorHarness first, second;
        first->params.lfoEnable->setValue (1.0f);
        first->params.lfoMorph->setValue (0.5f);
        second->params.lfoEnable->setValue (1.0f);
        second->params.lfoMorph->setValue (0.5f);

        for (const auto& layout : layouts)
        {
            // Prepared for 512 while the blocks below go up to 4096, so the longer blocks are
            // split internally.
            first.prepare (layout.ins, layout.outs, rate, 512);
            second.prepare (layout.ins, layout.outs, rate, 512);

            for (const int block : blocks)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (layout.ins) + "->"
                              + juce::String (layout.outs) + ", block " + juce::String (block));
                // The input has as many channels as the wider side of the layout, and at least two
                // blocks or 2048 samples.
                const auto input = noise (juce::jmax (layout.ins, layout.outs), juce::jmax (block * 2, 2048));
                const auto a = first.run (input, block);
                const auto b = second.run (input, block);

                EXPECT_TRUE (allFinite (a));
                // Only the output channels are compared, and exactly: the two instances have run
                // the same sequence, so any difference comes from state that is not repeatable.
                for (int channel = 0; channel < layout.outs; ++channel)
                    for (int i = 0; i < a.getNumSamples(); ++i)
                        ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i));
            }
        }
    }
}

TEST (QuirvaleProcessor, BlocksLongerThanPreparedRunInPreparedSizeSteps)
{
    // One processor gets blocks of 1000 after preparing for 64; its twin gets the same audio in
    // blocks of 64 (the last of each 1000 shorter), which is exactly how the long blocks are split.
    ProcessorHarness longBlocks, shortBlocks;
    longBlocks.prepare (2, 2, 48000.0, 64);
    shortBlocks.prepare (2, 2, 48000.0, 64);

    const auto input = noise (2, 5000);
    const auto a = longBlocks.run (input, 1000);

    juce::AudioBuffer<float> b (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < 5000; start += 1000)
        for (int offset = 0; offset < 1000; offset += 64)
        {
            // Each 1000-sample block is cut into 15 pieces of 64 and a last piece of 1000 - 960 =
            // 40.
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start + offset, juce::jmin (64, 1000 - offset));
            shortBlocks->processBlock (view, midi);
        }

    ASSERT_TRUE (allFinite (a));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "sample " << i;

    // Mono layouts go through the internal stereo buffer, which is also only 64 long.
    ProcessorHarness mono;
    mono.prepare (1, 2, 48000.0, 64);
    // One block of 4096 in a mono layout must not overrun the 64-sample internal buffer.
    EXPECT_TRUE (allFinite (mono.run (noise (2, 4096), 4096)));
}

// Two processors fed the same blocks and the same parameter changes give the same output bit
// for bit when one of them also gets a zero-length block before each block.
TEST (QuirvaleProcessor, ZeroLengthBlocksChangeNothing)
{
    ProcessorHarness plain, withEmpty;
    plain.prepare (2, 2, 44100.0, 256);
    withEmpty.prepare (2, 2, 44100.0, 256);
    // Seed 5 gives 200 blocks of 256 samples of noise.
    const auto input = noise (2, 256 * 200, 5);
    juce::MidiBuffer midi;

    for (int b = 0; b < 200; ++b)
    {
        // Both instances get the same parameter changes before the same block, including a bypass
        // engage and release.
        for (auto* p : { &plain, &withEmpty })
        {
            if (b == 50)
                (*p)->params.wet->setValue (0.8f);
            if (b == 90)
                (*p)->params.morph->setValue (0.1f);
            if (b == 130)
                (*p)->params.bypass->setValue (0.0f);
            if (b == 170)
                (*p)->params.bypass->setValue (1.0f);
        }

        // The zero-length block goes only to the second instance, each time before its real block.
        juce::AudioBuffer<float> empty (2, 0);
        withEmpty->processBlock (empty, midi);

        juce::AudioBuffer<float> a (2, 256), c (2, 256);
        for (int channel = 0; channel < 2; ++channel)
        {
            a.copyFrom (channel, 0, input, channel, b * 256, 256);
            c.copyFrom (channel, 0, input, channel, b * 256, 256);
        }
        plain->processBlock (a, midi);
        withEmpty->processBlock (c, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (a.getSample (channel, i), c.getSample (channel, i)) << "block " << b << " sample " << i;
    }
}

//==================================================================================================
TEST (QuirvaleProcessor, AfterTheBypassCrossfadeOutputEqualsInputBitForBit)
{
    ProcessorHarness p;
    p.prepare (2, 2, 48000.0, 256);
    // A tenth of a second of reverb, so that the bypass has a tail to fade out.
    p.run (noise (2, 4800, 1), 256);

    p->params.bypass->setValue (0.0f);
    // 48000 / 40 = 1200 samples is 25 ms; the 512 more let the fade finish.
    p.run (noise (2, 48000 / 40 + 512, 2), 256);   // the 25 ms crossfade and a little more
    EXPECT_TRUE (p->bypassFinished);

    const auto input = noise (2, 2048, 3);
    const auto output = p.run (input, 256);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i));

    // Mono in, stereo out: the input reaches both outputs unchanged.
    ProcessorHarness mono;
    mono.prepare (1, 2, 48000.0, 256);
    // Engaged before any audio, so the 4096 samples that follow finish the fade.
    mono->params.bypass->setValue (0.0f);
    mono.run (noise (2, 4096, 4), 256);
    auto monoInput = noise (2, 1024, 5);
    // Only channel 0 carries input, and both outputs must equal it.
    monoInput.clear (1, 0, 1024);
    const auto monoOutput = mono.run (monoInput, 256);
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ (monoOutput.getSample (0, i), monoInput.getSample (0, i));
        ASSERT_EQ (monoOutput.getSample (1, i), monoInput.getSample (0, i));
    }
}

//==================================================================================================
TEST (QuirvaleProcessor, ParameterValuesReachTheChainWithTheirNumbers)
{
    ProcessorHarness p;
    p.prepare (2, 2, 48000.0, 480);

    p->params.preDelay->setValue (1.0f);
    p->params.tiltEq->setValue (0.75f);
    p->params.er->setValue (0.0f);
    p->params.gestureEnable->setValue (0.0f);
    p.step (480);

    // Pre Delay at 1.0 targets 24000 samples, which is 0.5 s at 48 kHz.
    EXPECT_FLOAT_EQ (p->preDelay.delay.target, 24000.0f);
    EXPECT_EQ (p->preDelay.delay.length, 4800);
    EXPECT_DOUBLE_EQ (p->tiltLowShelf.gainDbTarget, -6.0);
    EXPECT_DOUBLE_EQ (p->tiltHighShelf.gainDbTarget, 3.0);
    // With the gesture disabled, its level glides to 0.
    EXPECT_FLOAT_EQ (p->gestureLevel.target, 0.0f);

    p->params.tiltEq->setValue (0.0f);
    p.step (480);
    // Tilt at 0 gives the low shelf +6 dB and the high shelf -12 dB; at 0.75 they were -6 dB and
    // +3 dB.
    EXPECT_DOUBLE_EQ (p->tiltLowShelf.gainDbTarget, 6.0);
    EXPECT_DOUBLE_EQ (p->tiltHighShelf.gainDbTarget, -12.0);

    // The space follows the environment; "NA" items keep it.
    p->params.environment->setValue (choiceValue (5, 32));
    p.step (480);
    // Choice 5 selects space 2; choice 9 is an "NA" item and leaves the space at 2.
    EXPECT_EQ (p->currentSpace.load(), 2);
    p->params.environment->setValue (choiceValue (9, 32));
    p.step (480);
    EXPECT_EQ (p->currentSpace.load(), 2);
}

TEST (QuirvaleProcessor, ListenerPositionFollowsTheParameters)
{
    ProcessorHarness p;
    // The room is not inverted, either in the processor or in its geometry.
    p->invertedRoom = p->roomGeometry.invertedRoom = false;
    p->params.positionX->setValue (0.0f);   // set before preparation, as a restored state would
    p.prepare (2, 2, 48000.0, 480);

    // The mapped position is already set by the preparation, before any block has run.
    EXPECT_NEAR (p->mappedX, 3.9521f, 1.0e-4f);
    // 20 blocks of 480 samples, 0.2 s, for the listener stage to take up the position.
    for (int i = 0; i < 20; ++i)
        p.step (480);

    // Hard to the right: the right ear is louder and nearer.
    EXPECT_GT (p->roomGeometry.gainRightSmoother.getTargetValue(), 1.3f);
    EXPECT_LT (p->roomGeometry.gainLeftSmoother.getTargetValue(), 0.05f);
    EXPECT_LT (p->roomGeometry.delayRightSmoother.getTargetValue(), p->roomGeometry.delayLeftSmoother.getTargetValue());
}

TEST (QuirvaleProcessor, SwitchingTheLfoMidCycleMovesItsTargetsWithoutAStep)
{
    // The LFO is switched on, off, and on again where its cycle has it far from the parameters;
    // the target it moves glides between the two. The signal's own largest step is measured with
    // the LFO off, before the first switch.
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    using Depth = torvix::TorvixParameterFloat* QuirvaleProcessor::Parameters::*;
    // The member pointer picks which LFO depth parameter a case sets.
    struct Case { const char* name; Depth depth; float value; };
    const Case cases[] { { "LFO X", &QuirvaleProcessor::Parameters::lfoX, 1.0f },
                         { "LFO X", &QuirvaleProcessor::Parameters::lfoX, 0.2f },
                         { "LFO Morph", &QuirvaleProcessor::Parameters::lfoMorph, 1.0f },
                         { "LFO Width", &QuirvaleProcessor::Parameters::lfoWidth, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.name << " " << c.value);
        ProcessorHarness p;
        p->params.dry->setValue (0.0f);
        (p->params.*c.depth)->setValue (c.value);
        p.prepare (2, 2, rate, block);

        auto output = sine220 (240 * block, rate);   // 2.4 s: on at 0.5 s, off at 1.37 s, on at 1.71 s
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += block)
        {
            // The LFO goes on at block 50 (0.5 s), off at block 137 and on again at block 171.
            if (start == 50 * block || start == 171 * block)
                p->params.lfoEnable->setValue (1.0f);
            if (start == 137 * block)
                p->params.lfoEnable->setValue (0.0f);

            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, block);
            p->processBlock (view, midi);
        }

        // The reference is blocks 25 to 50, 0.25 s to 0.5 s, while the LFO is still off.
        const float own = largestStep (output, 25 * block, 50 * block);
        EXPECT_LE (largestStep (output, 50 * block, output.getNumSamples()), 2.0f * own) << "own " << own;
    }
}

TEST (QuirvaleProcessor, OnceSwitchedOnTheLfoMovesItsTargetsAsIfItHadAlwaysBeenOn)
{
    // Two processors at the same playing transport, so their LFOs keep the same phase: one with
    // the LFO on throughout, one that switches it off for 0.3 s. After the 0.1 s glide back onto
    // the LFO both place the source, morph and width alike, over the LFO's whole sweep.
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    ProcessorHarness always, later;
    // A playing transport at 120 BPM whose time is set before each block, so both LFOs take the
    // same phase from it.
    FixedPlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (120.0);

    for (auto* p : { &always, &later })
    {
        (*p)->params.lfoX->setValue (1.0f);
        (*p)->params.lfoY->setValue (0.5f);
        (*p)->params.lfoMorph->setValue (1.0f);
        (*p)->params.lfoWidth->setValue (1.0f);
        (*p)->params.lfoEnable->setValue (1.0f);
        (*p)->setPlayHead (&head);
        p->prepare (2, 2, rate, block);
    }

    auto first = sine220 (200 * block, rate), second = first;   // 2 s
    juce::MidiBuffer midi;
    float nearest = 1000.0f, farthest = 0.0f;

    for (int start = 0, index = 0; start < first.getNumSamples(); start += block, ++index)
    {
        head.info.setTimeInSeconds (start / rate);
        // Only the second instance switches: off at block 50 and back on at block 80, 0.3 s later.
        if (index == 50 || index == 80)
            later->params.lfoEnable->setValue (index == 80 ? 1.0f : 0.0f);

        juce::AudioBuffer<float> a (first.getArrayOfWritePointers(), 2, start, block);
        juce::AudioBuffer<float> b (second.getArrayOfWritePointers(), 2, start, block);
        always->processBlock (a, midi);
        later->processBlock (b, midi);

        // From block 92 on, 0.12 s after the switch back on, past the 0.1 s glide.
        if (index >= 92)
        {
            nearest = juce::jmin (nearest, later->roomGeometry.applied.delayLeft);
            farthest = juce::jmax (farthest, later->roomGeometry.applied.delayLeft);
        }
    }

    for (auto* p : { &always, &later })
        (*p)->setPlayHead (nullptr);

    // Both outputs must match within 1e-4 from there on, on both channels.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 92 * block; i < first.getNumSamples(); ++i)
            ASSERT_NEAR (second.getSample (channel, i), first.getSample (channel, i), 1.0e-4f) << channel << " " << i;

    EXPECT_LT (nearest, 30.0f);    // samples: close to the left ear
    EXPECT_GT (farthest, 500.0f);  // at the room's right side
}

//==================================================================================================
TEST (QuirvaleProcessor, WatchdogActsAtTheSixthIdleTickThenEveryEleventh)
{
    ProcessorHarness p;
    p.prepare (2, 2, 48000.0, 256);
    p->stopTimer (3);   // ticks are driven by hand below

    std::vector<int> actions;
    for (int tick = 1; tick <= 30; ++tick)
    {
        // A call with id 3 is one idle tick. The watchdog acts by starting timer 1, which is
        // stopped again so that the next action shows.
        p->timerCallback (3);
        if (p->isTimerRunning (1))
        {
            actions.push_back (tick);
            p->stopTimer (1);
        }
        // The count restarts after tick 20: 6 idle ticks later is tick 26, not tick 28.
        if (tick == 20)
            p.step (256);   // a block restarts the count
    }

    // First at tick 6, then 11 later at 17, then at 26 after the restart.
    EXPECT_EQ (actions, (std::vector<int> { 6, 17, 26 }));
}

TEST (QuirvaleProcessor, IdleReloadRepeatsOnlyWhatIsMissing)
{
    ProcessorHarness p;
    p.prepare (2, 2, 48000.0, 256);
    p->stopTimer (3);

    // Nothing missing: the engines are left alone.
    p->timerCallback (1);
    EXPECT_TRUE (p->engineA.isLoaded());
    EXPECT_EQ (p->loadedEnvironment.load(), 0);

    // A load that did not take effect is repeated.
    p->engineA.markUnloaded();
    p->engineB.markUnloaded();
    // -1 means no environment is loaded, so the reload must load one again.
    p->loadedEnvironment = -1;
    p->timerCallback (1);
    EXPECT_TRUE (p->engineA.isLoaded());
    EXPECT_TRUE (p->engineB.isLoaded());
    EXPECT_EQ (p->loadedEnvironment.load(), 0);
}

//==================================================================================================
TEST (QuirvaleProcessor, DestructionDuringAnEnvironmentLoadReturnsWithinTheTimeOuts)
{
    auto p = std::make_unique<ProcessorHarness>();
    p->prepare (2, 2, 48000.0, 256);
    (*p)->params.environment->setValue (choiceValue (4, 32));

    // Run the switch up to the load on the loader thread, then destroy at once.
    for (int i = 0; i < 200 && (**p).environmentLoader.getSwitchState() != 3; ++i)
        p->step (256);
    ASSERT_EQ ((**p).environmentLoader.getSwitchState(), 3);

    const auto start = std::chrono::steady_clock::now();
    // The destructor must wait out or abandon the load within the bound below.
    p.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (9));
}

//==================================================================================================
TEST (QuirvaleProcessor, SettingsLoadRendersPicturesWithoutTouchingAnotherEditorsCallback)
{
    // The settings are written under a temporary data home, and the processor reads them from
    // there.
    TemporaryDataHome home;
    torvix::GlobalSettings settings ("Quirvale", "Orvalis");
    settings.setGlobalBool ("OV-pn1", false, true);
    settings.setGlobalBool ("OV-LHMouse", true, true);
    settings.setDouble ("Brightness", 0.8, true);   // clamped to 0.5
    settings.setDouble ("WindowSize", 3.0, true);   // clamped to 2
    settings.setBool ("LoadIRinAudioThread", true, true);

    // Another instance's editor has asked for a render and waits for its callback.
    auto shared = SharedData::getInstance();
    bool called = false;
    // A callback set by another instance's editor. Constructing this processor renders the
    // pictures but must neither call nor replace it.
    shared->onPicturesRendered = [&called] { called = true; };

    // The constructor reads the settings: Brightness and WindowSize come back clamped, and the
    // booleans come back as stored.
    QuirvaleProcessor p;
    EXPECT_FLOAT_EQ (p.brightness, 0.5f);
    EXPECT_DOUBLE_EQ (p.windowScale, 2.0);
    EXPECT_TRUE (p.leftHandedMouse);
    EXPECT_TRUE (p.loadIrInAudioThread);
    EXPECT_TRUE (p.invertedRoom);
    EXPECT_TRUE (static_cast<bool> (shared->onPicturesRendered));
    EXPECT_FALSE (called);
    shared->onPicturesRendered = nullptr;
}

TEST (QuirvaleProcessor, CreatesItsEditor)
{
    ProcessorHarness p;
    ASSERT_TRUE (p->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    ASSERT_NE (editor, nullptr);
    // The editor must refer to this processor, and it is destroyed before the processor.
    EXPECT_EQ (&editor->processor, p.processor.get());
    editor.reset();
}

TEST (QuirvaleProcessor, TempoSyncedAndFreeLfoRatesReachTheLfos)
{
    // The LFOs run at a quarter of the rate; the rate is read from the phase step over one block
    // once the rate glide has ended.
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    ProcessorHarness p;
    p->params.lfoEnable->setValue (1.0f);
    p.prepare (2, 2, rate, block);

    // Runs 1 s so that the rate glide ends, then reads the phase advance over one block. Adding 2
    // pi before the fmod keeps a wrapped advance positive. With blocks of 480 at 48 kHz, (0.25 x
    // 48000) / 120 = 100 blocks a second, so 0.015 of a cycle per block is 1.5 Hz.
    const auto measuredHz = [&] (ShapeLfo& lfo)
    {
        p.run (noise (2, (int) rate), block);
        const double before = lfo.getPhase();
        p.step (block);
        const double advance = std::fmod (lfo.getPhase() - before + juce::MathConstants<double>::twoPi,
                                          juce::MathConstants<double>::twoPi);
        return advance / juce::MathConstants<double>::twoPi * (0.25 * rate) / (block / 4);
    };

    // Synced without a host tempo: 120 BPM, rate value 0.5 is a cycle of 80, so 1.5 Hz.
    EXPECT_NEAR (measuredHz (p->lfoX), 1.5, 1.0e-6);

    // A head that gives only 90 BPM sets the synced rate: 90 / 80 = 1.125 Hz.
    FixedPlayHead head;
    head.info.setBpm (90.0);
    p->setPlayHead (&head);
    EXPECT_NEAR (measuredHz (p->lfoX), 90.0 / 80.0, 1.0e-6);
    p->setPlayHead (nullptr);

    // Free: 0.01 x 5000^v Hz.
    p->params.lfoSync->setValue (0.0f);
    p->params.lfoYRate->setValue (0.25f);
    // ln 5000 = 8.517193 and ln 0.01 = -4.6051702, so this is 0.01 x 5000^0.25, about 0.084 Hz.
    EXPECT_NEAR (measuredHz (p->lfoY), std::exp (8.517193 * 0.25 - 4.6051702), 1.0e-5);
}

TEST (QuirvaleProcessor, TheProcessedPathIsAtFullLevelFromTheFirstBlock)
{
    // "NA" loads nothing, so the processed path carries the input itself (x 0.9, erf-saturated,
    // placed by the listener stage); it must not start from silence.
    ProcessorHarness p;
    // Environment at 1.0 is "NA".
    p->params.environment->setValue (1.0f);
    p.prepare (2, 2, 48000.0, 480);

    const auto input = noise (2, 480, 11, 0.1f);
    const auto output = p.run (input, 480);
    // Skipping the first 200 samples, each channel must carry at least half the input's RMS.
    EXPECT_GT (output.getRMSLevel (0, 200, 280), 0.5f * input.getRMSLevel (0, 200, 280));
    EXPECT_GT (output.getRMSLevel (1, 200, 280), 0.5f * input.getRMSLevel (1, 200, 280));
}
