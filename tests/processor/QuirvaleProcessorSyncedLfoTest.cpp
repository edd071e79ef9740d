// An LFO synced to a playing host takes its phase from the host's beats, or from its seconds when
// the host gives no beats (or none that is a finite number) or no tempo. When that phase jumps (a
// loop, the transport starting, a new rate or phase, the sync switched, a tempo change counted in
// seconds), what the LFO drives (source position, morph, width) must glide onto the new path
// instead of stepping the output, and then follow the host's position exactly; a tempo ramp
// counted in beats moves it smoothly. A 220 Hz sine runs through the reverb with Dry at 0.
#include "QuirvaleProcessorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
// At 1.6875 s the reverb sounds and the LFO (4/3 Hz at 120 BPM with its rate at 0.5) is at the
// top of its cycle; the loop takes it to 0.61 of a cycle, well below the middle.
constexpr int eventAt = 81000;
constexpr int length = eventAt + 19200;
constexpr double loopBack = 1.23;   // seconds; not a whole number of LFO cycles

using LfoDepth = torvix::TorvixParameterFloat* QuirvaleProcessor::Parameters::*;

/** The host's transport as the play head reports it: host seconds = sample / rate + shift; from
    `rampFrom` seconds on the tempo ramps by `rampPerSecond`, and the beats count along with it. */
struct Transport
{
    bool playing = true;
    double shift = 0.0;
    double bpm = 120.0;
    double rampPerSecond = 0.0, rampFrom = 0.0;
    bool reportsTempo = true, reportsBeats = false;
    double beatShift = 0.0;

    double seconds (int sample) const { return sample / rate + shift; }
    double tempoAt (double t) const   { return bpm + rampPerSecond * std::max (0.0, t - rampFrom); }
    double beatsAt (double t) const
    {
        const double ramped = std::max (0.0, t - rampFrom);
        return (bpm * t + 0.5 * rampPerSecond * ramped * ramped) / 60.0 + beatShift;
    }
};

/** An event changes the processor or the transport just before the block at eventAt. */
struct Event
{
    const char* name;
    std::function<void (QuirvaleProcessor&, Transport&)> before;   // the state until the event
    std::function<void (QuirvaleProcessor&, Transport&)> act;
    bool hostTimePlacesIt;   // after the event the LFO follows the host's time
};

const Event events[] {
    { "loop back", {}, [] (QuirvaleProcessor&, Transport& t) { t.shift -= loopBack; }, true },
    { "transport starts",
      [] (QuirvaleProcessor&, Transport& t) { t.playing = false; t.shift = 0.0; },
      [] (QuirvaleProcessor&, Transport& t) { t.playing = true; t.shift = -eventAt / rate; }, true },
    { "rate", {}, [] (QuirvaleProcessor& p, Transport&) { p.params.lfoXRate->setValue (0.62f); p.params.lfoYRate->setValue (0.62f); }, true },
    { "phase", {}, [] (QuirvaleProcessor& p, Transport&) { p.params.lfoPhase->setValue (0.4f); }, true },
    { "tempo", {}, [] (QuirvaleProcessor&, Transport& t)
      {
          t.beatShift += t.seconds (eventAt) * (t.bpm - 132.0) / 60.0;   // the beats run on
          t.bpm = 132.0;
      }, true },
    { "sync off", {}, [] (QuirvaleProcessor& p, Transport&) { p.params.lfoSync->setValue (0.0f); }, false },
    { "sync on",
      [] (QuirvaleProcessor& p, Transport&) { p.params.lfoSync->setValue (0.0f); },
      [] (QuirvaleProcessor& p, Transport&) { p.params.lfoSync->setValue (1.0f); }, true },
};

const Event none { "none", {}, [] (QuirvaleProcessor&, Transport&) {}, true };

/** How a render runs: host blocks, the transport before any event, the input (a 220 Hz sine in
    both channels, or in the left one only) and its length. */
struct RenderSetup
{
    int block = 1024;
    Transport transport {};
    bool hardLeft = false;
    int frames = length;
};

/** A processor at 120 BPM with the LFO on, its rates at 0.5 and `depth` at `value`, processing
    the input in host blocks (one ends at eventAt); `event` acts before the block at `eventAt`, or,
    with `fromStart`, before the first block, so that the processor has the state that follows the
    event all along. */
