/*
 * Implements the listener-position stage. Position updates (moveTowards, jumpTo, placeAt) clamp a
 * point into the room and feed the two position smoothers. setPosition and updateTargets turn a
 * position into targets for the ear-delay, pan-gain and distance-gain smoothers and the low-pass
 * cutoff. processSample advances those smoothers once per sample, blends from glideStart while
 * lfoGlide ramps, and applies delay, filter and gains. prepare must come before processing,
 * because it sizes the delay lines from maxOffset and the rate; followingLfo and placeOnLfoPath
 * carry the LFO mode from one call to the next.
 */
#include "RoomGeometry.h"

namespace
{
constexpr float earOffset = 0.09f;        // metres from the centre to each ear
constexpr float speedOfSound = 343.0f;    // m/s
constexpr double smoothingTime = 0.1;     // seconds, after preparation

// Ends any ramp by making the current value equal the target, so the next getNextValue returns the
// target at once.
template <typename Smoother>
void jumpToTarget (Smoother& smoother) noexcept
{
    smoother.setCurrentAndTargetValue (smoother.getTargetValue());
}
} // namespace

RoomGeometry::RoomGeometry()
{
    lowPass.setType (SmoothedTptFilter::lowPass);
    lowPass.setResonance (true, 0.5f);
}

void RoomGeometry::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    // maxOffset is taken from scale with a floor of 0.1 m; positions stay clamped to plus or minus
    // maxOffset until the next prepare.
    maxOffset = juce::jmax (scale, 0.1f);
    lowPass.prepare (sampleRate);

    // Longest ear path: a far corner seen from the far ear, (maxOffset + earOffset, maxOffset).
    // With scale 4 at 48 kHz: hypot(4.09, 4) ≈ 5.72 m, / 343 × 48000 ≈ 800.6, ceil 801, + 4 gives
    // 805 samples.
    maxDelaySamples = (std::uint64_t) std::ceil (std::hypot (maxOffset + earOffset, maxOffset) / speedOfSound * sampleRate) + 4;

    const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) juce::jmax (1, blockSize), 1 };

    // Each delay line carries one channel, and the block size in the spec is at least 1.
    for (auto* line : { &delayLineLeft, &delayLineRight })
    {
        line->prepare (processSpec);
        line->setMaximumDelayInSamples ((int) maxDelaySamples);
        line->reset();
    }

    smoothingSeconds = (float) smoothingTime;

    for (auto* smoother : { &positionXSmoother, &positionYSmoother, &delayLeftSmoother, &delayRightSmoother,
                            &gainLeftSmoother, &gainRightSmoother, &distanceGainSmoother })
        smoother->reset (sampleRate, smoothingTime);

    lfoGlide.reset (sampleRate, smoothingTime);

    positionXSmoother.setCurrentAndTargetValue (clampedX);
    positionYSmoother.setCurrentAndTargetValue (clampedY);
    delayLeftSmoother.setCurrentAndTargetValue (0.0f);
    delayRightSmoother.setCurrentAndTargetValue (0.0f);
    gainLeftSmoother.setCurrentAndTargetValue (1.0f);
    gainRightSmoother.setCurrentAndTargetValue (1.0f);
    distanceGainSmoother.setCurrentAndTargetValue (1.0f);
    // The delays start at 0 and the gains at 1, so after the recompute below the first samples
    // ramp from these values to the real targets over 0.1 s.
    lowPass.reset (true);

    // The rate may have changed, so the targets are recomputed even at an unchanged position.
    updateTargets (clampedX, clampedY);
}

void RoomGeometry::clearHistory() noexcept
{
    delayLineLeft.reset();
    delayLineRight.reset();
    lowPass.reset (true);
}

void RoomGeometry::placeAt (float x, float y) noexcept
{
    // The order matters: the position jumps first, targets are computed from the clamped point,
    // and only then do the output smoothers jump onto those targets.
    setPositionTargets (x, y);
    jumpToTarget (positionXSmoother);
    jumpToTarget (positionYSmoother);
    updateTargets (clampedX, clampedY);

    for (auto* smoother : { &delayLeftSmoother, &delayRightSmoother, &gainLeftSmoother, &gainRightSmoother,
                            &distanceGainSmoother })
        jumpToTarget (*smoother);

    // Sets the cutoff without a ramp, unlike the ramped cutoff set in updateTargets, so the filter
    // lands at once too.
    lowPass.setCutoff (true, cutoffFor (clampedY));
    lfoGlide.setCurrentAndTargetValue (1.0f);
    followingLfo = false;
    placeOnLfoPath = false;
    // Records the jumped values so that a later glide onto the LFO's path starts from here.
    applied = currentEarValues();
}

