// QuirvaleProcessor: the plug-in's audio processor. One instance per plug-in instance, created by
// createPluginFilter and destroyed by the host bridge after the editor.
//
// Threads:
//  - message thread: construction, destruction, prepareToPlay, the timers (watchdog id 3, reload
//    id 1), state/presets/clipboard, createEditor, the gesture scan.
//  - audio thread: processBlock, reset, the environment switch and (with "LoadIRinAudioThread")
//    environment loads; updateDspFromParameters after a parameter change.
//  - "EnvironmentIRThread" (environmentLoader): loadEnvironment during a switch.
//  - "ConvolverIRloaderThread" (gestureLoader): gesture file loads.
// Every worker (the two loaders, each engine's rebuild worker and far-tail threads) is started at
// construction and waits for work. The audio thread posts to them and, in real time, waits only
// for a far-tail job it handed over a tail block earlier (and for the loads it makes itself with
// "LoadIRinAudioThread"); offline it also waits for loads and rebuilds. Once the bypass has faded
// the reverb out, the chain's histories are cleared piece by piece over the silent blocks that
// follow, a convolver whose far-tail job still runs left for a later block; a release that comes
// before that is done finishes it at once, waiting for such a job only then. For a worker that
// cannot be started see FailedThreadStart.h.
// The audio path takes no lock. The watchdog, the idle reload and a state load into a resting
// instance touch DSP and engine state only while they hold `audioGate`, an atomic that
// processBlock and reset also take: each side only tries it. The message thread skips its work
// when a block is running; a block that finds the gate taken outputs the dry path (input x Dry,
// or the input unchanged while bypassed) and leaves engines and chain alone, and a reset that
// finds it taken is done by the next block that takes it.
// A block longer than the prepared size runs through the chain in pieces of the prepared size.
//
// Ownership: the parameters belong to juce::AudioProcessor; every other member is owned by value,
// except sharedData (process-wide, shared) and lookAndFeel (owned pointer).
#pragma once

// juce_dsp before any header that brings in the X11 headers, whose `None` macro breaks it.
#include <juce_dsp/juce_dsp.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

#include "BiquadFilter.h"
#include "ConvolverEngine.h"
#include "ConvolverIRloader.h"
#include "EnvironmentLoader.h"
#include "GainRamp.h"
#include "GestureCompressor.h"
#include "GestureEntry.h"
#include "HostStopListener.h"
#include "LinearRamp.h"
#include "PluginNotifications.h"
#include "PreDelayLine.h"
#include "RoomGeometry.h"
#include "ShapeLfo.h"
#include "SharedData.h"
#include "TorvixLookAndFeel.h"
#include "TorvixParameterBool.h"
#include "TorvixParameterChoice.h"
#include "TorvixParameterFloat.h"
#include "TorvixProcessor.h"
#include "WavetableLfo.h"

class QuirvaleProcessor : public TorvixProcessor, public juce::MultiTimer, public HostStopListener
{
public:
    QuirvaleProcessor();                               // [message]
    ~QuirvaleProcessor() override;                     // [message]

    //==============================================================================================
    bool hasEditor() const override { return true; }

    /** Larger host blocks run through the chain in pieces of at most this many samples, so a huge
        announced maximum costs neither time nor memory at preparation. */
    static constexpr int maxPreparedBlockSize = 8192;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override; // [message]
    void releaseResources() override {}
    /** Clears every piece of the chain's audio history (delay lines, filters, convolvers, the
        compressor) at once, so nothing that came in before reaches the output afterwards; this
        also completes a clearing that a bypass has spread over its blocks. While the message
        thread holds the engines, the next block does it instead. [audio] [message] */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;           // [audio]
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {} // [audio]
    /** The host stopped processing or deactivated: a state loaded from now until the next block
        completes its loads at once. [audio] (stop_processing) or [message] (deactivate) */
    void hostStopped() noexcept override { hostHasStopped.store (true); }

    /** The reverb's tail: the longest loaded environment response plus the pre-delay; 0 when no
        environment is loaded. Reads two atomics. [any] */
    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;                                 // [message]

    void getStateInformation (juce::MemoryBlock& destData) override;                    // [message]
    void setStateInformation (const void* data, int sizeInBytes) override;              // [message]

    void timerCallback (int timerId) override;         // [message]

    //==============================================================================================
    // Signal chain (QuirvaleProcessorChain.cpp)