juce::AudioBuffer<float> render (const Event& event, LfoDepth depth, float value, const RenderSetup& setup, bool fromStart,
                                 const std::function<void (QuirvaleProcessor&, int start)>& afterBlock = {})
{
    ProcessorHarness p;
    FixedPlayHead head;
    Transport transport = setup.transport;

    p->params.dry->setValue (0.0f);
    p->params.lfoXRate->setValue (0.5f);
    p->params.lfoYRate->setValue (0.5f);
    (p->params.*depth)->setValue (value);
    p->params.lfoEnable->setValue (1.0f);

    if (event.before)
        event.before (*p, transport);
    if (fromStart)
        event.act (*p, transport);

    p->setPlayHead (&head);
    p.prepare (2, 2, rate, setup.block);

    auto output = sine220 (setup.frames, rate);
    if (setup.hardLeft)
        output.clear (1, 0, setup.frames);

    juce::MidiBuffer midi;

    for (int start = 0; start < setup.frames;)
    {
        if (start == eventAt && ! fromStart)
            event.act (*p, transport);

        const int end = juce::jmin (start + setup.block, start < eventAt ? eventAt : setup.frames, setup.frames);
        const double seconds = transport.playing ? transport.seconds (start) : 0.0;
        head.info.setIsPlaying (transport.playing);
        head.info.setBpm (transport.reportsTempo ? juce::Optional<double> (transport.tempoAt (seconds)) : juce::nullopt);
        head.info.setTimeInSeconds (seconds);
        head.info.setPpqPosition (transport.reportsBeats ? juce::Optional<double> (transport.beatsAt (seconds)) : juce::nullopt);

        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, end - start);
        p->processBlock (view, midi);

        if (afterBlock)
            afterBlock (*p, start);

        start = end;
    }

    p->setPlayHead (nullptr);
    return output;
}

RenderSetup blocksOf (int block, bool beats = false)
{
    RenderSetup setup;
    setup.block = block;
    setup.transport.reportsBeats = beats;
    return setup;
}
} // namespace

TEST (QuirvaleProcessorSyncedLfo, APhaseJumpGlidesWhatTheLfoDrivesOntoItsNewPath)
{
    // The largest step in the 0.2 s after the event against the largest in the 0.5 s before it,
    // the LFO's own motion included: a new rate steps up to a third more, a jump 2 to 30 times.
    // Width moves only a stereo image, so it runs on a hard-left input (a centred one has no
    // side to move).
    struct Case { const Event* event; const char* depthName; LfoDepth depth; float value; RenderSetup setup; };
    std::vector<Case> cases;

    for (const auto& event : events)
    {
        for (const int block : { 64, 1024 })
            if (juce::String (event.name) != "sync off" || block == 1024)
                cases.push_back ({ &event, "LFO X", &QuirvaleProcessor::Parameters::lfoX, 1.0f, blocksOf (block) });

        if (! juce::String (event.name).startsWith ("sync"))
            cases.push_back ({ &event, "LFO X, beats", &QuirvaleProcessor::Parameters::lfoX, 1.0f, blocksOf (1024, true) });
    }

    cases.push_back ({ &events[0], "LFO X", &QuirvaleProcessor::Parameters::lfoX, 0.3f, blocksOf (480) });
    cases.push_back ({ &events[0], "LFO Y", &QuirvaleProcessor::Parameters::lfoY, 1.0f, blocksOf (480) });
    cases.push_back ({ &events[0], "LFO Morph", &QuirvaleProcessor::Parameters::lfoMorph, 1.0f, blocksOf (1024) });
    cases.push_back ({ &events[2], "LFO Morph", &QuirvaleProcessor::Parameters::lfoMorph, 1.0f, blocksOf (1024) });
    auto hardLeft = blocksOf (1024);
    hardLeft.hardLeft = true;
    cases.push_back ({ &events[0], "LFO Width, hard left", &QuirvaleProcessor::Parameters::lfoWidth, 1.0f, hardLeft });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.event->name << ", " << c.depthName << " " << c.value << ", block " << c.setup.block);
        const auto output = render (*c.event, c.depth, c.value, c.setup, false);
        const float own = largestStep (output, eventAt - 24000, eventAt);
        ASSERT_GT (own, 0.01f);
        EXPECT_LE (largestStep (output, eventAt - 1, eventAt + 9600), 1.5f * own) << "own " << own;
    }
}

