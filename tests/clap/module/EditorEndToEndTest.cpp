// The editor end to end: the built Quirvale.clap shows its editor in a host window on the X
// display (Xvfb in CI), real pointer events from the XTest extension click and drag controls,
// and the host sees the changes as parameter gestures, and as dirty marks while it is not
// processing (a parameter lock set in a control's menu too), and gets them back through its state.
// Skips without a display or without the module.
#include "EditorInHostWindow.h"

namespace
{
class EditorEndToEnd : public EditorInHostWindow
{
protected:
    void click (int x, int y)
    {
        moveTo (x, y);
        button (true);
        button (false);
    }

    static juce::String withoutSaveCounter (const std::vector<unsigned char>& bytes)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
        if (xml == nullptr)
            return "<not a state>";
        xml->removeAttribute ("Parameter");
        return xml->toString();
    }
};
} // namespace

// One test, as the pointer is shared by whatever runs on the display at the same time.
TEST_F (EditorEndToEnd, ClicksDragsAndLocksReachTheHostAndSurviveItsState)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());
    flush();
    // Opening the editor and its own refreshes are no edits of the session.
    EXPECT_EQ (host.dirtyMarks, 0);

    const auto before = save (plugin);
    const auto softClip = value ("Soft Clip");
    const auto midSide = value ("Mid Side");
    const auto decay = value ("Decay");

    // Two buttons: each click is one gesture of its own.
    std::vector<std::string> events;
    const auto collect = [&] { const auto more = flush(); events.insert (events.end(), more.begin(), more.end()); };

    click (891, 358);   // Soft Clip
    EXPECT_TRUE (waitFor ([&] { return value ("Soft Clip") != softClip; }));
    collect();
    // Not processing, the host hears of the edit through a dirty mark too, once.
    EXPECT_TRUE (waitFor ([&] { return host.dirtyMarks > 0; }));
    pump (100);
    EXPECT_EQ (host.dirtyMarks, 1);
    click (151, 236);   // Mid Side
    EXPECT_TRUE (waitFor ([&] { return value ("Mid Side") != midSide; }));
    collect();
    EXPECT_EQ (events, (std::vector<std::string> { "begin Soft Clip", "value Soft Clip", "end Soft Clip",
                                                   "begin Mid Side", "value Mid Side", "end Mid Side" }));

    // A knob drag: one begin, its values, one end.
    events.clear();
    moveTo (649, 410);   // Decay, at its maximum: dragged down
    button (true);
    for (int y = 414; y <= 450; y += 4)
        moveTo (649, y);
    button (false);
    EXPECT_TRUE (waitFor ([&] { collect(); return ! events.empty() && events.back() == "end Decay"; }));

    std::string dragText;
    for (const auto& event : events)
        dragText += event + ",";
    ASSERT_GE (events.size(), 3u) << dragText;
    EXPECT_EQ (events.front(), "begin Decay");
    EXPECT_EQ (events.back(), "end Decay");
    for (size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ (events[i], "value Decay");
    EXPECT_NE (value ("Decay"), decay);

    // A lock set and cleared in the Morph knob's menu ("Parameter Lock", then its first item,
    // "Lock" or "Unlock"): each marks the session dirty once, and neither is a parameter edit.
    // A slow machine may not have opened the sub-menu in time: the click then only closes the
    // menu, and the whole choice is made again.
    const auto setMorphLock = [&] (bool locked)
    {
        for (int attempt = 0; attempt < 3 && locks().contains ("Morph") != locked; ++attempt)
        {
            moveTo (86, 240);
            button (true, 3);
            button (false, 3);
            pump (500);
            moveTo (146, 279);   // Parameter Lock, which opens its sub-menu
            pump (1000);
            for (int x = 156; x <= 266; x += 10)   // into the sub-menu, along the item
                moveTo (x, 279);
            moveTo (266, 228);
            pump (200);
            button (true);
            button (false);
            waitFor ([&] { return locks().contains ("Morph") == locked; }, std::chrono::seconds (10));
        }
    };
    pump (100);
    flush();
    ASSERT_FALSE (locks().contains ("Morph"));
    for (const bool locked : { true, false, true })
    {
        const int marksBefore = host.dirtyMarks;
        setMorphLock (locked);
        EXPECT_EQ (locks().contains ("Morph"), locked);
        EXPECT_EQ (host.dirtyMarks, marksBefore + 1) << (locked ? "locking" : "unlocking");
    }
    EXPECT_EQ (flush(), std::vector<std::string>()) << "a lock change went to the host as a parameter edit";

    // The host saves, closes the editor and restores the state into a new instance.
    const auto after = save (plugin);
    EXPECT_NE (withoutSaveCounter (after), withoutSaveCounter (before));
    EXPECT_TRUE (locks().contains ("Morph"));

    gui->destroy (plugin);
    gui = nullptr;

    ClapTestHost freshHost;
    const auto* fresh = createFirstPlugin (*sharedModule()->getEntry(), freshHost.clapHost());
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (fresh->init (fresh));
    ClapMemoryIStream in (after, 777);
    EXPECT_TRUE (pluginExtension<clap_plugin_state_t> (fresh, CLAP_EXT_STATE)->load (fresh, &in.stream));
    EXPECT_EQ (withoutSaveCounter (save (fresh)), withoutSaveCounter (after));
    fresh->destroy (fresh);
}

