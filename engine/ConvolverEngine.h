// torvix::ConvolverEngine: one impulse response (IR) made ready for zero-latency stereo
// convolution, with the settings that shape it.
//
// A load (from a buffer or from an audio file in memory) validates and normalises the IR, keeps
// it at its own rate, and runs the preparation job: window, pre-filter, stretch, reverse, fades,
// resampling to the host rate, gain, polarity, filter, and two new torvix::Convolver objects
// (left, right) swapped in by pointer. Later settings changes are rebuilt on the engine's worker
// thread "ConvolverEngineParameters" behind a 25 ms fade-out and fade-in driven by process().
//
// Threads:
//   - process(), setSettings(), markUnloaded(), resetConvolver() run on the audio thread.
//   - the loads and cancelLoading() run on a loader thread (or the audio thread when the host
//     product loads there); the preparation job on the loading thread or the worker.
//   - construction and destruction on the main thread, after the audio side stopped calling
//     process(). The constructor starts the worker "ConvolverEngineParameters" and the two
//     "ConvolutionBackground" threads; they wait for work until the destructor stops them, so the
//     audio thread never starts, stops or joins a thread: it posts a rebuild to the worker. For a
//     thread that cannot be started see FailedThreadStart.h: a real-time rebuild then stays armed
//     for completeRebuild().
// No thread is ever killed. The worker's job (and a load on a loader thread that is asked to
// exit) checks for a cancel between its steps and leaves early; whoever cancels it on a thread
// that can afford it waits for it to end: a load, cancelLoading() and the destructor. The audio
// thread only asks the worker's job to leave and looks again at the next block, except while the
// host renders offline (setNonRealtime): then the block waits, so a rebuild takes no audio time.
// No mutex: exclusion rests on three atomic flags. `busy` is claimed by compare-and-exchange by
// every load and job (a load or job that cannot claim it within 15 x 110 ms gives up touching
// nothing); `loaded` false keeps process() away from everything; `ready` false keeps it away
// from the convolvers. Before a load on another thread the audio side calls markUnloaded();
// a rebuild is posted only by the audio side, which clears `ready` before it posts.
// A load first cancels a running rebuild (which would hold `busy`), and only a load sets
// `loaded`: an unload during a rebuild sticks.
// The engine owns its convolvers, its format manager and all buffers; a replaced convolver is
// destroyed at once on the thread that replaces it, never on the audio thread. Change messages
// are left due by the audio thread and the workers and sent from the message thread.
#pragma once

#include "FadeSettings.h"
#include "GainRamp.h"
#include "ImpulseResponseSettings.h"
#include "LinearRamp.h"
#include "SmoothedTptFilter.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

namespace torvix
{

class Convolver;

class ConvolverBackgroundThread;

class ConvolverEngine : public juce::ChangeBroadcaster
{
public:
    // Limits on what a load accepts; anything outside fails the load.
    static constexpr double minSampleRate = 8000.0;        // Hz, IR and host
    static constexpr double maxIrSampleRate = 384000.0;    // Hz
    static constexpr double maxHostSampleRate = 768000.0;  // Hz
    static constexpr double maxIrSeconds = 60.0;           // IR length at its own rate
    static constexpr int maxFileChannels = 64;             // channels a file may declare
    static constexpr int maxHostBlockSize = 65536;         // larger host blocks are capped
    static constexpr int minHeadBlockSize = 64;            // smaller host blocks still get this head
    static constexpr int defaultScratchSize = 4096;        // samples per process() chunk

    /** [message] Registers WAV (default), AIFF and Ogg Vorbis, creates two empty convolvers and
        starts the worker and the two convolution background threads, which then wait for work. */
    ConvolverEngine();
    /** [message] Cancels the worker's job, waits for it to end and frees everything. */
    ~ConvolverEngine() override;

    /** Builds one channel's convolver on that channel's far-tail thread. */
    using ConvolverFactory = std::function<std::unique_ptr<Convolver> (ConvolverBackgroundThread&)>;

