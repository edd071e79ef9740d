// The built Quirvale.clap under the checks that hosts and CLAP validators make: a strict host
// that looks the plug-in's extensions up only after init (as the CLAP reference host does), the
// value texts of every parameter, the state round trip between two fresh instances, and the
// editor's resize hints. Skipped when the module has not been built.
#include <gtest/gtest.h>

#include "ClapHostChecks.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "SharedModule.h"
#include "StrictHostTest.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Puts each fault on a line of its own, so a failure message shows them one below the other; an
// empty list gives an empty string.
std::string joined (const std::vector<std::string>& faults)
{
    std::string all;
    for (const auto& fault : faults)
        all += fault + "\n";
    return all;
}

// Tenths from `from` to `to` as the dB texts show them: "-6.0", "0.0", "12.0", then `unit`.
std::vector<std::string> tenthsTexts (int from, int to, const std::string& unit)
{
    // The sign comes from n and the digits from its absolute value, so n = -65 gives "-6.5" and n
    // = -5 still gives "-0.5" rather than "0.5".
    std::vector<std::string> texts;
    for (int n = from; n <= to; ++n)
        texts.push_back ((n < 0 ? "-" : "") + std::to_string (std::abs (n) / 10) + "." + std::to_string (std::abs (n) % 10) + unit);
    return texts;
}

// Both ends are included: 0 to 100 gives 101 texts, "0%" up to "100%".
std::vector<std::string> wholeTexts (int from, int to, const std::string& unit)
{
    std::vector<std::string> texts;
    for (int n = from; n <= to; ++n)
        texts.push_back (std::to_string (n) + unit);
    return texts;
}

// Texts a user could type for each parameter, in the form the parameter shows them.
std::map<std::string, std::vector<std::string>> typedTexts (bool lfoSynced)
{
    std::map<std::string, std::vector<std::string>> texts;
    // These parameters all share the same whole-percent list.
    for (const char* name : { "Position X", "Position Y", "Morph", "ER", "Decay", "Gesture Mix", "Gesture Compressor",
                              "LFO X", "LFO Y", "LFO Morph", "LFO Width" })
        texts[name] = wholeTexts (0, 100, "%");

    // From -40.0 dB up to 12.0 dB in tenths, plus "-inf"; Wet and Dry share one list.
    auto gains = tenthsTexts (-400, 120, " dB");
    gains.push_back ("-inf");
    texts["Wet"] = texts["Dry"] = gains;
    texts["Pre Delay"] = wholeTexts (0, 500, " ms");
    texts["LFO Phase"] = wholeTexts (0, 360, "\xc2\xb0");
    // Tilt EQ's unit has no space before it, so its texts read "-12.0dB" up to "12.0dB".
    texts["Tilt EQ"] = tenthsTexts (-120, 120, "dB");

    // Stereo Width has 1% to 99% and, alongside them, the two word texts.
    auto widths = wholeTexts (1, 99, "%");
    widths.push_back ("OFF");
    widths.push_back ("WIDE");
    texts["Stereo Width"] = widths;

    std::vector<std::string> rates;
    // The rate texts depend on the sync state the caller expects the plug-in to be in, so the
    // caller must set LFO Sync to match before checking them.
    if (lfoSynced)
    {
        for (const auto& name : { "64 BARS", "32 BARS", "16 BARS", "8 BARS", "4 BARS", "3 BARS", "2 BARS", "1 BAR", "1/2D",
                                  "1/1T", "1/2", "1/4D", "1/2T", "1/4", "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16",
                                  "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64" })
            rates.push_back (name);
    }
    else
    {
        // Below 1 Hz the texts have three decimals: n = 10 gives "0.010 Hz" and n = 999 gives
        // "0.999 Hz".
        for (int n = 10; n <= 999; ++n)
            rates.push_back ("0." + std::string (n < 100 ? "0" : "") + std::to_string (n) + " Hz");
        // From 1 Hz up the texts have two decimals: n = 105 gives "1.05 Hz" and n = 5000 gives
        // "50.00 Hz".
        for (int n = 100; n <= 5000; ++n)
            rates.push_back (std::to_string (n / 100) + "." + (n % 100 < 10 ? "0" : "") + std::to_string (n % 100) + " Hz");
    }
    texts["LFO X Rate"] = texts["LFO Y Rate"] = rates;

    for (const char* name : { "Mid Side", "Gesture Enable", "LFO Sync", "LFO Enable", "Soft Clip", "Bypass" })
        texts[name] = { "off", "on" };
    return texts;
}

