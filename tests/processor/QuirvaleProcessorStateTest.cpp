/*
 * Tests of how the processor's state moves through host blobs, preset files, the clipboard and
 * gesture rescans, and how it survives bad input. The fixture owns a temporary data folder and the
 * settings, so a test can write presets and samples first and only then call make() to build the
 * processor that reads them. Tests save with getStateInformation, rebuild with setStateInformation
 * or loadPreset, and compare parameter values, lock lists, the preset path and the save counter.
 * One test runs processBlock on its own thread to watch the load fade over real time.
 */
#include <gtest/gtest.h>

#include "PresetFile.h"
#include "QuirvaleProcessorTestSupport.h"
#include "TestAudioFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// A temporary data folder whose presets and samples can be filled before the processor exists.
struct StateFixture : ::testing::Test
{
    // Declared first, so it is constructed before settings and the processor and destroyed after
    // them.
    TemporaryDataHome home;
    torvix::GlobalSettings settings { "Quirvale", "Orvalis" };
    std::unique_ptr<QuirvaleProcessor> processor;

    // Runs before each test body, so the setting is stored before make() builds any processor.
    void SetUp() override { settings.setGlobalBool ("OV-pn1", false, true); }
    // Destroys the processor while the temporary folder and settings still exist.
    void TearDown() override { processor.reset(); }

    // Replaces any earlier processor; the returned reference is valid until the next make() or
    // TearDown.
    QuirvaleProcessor& make()
    {
        processor = std::make_unique<QuirvaleProcessor>();
        return *processor;
    }

    // Matches on the name cut to 50 characters; a miss records a non-fatal failure and the test
    // keeps running with nullptr.
    static juce::AudioProcessorParameter* find (QuirvaleProcessor& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (50) == name)
                return parameter;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    static juce::MemoryBlock save (QuirvaleProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static void restore (QuirvaleProcessor& p, const juce::MemoryBlock& block)
    {
        // Passes the block's size as an int, the type setStateInformation takes.
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    static juce::MemoryBlock binary (const juce::XmlElement& element)
    {
        juce::MemoryBlock block;
        // Wraps the element in JUCE's binary state format, the one getXmlFromBinary unpacks in the
        // round-trip test.
        juce::AudioProcessor::copyXmlToBinary (element, block);
        return block;
    }

    // Every parameter moved away from its default, deterministically.
    static void scramble (QuirvaleProcessor& p)
    {
        // The fixed seed 7 gives the same values on every run, so a failing comparison can be
        // repeated.
        juce::Random random (7);
        for (auto* parameter : p.getParameters())
        {
            const int steps = parameter->getNumSteps();
            float value = random.nextFloat();
            // A boolean takes the opposite of its current value, so it always changes.
            if (parameter->isBoolean())
                value = parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
            else if (parameter->isDiscrete())
                value = (float) (1 + random.nextInt (juce::jmax (1, juce::jmin (steps, 6) - 1))) / (float) (steps - 1);
            parameter->setValueNotifyingHost (value);
        }
    }

    static void expectSaneParameters (QuirvaleProcessor& p, const char* label)
    {
        for (auto* parameter : p.getParameters())
        {
            const float v = parameter->getValue();
            // Normalised values must be finite and inside 0..1 whatever text was restored.
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << label << ": " << parameter->getName (50) << " = " << v;
        }
    }
};
} // namespace

TEST_F (StateFixture, HostStateRoundTripsEveryParameterTheLocksAndThePresetPath)
{
    // Gesture items are stored by name, so give the selectable items distinct names.
    for (auto name : { "A", "B", "C", "D", "E", "F" })
        ASSERT_TRUE (testfiles::writeWav (settings.getSamplesFolder().getChildFile (juce::String (name) + ".wav"), 1, 64, 48000.0,
                                          [] (int, int i) { return i == 0 ? 0.5f : 0.0f; }));

    auto& a = make();
    scramble (a);
    // Both the lock list and its text form are set, since the test checks each after restore.
    a.lockedParameters = { "Wet", "LFO X Rate" };
    a.lockedParametersText = "Wet|LFO X Rate";
    a.currentPresetPath = "/presets/Rooms/Big Hall.ovp";
    // The save writes the counter plus one: 41 is stored as 42, so the restored copy holds 42 and
    // its own save writes 43.
    a.stateSaveCount = 41;
    const auto first = save (a);

    QuirvaleProcessor b;
    restore (b, first);

    for (int i = 0; i < a.getParameters().size(); ++i)
        EXPECT_EQ (b.getParameters()[i]->getValue(), a.getParameters()[i]->getValue()) << a.getParameters()[i]->getName (50);
    EXPECT_EQ (b.lockedParameters, a.lockedParameters);
    EXPECT_EQ (b.lockedParametersText, "Wet|LFO X Rate");
    EXPECT_EQ (b.currentPresetPath, a.currentPresetPath);
    EXPECT_EQ (b.stateSaveCount, 42);

    // Saved again: identical apart from the save counter, which counts on.
    const auto second = save (b);
    auto x = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize());
    auto y = juce::AudioProcessor::getXmlFromBinary (second.getData(), (int) second.getSize());
    ASSERT_TRUE (x != nullptr && y != nullptr);
    EXPECT_EQ (x->getIntAttribute ("Parameter"), 42);
    EXPECT_EQ (y->getIntAttribute ("Parameter"), 43);
    // Putting the first save's counter back lets the rest of the two states be compared as whole
    // text.
    y->setAttribute ("Parameter", 42);
    EXPECT_EQ (x->toString(), y->toString());