    /** Has the loads and rebuilds that follow build their convolvers with `factory` (a plain
        torvix::Convolver each when empty): a test gives convolvers whose far-tail jobs it holds.
        [message] while no load or rebuild runs */
    void setConvolverFactory (ConvolverFactory factory)   { convolverFactory = std::move (factory); }

    //==============================================================================
    // Loading. Each returns false, leaving the engine as it was, when the input is invalid
    // (null or empty data, unknown or damaged format, rate outside 8 .. 384 kHz, longer than
    // 60 s, non-finite samples) or when the engine stays busy for 15 x 110 ms; false after the
    // IR was accepted means memory ran out: the engine is then unloaded. True when the new
    // response is in place.

    /** [loader] Loads an IR from a buffer (channels 0 and 1 are used). fadeInLength: a linear
        fade-in in samples; normalisationGain <= 0 asks for automatic normalisation. With
        useSettings the preparation job shapes it with `irSettings`; without, it is only
        resampled. hostBlockSize sets the convolvers' head block (negative: 128; at least 64). */
    bool loadImpulseResponse (const juce::AudioBuffer<float>& ir, int fadeInLength, bool useSettings,
                              double irSampleRate, double hostSampleRate, double hostBlockSize,
                              float normalisationGain, const ImpulseResponseSettings& irSettings = {});

    /** [loader] loadImpulseResponse with settings. */
    bool loadImpulseResponseWithSettings (const juce::AudioBuffer<float>& ir, int fadeInLength,
                                          const ImpulseResponseSettings& irSettings, double irSampleRate,
                                          double hostSampleRate, double hostBlockSize,
                                          float normalisationGain);

    /** [loader] Decodes a complete WAV, AIFF or Ogg Vorbis file held in memory (not copied;
        it must outlive the call) and loads it at the file's own rate. */
    bool loadImpulseResponseFromMemory (const void* data, size_t sizeInBytes, int fadeInLength,
                                        bool useSettings, const ImpulseResponseSettings& irSettings,
                                        double hostSampleRate, double hostBlockSize,
                                        float normalisationGain);

    /** [loader] Resamples every channel of source into destination (Lagrange), scaling by
        the rate ratio so that the DC gain holds. Equal rates copy. */
    void resampleBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                         double fromRate, double toRate);

    /** [loader] Drops the loaded response: cancels a running job and waits for it to end, waits
        for a running load (at most 15 x 110 ms); process() then leaves the engine alone until
        the next load, which replaces the convolvers. Does nothing when unloaded. */
    void cancelLoading();

    //==============================================================================
    /** [audio] Stops process() from touching the engine until the next load completes; a
        rebuild that is running meanwhile does not undo it. */
    void markUnloaded() noexcept    { loaded.store (false, std::memory_order_release); }

    /** [any] True while the host renders offline: process() then waits for a rebuild's job
        instead of going on without it, so the rebuild takes no audio time, and convolvers whose
        far-tail thread is missing run their far tails inline. */
    void setNonRealtime (bool isNonRealtime) noexcept;

    /** [audio] Stores new shaping values; a change arms a rebuild 10 ms later (16 ms with a
        stretch below 0.5; 500 ms more while the worker still runs). Values given while unloaded
        are kept and compared with the next load's once it has completed (at the first block, or
        by completeRebuild), so a change made during a load is rebuilt afterwards; values given
        once loaded are newer and drop the kept ones. */
    void setSettings (ImpulseResponseSettings newSettings, bool force);

    /** Takes up values kept from while unloaded, then runs an armed or unfinished rebuild now, on
        the calling thread, and leaves the cycle idle: for a state restored while no audio flows,
        so the first block already sounds reshaped. [message] while the audio thread is off the
        engine */
    void completeRebuild();

    /** Sends the change message that the audio thread or a worker has left due. [message] */
    void dispatchChangeMessage();