TEST (QuirvaleProcessorSyncedLfo, AfterTheGlideTheLfoIsWhereTheHostsPositionPutsIt)
{
    // Against an instance that had the event's outcome all along: from 0.15 s after the event
    // (the glide and the listener's longest delay) the two sound alike. Counted in beats, a tempo
    // change keeps the beats running on; the other instance's beats meet them after the event.
    for (const bool beats : { false, true })
    {
        for (const auto& event : events)
        {
            if (! event.hostTimePlacesIt || (beats && juce::String (event.name) != "loop back" && juce::String (event.name) != "tempo"))
                continue;

            SCOPED_TRACE (testing::Message() << event.name << (beats ? ", beats" : ""));
            const auto moved = render (event, &QuirvaleProcessor::Parameters::lfoX, 1.0f, blocksOf (480, beats), false);
            const auto always = render (event, &QuirvaleProcessor::Parameters::lfoX, 1.0f, blocksOf (480, beats), true);

            float largest = 0.0f;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = eventAt + 7200; i < length; ++i)
                    largest = juce::jmax (largest, std::abs (moved.getSample (channel, i) - always.getSample (channel, i)));

            EXPECT_LT (largest, 1.0e-4f);
        }
    }
}

TEST (QuirvaleProcessorSyncedLfo, AnLfoThatRunsOnWithTheHostStartsNoGlide)
{
    // Blocks that are not a multiple of the LFO's stride of four samples included: host time
    // rounded to the LFO's calls must not count as a jump, nor beats that place the LFO between
    // two of its steps.
    for (const bool beats : { false, true })
    {
        for (const int block : { 64, 441, 1023 })
        {
            SCOPED_TRACE (testing::Message() << "block " << block << (beats ? ", beats" : ""));
            int glides = 0;
            render (none, &QuirvaleProcessor::Parameters::lfoX, 1.0f, blocksOf (block, beats), false, [&] (QuirvaleProcessor& p, int start)
            {
                if (start > 4800 && (p.roomGeometry.lfoGlide.isSmoothing() || p.morphHandOver.share.isRunning()))
                    ++glides;
            });
            EXPECT_EQ (glides, 0);
        }
    }
}

