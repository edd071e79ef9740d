// The framework's base for an audio-effect processor: fixes the channel layouts (mono to mono,
// mono to stereo, stereo to stereo), the name, no MIDI, no tail, one program and an editor, and
// adds a 25 ms ramped bypass that crossfades between the processed signal and a dry copy. It also
// holds the state the product's processing, state handling and editor share.
//
// Threading: the overrides are JUCE's and run where JUCE calls them. setBypassed and
// applyBypassCrossfade run on the audio thread (setBypassed also on the message thread while
// no audio runs, from the watchdog); the bypass fields are plain, unlocked. `parametersChanged`
// and `idleTicks` cross threads as atomics. The settings mirror is written at construction and
// by the editor on the message thread.
// Ownership: everything by value; juce::AudioProcessor is a virtual base, so the most-derived
// class constructs it, e.g. `juce::AudioProcessor (TorvixProcessor::defaultBuses())`.
#pragma once

#include "GainRamp.h"
#include "GlobalSettings.h"
#include "LinearRamp.h"
#include "StereoBufferOps.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class TorvixProcessor : public virtual juce::AudioProcessor
{
public:
    TorvixProcessor();
    ~TorvixProcessor() override;

    // One stereo input bus "Input" and one stereo output bus "Output", enabled.
    static BusesProperties defaultBuses();

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    const juce::String getName() const override { return "Quirvale"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return true; }

    /** Starts the crossfade into (true) or out of (false) bypass; a repeated value changes
        nothing, a reversal carries on from the gains the crossfade has reached. [audio], or
        [message] while no audio runs */
    virtual void setBypassed (bool shouldBypass);

    /** Sets the four bypass ramps to a 25 ms crossfade at the rate and leaves them complete.
        [message] during preparation, or while no block can run */
    void prepareBypass (double newSampleRate) noexcept;

    /** The crossfade at the end of the chain: mixes `processed` and `dry` (channels 0 and 1) as
        the bypass state says, sets bypassFinished once fully bypassed. [audio] */
    void applyBypassCrossfade (juce::AudioBuffer<float>& processed, juce::AudioBuffer<float>& dry,
                               int numSamples) noexcept;

    //==============================================================================================
    bool bypassRequested = false;   // the last value given to setBypassed
    GainRamp wetFadeIn  { 1.0f / 441.0f, 1.0f, 0.0f, 0 };
    GainRamp dryFadeIn  { 1.0f / 441.0f, 1.0f, 0.0f, 0 };
    GainRamp wetFadeOut { 1.0f / 441.0f, 0.0f, 0.0f, 1 };
    GainRamp dryFadeOut { 1.0f / 441.0f, 0.0f, 0.0f, 1 };
    bool bypassed = false;          // the state the crossfade goes to
    bool bypassFinished = false;    // the crossfade into bypass has completed
    StereoBufferOps stereoOps;

    juce::String currentPresetPath;               // preset last loaded or saved; empty for the init preset

    // Settings mirror, read and written by the editor.
    double windowScale = 1.0;       // 0.5..2
    float brightness = 0.0f;        // -0.5..0.5
    float contrast = 0.0f;          // -0.5..0.5

    std::atomic<int> idleTicks { 0 };   // watchdog ticks since the last processed block

    // Gain on the incoming signal, dipped and raised around state loads.
    LinearRamp stateLoadFade { 0.01f, 441 };

    juce::StringArray lockedParameters;           // names of the locked parameters
    juce::String lockedParametersText;            // the same joined by "|"

    double sampleRate = 44100.0;          // of the last preparation
    int blockSize = 256;                  // maximum block size of the last preparation
    double preparedSampleRate = 22050.123;   // rate of the last environment load by a preparation; never a real rate
    int preparedBlockSize = 542;

    juce::AudioBuffer<float> stereoBuffer;   // stereo work buffer for mono layouts
    juce::AudioBuffer<float> dryBuffer;      // dry copy of the block

    std::atomic<bool> parametersChanged { false };   // set by the parameters' callback, taken by the audio thread

    int editorRefreshInterval = 55;       // ms
    bool leftHandedMouse = false;         // maker-wide "OV-LHMouse"
    bool accelerateGUI = false;           // maker-wide "OV-AccelerateGUI"
    int stateSaveCount = 0;               // host-state save counter
    juce::PluginHostType::HostType hostType;

    torvix::GlobalSettings globalSettings { "Quirvale", "Orvalis" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixProcessor)
};