    /** Runs the chain in place on channels 0 and 1; numSamples must not exceed the prepared block
        size. [audio] */
    void processStereoBlock (juce::AudioBuffer<float>& buffer, int numSamples);

    /** Recomputes the values the chain takes from the parameters once per change.
        [audio], or [message] while audio is idle (preparation, watchdog). */
    void updateDspFromParameters();

    /** Sizes the chain's work buffers; grows them only when needed. [message] */
    void prepareBuffers (int maximumBlockSize);

    //==============================================================================================
    // Environment switch (QuirvaleProcessorEnvironment.cpp)

    /** One step of the environment switch state machine, once per block. [audio] */
    void handleEnvironmentChange (int numSamples);

    /** The host renders offline (or in real time again): loads and rebuilds then complete
        inside the block that needs them. [message] (or any thread the host uses) */
    void setNonRealtime (bool isNonRealtime) noexcept override;

    /** Loads both environment engines for an index (above 5: unloads them).
        [any] loader thread, audio thread ("LoadIRinAudioThread"), or message thread while idle. */
    void loadEnvironment (int index, bool force);

    /** Finishes now, on this thread, every load and rebuild that the parameters ask for: the
        environment and gesture switches and the engines' reshaping. [message] holding the gate */
    void completePendingLoads();

    /** After a state load: when no audio flows, completes the loads it asked for, so the first
        block after it already sounds as restored. While blocks come it returns at the next one;
        right after the last block it waits a few announced block periods to see whether more
        come, unless the host has said that it stopped. Blocks that come while it loads keep the
        load's dip and fade-in. [message] */
    void completeLoadsIfAudioRests();

    /** True while the host sends blocks: the last one reached the chain within three block
        periods, or a quarter second when that is longer. Takes no wait. [message] */
    bool isAudioFlowing() const noexcept;

    /** Reads "OV-LHMouse", "OV-AccelerateGUI", "WindowSize", "Brightness", "Contrast",
        "LoadIRinAudioThread" and "InvertedRoom" into the members. [message] */
    void loadGlobalSettings();

    //==============================================================================================
    // State, presets and gesture files (QuirvaleProcessorState.cpp)
    juce::XmlElement createStateXml();                                    // [message]
    void applyStateXml (const juce::XmlElement* element, bool respectLocks); // [message]
    void copyStateToClipboard();                                          // [message]
    void pasteStateFromClipboard();                                       // [message]
    juce::Result savePreset (const juce::File& file);                     // [message]
    /** False (and nothing changed) when the file is missing, empty, unreadable, not a preset
        of this product; the preset path is set only on success. [message] */
    bool loadPreset (const juce::String& path);
    void loadInitPreset();                                                // [message]
    void scanGestureFiles (bool updateChoices, bool unused = false);      // [message]
    void loadGestureFile (int index);                                     // [worker] / [audio] / [message]
    void selectGesturePicture();                                          // [audio]

    /** Takes up a dip or fade-in posted by applyStateXml; call once at the start of each block,
        before stateLoadFade is stepped. [audio] */
    void takeStateLoadFadeRequest() noexcept;
    /** Hands the picture chosen by the last gesture switch to gesturePicture; call from a
        message-thread timer. [message] */
    void publishPendingGesturePicture();

    enum StateLoadFadeRequest { noFadeRequest = 0, muteRequest = 1, fadeInRequest = 2 };
    std::atomic<int> stateLoadFadeRequest { noFadeRequest }; // posted [message], taken [audio]
    std::atomic<int> pendingGesturePicture { -1 };           // entry index from the swap job, -1 none
    std::atomic<juce::uint32> blocksTurnedAway { 0 };        // blocks that found the gate taken and played dry
    juce::SpinLock gestureEntriesLock;                       // held while a rescan replaces gestureEntries
                                                             // and while a load job reads an entry
    // End of state, presets and gesture files