void RoomGeometry::setPosition (float x, float y) noexcept
{
    // The exact comparison works because a settled smoother keeps returning the same value. A
    // flipped invertedRoom forces a recompute even at the same point.
    if (x == lastX && y == lastY && invertedRoom.load (std::memory_order_relaxed) == appliedInvertedRoom)
        return;

    updateTargets (x, y);
}

void RoomGeometry::updateTargets (float x, float y) noexcept
{
    lastX = x;
    lastY = y;

    // Delays stay one sample below the line's maximum. A distance of d metres becomes d / 343 ×
    // rate samples; for example 1 m at 48 kHz is about 139.9 samples.
    const auto maxDelay = (float) (maxDelaySamples - 1);
    const auto delayFor = [this, maxDelay] (float distance)
    {
        return juce::jlimit (0.0f, maxDelay, (float) (distance / speedOfSound * sampleRate));
    };

    // The left ear sits at x = -earOffset, so its distance uses x + earOffset. A point at positive
    // x is nearer the right ear and gets the shorter delay there.
    delayLeftSmoother.setTargetValue (delayFor (std::hypot (x + earOffset, y)));
    delayRightSmoother.setTargetValue (delayFor (std::hypot (x - earOffset, y)));

    appliedInvertedRoom = invertedRoom.load (std::memory_order_relaxed);
    // Maps x from [-maxOffset, maxOffset] onto u in [0, 1], mirrored when invertedRoom is set.
    // Only the pan is mirrored; the delays above are not.
    const auto u = juce::jlimit (0.0f, 1.0f, (appliedInvertedRoom ? -x : x) / maxOffset * 0.5f + 0.5f);
    // Equal-power pan scaled by sqrt2 so that both gains are 1 at the centre: u = 0.5 with
    // panPower 1 gives an angle of π/4, cos = sin ≈ 0.707, and × 1.414 gives 1.
    const auto angle = std::pow (u, panPower) * juce::MathConstants<float>::halfPi;
    gainLeftSmoother.setTargetValue (juce::MathConstants<float>::sqrt2 * std::cos (angle));
    gainRightSmoother.setTargetValue (juce::MathConstants<float>::sqrt2 * std::sin (angle));

    // Distance minus |x|, which is 0 on the ears' line. For x = 0, y = -2: inFront = 2, base =
    // 1/3, and 1/3 to the power 0.75 ≈ 0.439.
    const auto inFront = std::sqrt (x * x + y * y) - std::abs (x);
    const auto base = juce::jlimit (0.0f, 3.0f, distanceGainBase / (1.0f + inFront));
    distanceGainSmoother.setTargetValue (std::pow (base, distanceGainPower));

    lowPass.setCutoffRamped (cutoffFor (y));
}

float RoomGeometry::cutoffFor (float y) const noexcept
{
    const auto nyquistLimit = (float) (0.4999 * sampleRate);
    // The cutoff falls with distance: v = 1 - 0.2y grows as y goes negative. At y = -4, v = 1.8
    // and z ≈ 11944 Hz; at y = 0, z = 21500 Hz, which is below Nyquist at 44.1 kHz.
    const auto v = 1.0f - 0.2f * y;

    // The branches before the division handle v near or below zero and very large v; the isfinite
    // check handles a quotient that is not finite.
    if (v < 0.05f)
        return juce::jmin (nyquistLimit, 430000.0f);

    if (v > 1000.0f)
        return 500.0f;

    const auto z = 21500.0f / v;

    if (! std::isfinite (z))
        return juce::jmin (nyquistLimit, 500.0f);

    // The result is floored at 500 Hz and capped just below Nyquist.
    return z < 500.0f ? 500.0f : juce::jmin (nyquistLimit, z);
}

void RoomGeometry::setPositionTargets (float x, float y) noexcept
{
    clampedX = juce::jlimit (-maxOffset, maxOffset, x);
    clampedY = juce::jlimit (-maxOffset, maxOffset, y);
    positionXSmoother.setTargetValue (clampedX);
    positionYSmoother.setTargetValue (clampedY);
}

