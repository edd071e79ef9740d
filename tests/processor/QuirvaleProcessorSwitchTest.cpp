// The switches that must not click: the bypass (engaged, released, reversed within its
// crossfade) and Mid Side. A 220 Hz sine runs through the reverb with Dry at 0; a switch may not
// step the output by more than a little over the largest step of the reverb's own output.
#include "QuirvaleProcessorTestSupport.h"

#include "Convolver.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int oneSecond = 44100;
constexpr int halfSecond = 22050;
constexpr int tenthSecond = 4410;
constexpr float stepAllowance = 1.5f;   // over the reverb's own largest step

struct Switch
{
    int at;                                          // sample position
    std::function<void (QuirvaleProcessor&)> act;    // done before the block that starts there
};

void engage (QuirvaleProcessor& p)  { p.params.bypass->setValue (0.0f); }
void release (QuirvaleProcessor& p) { p.params.bypass->setValue (1.0f); }

/** Holds the far-tail jobs that the convolvers it makes hand over while it is armed, until it is
    opened (or for ten seconds at most), so that whatever looks at such a job meanwhile finds it
    still running, however the threads are scheduled. */
class FarTailHold
{
public:
    /** For ConvolverEngine::setConvolverFactory. */
    torvix::ConvolverEngine::ConvolverFactory factory()
    {
        return [this] (torvix::ConvolverBackgroundThread& thread) { return std::make_unique<HeldConvolver> (thread, *this); };
    }

    void arm() noexcept   { armed = true; }

    /** Lets the held jobs end; returns how many there were. */
    int open()
    {
        armed = false;
        gate.signal();
        return held;
    }

    bool timedOut() const noexcept   { return waitTimedOut; }

private:
    class HeldConvolver : public torvix::Convolver
    {
    public:
        HeldConvolver (torvix::ConvolverBackgroundThread& thread, FarTailHold& owner) : Convolver (thread), hold (owner) {}
        ~HeldConvolver() override   { waitForBackgroundProcessing(); }   // its job runs in this object

    protected:
        // On the audio thread, once the previous job has ended (the hand-over waits for it): so
        // exactly the jobs handed over while armed are held.
        void startBackgroundProcessing() override
        {
            holdJob = hold.armed.load();
            if (holdJob)
                ++hold.held;
            Convolver::startBackgroundProcessing();
        }

        void runFarTailJob() noexcept override
        {
            if (holdJob && ! hold.gate.wait (10000))
                hold.waitTimedOut = true;
            Convolver::runFarTailJob();
        }

    private:
        FarTailHold& hold;
        std::atomic<bool> holdJob { false };
    };

    std::atomic<bool> armed { false }, waitTimedOut { false };
    std::atomic<int> held { 0 };
    juce::WaitableEvent gate { true };
};

/** Runs `input` through a processor prepared for blocks of `block` at 44.1 kHz, in host blocks
    of that size, except that a block ends at each switch's position, where the switch acts. */
juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int block, const std::vector<Switch>& switches,
                                 const std::function<void (QuirvaleProcessor&)>& setUp = {})
{
    ProcessorHarness p;
    if (setUp)
        setUp (*p);
    p.prepare (2, 2, rate, block);

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int start = 0; start < output.getNumSamples();)
    {
        while (next < switches.size() && switches[next].at <= start)
            switches[next++].act (*p);

        int end = juce::jmin (start + block, output.getNumSamples());
        if (next < switches.size())
            end = juce::jmin (end, switches[next].at);

        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, end - start);
        p->processBlock (view, midi);
        start = end;
    }

    return output;
}

/** Expects the 0.1 s from each position to step by no more than the allowance over the
    largest step of the 0.5 s before `reference`. */
void expectNoStepAfter (const juce::AudioBuffer<float>& output, int reference, std::initializer_list<int> positions)
{
    const float own = largestStep (output, reference - halfSecond, reference);
    ASSERT_GT (own, 0.01f);   // the reverb sounds

    for (const int position : positions)
        EXPECT_LE (largestStep (output, position, position + tenthSecond), stepAllowance * own)
            << "after sample " << position << ", against " << own;
}
} // namespace

// Engaged at a block start or inside a block the engine processes (the host's blocks realigned
// by a shorter one), then released once fully bypassed.
TEST (QuirvaleProcessorSwitch, EngagingAndReleasingStepNoMoreThanTheReverbItself)
{
    for (const int block : { 64, 256, 1024 })
    {
        for (const int offset : { 0, block / 2 + 7 })
        {
            SCOPED_TRACE ("block " + juce::String (block) + ", offset " + juce::String (offset));
            const int engagedAt = oneSecond + offset;
            const int releasedAt = engagedAt + 3 * tenthSecond;

            const auto output = render (sine220 (releasedAt + tenthSecond, rate), block, { { engagedAt, engage }, { releasedAt, release } });
            expectNoStepAfter (output, engagedAt, { engagedAt, releasedAt });
        }
    }
}