    //==============================================================================================
    // The 27 parameters, owned by juce::AudioProcessor (declaration order as the chain reads them).
    struct Parameters
    {
        torvix::TorvixParameterChoice* environment = nullptr;
        torvix::TorvixParameterFloat* positionX = nullptr;
        torvix::TorvixParameterFloat* positionY = nullptr;
        torvix::TorvixParameterFloat* morph = nullptr;
        torvix::TorvixParameterFloat* stereoWidth = nullptr;
        torvix::TorvixParameterBool* midSide = nullptr;
        torvix::TorvixParameterFloat* preDelay = nullptr;
        torvix::TorvixParameterFloat* tiltEq = nullptr;
        torvix::TorvixParameterFloat* er = nullptr;
        torvix::TorvixParameterFloat* decay = nullptr;
        torvix::TorvixParameterChoice* gestureType = nullptr;
        torvix::TorvixParameterBool* gestureEnable = nullptr;
        torvix::TorvixParameterFloat* gestureMix = nullptr;
        torvix::TorvixParameterFloat* gestureCompressor = nullptr;
        torvix::TorvixParameterFloat* dry = nullptr;
        torvix::TorvixParameterFloat* wet = nullptr;
        torvix::TorvixParameterBool* softClip = nullptr;
        torvix::TorvixParameterFloat* lfoXRate = nullptr;
        torvix::TorvixParameterFloat* lfoYRate = nullptr;
        torvix::TorvixParameterFloat* lfoPhase = nullptr;
        torvix::TorvixParameterFloat* lfoX = nullptr;
        torvix::TorvixParameterFloat* lfoY = nullptr;
        torvix::TorvixParameterFloat* lfoMorph = nullptr;
        torvix::TorvixParameterFloat* lfoWidth = nullptr;
        torvix::TorvixParameterBool* lfoSync = nullptr;
        torvix::TorvixParameterBool* lfoEnable = nullptr;
        torvix::TorvixParameterBool* bypass = nullptr;
    };
    Parameters params;

    bool invertedRoom = true;

    ShapeLfo lfoX, lfoY;
    juce::AudioBuffer<float> lfoXBuffer, lfoYBuffer;

    // Listener position from the parameters (metres) and after LFO modulation (0..1); the
    // modulated values and the morph/width below are written by the audio thread and read by the
    // editor. Morph and width are the values the chain applied last, with or without the LFO.
    float mappedX = 0.5f, mappedY = 1.0f;
    std::atomic<float> modulatedX { 0.5f }, modulatedY { 1.0f };
    std::atomic<float> currentMorph { 1.0f }, currentWidthModulation { 1.0f };
    // True when the last block ran the LFOs, so that the four values above move with them; false
    // with the LFO off and while bypassed (the chain stops before the LFOs).
    std::atomic<bool> modulationLive { false };

    // Morph's or width's hand-over between its parameter and the LFO: when the LFO is switched on
    // or off, or its path moves, the value glides over 0.1 s from where it was onto its new
    // source. [audio]
    struct LfoHandOver
    {
        LinearRamp share { 1.0f, 0 };   // 0 to 1 over the glide
        float from = 0.0f;              // the value when the glide started
        bool lfoOn = false;             // the LFO state the present source belongs to

        void follow (bool on, float value) noexcept
        {
            if (on == lfoOn)
                return;

            lfoOn = on;
            glideFrom (value);
        }

        void glideFrom (float value) noexcept
        {
            from = value;
            share.jumpTo (0.0f);
            share.setTarget (1.0f);
        }

        float next (float source) noexcept
        {
            return share.isRunning() ? from + share.getNextValue() * (source - from) : source;
        }
    };
    LfoHandOver morphHandOver, widthHandOver;

    RoomGeometry roomGeometry;

    bool loadIrInAudioThread = false;   // the setting "LoadIRinAudioThread"

    int environmentCount = 1;

    torvix::ConvolverEngine engineA, engineB;
    std::atomic<int> loadedEnvironment { -1 };   // recorded only after a successful load
    torvix::Running<EnvironmentLoader> environmentLoader { *this };   // the environment switch

    std::atomic<int> currentSpace { 0 };         // 0..2, read by the editor's space panel

    juce::AudioBuffer<float> engineBufferA, engineBufferB, gestureBuffer;
    juce::AudioBuffer<float> midSideBlend;   // "Mid Side"'s smoothed value per sample of a block
    BiquadFilter tiltLowShelf, tiltHighShelf;

    torvix::Running<torvix::ConvolverIRloader> gestureLoader;
    LinearRamp gestureLevel;
    juce::Array<GestureEntry> gestureEntries;
    juce::StringArray gestureCategories;
    juce::StringArray gestureNames;
    int gestureNameMinimum = 200;
    juce::Image gesturePicture;
    bool gesturePictureChanged = true;

    PreDelayLine preDelay;

    juce::OwnedArray<juce::dsp::Oversampling<float>> oversamplers;
    int selectedOversampler = 0;

