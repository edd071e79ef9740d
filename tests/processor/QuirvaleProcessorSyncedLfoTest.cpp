// An LFO synced to a playing host takes its phase from the host's time. When that phase jumps (a
// loop, the transport starting, a new rate, phase or tempo, the sync switched), what the LFO drives
// (source position, morph, width) must glide onto the new path instead of stepping the output,
// and then follow the host's time exactly. A 220 Hz sine runs through the reverb with Dry at 0.
#include "QuirvaleProcessorTestSupport.h"

#include <functional>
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

/** The host's transport as the play head reports it; host time = sample / rate + shift. */
struct Transport
{
    bool playing = true;
    double shift = 0.0;
    double bpm = 120.0;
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
    { "tempo", {}, [] (QuirvaleProcessor&, Transport& t) { t.bpm = 132.0; }, true },
    { "sync off", {}, [] (QuirvaleProcessor& p, Transport&) { p.params.lfoSync->setValue (0.0f); }, false },
    { "sync on",
      [] (QuirvaleProcessor& p, Transport&) { p.params.lfoSync->setValue (0.0f); },
      [] (QuirvaleProcessor& p, Transport&) { p.params.lfoSync->setValue (1.0f); }, true },
};

/** A processor at 120 BPM with the LFO on, its rates at 0.5 and `depth` at `value`, processing
    a 220 Hz sine in host blocks of `block` (one ends at eventAt); `event` acts before the block at
    `eventAt`, or, with `fromStart`, before the first block, so that the processor has the state
    that follows the event all along. */
juce::AudioBuffer<float> render (const Event& event, LfoDepth depth, float value, int block, bool fromStart,
                                 const std::function<void (QuirvaleProcessor&, int start)>& afterBlock = {})
{
    ProcessorHarness p;
    FixedPlayHead head;
    Transport transport;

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
    p.prepare (2, 2, rate, block);

    auto output = sine220 (length, rate);
    juce::MidiBuffer midi;

    for (int start = 0; start < length;)
    {
        if (start == eventAt && ! fromStart)
            event.act (*p, transport);

        const int end = juce::jmin (start + block, start < eventAt ? eventAt : length);
        head.info.setIsPlaying (transport.playing);
        head.info.setBpm (transport.bpm);
        head.info.setTimeInSeconds (transport.playing ? start / rate + transport.shift : 0.0);

        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, end - start);
        p->processBlock (view, midi);

        if (afterBlock)
            afterBlock (*p, start);

        start = end;
    }

    p->setPlayHead (nullptr);
    return output;
}
} // namespace

TEST (QuirvaleProcessorSyncedLfo, APhaseJumpGlidesWhatTheLfoDrivesOntoItsNewPath)
{
    // The largest step in the 0.2 s after the event against the largest in the 0.5 s before it,
    // the LFO's own motion included.
    struct Case { const Event* event; const char* depthName; LfoDepth depth; float value; int block; };
    std::vector<Case> cases;

    for (const auto& event : events)
        for (const int block : { 64, 1024 })
            if (juce::String (event.name) != "sync off" || block == 1024)
                cases.push_back ({ &event, "LFO X", &QuirvaleProcessor::Parameters::lfoX, 1.0f, block });

    cases.push_back ({ &events[0], "LFO X", &QuirvaleProcessor::Parameters::lfoX, 0.3f, 480 });
    cases.push_back ({ &events[0], "LFO Y", &QuirvaleProcessor::Parameters::lfoY, 1.0f, 480 });
    cases.push_back ({ &events[0], "LFO Morph", &QuirvaleProcessor::Parameters::lfoMorph, 1.0f, 1024 });
    cases.push_back ({ &events[2], "LFO Morph", &QuirvaleProcessor::Parameters::lfoMorph, 1.0f, 1024 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.event->name << ", " << c.depthName << " " << c.value << ", block " << c.block);
        const auto output = render (*c.event, c.depth, c.value, c.block, false);
        const float own = largestStep (output, eventAt - 24000, eventAt);
        ASSERT_GT (own, 0.01f);
        EXPECT_LE (largestStep (output, eventAt - 1, eventAt + 9600), 2.0f * own) << "own " << own;
    }
}

TEST (QuirvaleProcessorSyncedLfo, AfterTheGlideTheLfoIsWhereTheHostsTimePutsIt)
{
    // Against an instance that had the event's outcome all along: from 0.15 s after the event
    // (the glide and the listener's longest delay) the two sound alike.
    for (const auto& event : events)
    {
        if (! event.hostTimePlacesIt)
            continue;

        SCOPED_TRACE (event.name);
        const auto moved = render (event, &QuirvaleProcessor::Parameters::lfoX, 1.0f, 480, false);
        const auto always = render (event, &QuirvaleProcessor::Parameters::lfoX, 1.0f, 480, true);

        float largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = eventAt + 7200; i < length; ++i)
                largest = juce::jmax (largest, std::abs (moved.getSample (channel, i) - always.getSample (channel, i)));

        EXPECT_LT (largest, 1.0e-4f);
    }
}

TEST (QuirvaleProcessorSyncedLfo, AnLfoThatRunsOnWithTheHostStartsNoGlide)
{
    // Blocks that are not a multiple of the LFO's stride of four samples included: host time
    // rounded to the LFO's calls must not count as a jump.
    const Event none { "none", {}, [] (QuirvaleProcessor&, Transport&) {}, true };

    for (const int block : { 64, 441, 1023 })
    {
        SCOPED_TRACE (block);
        int glides = 0;
        render (none, &QuirvaleProcessor::Parameters::lfoX, 1.0f, block, false, [&] (QuirvaleProcessor& p, int start)
        {
            if (start > 4800 && (p.roomGeometry.lfoGlide.isSmoothing() || p.morphHandOver.share.isRunning()))
                ++glides;
        });
        EXPECT_EQ (glides, 0);
    }
}
