// gtest comes first: the X11 headers that JUCE pulls in define None, which gtest also uses.
#include <gtest/gtest.h>

#include "RoomGeometry.h"

namespace
{
constexpr double rate = 48000.0;

struct Expected
{
    float p, q;            // Position X, Position Y
    bool inverted;
    float delayLeftMs, delayRightMs, gainLeft, gainRight, distanceGain, cutoff;
};

float ms (float samples) { return samples / (float) rate * 1000.0f; }
} // namespace

TEST (RoomGeometry, TargetsAtTheDefaultsAndTheExtremes)
{
    const auto sqrt2 = juce::MathConstants<float>::sqrt2;
    const auto sideGain = sqrt2 * std::sin (0.99401f * juce::MathConstants<float>::halfPi);
    const auto farGain = std::pow (0.2f, 0.75f);

    const Expected cases[] = {
        { 0.5f, 1.0f, false, 0.2627f, 0.2624f, 1.0f, 1.0f, 1.0f, 21500.0f },       // at the ears
        { 0.5f, 0.0f, false, 11.665f, 11.665f, 1.0f, 1.0f, farGain, 11944.4f },    // four metres away
        { 0.0f, 1.0f, false, 11.785f, 11.26f, 0.0133f, sideGain, 1.0f, 21500.0f }, // far right
        { 0.0f, 1.0f, true, 11.785f, 11.26f, sideGain, 0.0133f, 1.0f, 21500.0f },  // mirrored pan only
    };

    for (const auto& c : cases)
    {
        RoomGeometry room;
        room.invertedRoom = c.inverted;
        room.prepare (rate, 256);
        room.placeAt (room.mapX (c.p), room.mapY (c.q));

        SCOPED_TRACE (testing::Message() << "p " << c.p << " q " << c.q << " inverted " << c.inverted);
        EXPECT_NEAR (ms (room.delayLeftSmoother.getCurrentValue()), c.delayLeftMs, 0.01f);
        EXPECT_NEAR (ms (room.delayRightSmoother.getCurrentValue()), c.delayRightMs, 0.01f);
        EXPECT_NEAR (room.gainLeftSmoother.getCurrentValue(), c.gainLeft, 1.0e-3f);
        EXPECT_NEAR (room.gainRightSmoother.getCurrentValue(), c.gainRight, 1.0e-3f);
        EXPECT_NEAR (room.distanceGainSmoother.getCurrentValue(), c.distanceGain, 1.0e-3f);
        EXPECT_NEAR (room.lowPass.cutoff, c.cutoff, 1.0f);
    }
}