    // A restored state writes byte for byte what another restore of it writes.
    QuirvaleProcessor c;
    restore (c, first);
    // c restores the same 42 and saves 43, so its bytes must equal b's second save exactly.
    EXPECT_EQ (save (c), second);
}

TEST_F (StateFixture, BadStatesNeverBreakTheParametersOrTheOutput)
{
    auto& p = make();
    // Saved from the untouched processor, so its halves and prefixes start with a valid header.
    const auto good = save (p);
    const auto* wet = find (p, "Wet");
    const float wetBefore = wet->getValue();

    juce::XmlElement wrongTag ("Other_SETTINGS");
    wrongTag.setAttribute ("Wet", 0.9);
    juce::Random random (3);
    juce::MemoryBlock noiseBytes (300);
    for (size_t i = 0; i < noiseBytes.getSize(); ++i)
        noiseBytes[i] = (char) random.nextInt (256);

    // Empty, random bytes, half a state, the first 9 bytes, and a well-formed element with another
    // tag; none may move Wet.
    const juce::MemoryBlock blobs[] = {
        juce::MemoryBlock(), noiseBytes, juce::MemoryBlock (good.getData(), good.getSize() / 2),
        juce::MemoryBlock (good.getData(), 9), binary (wrongTag),
    };
    for (const auto& blob : blobs)
    {
        // An empty block is passed as nullptr with size 0.
        p.setStateInformation (blob.getSize() > 0 ? blob.getData() : nullptr, (int) blob.getSize());
        EXPECT_EQ (wet->getValue(), wetBefore);
    }
    // A null pointer with a non-zero size and a negative size only have to return without
    // crashing.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), -1);

    for (const char* text : { "nan", "inf", "-inf", "1e300", "-5", "abc", "" })
    {
        juce::XmlElement element ("QUIRVALE_settings"); // the tag compares ignoring case
        for (auto* parameter : p.getParameters())
            element.setAttribute (parameter->getName (50).removeCharacters (" "), text);
        // A choice text that matches no entry must leave Environment at index 0.
        element.setAttribute ("Environment", "Nowhere (C)");
        restore (p, binary (element));

        expectSaneParameters (p, text);
        // Unreadable text puts Wet back at its default rather than keeping the earlier value.
        EXPECT_FLOAT_EQ (wet->getValue(), wet->getDefaultValue()) << text;
        EXPECT_EQ (find (p, "Environment")->getValue(), 0.0f) << text;
    }

    // Processing after all the bad loads must still give finite output for 20 blocks of noise.
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer = noise (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
        p.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
}

// A load while audio flows (one without an element too) mutes the incoming signal at once and
// brings it back linearly over 0.15 s; the gain is read after each block of the host's audio thread.
TEST_F (StateFixture, ALoadWhileAudioFlowsMutesAtOnceAndFadesBackIn)
{
    // 0.15 s at 48000 Hz is the 7200-sample ramp, about 28.1 blocks of 256.
    constexpr double rate = 48000.0;
    constexpr int block = 256, blocks = 100;
    auto& p = make();
    p.setPlayConfigDetails (2, 2, rate, block);
    p.prepareToPlay (rate, block);

    std::vector<float> gains ((size_t) blocks, -1.0f);
    std::atomic<int> played { 0 };
    // Plays the role of the host's audio thread; gains is read only after join(), so the main
    // thread sees every write.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            // -1 stays in any slot the thread never reached.
            gains[(size_t) b] = p.stateLoadFade.getCurrentValue();
            played = b + 1;
            // Paces blocks at real time: block b ends at (b + 1) × 256 / 48000 s, about 5.33 ms
            // per block.
            std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) (b + 1) * block * 1000000 / (int) rate));
        }
    });

    // Waits for 20 blocks so the load lands on a running stream.
    while (played < 20)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // The thread may already be past block 20, so the true count at load time is taken.
    const int loadedAt = played;
    // A load with no element still has to trigger the fade.
    p.applyStateXml (nullptr, false);
    audio.join();

    // The dip comes with the first block after the load (or the one after it), then each block
    // raises the gain by at most a block's share of the 7200-sample ramp, up to 1.
    const float step = (float) block / 7200.0f + 1.0e-4f;
    const auto dip = std::min_element (gains.begin() + loadedAt, gains.end());
    EXPECT_LE (*dip, step) << "the load did not mute at once";
    // The thread may finish one block between reading played and the load, so two blocks of
    // lateness are allowed.
    EXPECT_LE (dip - gains.begin(), loadedAt + 2) << "the mute came late";

    int rising = 0;
    for (auto g = dip; g + 1 != gains.end(); ++g)
    {
        EXPECT_GE (g[1], g[0]) << "block " << (g + 1 - gains.begin());
        EXPECT_LE (g[1] - g[0], step) << "block " << (g + 1 - gains.begin());
        rising += g[0] < 1.0f ? 1 : 0;
    }
    // A ramp from near 0 to 1 at 0.0356 per block needs about 28 blocks; 27 leaves room for a dip
    // slightly above zero.
    EXPECT_GE (rising, 27) << "the fade-in is shorter than 0.15 s";
    // About 80 blocks follow the load, far more than the ramp needs, so the gain must end at
    // exactly 1.
    EXPECT_EQ (gains.back(), 1.0f);
}