    /** [audio] Convolves channels 0 and 1 of the buffer in place (the buffer needs two
        channels) and runs the rebuild cycle; its fades act on every channel. Unloaded: the
        buffer is left untouched. Any numSamples is accepted (processed in chunks). Allocates
        nothing and never waits, except while the host renders offline (it then waits for a
        rebuild) or for a load on the audio thread. It starts no thread: it posts to the worker. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    /** [audio] As process(), but the wet result is mixed into the buffer by `mix` (one ramp
        step per sample: x + (wet - x) x mix), and an engine that is unloaded or not ready
        contributes silence instead of passing the input through. */
    void processWithMix (juce::AudioBuffer<float>& buffer, int numSamples, LinearRamp& mix);

    /** [audio] Clears the history of one channel's convolver (0 left, 1 right) when it is not
        being rebuilt; the rebuild cycle goes on in the state it is in. With waitForFarTail it
        first waits for a far-tail job that still runs; without, such a job leaves the convolver
        untouched and returns false, to be tried again later. True once cleared, or when there is
        nothing to clear. */
    bool resetConvolver (int channel, bool waitForFarTail) noexcept;

    //==============================================================================
    /** The rebuild cycle: a change fades out (suspending), rebuilds on the worker and fades in. */
    enum RebuildState
    {
        idle = -1,
        begin = 0,
        suspending = 1,
        rebuilding = 2,
        resuming = 3
    };

    /** [audio] Where the rebuild cycle is. */
    RebuildState getRebuildState() const noexcept { return (RebuildState) rebuildState; }

    bool isLoaded() const noexcept    { return loaded.load (std::memory_order_acquire); }   // [any]
    bool isReady() const noexcept     { return ready.load (std::memory_order_acquire); }    // [any]
    bool isBusy() const noexcept      { return busy.load (std::memory_order_acquire); }     // [any]
    /** [any] 0.5 .. 10 during a load or job; 10 when finished or given up. */
    double getProgress() const noexcept          { return progress.load(); }
    /** [any] Duration of the last completed preparation job, ms. */
    double getLastPreparationMs() const noexcept { return lastPreparationMs.load(); }
    /** [audio] True while a rebuild is armed or its fade-out, rebuild or fade-in runs. */
    bool isRebuildPending() const noexcept       { return rebuildState != idle || rebuildCountdown != countdownIdle; }
    /** [any] True while a rebuild is posted to the worker or running there. */
    bool isRebuilding() const noexcept           { return worker.isWorking(); }

    /** [audio, while loaded] The shaped IR at the host rate the convolvers were built from. */
    const juce::AudioBuffer<float>& getPreparedBuffer() const noexcept { return preparedBuffer; }
    /** Length of the last installed response; a rebuild may replace the buffer meanwhile. [any] */
    int getPreparedLength() const noexcept { return preparedLength.load(); }
    /** [audio, while loaded] Gain applied when the IR was stored. */
    double getNormalisationGain() const noexcept { return normalisationGain; }
    /** [audio, while loaded] Head and tail block sizes of the convolvers. */
    int getHeadBlockSize() const noexcept  { return headBlockSize; }
    int getTailBlockSize() const noexcept  { return tailBlockSize; }

private:
    enum class Purpose { load, rebuild };   // what a preparation job is run for

    static constexpr int countdownIdle = -9999999;   // no rebuild armed
    static constexpr float rangeDb = 80.0f;          // fade curve range

    // Asks the worker's job to leave and waits for it to end (never on the audio thread, unless it
    // loads there or renders offline).
    void cancelJob();