TEST (RoomGeometry, MappingCoversTheRoom)
{
    RoomGeometry room;
    EXPECT_NEAR (room.mapX (0.0f), 3.9521f, 1.0e-4f);
    EXPECT_NEAR (room.mapX (1.0f), -3.9519f, 1.0e-4f);
    EXPECT_NEAR (room.mapX (0.5f), 0.0001f, 1.0e-6f);
    EXPECT_FLOAT_EQ (room.mapY (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (room.mapY (0.0f), -4.0f);

    room.prepare (rate, 256);
    EXPECT_EQ (room.maxDelaySamples, 805u);   // ceil(hypot(4.09, 4) / 343 x 48000) + 4
}

TEST (RoomGeometry, MirrorFlagIsPickedUpAtTheSamePosition)
{
    RoomGeometry room;
    room.prepare (rate, 256);
    room.placeAt (3.0f, 0.0f);
    const auto right = room.gainRightSmoother.getTargetValue();

    room.invertedRoom = true;   // as the editor's option does, between two audio samples
    room.moveTowards (3.0f, 0.0f);
    EXPECT_NEAR (room.gainLeftSmoother.getTargetValue(), right, 1.0e-6f);
}

TEST (RoomGeometry, CutoffNeverExceedsTheNyquistLimit)
{
    RoomGeometry room;
    room.prepare (32000.0, 256);
    room.placeAt (0.0001f, 0.0f);
    EXPECT_NEAR (room.lowPass.cutoff, 0.4999f * 32000.0f, 1.0f);
}

TEST (RoomGeometry, PreparingAgainRecomputesAnUnchangedPosition)
{
    RoomGeometry room;
    room.prepare (44100.0, 256);
    room.placeAt (0.0001f, -4.0f);
    const auto delayAt44k = room.delayLeftSmoother.getTargetValue();

    room.prepare (96000.0, 256);   // the same position, a new rate
    EXPECT_NEAR (room.delayLeftSmoother.getTargetValue(), delayAt44k * 96000.0f / 44100.0f, 0.01f);
    EXPECT_NEAR (room.distanceGainSmoother.getTargetValue(), std::pow (0.2f, 0.75f), 1.0e-4f);
}

TEST (RoomGeometry, PositionGlidesAgainAfterTheLfoModeIsLeft)
{
    RoomGeometry room;
    room.prepare (rate, 256);
    room.placeAt (0.0f, 0.0f);

    room.jumpTo (1.0f, -1.0f);   // LFO mode: taken at once
    EXPECT_FLOAT_EQ (room.positionXSmoother.getCurrentValue(), 1.0f);
    EXPECT_FALSE (room.gainRightSmoother.isSmoothing());

    room.moveTowards (-1.0f, -1.0f);   // without LFO: a 0.1 s glide
    EXPECT_TRUE (room.positionXSmoother.isSmoothing());
    EXPECT_NEAR (room.positionXSmoother.getCurrentValue(), 1.0f - 2.0f / 4800.0f, 1.0e-4f);
    EXPECT_TRUE (room.gainLeftSmoother.isSmoothing());

    for (int i = 0; i < 4800; ++i)
        room.moveTowards (-1.0f, -1.0f);
    EXPECT_FLOAT_EQ (room.positionXSmoother.getCurrentValue(), -1.0f);
    EXPECT_FLOAT_EQ (room.lastX, -1.0f);
}

TEST (RoomGeometry, ProcessDelaysAttenuatesAndClamps)
{
    RoomGeometry room;
    room.prepare (rate, 256);
    room.placeAt (0.0001f, -4.0f);   // about 560 samples away, gain 0.3

    const auto delay = (int) std::round (room.delayLeftSmoother.getCurrentValue());
    float peakIndex = -1.0f, peak = 0.0f;

    for (int i = 0; i < 1000; ++i)
    {
        float left = i == 0 ? 1.0f : 0.0f, right = left;
        room.processSample (left, right);
        if (std::abs (left) > peak) { peak = std::abs (left); peakIndex = (float) i; }
        ASSERT_NEAR (left, right, 1.0e-3f);
    }

    EXPECT_NEAR (peakIndex, (float) delay, 3.0f);
    EXPECT_LT (peak, 0.31f);

    RoomGeometry loud;
    loud.prepare (rate, 256);
    loud.placeAt (0.0001f, 0.0f);
    float maxOut = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        float left = 100.0f, right = -100.0f;
        loud.processSample (left, right);
        maxOut = std::max ({ maxOut, std::abs (left), std::abs (right) });
    }
    EXPECT_EQ (maxOut, 2.0f);
}

TEST (RoomGeometry, ASweepThroughTheEarsStepsNoMoreThanOneInFrontOfThem)
{
    // A 220 Hz sine while the source sweeps across the room as the LFO at full depth moves it
    // (3.95 m either side at 1.5 Hz), updated as with the LFO (at once, every fourth sample) and
    // as without it (gliding). Through the ears (y = 0) the largest step, relative to the peak,
    // is that of the same sweep half a metre in front of them.
    const auto relativeStep = [] (bool lfo, float y)
    {
        RoomGeometry room;
        room.prepare (rate, 256);
        room.placeAt (0.0f, y);
        float previousLeft = 0.0f, previousRight = 0.0f, step = 0.0f, peak = 0.0f;

        for (int i = 0; i < 2 * (int) rate; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * i / rate;
            const auto x = 3.95f * (float) std::sin (1.5 * phase);

            if (! lfo)
                room.moveTowards (x, y);
            else if (i % 4 == 0)
                room.jumpTo (x, y);
            else
                room.stepPosition();

            float left = 0.3f * (float) std::sin (220.0 * phase), right = left;
            room.processSample (left, right);

            if (i >= 2000)   // past the first samples' way through the delay lines
            {
                step = std::max ({ step, std::abs (left - previousLeft), std::abs (right - previousRight) });
                peak = std::max ({ peak, std::abs (left), std::abs (right) });
            }

            previousLeft = left;
            previousRight = right;
        }

        return step / peak;
    };

    for (const bool lfo : { true, false })
    {
        SCOPED_TRACE (lfo ? "with the LFO" : "without the LFO");
        EXPECT_LT (relativeStep (lfo, 0.0f), 1.1f * relativeStep (lfo, -0.5f));
    }
}

TEST (RoomGeometry, ASourceOnAnEarReachesItAtOnce)
{
    // Under two samples of delay the interpolation reads the newest sample: the impulse comes out
    // at the left ear on its own sample, not a whole delay line later.
    RoomGeometry room;
    room.prepare (rate, 256);
    room.placeAt (-0.09f, 0.0f);
    ASSERT_LT (room.delayLeftSmoother.getCurrentValue(), 0.01f);

    int peakIndex = -1;
    float peak = 0.0f;

    for (int i = 0; i < 1000; ++i)
    {
        float left = i == 0 ? 1.0f : 0.0f, right = left;
        room.processSample (left, right);
        if (std::abs (left) > peak) { peak = std::abs (left); peakIndex = i; }
    }

    EXPECT_EQ (peakIndex, 0);
    EXPECT_GT (peak, 0.5f);
}