    GestureCompressor gestureCompressor;

    float outputGain = 1.0f;
    juce::Random driftRandom;
    WavetableLfo driftLfoLeft, driftLfoRight;
    LinearRamp driftGainLeft, driftGainRight, driftDepth;

    torvix::PluginNotifications notifications;
    std::unique_ptr<torvix::TorvixLookAndFeel> lookAndFeel;
    std::shared_ptr<SharedData> sharedData;

private:
    friend class EnvironmentLoader;

    enum GateOwner { gateFree = 0, gateAudio = 1, gateMessageThread = 2 };

    void resetHistories() noexcept;                // reset()'s work, holding the gate
    /** Clears the chain's audio histories at once (reset() without restarting the environment
        switch's fade-in); a clearing spread over the bypass is then done. [audio] holding the gate */
    void clearAudioHistories() noexcept;
    /** Clears one piece of the chain's histories: 0 the stages before and after the engines, then
        each engine's left and right convolver. Without waitForFarTail, a convolver whose far-tail
        job still runs is left as it is and false returned. [audio] */
    bool clearHistoryPiece (int piece, bool waitForFarTail) noexcept;
    /** Before the chain runs again: clears at once what the spread clearing has left, waiting for
        a far-tail job if it must. [audio] */
    void finishSpreadClearing() noexcept;
    bool audioRests() const;                       // no block comes, decided from the blocks themselves
    double blockPeriodMs() const noexcept;         // of the announced maximum block at the prepared rate
    /** Puts every ramp that follows the parameters (the parameters' smoothers, the listener
        position, the pre-delay time, the gesture level, the tilt shelves, the bypass crossfade)
        at its value, and the state-load gain at 1 with any dip or fade-in posted for it dropped.
        [message] preparing, or holding the gate */
    void settleAtParameters();

    void createParameters();
    int requestedEnvironment() const noexcept;     // Environment index clamped to 0..environmentCount
    int requestedGesture() const noexcept;         // Gesture Type index, 0 or above
    bool tryEnterAudioGate (int owner) noexcept;
    void leaveAudioGate() noexcept;
    void reloadAfterIdle();
    void processDryOnly (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void syncLfosToTransport() noexcept;
    /** The LFOs' phase moved off the path they ran on: the source, morph and width they drive
        glide onto the new path, as when the LFO is switched on. Nothing happens unless the LFO
        drove the last block. [audio] */
    void glideOntoMovedLfoPath() noexcept;
    bool enginesBusy() const noexcept;
    ImpulseResponseSettings environmentSettings() const noexcept;

    // Stages of processStereoBlock, in chain order.
    void runLfos (int numSamples) noexcept;
    void runGestureStage (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void runTilt (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** Steps "Mid Side"'s smoother once per sample. Returns its values (0: the stereo feed and
        decode, 1: mid and side) while it glides, or nullptr when it rests on the switch's state
        (0 or 1, whatever number is stored) all block long, for the plain paths. */
    const float* runMidSideGlide (int numSamples) noexcept;
    void runEngines (juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, const float* glide);
    void runMorph (juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, const float* glide, bool lfoOn) noexcept;
    void runWidth (juce::AudioBuffer<float>& buffer, int numSamples, bool lfoOn) noexcept;
    void runListenerPosition (juce::AudioBuffer<float>& buffer, int numSamples, bool lfoOn) noexcept;
    void runDrift (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void runOutput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    std::atomic<double> environmentTailSeconds { 0.0 };   // full response length of the loaded pair
    std::atomic<float> preDelaySeconds { 0.0f };

    std::atomic<int> audioGate { gateFree };
    // Once the crossfade into bypass ends, the chain rests and its histories are cleared over
    // the silent blocks that follow, one piece (see clearHistoryPiece) per block, so that no
    // block takes the whole clearing's time: the next piece, or historyPieces when all is clear.
    static constexpr int historyPieces = 1 + 3 * 2;   // the small stages, two convolvers per engine
    int spreadClearingStep = historyPieces;   // [audio]
    std::atomic<bool> resetPending { false };         // a reset that found the gate taken
    std::atomic<juce::uint32> blocksProcessed { 0 };  // blocks that reached the chain
    std::atomic<double> lastBlockMs { 0.0 };          // when the last one did (ms counter)
    std::atomic<bool> hostHasStopped { false };       // told by the host, cleared by its next block

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuirvaleProcessor)
};
