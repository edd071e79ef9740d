// torvix::ConvolverIRloader: the gesture stage's loader. Owns the gesture engine, switches it to
// another gesture file with a fade-out, a load and a fade-in, and renders the block through the
// engine with a wet/dry mix, or plays the prepared gesture for an audition.
//
// Threads:
//  - audio thread: process() (the switch of torvix::SwitchingLoader, the engine render, the
//    fades); it posts a load to "ConvolverIRloaderThread", or runs the load job itself when
//    loadOnAudioThread or while the host renders offline (nonRealtime).
//  - "ConvolverIRloaderThread": runs the load job once per posted switch; it runs while the
//    torvix::Running<ConvolverIRloader> exists.
//  - message thread: loadFile(), prepare(), completeSwitch() (a state restored while no audio
//    flows, the idle reload); the owner writes requestedIndex and the audition fields.
// The engine's busy/loaded/ready flags keep the audio side off the convolvers while a load
// replaces them; the switch waits for the load to end before it fades back in.
// Ownership: the loader owns its engine and the decoded file; the two jobs are installed by the
// owner, whose state they reach must outlive the loader's thread (the owner stops it first).
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>

#include "ConvolverEngine.h"
#include "ImpulseResponseSettings.h"
#include "LinearRamp.h"
#include "SwitchingLoader.h"

namespace torvix
{
class ConvolverIRloader : public SwitchingLoader
{
public:
    explicit ConvolverIRloader (Key key);

    /** Longest gesture file accepted, in seconds of the file's own rate. Longer files (or files
        whose header claims more) are refused before anything is allocated. */
    static constexpr double maximumFileSeconds = 30.0;

    /** Decodes an audio file and loads it into the engine on the calling thread. Returns false
        (and leaves the engine as it was) for a file no format reads, an empty file, or one
        longer than maximumFileSeconds. [message] [worker] [audio with loadOnAudioThread] */
    bool loadFile (const juce::File& file);

    /** Host rate and block size; loads the current entry when they differ from the last
        preparation that loaded. [message, audio stopped] */
    void prepare (double sampleRate, int blockSize, int selectedIndex, bool loadInAudioThread);

    /** The switch step, the engine render mixed by `mix`, and the switch fades; or the audition
        while previewing. [audio] */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, LinearRamp& mix);

    std::function<void (int)> loadJob;    // loads entry i into the engine
    std::function<void()> swapJob;        // hands the selected entry's picture over ([audio])
    bool loadOnAudioThread = false;
    std::atomic<bool> nonRealtime { false }; // the host renders offline: switches load in the block

    std::atomic<int> requestedIndex { -1 }; // the entry wanted; currentIndex: the one held or loading

    std::atomic<bool> previewing { false }; // the audition is playing
    std::atomic<int> previewPosition { 0 }; // next sample of the audition
    float previewGain = 1.0f;

    double hostSampleRate = 44100.0;
    int hostBlockSize = 256;
    double preparedSampleRate = 22050.123;  // never a real rate, so the first preparation loads
    int preparedBlockSize = 542;

    juce::SpinLock settingsLock;            // guards settings
    ImpulseResponseSettings settings;
    ConvolverEngine engine;
    juce::AudioBuffer<float> fileBuffer;    // the decoded gesture, two channels after a load
    double fileSampleRate = 44100.0;

protected:
    bool enginesFree() const noexcept override;         // [audio]
    void switchStarts() noexcept override;               // [audio]
    void unloadEngines (int index) noexcept override;    // [audio] [message]
    void load (int index) override;                      // [worker] [audio inline] [message]
    bool holds (int index) const noexcept override;      // [message]

private:
    void renderAudition (juce::AudioBuffer<float>& buffer, int numSamples);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverIRloader)
};
} // namespace torvix