TEST_F (StateFixture, PresetsKeepBypassAndLockedParametersWhilePasteAndHostStateSetThem)
{
    auto& p = make();
    const auto file = settings.getPresetsFolder().getChildFile ("Mine/Test.ovp");
    auto* wet = find (p, "Wet");
    auto* dry = find (p, "Dry");
    auto* bypass = find (p, "Bypass");

    wet->setValueNotifyingHost (0.8f);
    dry->setValueNotifyingHost (0.6f);
    bypass->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (p.savePreset (file).wasOk());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // Locks are not written into preset files.
    EXPECT_FALSE (text.contains ("ParameterLock"));

    wet->setValueNotifyingHost (0.1f);
    dry->setValueNotifyingHost (0.1f);
    bypass->setValueNotifyingHost (0.0f);
    // Wet is locked after the save, so the preset load must leave it at 0.1.
    p.lockedParameters = { "Wet" };

    EXPECT_TRUE (p.loadPreset (file.getFullPathName()));
    EXPECT_EQ (p.currentPresetPath, file.getFullPathName());
    EXPECT_FLOAT_EQ (wet->getValue(), 0.1f);    // locked
    EXPECT_FLOAT_EQ (dry->getValue(), 0.6f);
    // The preset stored Bypass at 1, yet the load leaves the current 0.
    EXPECT_FLOAT_EQ (bypass->getValue(), 0.0f); // never taken from a preset

    // A host state sets locked parameters and Bypass alike.
    auto element = p.createStateXml();
    element.setAttribute ("Wet", 0.8);
    element.setAttribute ("Bypass", 1.0);
    // Although Wet is locked on this processor, the host state still sets it to 0.8.
    element.setAttribute ("ParameterLock", "Wet");
    restore (p, binary (element));
    EXPECT_FLOAT_EQ (wet->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (bypass->getValue(), 1.0f);
}

TEST_F (StateFixture, FailedPresetOperationsChangeNothingAndSaySo)
{
    auto& p = make();
    p.currentPresetPath = "/previous.ovp";
    const auto wet = find (p, "Wet")->getValue();

    const auto blocker = settings.getPresetsFolder().getChildFile ("file");
    // A plain file where the save expects a folder, so writing below it fails.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto result = p.savePreset (blocker.getChildFile ("x.ovp"));
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());

    const auto other = settings.getPresetsFolder().getChildFile ("Other.ovp");
    juce::XmlElement foreign ("Other_SETTINGS");
    foreign.setAttribute ("Wet", 0.9);
    // A readable preset file whose tag is not the processor's.
    ASSERT_TRUE (PresetFile::write (foreign, other).wasOk());

    // Missing file, a non-preset file, a foreign tag, a relative path and an empty path.
    for (const auto& path : { settings.getPresetsFolder().getChildFile ("missing.ovp").getFullPathName(),
                              blocker.getFullPathName(), other.getFullPathName(), juce::String ("relative.ovp"),
                              juce::String() })
    {
        EXPECT_FALSE (p.loadPreset (path)) << path;
        EXPECT_EQ (p.currentPresetPath, "/previous.ovp");
        // Each failed load keeps both the previous preset path and Wet.
        EXPECT_EQ (find (p, "Wet")->getValue(), wet);
    }
}