    // Waits while `busy` is set, at most 15 x 110 ms; with claim, takes it by compare-and-
    // exchange. False on time-out (or when the calling thread is asked to exit while waiting).
    bool waitWhileBusy (bool claim);
    bool shouldExit() const;
    static bool isAcceptableIr (const juce::AudioBuffer<float>& ir, double irRate, double hostRate);
    bool decodeIntoReadBuffer (const void* data, size_t sizeInBytes, double& fileRate);
    bool loadClaimed (const juce::AudioBuffer<float>& ir, int fadeInLength, bool useSettings,
                      double irRate, double hostRate, double hostBlock, float normalisation,
                      const ImpulseResponseSettings& irSettings);
    void setBlockSizes (double hostBlock);
    void normaliseIr (float normalisation);
    void interpolate (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                      double speedRatio, int outputLength);
    bool prepareImpulseResponse();
    bool prepareClaimed (Purpose purpose);
    void cutWindow (const ImpulseResponseSettings& s, juce::AudioBuffer<float>& window) const;
    void applyPreFilter (const ImpulseResponseSettings& s, juce::AudioBuffer<float>& window);
    void applyIrFilter (const ImpulseResponseSettings& s);
    bool buildConvolvers (const juce::AudioBuffer<float>& source);
    bool finishPreparation (bool installed, Purpose purpose);
    void processBlock (juce::AudioBuffer<float>& buffer, int numSamples, LinearRamp* mix);
    void convolveChunk (juce::AudioBuffer<float>& buffer, int offset, int count, bool convolve, LinearRamp* mix);
    void answerRebuildRequest();
    void takeUnloadedSettings();
    void stepRebuildCycle();
    void runCountdown (int numSamples);

    std::atomic<int> preparedLength { 0 };     // samples of the installed response
    std::atomic<int> rebuildRequested { 0 };   // set by cancelLoading, answered by process
    int rebuildCountdown = countdownIdle;      // samples until a rebuild begins
    int rebuildState = idle;
    std::atomic<double> progress { 10.0 };
    std::atomic<double> lastPreparationMs { 0.0 };
    double preparationStartMs = 0.0;
    GainRamp resumeRamp, suspendRamp;
    double hostSampleRate = 44100.0, irSampleRate = 44100.0;   // Hz
    int hostBlockSize = 0, irNumChannels = 0, irLength = 0;
    int headBlockSize = 256, tailBlockSize = 512;
    double normalisationGain = 1.0;
    juce::AudioBuffer<float> irBuffer;        // the stored IR at irSampleRate, normalised
    juce::AudioBuffer<float> preparedBuffer;  // the shaped IR at hostSampleRate
    juce::AudioBuffer<float> scratchBuffer;   // per-block work space, two channels
    juce::AudioBuffer<float> readBuffer;      // where a file in memory is decoded
    std::atomic<bool> loaded { false }, ready { false }, busy { false };
    bool notifyPending = true;
    std::atomic<bool> changeMessageDue { false };   // sent by dispatchChangeMessage
    // The last values given while unloaded, pending until a load completes: written and read by
    // whichever thread calls setSettings (the audio thread, or the message thread while the audio
    // side is off the engine).
    ImpulseResponseSettings unloadedSettings;
    bool unloadedSettingsPending = false;
    std::atomic<bool> nonRealtime { false };  // the host renders offline
    // The background threads outlive every convolver built on them; the worker is stopped first.
    std::unique_ptr<ConvolverBackgroundThread> backgroundLeft, backgroundRight;
    std::unique_ptr<Convolver> convolverLeft, convolverRight;
    ConvolverFactory convolverFactory;        // empty: plain convolvers
    juce::AudioFormatManager formatManager;
    juce::LagrangeInterpolator interpolators[2];
    FadeSettings fadeSettings;
    SmoothedTptFilter irFilterA, irFilterB, preFilter;
    ImpulseResponseSettings settings;         // the last settings received (audio thread)
    ImpulseResponseSettings jobSettings;      // the snapshot the next preparation job shapes with
    static constexpr int tailBlockMinimum = 8192;
    WorkerThread worker;                      // "ConvolverEngineParameters": the rebuild job

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverEngine)
};

} // namespace torvix
