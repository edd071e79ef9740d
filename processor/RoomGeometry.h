// The listener-position stage: places the reverberated sound at a point in front of a listener
// whose ears are 18 cm apart. From the position (metres; x across, positive towards the right
// ear; y from the ears' line, 0, to four metres away, -4) it derives per ear a propagation delay
// at 343 m/s, an equal-power pan gain, a distance gain and a distance low-pass, all smoothed,
// and applies them to the stereo signal sample by sample.
//
// Threading: audio thread only, apart from prepare (message thread, audio stopped) and
// `invertedRoom`, an atomic flag the message thread writes and the next setPosition picks up.
// Owned by value by the processor.
#pragma once

#include "SmoothedTptFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>

struct RoomGeometry
{
    RoomGeometry();

    /** Sizes the delay lines for the rate and block size, sets 0.1 s smoothing, clears the
        delay lines and the low-pass, and recomputes the stage at the present position with the
        ear delays starting from 0 and the gains from 1. [message] while audio is stopped */
    void prepare (double newSampleRate, int newBlockSize);

    /** Silences the delay lines and the low-pass; position, delays and gains are kept. [audio] */
    void clearHistory() noexcept;

    /** Puts the whole stage at a position at once, without smoothing (clamped to the room),
        e.g. right after prepare with the position the parameters give; a glide onto the LFO's
        path ends there. [audio] or [message] while audio is stopped */
    void placeAt (float x, float y) noexcept;

    /** Recomputes the targets of the delays, gains and low-pass for a position; returns at once
        when it equals the one last given and invertedRoom has not changed since. [audio] */
    void setPosition (float x, float y) noexcept;

    /** Per-sample position update without LFO: the position (clamped) becomes the target of the
        two position smoothers, which then advance one step. [audio] */
    void moveTowards (float x, float y) noexcept;

    /** Per-sample position update with LFO, on every fourth sample: the position (clamped) is
        taken at once by all seven smoothers, without a ramp. The first call after moveTowards
        (the LFO just switched on) or glideOntoLfoPathNext makes processSample glide over the
        smoothing time from the delays and gains it applied last onto the LFO's. [audio] */
    void jumpTo (float x, float y) noexcept;

    /** After placeAt while the LFO is on and no audio plays: the LFO's first position is taken
        at once by the whole stage, low-pass included, as placeAt does, and the LFO is followed
        from there without a glide. [message] while audio is stopped */
    void placeOnLfoPathNext() noexcept { placeOnLfoPath = true; }

    /** The LFO's path moved: the next jumpTo glides onto it from the delays and gains applied
        last, as after moveTowards. [audio] */
    void glideOntoLfoPathNext() noexcept { followingLfo = false; }

    /** The two position smoothers advance one step and the stage follows them. [audio] */
    void stepPosition() noexcept;

    /** The five output smoothers advance (blended with where the stage was while it glides onto
        the LFO's path), then delay, low-pass and gains are applied to one stereo sample; the
        results are clamped to [-2, 2]. [audio] */
    void processSample (float& left, float& right) noexcept;

    /** Metres from the normalised Position X (0: +3.9521, 1: -3.9519) and Position Y (1: on the
        ears' line, 0: four metres away). [any] */
    float mapX (float p) const noexcept { return ((1.0f - p) - 0.5f) * 2.0f * scale * 0.988f + 0.0001f; }
    float mapY (float q) const noexcept { return (0.5f * q - 0.5f) * 2.0f * scale; }

    //==============================================================================================
    float lastX = -1.01f, lastY = -1.01f;   // metres; the position last given to setPosition
    float distanceGainBase = 1.0f;
    float panPower = 1.0f;
    float distanceGainPower = 0.75f;
    float smoothingSeconds = 0.05f;         // 0.1 after preparation
    double sampleRate = 44100.0;            // Hz
    int blockSize = 512;
    float maxOffset = 5.0f;                 // metres; the room's half width and depth
    float clampedX = 0.0f, clampedY = 0.0f; // metres; last position handed to the smoothers

    using DelayLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;
    DelayLine delayLineLeft { 1 }, delayLineRight { 1 };

    juce::SmoothedValue<float> positionXSmoother, positionYSmoother;   // metres
    juce::SmoothedValue<float> delayLeftSmoother, delayRightSmoother;  // samples
    juce::SmoothedValue<float> gainLeftSmoother, gainRightSmoother;
    juce::SmoothedValue<float> distanceGainSmoother;
    SmoothedTptFilter lowPass;

    // The ear delays (samples) and gains processSample works with.
    struct EarValues
    {
        float delayLeft = 0.0f, delayRight = 0.0f, gainLeft = 1.0f, gainRight = 1.0f, distanceGain = 1.0f;
    };
    EarValues applied;                      // those of the last sample processed
    EarValues glideStart;                   // those applied when the LFO took over
    juce::SmoothedValue<float> lfoGlide { 1.0f };   // 0 to 1 while gliding onto the LFO's path
    bool followingLfo = false;              // the last position update was jumpTo
    bool placeOnLfoPath = false;            // the next jumpTo places the stage without a glide

    std::uint64_t maxDelaySamples = 1000;
    std::atomic<bool> invertedRoom { false };   // mirrors the pan (not the delays); [message] writes it
    float scale = 4.0f;                     // metres

private:
    bool appliedInvertedRoom = false;       // the mirror flag the present targets were computed with

    // setPosition without the early return.
    void updateTargets (float x, float y) noexcept;
    void setPositionTargets (float x, float y) noexcept;
    float cutoffFor (float y) const noexcept;
    EarValues currentEarValues() const noexcept;
};
