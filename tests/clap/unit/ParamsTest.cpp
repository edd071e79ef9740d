/*
 * Exercises the parameter bridge through the plugin's CLAP params and state extensions. It covers
 * parameter ids and ranges, value and text conversion, and how editor edits and gestures queue and
 * leave through flush or a process call's output list. It also checks that host values reach the
 * processor and its listeners, and how a host state load interacts with rescans, dirty marks and
 * gestures still waiting. Most tests use the BridgeTest fixture, whose host records callback
 * requests, rescans, dirty marks and call order; two fixtures build the host with altered
 * HostOptions. Two helpers turn an output list into comparable type and value pairs, or into a
 * report of unmatched gesture begins and ends.
 */
#include "BridgeFixture.h"

#include "ClapMemoryStreams.h"
#include "ClapParameterBridge.h"

#include <map>
#include <string>
#include <thread>

namespace
{
constexpr clap_id wetId = 86854;   // "Wet".hashCode()

// Turns a list into (type, value) pairs so a whole sequence compares in one EXPECT_EQ; events
// other than values get 0.0, so gesture begins and ends compare by type alone.
std::vector<std::pair<uint16_t, double>> eventsOf (const ClapEventList& list)
{
    std::vector<std::pair<uint16_t, double>> result;
    for (uint32_t i = 0; i < list.size(); ++i)
    {
        const auto type = list.get (i)->type;
        result.emplace_back (type, type == CLAP_EVENT_PARAM_VALUE ? list.as<clap_event_param_value_t> (i).value : 0.0);
    }
    return result;
}

// Gesture ends without a begin before them, or begins left open: what a host in touch mode
// records as touches that never end or end without having started.
std::string unpairedGestures (const ClapEventList& list)
{
    // Counts open begins per id; a post-decrement that finds 0 means no begin came first. For id
    // 5, an end followed by a begin reports the end, leaves the count at -1, then lifts it back to
    // 0, so no leftover begin is reported.
    std::map<clap_id, int> open;
    std::string faults;
    for (uint32_t i = 0; i < list.size(); ++i)
    {
        const auto type = list.get (i)->type;
        if (type != CLAP_EVENT_PARAM_GESTURE_BEGIN && type != CLAP_EVENT_PARAM_GESTURE_END)
            continue;
        const auto id = list.as<clap_event_param_gesture_t> (i).param_id;
        if (type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
            ++open[id];
        else if (open[id]-- == 0)
            faults += "an end without a begin for " + std::to_string (id) + "; ";
    }
    // Any id still above zero had a begin that nothing closed.
    for (const auto& [id, count] : open)
        if (count > 0)
            faults += "a begin without an end for " + std::to_string (id) + "; ";
    return faults;
}
} // namespace

TEST (ClapParameterIds, AreTheHashOfTheIdText)
{
    // Fixed numbers make any change to clapIdFor's hashing show here; the empty text maps to 0.
    EXPECT_EQ (ClapParameterBridge::clapIdFor ("Wet"), 86854u);
    EXPECT_EQ (ClapParameterBridge::clapIdFor ("ER"), 2221u);
    EXPECT_EQ (ClapParameterBridge::clapIdFor ("Position X"), 3374502721u);
    EXPECT_EQ (ClapParameterBridge::clapIdFor (""), 0u);
}

TEST (ClapParameterModule, IsTheGroupPathBelowTheTopLevelGroup)
{
    // One parameter at the top level and one inside B inside A, so index 0 sits in no group and
    // index 1 two groups deep.
    struct Grouped : juce::AudioProcessor
    {
        Grouped()
        {
            auto inner = std::make_unique<juce::AudioProcessorParameterGroup> ("b", "B", "|");
            inner->addChild (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Nested", 1 }, "Nested", 0.0f, 1.0f, 0.0f));
            auto outer = std::make_unique<juce::AudioProcessorParameterGroup> ("a", "A", "|");
            outer->addChild (std::move (inner));
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { "Top", 1 }, "Top", 0.0f, 1.0f, 0.0f));
            addParameterGroup (std::move (outer));
        }
        const juce::String getName() const override { return "Grouped"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    } processor;

    ClapParameterBridge bridge (processor);
    clap_param_info_t info {};
    ASSERT_TRUE (bridge.info (0, info));
    EXPECT_STREQ (info.module, "");
    ASSERT_TRUE (bridge.info (1, info));
    // The expected path leaves out the outer group A and wraps B in slashes.
    EXPECT_STREQ (info.module, "/B/");
}

class Params : public BridgeTest
{
protected:
    // Each test starts with the plugin created and initialised but not activated; tests that run
    // blocks call activate themselves.
    void SetUp() override { createAndInit(); }
};

TEST_F (Params, InfosDescribeEachKindInItsValueDomain)
{
    // Indices 0 to 3 follow the constructor's addParameter order: Environment, Wet, Bypass, Pre
    // Delay.
    EXPECT_EQ (params().count (plugin), 4u);
    clap_param_info_t info {};

    ASSERT_TRUE (params().get_info (plugin, 0, &info));
    EXPECT_STREQ (info.name, "Environment");
    EXPECT_EQ (info.id, ClapParameterBridge::clapIdFor ("Environment"));
    EXPECT_EQ (info.min_value, 0.0);
    // Choice values are plain indices 0 to 31, not normalised; the choice is expected without the
    // stepped flag, while the Bool at index 2 is expected to have it.
    EXPECT_EQ (info.max_value, 31.0);
    EXPECT_EQ (info.default_value, 0.0);
    EXPECT_EQ (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
    EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);

    ASSERT_TRUE (params().get_info (plugin, 1, &info));
    EXPECT_EQ (info.id, wetId);
    EXPECT_EQ (info.max_value, 1.0);
    EXPECT_DOUBLE_EQ (info.default_value, 0.5);

    ASSERT_TRUE (params().get_info (plugin, 2, &info));
    EXPECT_NE (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
    EXPECT_EQ (info.max_value, 1.0);

    ASSERT_TRUE (params().get_info (plugin, 3, &info));
    EXPECT_STREQ (info.name, "Pre Delay");
    EXPECT_EQ (info.id, ClapParameterBridge::clapIdFor ("PreDelay"));
}

TEST_F (Params, ValuesAndTextsBothWays)
{
    const auto environmentId = ClapParameterBridge::clapIdFor ("Environment");
    // Setting index 3 through its normalised form; get_value is expected to answer with the plain
    // index 3.0.
    mock->environment->setValueNotifyingHost (mock->environment->convertTo0to1 (3.0f));
    double value = -1;
    ASSERT_TRUE (params().get_value (plugin, environmentId, &value));
    EXPECT_EQ (value, 3.0);

    char text[256];
    ASSERT_TRUE (params().value_to_text (plugin, environmentId, 2.0, text, sizeof (text)));
    EXPECT_STREQ (text, "Piscina Mirabilis (A)");
    char small[4];
    // Four bytes hold three characters and the terminator, so the text is cut to "Pis" and the
    // call still succeeds.
    ASSERT_TRUE (params().value_to_text (plugin, environmentId, 2.0, small, sizeof (small)));
    EXPECT_STREQ (small, "Pis");

    struct Case
    {
        clap_id id;
        const char* text;
        bool readable;
        double value;
    };
    // Each case gives the text, whether text_to_value must accept it, and the value then;
    // "Cisternone (B)" is index 5 of the list, while unknown names, non-numbers and empty text
    // must be refused.
    const Case cases[] = {
        { environmentId, "Cisternone (B)", true, 5.0 },
        { environmentId, "Nowhere", false, 0.0 },
        { wetId, "0.25", true, 0.25 },
        { wetId, "loud", false, 0.0 },
        { wetId, "", false, 0.0 },
        { ClapParameterBridge::clapIdFor ("Bypass"), "true", true, 1.0 },
        { ClapParameterBridge::clapIdFor ("Bypass"), "maybe", false, 0.0 },
    };
    for (const auto& c : cases)
    {
        value = -1;
        EXPECT_EQ (params().text_to_value (plugin, c.id, c.text, &value), c.readable) << c.text;
        // The value is checked only on success, since a refused call may leave it untouched.
        if (c.readable)
        {
            EXPECT_DOUBLE_EQ (value, c.value) << c.text;
        }
    }
}

TEST_F (Params, EditorGestureReachesTheHostAsBeginValueEnd)
{
    // Activated because the queued events leave through a process call.
    activate();
    mock->wet->beginChangeGesture();
    mock->wet->setValueNotifyingHost (0.75f);
    mock->wet->endChangeGesture();
    // Begin, value and end each request one flush from the host.
    EXPECT_EQ (host.flushRequests, 3);

    // The three queued events leave through this block's output list in the order they were made.
    processBlock (32);
    const std::vector<std::pair<uint16_t, double>> expected { { CLAP_EVENT_PARAM_GESTURE_BEGIN, 0.0 },
                                                              { CLAP_EVENT_PARAM_VALUE, 0.75 },
                                                              { CLAP_EVENT_PARAM_GESTURE_END, 0.0 } };
    EXPECT_EQ (eventsOf (outEvents), expected);
    EXPECT_EQ (outEvents.as<clap_event_param_value_t> (1).param_id, wetId);
}

TEST_F (Params, FlushSendsQueuedChangesAndAppliesHostEvents)
{
    mock->bypass->setValueNotifyingHost (1.0f);
    inEvents.pushParamValue (wetId, 0.3);
    params().flush (plugin, inEvents.in(), outEvents.out());
    // Only Bypass goes out; the host's own Wet of 0.3 is applied but not sent back.
    EXPECT_EQ (eventsOf (outEvents), (std::vector<std::pair<uint16_t, double>> { { CLAP_EVENT_PARAM_VALUE, 1.0 } }));
    EXPECT_FLOAT_EQ (mock->wet->get(), 0.3f);
}

TEST_F (Params, HostValuesReachTheListenersOnTheMainThreadAndAreNotSentBack)
{
    activate();
    // A listener that answers the host's Wet with an edit of Bypass, as an editor might.
    struct EditsBypassInAnswer : juce::AudioProcessorParameter::Listener
    {
        MockProcessor& mock;
        std::vector<float> heard;
        bool heardOnAnotherThread = false;
        const std::thread::id mainThread = std::this_thread::get_id();
        explicit EditsBypassInAnswer (MockProcessor& m) : mock (m) {}
        // Editing Bypass from inside the callback checks that an edit made in answer to a host
        // value still reaches the host, while the host's value itself does not.
        void parameterValueChanged (int, float value) override
        {
            heard.push_back (value);
            heardOnAnotherThread |= std::this_thread::get_id() != mainThread;
            mock.bypass->setValueNotifyingHost (1.0f);
        }
        void parameterGestureChanged (int, bool) override {}
    } listener (*mock);
    mock->wet->addListener (&listener);

    inEvents.pushParamValue (wetId, 0.9);
    processBlock (16);
    EXPECT_FLOAT_EQ (mock->wet->get(), 0.9f);
    // The host's value is applied inside the block, but its listeners hear of it only later, on
    // the main thread.
    EXPECT_TRUE (listener.heard.empty()) << "the audio thread called a listener";
    // The pump delivers the deferred notification; the listener's Bypass edit is queued and the
    // second block sends it.
    host.pumpMainThread();
    processBlock (16);
    mock->wet->removeListener (&listener);

    EXPECT_EQ (listener.heard, std::vector<float> { 0.9f });
    EXPECT_FALSE (listener.heardOnAnotherThread);
    ASSERT_EQ (outEvents.size(), 1u) << "Wet went back to the host";
    EXPECT_EQ (outEvents.as<clap_event_param_value_t> (0).param_id, ClapParameterBridge::clapIdFor ("Bypass"));
}

TEST_F (Params, AHostStateLoadThatChangesValuesIsFollowedByOneValuesRescanAfterItReturns)
{
    ClapMemoryOStream saved;
    // The saved state holds Wet 0.25 and Environment index 4; each case edits Wet to 0.75 first,
    // so loading it back changes values.
    mock->wet->setValueNotifyingHost (0.25f);
    mock->environment->setValueNotifyingHost (mock->environment->convertTo0to1 (4.0f));
    ASSERT_TRUE (extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (plugin, &saved.stream));
    auto load = [&]
    {
        ClapMemoryIStream stream (saved.bytes);
        ASSERT_TRUE (extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (plugin, &stream.stream));
        // Marks in the call order the moment the load returned, so request_callback and the rescan
        // can be placed before or after it.
        host.note ("load returned");
    };

    // A host that calls back from its event loop, and hosts that call on_main_thread from inside
    // request_callback, then again from their loop or never again unless asked. A callback
    // answered inside the load is used up: the next timer tick asks again.
    struct Case
    {
        const char* name;
        bool answersAtOnce, answersOnlyAtOnce;
        std::vector<std::string> callsAfterTheLoop;
    };
    // Only the host that answers later rescans on its first callback; in the other two cases the
    // answer given inside the load is used up, so a later tick requests again before the rescan.
    const Case cases[] = {
        { "answers later", false, false, { "request_callback", "load returned", "rescan values" } },
        { "answers at once and later", true, false, { "request_callback", "load returned", "request_callback", "rescan values" } },
        { "answers only at once", true, true, { "request_callback", "load returned", "request_callback", "rescan values" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An edit still waiting in the queue when the host loads a state must not undo the load.
        mock->wet->beginChangeGesture();
        mock->wet->setValueNotifyingHost (0.75f);
        mock->wet->endChangeGesture();
        // Pumped and then cleared, so the call order, rescans and dirty marks that follow belong
        // to the load alone.
        host.pumpMainThread();
        host.clearCallOrder();
        host.rescans.clear();
        const int dirtyMarksBefore = host.dirtyMarks;
        if (c.answersAtOnce)
            host.onRequestCallback = [this] { plugin->on_main_thread (plugin); };
        host.answersRequestsOnlyAtOnce = c.answersOnlyAtOnce;

        load();
        // Wet takes the loaded 0.25, not the queued 0.75.
        EXPECT_FLOAT_EQ (mock->wet->get(), 0.25f);
        // Until the load returns the host still holds its values from before: a rescan then
        // would make it compare those with the loaded ones and take the difference for an edit.
        EXPECT_EQ (host.callOrder(), (std::vector<std::string> { "request_callback", "load returned" }));
        // Two pumps give the loop room for both the repeated request and the rescan.
        host.pumpMainThread();
        host.pumpMainThread();
        host.onRequestCallback = nullptr;
        host.answersRequestsOnlyAtOnce = false;
        EXPECT_EQ (host.callOrder(), c.callsAfterTheLoop);
        // A host load is no edit of the session, so it adds no dirty mark.
        EXPECT_EQ (host.dirtyMarks, dirtyMarksBefore);

        params().flush (plugin, inEvents.in(), outEvents.out());
        EXPECT_TRUE (eventsOf (outEvents).empty()) << "a touch without a value reached the host";
    }

    // Loading the same values again changes nothing the host holds.
    host.clearCallOrder();
    // The same bytes again: the values equal what the host holds, so neither a request nor a
    // rescan is expected.
    load();
    host.pumpMainThread();
    EXPECT_EQ (host.callOrder(), std::vector<std::string> { "load returned" });

    // Edits after the load reach the host again.
    outEvents.clear();
    mock->bypass->setValueNotifyingHost (1.0f);
    params().flush (plugin, inEvents.in(), outEvents.out());
    // Dropping the queue at a load doesn't stop later edits from going out.
    EXPECT_EQ (eventsOf (outEvents), (std::vector<std::pair<uint16_t, double>> { { CLAP_EVENT_PARAM_VALUE, 1.0 } }));
}

TEST_F (Params, EditsOnTheMessageThreadMarkTheSessionDirtyOncePerTimerTickAndNothingElseDoes)
{
    // The marks this test expects come on timer ticks, so a timer must have been registered.
    ASSERT_FALSE (host.timers.empty());
    ClapMemoryOStream saved;
    ASSERT_TRUE (extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (plugin, &saved.stream));

    // What the host or the editor's own life does is no edit of the session.
    const auto* gui = extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    // Creating the editor, resizing it, taking host values and loading a state follow, and none of
    // them may mark the session dirty.
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    uint32_t width = 1200, height = 600;
    gui->adjust_size (plugin, &width, &height);
    gui->set_size (plugin, width, height);
    inEvents.pushParamValue (wetId, 0.9);
    inEvents.pushParamValue (ClapParameterBridge::clapIdFor ("Environment"), 7.0);
    params().flush (plugin, inEvents.in(), outEvents.out());
    inEvents.clear();
    ClapMemoryIStream stream (saved.bytes);
    ASSERT_TRUE (extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (plugin, &stream.stream));
    // Three pumps give any pending tick the chance to mark.
    for (int tick = 0; tick < 3; ++tick)
        host.pumpMainThread();
    gui->destroy (plugin);
    host.pumpMainThread();
    EXPECT_EQ (host.dirtyMarks, 0);

    // A knob turned and a button pressed while stopped: one mark at the next tick, none after.
    mock->wet->beginChangeGesture();
    mock->wet->setValueNotifyingHost (0.3f);
    mock->wet->setValueNotifyingHost (0.35f);
    mock->wet->endChangeGesture();
    mock->bypass->beginChangeGesture();
    mock->bypass->setValueNotifyingHost (1.0f);
    mock->bypass->endChangeGesture();
    EXPECT_EQ (host.dirtyMarks, 0) << "marked outside the timer";
    host.pumpMainThread();
    host.pumpMainThread();
    // Two gestures and three value changes add up to a single mark.
    EXPECT_EQ (host.dirtyMarks, 1);

    // A change of what lives only in the state (a parameter lock) is told at once.
    mock->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    // One pump is enough for the mark of a state-only change.
    host.pumpMainThread();
    EXPECT_EQ (host.dirtyMarks, 2);
}

TEST_F (Params, AHostStateLoadDropsTheDirtyMarkOfAnEditItReplaces)
{
    ASSERT_FALSE (host.timers.empty());
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ClapMemoryOStream saved;
    ASSERT_TRUE (state->save (plugin, &saved.stream));

    // An edit less than one timer tick before the host's load: the loaded state is the session
    // the host holds. A load refused leaves the edit in place, and its mark.
    for (const bool refused : { false, true })
    {
        SCOPED_TRACE (refused ? "refused load" : "load");
        const int marksBefore = host.dirtyMarks;
        mock->wet->setValueNotifyingHost (0.6f);
        // A hundred bytes of 'x' are no valid state, so that load must fail.
        ClapMemoryIStream stream (refused ? std::vector<unsigned char> (100, 'x') : saved.bytes);
        EXPECT_EQ (state->load (plugin, &stream.stream), ! refused);
        host.pumpMainThread();
        host.pumpMainThread();
        // An accepted load drops the mark of the 0.6 edit (difference 0); a refused one keeps it
        // (difference 1).
        EXPECT_EQ (host.dirtyMarks - marksBefore, refused ? 1 : 0);
    }
}

TEST_F (Params, AFullQueueDropsValuesButKeepsRoomForGestureEnds)
{
    mock->wet->beginChangeGesture();
    // queueSize + 10 values inside one gesture overflow the queue.
    for (int i = 0; i < ClapParameterBridge::queueSize + 10; ++i)
        mock->wet->setValueNotifyingHost ((float) (i % 100) / 100.0f);
    mock->wet->endChangeGesture();
    // One request per call: one begin, queueSize + 10 values and one end give queueSize + 12, so
    // dropped values still ask for a flush.
    EXPECT_EQ (host.flushRequests, ClapParameterBridge::queueSize + 12);

    params().flush (plugin, inEvents.in(), outEvents.out());
    // Fewer than queueSize events leave, yet the first is the begin and the last the end: the end
    // kept its room.
    EXPECT_LT (outEvents.size(), (uint32_t) ClapParameterBridge::queueSize);
    EXPECT_EQ (outEvents.get (0)->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (outEvents.get (outEvents.size() - 1)->type, CLAP_EVENT_PARAM_GESTURE_END);
}

TEST_F (Params, AGestureAcrossAHostStateLoadEndsOnlyWhenItsBeginReachedTheHost)
{
    ClapMemoryOStream saved;
    ASSERT_TRUE (extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (plugin, &saved.stream));
    auto load = [&]
    {
        ClapMemoryIStream stream (saved.bytes);
        ASSERT_TRUE (extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (plugin, &stream.stream));
    };
    using Events = std::vector<std::pair<uint16_t, double>>;

    // Begun and sent before the load, ended after it: the host hears the end.
    mock->wet->beginChangeGesture();
    // The begin reaches the host before the load.
    params().flush (plugin, inEvents.in(), outEvents.out());
    load();
    // Ended after the load, and still expected, since the host heard the begin.
    mock->wet->endChangeGesture();
    params().flush (plugin, inEvents.in(), outEvents.out());
    EXPECT_EQ (eventsOf (outEvents), (Events { { CLAP_EVENT_PARAM_GESTURE_BEGIN, 0.0 }, { CLAP_EVENT_PARAM_GESTURE_END, 0.0 } }));

    // Begun before the load but still queued, ended after it: the host hears neither.
    outEvents.clear();
    mock->wet->beginChangeGesture();
    // The begin is still queued when the load comes, so the load drops it.
    load();
    mock->wet->setValueNotifyingHost (0.6f);
    mock->wet->endChangeGesture();
    params().flush (plugin, inEvents.in(), outEvents.out());
    // Only the value leaves; the end is held back because its begin never reached the host.
    EXPECT_EQ (eventsOf (outEvents), (Events { { CLAP_EVENT_PARAM_VALUE, 0.6f } }));
}

TEST_F (Params, ANearlyFullQueueKeepsGesturesPaired)
{
    // Values from one parameter fill the queue; a gesture on another then finds too little room
    // for its begin, and its end must not reach the host alone. Each case leaves a different
    // number of slots free before the gesture.
    for (const int freeSlots : { 0, 1, 2, 3, 5 })
    {
        outEvents.clear();
        // For 3 free slots this queues queueSize - 4 PreDelay values; the gesture part then needs
        // five events (two begins, a value, two ends), more than any case but the last leaves
        // free.
        const int values = ClapParameterBridge::queueSize - 1 - freeSlots;
        for (int i = 0; i < values; ++i)
            mock->preDelay->setValueNotifyingHost ((float) (i % 100) / 100.0f);
        mock->bypass->beginChangeGesture();
        mock->wet->beginChangeGesture();
        mock->wet->setValueNotifyingHost (0.125f + 0.1f * (float) freeSlots);
        mock->wet->endChangeGesture();
        mock->bypass->endChangeGesture();

        params().flush (plugin, inEvents.in(), outEvents.out());
        EXPECT_EQ (unpairedGestures (outEvents), "") << freeSlots << " slots free";
        // At most queueSize - 1 events reach the host.
        EXPECT_LE (outEvents.size(), (uint32_t) ClapParameterBridge::queueSize - 1);
    }

    // With the queue drained, a gesture goes whole again.
    outEvents.clear();
    mock->wet->beginChangeGesture();
    mock->wet->setValueNotifyingHost (0.75f);
    mock->wet->endChangeGesture();
    params().flush (plugin, inEvents.in(), outEvents.out());
    EXPECT_EQ (eventsOf (outEvents), (std::vector<std::pair<uint16_t, double>> { { CLAP_EVENT_PARAM_GESTURE_BEGIN, 0.0 },
                                                                                  { CLAP_EVENT_PARAM_VALUE, 0.75 },
                                                                                  { CLAP_EVENT_PARAM_GESTURE_END, 0.0 } }));
}

TEST_F (Params, AGestureWhoseBeginTheHostsFullListRefusedIsNotEnded)
{
    outEvents.setCapacity (1);
    // With room for one event, Bypass takes it and Wet's begin is refused.
    mock->bypass->setValueNotifyingHost (1.0f);
    mock->wet->beginChangeGesture();
    params().flush (plugin, inEvents.in(), outEvents.out());
    EXPECT_EQ (eventsOf (outEvents), (std::vector<std::pair<uint16_t, double>> { { CLAP_EVENT_PARAM_VALUE, 1.0 } }));

    outEvents.clear();
    outEvents.setCapacity (0);
    mock->wet->endChangeGesture();
    params().flush (plugin, inEvents.in(), outEvents.out());
    // The end of a gesture whose begin the host never got must not arrive alone.
    EXPECT_EQ (unpairedGestures (outEvents), "");
}

TEST_F (Params, AGestureEndTheHostsFullListRefusedReachesItWithTheNextList)
{
    using Events = std::vector<std::pair<uint16_t, double>>;
    mock->wet->beginChangeGesture();
    mock->wet->setValueNotifyingHost (0.75f);
    params().flush (plugin, inEvents.in(), outEvents.out());
    EXPECT_EQ (eventsOf (outEvents), (Events { { CLAP_EVENT_PARAM_GESTURE_BEGIN, 0.0 }, { CLAP_EVENT_PARAM_VALUE, 0.75 } }));

    // The end and what follows it wait while the host's list is full.
    ClapEventList full;
    full.setCapacity (1);
    // The transport event fills the only slot, so flush finds no room.
    full.push (clap_event_header_t { sizeof (clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 });
    mock->wet->endChangeGesture();
    mock->bypass->setValueNotifyingHost (1.0f);
    params().flush (plugin, inEvents.in(), full.out());
    // The end and the Bypass value both wait.
    EXPECT_EQ (full.size(), 1u);

    ClapEventList next;
    params().flush (plugin, inEvents.in(), next.out());
    // Both arrive with the next list, in the order they were made.
    EXPECT_EQ (eventsOf (next), (Events { { CLAP_EVENT_PARAM_GESTURE_END, 0.0 }, { CLAP_EVENT_PARAM_VALUE, 1.0 } }));

    // The next touch opens and closes once.
    next.clear();
    mock->wet->beginChangeGesture();
    mock->wet->endChangeGesture();
    params().flush (plugin, inEvents.in(), next.out());
    EXPECT_EQ (eventsOf (next), (Events { { CLAP_EVENT_PARAM_GESTURE_BEGIN, 0.0 }, { CLAP_EVENT_PARAM_GESTURE_END, 0.0 } }));
    next.clear();
    params().flush (plugin, inEvents.in(), next.out());
    // A further flush has nothing left to send: nothing went twice.
    EXPECT_EQ (next.size(), 0u);
}

TEST_F (Params, ProcessorChangesBecomeHostRescansOnTheMainThread)
{
    const int requestsBefore = host.callbackRequests;
    // A change made on the audio thread only requests a callback; the rescan, with all three
    // flags, comes on the main thread.
    host.runOnAudioThread ([this] { mock->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true)); });
    EXPECT_TRUE (host.rescans.empty());
    EXPECT_EQ (host.callbackRequests, requestsBefore + 1);
    host.pumpMainThread();
    EXPECT_EQ (host.rescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO });

    mock->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    // A state-only change made on the main thread marks the session without a pump.
    EXPECT_EQ (host.dirtyMarks, 1);
}

class ParamsWithoutThreadCheck : public BridgeTest
{
protected:
    ParamsWithoutThreadCheck() : BridgeTest (HostOptions { HostExtension::complete, HostExtension::absent }) {}
};

class ParamsWithoutTimers : public BridgeTest
{
protected:
    static HostOptions withoutTimers()
    {
        // Default options except that timer support is absent.
        HostOptions options;
        options.timerSupport = HostExtension::absent;
        return options;
    }
    ParamsWithoutTimers() : BridgeTest (withoutTimers()) {}
};

TEST_F (ParamsWithoutTimers, AStateLoadsRescanWhoseCallbackTheLoadUsedUpWaitsForTheHostsNextCallback)
{
    createAndInit();
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ClapMemoryOStream saved;
    ASSERT_TRUE (state->save (plugin, &saved.stream));
    // The 0.8 edit makes the later load a change of values, so a rescan is due after it.
    mock->wet->setValueNotifyingHost (0.8f);
    host.pumpMainThread();
    host.clearCallOrder();

    // The host answers only at once, so its answer comes inside the load; with no timer tick to
    // ask again from, the plug-in asks no more and leaves the rescan to the host's next callback.
    host.onRequestCallback = [this] { plugin->on_main_thread (plugin); };
    host.answersRequestsOnlyAtOnce = true;
    ClapMemoryIStream stream (saved.bytes);
    ASSERT_TRUE (state->load (plugin, &stream.stream));
    host.note ("load returned");
    host.pumpMainThread();
    host.pumpMainThread();
    // With no timer, nothing asks again, so two pumps bring no rescan.
    EXPECT_EQ (host.callOrder(), (std::vector<std::string> { "request_callback", "load returned" }));

    plugin->on_main_thread (plugin);
    // The host's next callback finally brings the rescan.
    EXPECT_EQ (host.callOrder(), (std::vector<std::string> { "request_callback", "load returned", "rescan values" }));
}

TEST_F (ParamsWithoutThreadCheck, AHostThatCallsBackAtOnceDoesNotDeadlock)
{
    createAndInit();
    // The host answers inside request_callback; the program change must still return and give one
    // rescan of values alone.
    host.onRequestCallback = [this] { plugin->on_main_thread (plugin); };
    mock->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    EXPECT_EQ (host.rescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES });
}
