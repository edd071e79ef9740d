// Helpers for the QuirvaleProcessor tests: a JUCE GUI initialiser for the whole test program, a
// processor built in a temporary data folder with the notification fetch switched off, and
// buffers of deterministic noise.
#pragma once

// GoogleTest before the JUCE GUI headers, whose X11 macros (None, Bool) break it.
#include <gtest/gtest.h>

#include "GlobalSettings.h"
#include "QuirvaleProcessor.h"
#include "TemporaryDataHome.h"
#include "TestAudioFiles.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override    { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

inline const ::testing::Environment* const juceGuiEnvironment = ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment);

/** Keeps the process-wide shared data that a test's first harness built until the test ends, so
    that its pictures are decoded once per test and not once per processor: a test that renders
    through many processors would otherwise spend most of its time decoding them again. */
struct SharedDataKeeper : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override { kept.reset(); }
    static inline std::shared_ptr<SharedData> kept;
};

inline const bool sharedDataKeeperInstalled = (::testing::UnitTest::GetInstance()->listeners().Append (new SharedDataKeeper), true);

/** A processor in its own temporary data folder, never reaching the network. */
struct ProcessorHarness
{
    TemporaryDataHome home;
    std::unique_ptr<QuirvaleProcessor> processor;

    ProcessorHarness()
    {
        torvix::GlobalSettings settings ("Quirvale", "Orvalis");
        settings.setGlobalBool ("OV-pn1", false, true);
        processor = std::make_unique<QuirvaleProcessor>();
        SharedDataKeeper::kept = processor->sharedData;
        seed (*processor);
    }

    ~ProcessorHarness() { processor.reset(); }

    QuirvaleProcessor& operator*() const noexcept { return *processor; }
    QuirvaleProcessor* operator->() const noexcept { return processor.get(); }

    /** Fixes the random generators that are seeded from the clock, so two processors given the
        same input produce the same output. */
    static void seed (QuirvaleProcessor& p)
    {
        p.driftLfoLeft.setRandomSeed (1);
        p.driftLfoRight.setRandomSeed (2);
        p.lfoX.setRandomSeed (3);
        p.lfoY.setRandomSeed (4);
        p.driftRandom.setSeed (5);
    }

    /** Sets the layout (1->1, 1->2 or 2->2) and prepares. */
    void prepare (int ins, int outs, double rate, int block)
    {
        processor->setPlayConfigDetails (ins, outs, rate, block);
        processor->prepareToPlay (rate, block);
    }

    /** Processes `input` in blocks of `block` samples (a copy; returns the result). */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int block)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += block)
        {
            const int length = juce::jmin (block, output.getNumSamples() - start);
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            processor->processBlock (view, midi);
        }

        return output;
    }

    /** Processes one block of silence, to step the state machines. */
    void step (int numSamples)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(),
                                                     processor->getTotalNumOutputChannels()), numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
};

/** Writes a gesture file, a 50 ms knock, to the samples folder and rescans, so that a processor
    built in a harness and prepared afterwards loads it as its first gesture. */
inline void addGestureFile (QuirvaleProcessor& p, double rate)
{
    torvix::GlobalSettings settings ("Quirvale", "Orvalis");
    EXPECT_TRUE (testfiles::writeWav (settings.getSamplesFolder().getChildFile ("Knock.wav"), 1, (int) (0.05 * rate), rate,
                                      [rate] (int, int i) { return 0.5f * std::exp (-(float) i / (float) (0.008 * rate)); }));
    p.scanGestureFiles (true);
    EXPECT_EQ (p.gestureEntries.size(), 1);
}

/** Deterministic noise at a moderate level in every channel. */
inline juce::AudioBuffer<float> noise (int channels, int numSamples, juce::int64 seed = 42, float level = 0.3f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

/** A play head that reports whatever `info` holds. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** A 220 Hz sine of amplitude 0.3; the right channel lags the left by `rightLag` radians. */
inline juce::AudioBuffer<float> sine220 (int numSamples, double rate, double rightLag = 0.0)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    const double w = juce::MathConstants<double>::twoPi * 220.0 / rate;

    for (int i = 0; i < numSamples; ++i)
    {
        buffer.setSample (0, i, (float) (0.3 * std::sin (w * i)));
        buffer.setSample (1, i, (float) (0.3 * std::sin (w * i - rightLag)));
    }

    return buffer;
}

/** The largest change from one sample to the next in either channel over [from, to). */
inline float largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float largest = 0.0f;

    for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
        for (int i = juce::jmax (1, from); i < to; ++i)
            largest = juce::jmax (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));

    return largest;
}

/** Sets a parameter's normalised value as the host would. */
inline void setNormalised (juce::AudioProcessorParameter* parameter, float value)
{
    parameter->setValue (value);
}

/** The normalised value of item `index` of a choice with `items` items. */
inline float choiceValue (int index, int items) { return (float) index / (float) (items - 1); }

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}