void RoomGeometry::moveTowards (float x, float y) noexcept
{
    // Clearing followingLfo here is what makes the next jumpTo start a glide instead of a jump.
    followingLfo = false;
    placeOnLfoPath = false;
    setPositionTargets (x, y);
    // First computes targets for the destination. While the position smoothers ramp, stepPosition
    // then recomputes them from the smoothed point. Once the smoothers settle, both calls see the
    // same point and the second one returns early.
    setPosition (clampedX, clampedY);
    stepPosition();
}

void RoomGeometry::jumpTo (float x, float y) noexcept
{
    // A placement requested while audio was stopped: the whole stage, low-pass included, lands on
    // the LFO's first point, and the LFO is followed from there without a glide.
    if (placeOnLfoPath)
    {
        placeAt (x, y);
        followingLfo = true;
        return;
    }

    setPositionTargets (x, y);
    setPosition (clampedX, clampedY);

    // Jumps without shortening the smoothers' ramps, so that position changes made after the
    // LFO is switched off glide again instead of clicking.
    for (auto* smoother : { &positionXSmoother, &positionYSmoother, &delayLeftSmoother, &delayRightSmoother,
                            &gainLeftSmoother, &gainRightSmoother, &distanceGainSmoother })
        jumpToTarget (*smoother);

    // Taking the LFO's position at once would step every ear delay and gain: the stage glides
    // onto the LFO's path from where it is instead.
    if (! followingLfo)
    {
        // Starts a glide from the values applied last: lfoGlide ramps from 0 to 1 over the
        // smoothing time. The jumps above fix only the endpoint that processSample blends towards.
        followingLfo = true;
        glideStart = applied;
        lfoGlide.setCurrentAndTargetValue (0.0f);
        lfoGlide.setTargetValue (1.0f);
    }
}

void RoomGeometry::stepPosition() noexcept
{
    const auto x = positionXSmoother.getNextValue();
    const auto y = positionYSmoother.getNextValue();
    setPosition (x, y);
}

void RoomGeometry::processSample (float& left, float& right) noexcept
{
    EarValues next { delayLeftSmoother.getNextValue(), delayRightSmoother.getNextValue(), gainLeftSmoother.getNextValue(),
                     gainRightSmoother.getNextValue(), distanceGainSmoother.getNextValue() };

    // Example: with share 0.25, glideStart.delayLeft 100 and a target of 140, the applied delay is
    // 110.
    if (lfoGlide.isSmoothing())
    {
        const auto share = lfoGlide.getNextValue();
        const auto blend = [share] (float from, float to) { return from + share * (to - from); };
        next = { blend (glideStart.delayLeft, next.delayLeft), blend (glideStart.delayRight, next.delayRight),
                 blend (glideStart.gainLeft, next.gainLeft), blend (glideStart.gainRight, next.gainRight),
                 blend (glideStart.distanceGain, next.distanceGain) };
    }

    // Stores what is applied, so a glide that starts later begins from this sample's values.
    applied = next;

    // Push before pop, as juce::dsp::DelayLine expects: under two samples of delay the Lagrange
    // read takes in the newest slot, which must hold this sample, not one a whole line ago.
    delayLineLeft.pushSample (0, left);
    // Each line holds one channel at index 0.
    delayLineRight.pushSample (0, right);
    const auto delayedLeft = delayLineLeft.popSample (0, next.delayLeft);
    const auto delayedRight = delayLineRight.popSample (0, next.delayRight);

    // One low-pass serves both ears, which it tells apart by channel index 0 and 1; filtering
    // happens before the gains are applied.
    const auto filteredLeft = lowPass.processSampleRamped (delayedLeft, 0);
    const auto filteredRight = lowPass.processSampleRamped (delayedRight, 1);

    left = juce::jlimit (-2.0f, 2.0f, filteredLeft * next.gainLeft * next.distanceGain);
    right = juce::jlimit (-2.0f, 2.0f, filteredRight * next.gainRight * next.distanceGain);
}

RoomGeometry::EarValues RoomGeometry::currentEarValues() const noexcept
{
    // Reads the smoothers without advancing them.
    return { delayLeftSmoother.getCurrentValue(), delayRightSmoother.getCurrentValue(), gainLeftSmoother.getCurrentValue(),
             gainRightSmoother.getCurrentValue(), distanceGainSmoother.getCurrentValue() };
}