TEST (QuirvaleProcessorSyncedLfo, TheBeatsPlaceTheLfoWhereTheSecondsDidAtASteadyTempo)
{
    // A host that gives its beats too puts both LFOs where its seconds did, within one of each
    // LFO's steps (its rate at a quarter of 48 kHz): with an LFO Phase offset, with Y at another
    // rate than X, and in a count-in before beat 0. Without a tempo the beats say nothing of the
    // rate: a host counting them at 90 BPM still has its LFO placed by the seconds at 120; beats
    // that are not a finite number are passed over the same way.
    struct Case { const char* name; bool reportsTempo; double beatsBpm; float phase, yRate; double yHz, songAt, beatShift; };
    const double notFinite = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] {
        { "tempo given", true, 120.0, 0.0f, 0.5f, 1.5, 60.0, 0.0 },
        { "no tempo", false, 90.0, 0.0f, 0.5f, 1.5, 60.0, 0.0 },
        { "LFO Phase 0.4", true, 120.0, 0.4f, 0.5f, 1.5, 60.0, 0.0 },
        { "Y at 0.62, X at 0.5", true, 120.0, 0.0f, 0.62f, 3.0, 60.0, 0.0 },
        { "beats not finite", true, 120.0, 0.0f, 0.5f, 1.5, 60.0, notFinite },
        { "song from 0.4 s before beat 0", true, 120.0, 0.0f, 0.5f, 1.5, -0.4, 0.0 },
    };
    const auto stepAt = [] (double hz) { return juce::MathConstants<double>::twoPi * hz / (rate / 4.0); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<double> phases[2][2];   // [beats][X, Y], one per block
        auto setup = blocksOf (441);
        setup.frames = 24000;
        setup.transport.shift = c.songAt;
        setup.transport.reportsTempo = c.reportsTempo;
        setup.transport.bpm = c.beatsBpm;   // reported only with reportsTempo
        setup.transport.beatShift = c.beatShift;
        const Event settings { c.name,
                               [&c] (QuirvaleProcessor& p, Transport&)
                               {
                                   p.params.lfoPhase->setValue (c.phase);
                                   p.params.lfoYRate->setValue (c.yRate);
                               },
                               [] (QuirvaleProcessor&, Transport&) {}, true };

        for (const bool beats : { false, true })
        {
            setup.transport.reportsBeats = beats;
            render (settings, &QuirvaleProcessor::Parameters::lfoX, 1.0f, setup, false, [&] (QuirvaleProcessor& p, int)
            {
                phases[beats][0].push_back (p.lfoX.getPhase());
                phases[beats][1].push_back (p.lfoY.getPhase());
            });
        }

        const double steps[2] { stepAt (1.5), stepAt (c.yHz) };   // X at 0.5 is 1.5 Hz at 120 BPM

        for (const int lfo : { 0, 1 })
        {
            SCOPED_TRACE (lfo == 0 ? "LFO X" : "LFO Y");
            ASSERT_EQ (phases[0][lfo].size(), phases[1][lfo].size());
            double largest = 0.0;
            size_t at = 0;
            for (size_t i = 0; i < phases[0][lfo].size(); ++i)
            {
                const double apart = std::abs (std::remainder (phases[0][lfo][i] - phases[1][lfo][i], juce::MathConstants<double>::twoPi));
                if (apart > largest)
                {
                    largest = apart;
                    at = i;
                }
            }
            EXPECT_LE (largest, steps[lfo]) << "radians apart at block " << at;
        }
    }
}

TEST (QuirvaleProcessorSyncedLfo, ATempoRampKeepsTheLfosDepth)
{
    // The song plays from late on while the tempo ramps; counted in beats, the LFO's phase moves
    // smoothly, so the source keeps the swing of its delay that a steady tempo gives it, and the
    // output steps no more than the steady run's. Counted in seconds times the present tempo, the
    // phase would move at every block and the glide onto it would cut the swing to a third.
    struct Case { const char* name; double rampPerSecond; double songAt; int block; };
    const Case steady { "steady", 0.0, 60.0, 1024 };
    const Case ramps[] { { "up", 1.0, 60.0, 64 }, { "up", 1.0, 60.0, 1024 }, { "gently up", 0.2, 60.0, 1024 },
                         { "down", -1.0, 30.0, 64 }, { "down", -1.0, 30.0, 1024 } };
    constexpr int from = 28800, to = 76800;   // 0.6 s to 1.6 s: a whole LFO cycle and more

    struct Result { float swing, step; };
    const auto run = [&] (const Case& c)
    {
        auto setup = blocksOf (c.block, true);
        setup.frames = to;
        setup.transport.shift = setup.transport.rampFrom = c.songAt;
        setup.transport.rampPerSecond = c.rampPerSecond;

        float least = 1.0e9f, most = -1.0e9f;
        const auto output = render (none, &QuirvaleProcessor::Parameters::lfoX, 1.0f, setup, false, [&] (QuirvaleProcessor& p, int start)
        {
            if (start >= from)
            {
                least = juce::jmin (least, p.roomGeometry.applied.delayLeft);
                most = juce::jmax (most, p.roomGeometry.applied.delayLeft);
            }
        });
        return Result { most - least, largestStep (output, from, to) };
    };

    const auto reference = run (steady);
    ASSERT_GT (reference.swing, 100.0f);   // samples of delay

    for (const auto& c : ramps)
    {
        SCOPED_TRACE (testing::Message() << c.name << " " << c.rampPerSecond << " BPM/s from " << c.songAt << " s, block " << c.block);
        const auto ramp = run (c);
        EXPECT_GE (ramp.swing, 0.9f * reference.swing) << "steady " << reference.swing;
        EXPECT_LE (ramp.step, 1.1f * reference.step) << "steady " << reference.step;
    }
}