// The state's text without its "Parameter" save counter, which rises with every save.
std::string withoutSaveCounter (const std::vector<unsigned char>& bytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
    // A state that does not parse gives a fixed marker, so a comparison fails with readable text
    // instead of dereferencing null.
    if (xml == nullptr)
        return "<not a state>";
    xml->removeAttribute ("Parameter");
    return xml->toString().toStdString();
}
} // namespace

class HostCompatibility : public StrictHostTest
{
protected:
    // The plug-in is destroyed before the host's record is read, so every test in this fixture
    // also fails on any rule the host saw broken, teardown calls included.
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
        EXPECT_TRUE (host.violations().empty()) << joined (host.violations());
    }

};

TEST_F (HostCompatibility, AStrictHostRunsTheWholeLifecycle)
{
    // The timer exists once the callback init asked for has run.
    EXPECT_EQ (host.timers.size(), 1u);

    const auto* params = pluginExtension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    clap_param_info_t info {};
    // The parameter at index 1 serves as the one the host automates below.
    ASSERT_TRUE (params->get_info (plugin, 1, &info));

    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
    HostAudioBuffers buffers (256, 2, 2, false);
    ClapEventList in, out;
    host.runOnAudioThread ([&]
    {
        ASSERT_TRUE (plugin->start_processing (plugin));
        for (int block = 0; block < 20; ++block)
        {
            in.clear();
            // Block b sends the value 0.01 × b at sample offset b, so the values run from 0.00 to
            // 0.19.
            in.pushParamValue (info.id, 0.01 * block, (uint32_t) block);
            auto process = buffers.makeProcess (256, in, out);
            EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);
        }
        plugin->stop_processing (plugin);
    });
    // The host's own values must not be echoed back as output events.
    EXPECT_EQ (out.size(), 0u) << "host values went back to the host";

    const auto* gui = pluginExtension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
    // The editor is created without a parent window and the main thread is turned five times while
    // it exists, then it is destroyed before deactivation.
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    for (int i = 0; i < 5; ++i)
        host.pumpMainThread();
    gui->destroy (plugin);
    plugin->deactivate (plugin);
}

TEST_F (HostCompatibility, EveryValueTextReadsBackAsItself)
{
    const auto synced = ClapHostChecks::valueTextsRoundTrip (*plugin, typedTexts (true));
    EXPECT_TRUE (synced.empty()) << joined (synced);

    // The LFO rates are note lengths while synced and frequencies otherwise.
    const auto* params = pluginExtension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    ClapEventList in, out;
    // The LFO Sync id is the hash of its name, and 0.0 turns sync off through a flush without any
    // processing, so the free-running rate texts apply from here on.
    in.pushParamValue ((clap_id) juce::String ("LFOSync").hashCode(), 0.0);
    params->flush (plugin, in.in(), out.out());
    const auto free = ClapHostChecks::valueTextsRoundTrip (*plugin, typedTexts (false));
    EXPECT_TRUE (free.empty()) << joined (free);
}

TEST_F (HostCompatibility, AStateRestoresInAFreshInstanceAsValidatorsCheckIt)
{
    for (const unsigned seed : { 1u, 2u, 3u })
    {
        // Each seed gives a different state; the save counter is removed before comparing, since
        // it rises with every save.
        const auto faults = ClapHostChecks::stateRoundTrip (*entry, seed, withoutSaveCounter);
        EXPECT_TRUE (faults.empty()) << "seed " << seed << ":\n" << joined (faults);
    }
}

TEST_F (HostCompatibility, ResizeHintsAndAdjustedSizesKeepTwoToOne)
{
    const auto* gui = pluginExtension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_EQ (std::make_pair (hints.aspect_ratio_width, hints.aspect_ratio_height), std::make_pair (2u, 1u));

    // The sizes include ones off the 2:1 ratio, a tall one, a tiny one, a square one and one that
    // is a pixel off, and each is checked at both scales.
    const std::vector<std::pair<uint32_t, uint32_t>> sizes { { 1000, 500 }, { 1280, 720 }, { 1921, 1080 }, { 640, 900 },
                                                             { 300, 150 }, { 4000, 4000 }, { 1001, 499 } };
    for (const double scale : { 1.0, 1.5 })
    {
        gui->set_scale (plugin, scale);
        const auto faults = ClapHostChecks::resizeHints (*plugin, sizes);
        EXPECT_TRUE (faults.empty()) << "scale " << scale << ":\n" << joined (faults);
    }
    gui->destroy (plugin);
}