// The reverb the bypass faded out never returns: not from the engines (the gesture's either), nor
// from the pre-delay line, which holds up to half a second of input. Also when the release comes
// while the chain's histories are still being cleared, one piece per block after the fade, and when
// the clearing finds a convolver's far-tail job still running.
TEST (QuirvaleProcessorSwitch, ReleaseAfterAFullBypassBringsNoOldReverbBack)
{
    // In blocks of 256 the 25 ms fade ends in the fifth block from the engage, the sixth finds it
    // complete, and the chain rests from the seventh on. The input it takes in before then is the
    // reverb's; from then on the input is silent, so all that a release may bring is old reverb.
    // Each convolver hands a far-tail job to its thread every 8192 samples from the start: the
    // engage puts one in the sixth block, and the environment engines' jobs handed over from the
    // engage on are held until the clearing has passed them, so it finds them still running.
    constexpr int block = 256, restsFrom = 6 * block, engagedAt = 5 * 8192 - restsFrom, silenceFrom = engagedAt + restsFrom;

    struct Case { float preDelay; bool gesture; int releasedAfter; };   // samples after the engage
    const Case cases[] = {
        // Released in the first resting block, two blocks later, and long after the clearing has
        // reached every piece.
        { 0.0f, false, restsFrom }, { 0.0f, false, restsFrom + 2 * block }, { 0.0f, false, 3 * tenthSecond },
        { 1.0f, false, restsFrom }, { 1.0f, false, restsFrom + 2 * block }, { 1.0f, false, 3 * tenthSecond },
        // With a gesture file loaded, whose engine holds a history of its own.
        { 0.0f, true, 3 * tenthSecond },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("pre-delay " + juce::String (c.preDelay) + (c.gesture ? ", gesture" : "") + ", released "
                      + juce::String (c.releasedAfter) + " samples after the engage");
        const int releasedAt = engagedAt + c.releasedAfter;

        auto input = sine220 (releasedAt + oneSecond, rate);
        for (int channel = 0; channel < 2; ++channel)
            input.clear (channel, silenceFrom, input.getNumSamples() - silenceFrom);

        // The hold opens at the release, or, for a release long after, once the clearing has had
        // a block for every piece: it then carries on during the rest as the held jobs end.
        FarTailHold hold;
        int held = 0;
        const int openedAt = std::min (releasedAt, silenceFrom + 8 * block);
        const auto output = render (input, block,
                                    { { engagedAt, [&hold] (QuirvaleProcessor& p) { hold.arm(); engage (p); } },
                                      { openedAt, [&hold, &held] (QuirvaleProcessor&) { held = hold.open(); } },
                                      { releasedAt, release } },
                                    [&c, &hold] (QuirvaleProcessor& p)
                                    {
                                        p.params.preDelay->setValue (c.preDelay);
                                        if (c.gesture)
                                            addGestureFile (p, rate);
                                        p.engineA.setConvolverFactory (hold.factory());
                                        p.engineB.setConvolverFactory (hold.factory());
                                    });

        EXPECT_EQ (held, 4) << "far-tail jobs held, two per environment engine";
        EXPECT_FALSE (hold.timedOut());
        EXPECT_GT (output.getMagnitude (engagedAt - tenthSecond, tenthSecond), 0.1f);   // the reverb sounded
        EXPECT_LT (output.getMagnitude (releasedAt, oneSecond), 1.0e-4f);
    }
}

// A switch of the bypass while the other direction's crossfade runs carries on from the gains
// reached, whichever way it goes.
TEST (QuirvaleProcessorSwitch, ReversingWithinTheCrossfadeStepsNoMoreThanTheReverbItself)
{
    constexpr int engagedAt = oneSecond;

    for (const int after : { 300, 600 })
    {
        SCOPED_TRACE ("released " + juce::String (after) + " samples into the fade");
        const auto output = render (sine220 (engagedAt + oneSecond, rate), 256, { { engagedAt, engage }, { engagedAt + after, release } });
        expectNoStepAfter (output, engagedAt, { engagedAt });
    }

    // Fully bypassed, released, and engaged again half-way through the fade back in. The channels
    // are a quarter cycle apart, so that a jump of the input's gain shows whatever the phase.
    constexpr int releasedAt = engagedAt + 2 * tenthSecond;
    const auto output = render (sine220 (releasedAt + oneSecond, rate, juce::MathConstants<double>::halfPi), 256,
                                { { engagedAt, engage }, { releasedAt, release }, { releasedAt + 500, engage } });
    expectNoStepAfter (output, engagedAt, { engagedAt, releasedAt });
}

// The engines' feed and the decode glide between the stereo signal and its mid and side parts.
// A stored value between 0 and 1 (a hand-edited state) switches as what it means, on from 0.5:
// it glides all the way to mid and side, and sounds exactly as 1 does.
TEST (QuirvaleProcessorSwitch, MidSideSwitchesStepNoMoreThanTheReverbItself)
{
    const auto midSide = [] (float value) { return [value] (QuirvaleProcessor& p) { p.params.midSide->setValue (value); }; };
    std::map<int, juce::AudioBuffer<float>> switchedToOne;   // by block size

    for (const float on : { 1.0f, 0.5f })
    {
        for (const int block : { 64, 1024 })
        {
            SCOPED_TRACE ("on at " + juce::String (on) + ", block " + juce::String (block));
            const int onAt = oneSecond + 100, offAt = onAt + halfSecond;

            const auto output = render (sine220 (offAt + tenthSecond, rate, 1.0), block, { { onAt, midSide (on) }, { offAt, midSide (0.0f) } });
            expectNoStepAfter (output, onAt, { onAt, offAt });

            if (on == 1.0f)
            {
                switchedToOne[block] = output;
                continue;
            }

            auto difference = output;
            for (int channel = 0; channel < 2; ++channel)
                difference.addFrom (channel, 0, switchedToOne[block], channel, 0, output.getNumSamples(), -1.0f);
            EXPECT_EQ (difference.getMagnitude (0, output.getNumSamples()), 0.0f) << "not as with Mid Side at 1";
        }
    }
}