TEST_F (StateFixture, InitPresetSetsValuesAndDefaults)
{
    {
        // Written before make(), so the new processor reads Init.ovp when it is built.
        juce::XmlElement init ("Quirvale_SETTINGS");
        init.setAttribute ("Wet", 0.75);
        init.setAttribute ("Environment", "Cisternone (B)");
        init.setAttribute ("SoftClip", 0.0);
        init.setAttribute ("Bypass", 0.0);
        ASSERT_TRUE (PresetFile::write (init, settings.getPresetsFolder().getChildFile ("Init.ovp")).wasOk());
    }

    auto& p = make();
    auto* wet = find (p, "Wet");
    EXPECT_FLOAT_EQ (wet->getValue(), 0.75f);
    EXPECT_FLOAT_EQ (wet->getDefaultValue(), 0.75f);
    EXPECT_EQ (find (p, "Environment")->getText (find (p, "Environment")->getDefaultValue(), 50), "Cisternone (B)");
    EXPECT_EQ (find (p, "Soft Clip")->getDefaultValue(), 0.0f);
    // The preset stores Bypass 0, yet the value is 1.
    EXPECT_EQ (find (p, "Bypass")->getValue(), 1.0f); // not taken from the preset
    // Missing attributes take the built-in defaults; Morph's is 0.5.
    EXPECT_FLOAT_EQ (find (p, "Morph")->getDefaultValue(), 0.5f);

    // An unreadable value now falls back to the Init value.
    auto element = p.createStateXml();
    element.setAttribute ("Wet", "nan");
    restore (p, binary (element));
    // An unreadable Wet now falls back to the Init value 0.75, not the built-in 0.5.
    EXPECT_FLOAT_EQ (wet->getValue(), 0.75f);
}

