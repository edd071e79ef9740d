// A small stand-in for the product's processor: stereo "Input"/"Output" buses, four
// parameters of the kinds the product uses (choice, float, bool), XML state in JUCE's binary
// wrapper under "Quirvale_SETTINGS", and a resizable editor of ratio 2:1. It records what the
// bridge does to it. Created through createPluginFilter by the bridge under test.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostStopListener.h"

#include <atomic>
#include <functional>
#include <vector>

class MockProcessor final : public juce::AudioProcessor, public HostStopListener
{
public:
    MockProcessor();
    ~MockProcessor() override;

    // The most recently built instance, or null once it is deleted.
    static MockProcessor* lastCreated;
    static bool builtForClap;   // what clap_properties said while the last one was built
    static bool nextAcceptsMidi; // whether the next one built takes MIDI (declares a note port)
    static juce::StringArray threadsFailingNextBuild;   // reported by the next one built as not started

    juce::AudioParameterChoice* environment;
    juce::AudioParameterFloat* wet;
    juce::AudioParameterBool* bypass;
    juce::AudioParameterFloat* preDelay;

    // Records.
    std::vector<double> preparedRates;
    std::vector<int> preparedBlockSizes;
    int processCalls = 0;
    float wetAtLastProcess = -1.0f;
    int channelsAtLastProcess = -1;
    std::vector<int> midiPositionsAtLastProcess;
    juce::Optional<juce::AudioPlayHead::PositionInfo> positionAtLastProcess;
    int setStateCalls = 0;
    int resetCalls = 0;
    std::atomic<int> hostStoppedCalls { 0 };
    std::atomic<double> tailSeconds { 0.0 };
    std::function<void (juce::AudioBuffer<float>&)> onProcess;
    const bool midiInput = nextAcceptsMidi;

    const juce::String getName() const override { return "Quirvale"; }
    void prepareToPlay (double rate, int blockSize) override;
    void releaseResources() override {}
    void reset() override { ++resetCalls; }
    void hostStopped() noexcept override { ++hostStoppedCalls; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    double getTailLengthSeconds() const override { return tailSeconds.load(); }
    bool acceptsMidi() const override { return midiInput; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;
};

// The mock's editor: 1000 x 500 at scale 1, resizable from 500 x 250 to 2000 x 1000 at 2:1,
// painted in one opaque colour.
class MockEditor final : public juce::AudioProcessorEditor
{
public:
    explicit MockEditor (MockProcessor& processor);
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkblue); }
};