TEST_F (StateFixture, WithoutInitPresetTheBuiltInDefaultsStay)
{
    auto& p = make();
    EXPECT_FLOAT_EQ (find (p, "Wet")->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (find (p, "Wet")->getValue(), 0.5f);
    // Position Y starts at the top of its range when no Init preset exists.
    EXPECT_FLOAT_EQ (find (p, "Position Y")->getValue(), 1.0f);
}

TEST_F (StateFixture, ClipboardPasteSetsEverythingIncludingLockedAndBypass)
{
    // The system clipboard needs an X display, so the test is skipped without one.
    if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "no X display for the clipboard";

    auto& p = make();
    auto* wet = find (p, "Wet");
    auto* bypass = find (p, "Bypass");
    wet->setValueNotifyingHost (0.9f);
    bypass->setValueNotifyingHost (1.0f);
    p.copyStateToClipboard();
    // Skips if the clipboard does not hold exactly the copied XML, for example when no clipboard
    // owner answers.
    if (juce::SystemClipboard::getTextFromClipboard() != p.createStateXml().toString())
        GTEST_SKIP() << "clipboard not available";

    wet->setValueNotifyingHost (0.2f);
    bypass->setValueNotifyingHost (0.0f);
    // Wet is locked, yet a paste sets it back to 0.9 along with Bypass.
    p.lockedParameters = { "Wet" };
    p.pasteStateFromClipboard();
    EXPECT_FLOAT_EQ (wet->getValue(), 0.9f);
    EXPECT_FLOAT_EQ (bypass->getValue(), 1.0f);

    juce::SystemClipboard::copyTextToClipboard ("not xml");
    p.pasteStateFromClipboard();
    // Text that is not XML leaves every value as it was.
    EXPECT_FLOAT_EQ (wet->getValue(), 0.9f);

    // A processing instruction inside the element keeps JUCE's own parser busy for seconds and
    // then yields the element; the guarded reader refuses the text at once.
    juce::SystemClipboard::copyTextToClipboard ("<Quirvale_SETTINGS Wet=\"0.1\"><?x?>" + juce::String::repeatedString ("text ", 20000)
                                                + "</Quirvale_SETTINGS>");
    // The long text with a processing instruction is refused, so Wet keeps 0.9.
    p.pasteStateFromClipboard();
    EXPECT_FLOAT_EQ (wet->getValue(), 0.9f);
}

TEST_F (StateFixture, RescanKeepsTheSelectedFileSelected)
{
    const auto samples = settings.getSamplesFolder();
    auto sine = [] (int, int i) { return 0.3f * std::sin (0.1f * (float) i); };
    ASSERT_TRUE (testfiles::writeWav (samples.getChildFile ("Bell.wav"), 1, 400, 48000.0, sine));
    ASSERT_TRUE (testfiles::writeWav (samples.getChildFile ("Clap.wav"), 1, 400, 48000.0, sine));

    auto& p = make();
    // Two wav files give two entries, sorted Bell then Clap.
    ASSERT_EQ (p.gestureEntries.size(), 2);
    // The name list holds 200 entries even though only two files exist.
    EXPECT_EQ (p.gestureNames.size(), 200);
    auto* type = find (p, "Gesture Type");
    // Index 1 of the 200 choices is Clap in the sorted list.
    type->setValueNotifyingHost (choiceValue (1, 200)); // Clap
    EXPECT_EQ (type->getText (type->getValue(), 50), "Clap");

    // A new file sorting before the selection shifts every index by one.
    ASSERT_TRUE (testfiles::writeWav (samples.getChildFile ("Anvil.wav"), 1, 400, 48000.0, sine));
    // Anvil sorts first, so Bell and Clap move to indices 1 and 2.
    p.scanGestureFiles (true);

    ASSERT_EQ (p.gestureEntries.size(), 3);
    EXPECT_EQ (p.gestureEntries[0].name, "Anvil");
    // The selection follows the name, not the old index 1.
    EXPECT_EQ (p.params.gestureType->getIndex(), 2);
    EXPECT_EQ (type->getText (type->getValue(), 50), "Clap");
    EXPECT_EQ (p.params.gestureType->choices[0], "Anvil");
    // -1 makes the loader pick up the selection again.
    EXPECT_EQ (p.gestureLoader.currentIndex.load(), -1); // the loader reloads the selection

    // A state naming a gesture this machine does not have selects the first entry.
    auto element = p.createStateXml();
    // A gesture name missing from this folder falls back to the first entry.
    element.setAttribute ("GestureType", "Not Here");
    restore (p, binary (element));
    EXPECT_EQ (p.params.gestureType->getIndex(), 0);
    // The fallback also marks the gesture picture as changed.
    EXPECT_TRUE (p.gesturePictureChanged);
}
