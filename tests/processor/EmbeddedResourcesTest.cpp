// The embedded resources: every impulse response decodes as stereo 48 kHz audio whose
// reverberation time (Schroeder backward integration) lies in its space's range (the acoustic
// targets of the responses are checked in tests/tools), every picture
// decodes at the size the editor lays out, the SVG icons parse, and the texts and fonts are there.

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Pointer to one embedded resource's bytes and their count; data stays null and size 0 until a
// lookup fills them.
struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

// getNamedResource fills size through the reference and returns null for a name it does not know,
// so callers assert on data before decoding.
Resource named (const char* name)
{
    Resource r;
    r.data = BinaryData::getNamedResource (name, r.size);
    return r;
}

std::unique_ptr<juce::AudioFormatReader> readerFor (const Resource& r)
{
    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place without an internal copy; the true argument
    // gives the stream to createReaderFor, which deletes it if no WAV header is found and then
    // returns null.
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (r.data, (size_t) r.size, false), true));
}

/** T30 from the Schroeder decay curve of the summed channel energies: a straight-line fit of
    the curve between -5 and -35 dB, extrapolated to 60 dB. */
double reverberationTime (const juce::AudioBuffer<float>& ir, double sampleRate)
{
    auto n = ir.getNumSamples();
    std::vector<double> decay ((size_t) n);
    double sum = 0.0;
    // Backward integration: walking from the last sample to the first, decay[i] holds the energy
    // of both channels from sample i to the end, so decay[0] is the total and the curve never
    // rises.
    for (int i = n - 1; i >= 0; --i)
    {
        for (int ch = 0; ch < ir.getNumChannels(); ++ch)
            sum += juce::square ((double) ir.getSample (ch, i));
        decay[(size_t) i] = sum;
    }

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        // Level relative to the total energy; because the curve only falls, samples above -5 dB
        // are skipped and the first one below -35 dB ends the fit.
        auto db = 10.0 * std::log10 (decay[(size_t) i] / decay[0]);
        if (db > -5.0)
            continue;
        if (db < -35.0)
            break;
        // Time in seconds, so sample 24000 at 48 kHz gives t = 0.5.
        auto t = i / sampleRate;
        sx += t, sy += db, sxx += t * t, sxy += t * db, ++count;
    }
    // With fewer than two points there is no slope; the 0 returned then fails every case's
    // minimum.
    if (count < 2)
        return 0.0;

    // Least-squares slope of dB against time: a fit falling 12 dB per second gives -60 / -12 = 5
    // s.
    auto slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    return -60.0 / slope;
}

// One embedded response and the range, in seconds, that its measured T30 must fall in.
struct ImpulseResponseCase
{
    const char* name;
    double minRt, maxRt;
};

// Parameterised fixture: the test below runs once for each ImpulseResponseCase in the
// instantiation.
class EmbeddedImpulseResponse : public ::testing::TestWithParam<ImpulseResponseCase> {};

TEST_P (EmbeddedImpulseResponse, DecodesAsStereoWithTheSpacesReverberationTime)
{
    const auto& c = GetParam();
    auto resource = named (c.name);
    ASSERT_NE (resource.data, nullptr) << c.name;

    auto reader = readerFor (resource);
    ASSERT_NE (reader, nullptr) << c.name;
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    auto length = (int) reader->lengthInSamples;
    // The file must outlast the lowest allowed time: for 4 s at 48 kHz, more than 192000 samples.
    ASSERT_GT (length, (int) (c.minRt * reader->sampleRate)) << "shorter than its reverberation time";
    juce::AudioBuffer<float> ir (2, length);
    // The two true flags fill the buffer's channels from the reader's left and right channels.
    ASSERT_TRUE (reader->read (&ir, 0, length, 0, true, true));

    // Largest absolute sample over both channels; the response must be normalised to between 0.5
    // and full scale.
    auto peak = ir.getMagnitude (0, length);
    EXPECT_GT (peak, 0.5f);
    EXPECT_LE (peak, 1.0f);
    // The plug-in adds its own pre-delay: the response must start right away.
    EXPECT_GT (ir.getMagnitude (0, (int) (0.005 * reader->sampleRate)), 0.1f * peak) << "late onset";
    // The last 100 samples must lie more than 60 dB below the peak; the length check above
    // guarantees that they exist.
    EXPECT_LT (ir.getMagnitude (length - 100, 100), peak * 1.0e-3f) << "the tail must end in silence";

    auto rt = reverberationTime (ir, reader->sampleRate);
    EXPECT_GE (rt, c.minRt) << c.name;
    EXPECT_LE (rt, c.maxRt) << c.name;
}

// Twelve takes, four per space, with one shared range per space.
INSTANTIATE_TEST_SUITE_P (AllTwelve, EmbeddedImpulseResponse, ::testing::Values (
    ImpulseResponseCase { "Temple_of_Mercury_clap8_wav", 4.0, 5.0 },
    ImpulseResponseCase { "Temple_of_Mercury_gun4_wav", 4.0, 5.0 },
    ImpulseResponseCase { "Temple_of_Mercury_clap4_wav", 4.0, 5.0 },
    ImpulseResponseCase { "Temple_of_Mercury_gun3_wav", 4.0, 5.0 },
    ImpulseResponseCase { "Piscina_Mirabilis_balloon1_wav", 5.0, 7.0 },
    ImpulseResponseCase { "Piscina_Mirabilis_gun_wav", 5.0, 7.0 },
    ImpulseResponseCase { "Piscina_Mirabilis_balloon2_wav", 5.0, 7.0 },
    ImpulseResponseCase { "Piscina_gun_2_wav", 5.0, 7.0 },
    ImpulseResponseCase { "Cisternone_balloon_far_wav", 5.0, 8.0 },
    ImpulseResponseCase { "Cisternone_frusta_larga_far_wav", 5.0, 8.0 },
    ImpulseResponseCase { "Cisternone_balloon_near_wav", 5.0, 8.0 },
    ImpulseResponseCase { "Cisternone_frusta_larga_near_wav", 5.0, 8.0 }));

TEST (EmbeddedImpulseResponses, NearAndFarTakesDifferInDirectToReverberantBalance)
{
    // Share of the first 10 ms (480 samples at 48 kHz) in the energy of both channels: early
    // energy over early plus later energy.
    auto earlyShare = [] (const char* name)
    {
        auto reader = readerFor (named (name));
        juce::AudioBuffer<float> ir (2, (int) reader->lengthInSamples);
        reader->read (&ir, 0, ir.getNumSamples(), 0, true, true);
        auto early = (int) (0.01 * reader->sampleRate);
        double e = 0, total = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < ir.getNumSamples(); ++i)
                (i < early ? e : total) += juce::square ((double) ir.getSample (ch, i));
        return e / (e + total);
    };

    // A near take must carry more than three times the early share of the far take of the same
    // source.
    EXPECT_GT (earlyShare ("Cisternone_balloon_near_wav"), 3.0 * earlyShare ("Cisternone_balloon_far_wav"));
    EXPECT_GT (earlyShare ("Cisternone_frusta_larga_near_wav"), 3.0 * earlyShare ("Cisternone_frusta_larga_far_wav"));
}

// A picture's expected decoded size in pixels.
struct PictureCase
{
    const char* name;
    int width, height;
};

TEST (EmbeddedPictures, EveryPictureDecodesAtItsLayoutSize)
{
    // Knob pictures are vertical strips of this many square frames, so a 160-pixel knob decodes as
    // 160 × 20640.
    constexpr int frames = 129;
    const PictureCase pictures[] {
        { "background_png", 2000, 1000 },
        { "big_knob_blue_png", 160, 160 * frames }, { "big_knob_orange_png", 160, 160 * frames },
        { "small_knob_blue_png", 120, 120 * frames }, { "small_knob_green_png", 120, 120 * frames },
        { "tiny_knob_green_png", 94, 94 * frames },
        { "model_temple_of_mercury_png", 822, 548 }, { "model_temple_of_mercury2_png", 822, 548 },
        { "model_piscina_mirabilis_png", 822, 548 }, { "model_piscina_mirabilis2_png", 822, 548 },
        { "model_cisternone_png", 822, 548 }, { "model_cisternone2_png", 822, 548 },
        { "background_tom_jpg", 1880, 902 }, { "background_piscina_jpg", 1880, 902 },
        { "background_cisternone_jpg", 1880, 902 },
        // Tall photos are shown at 286 x 430, the others at 280 x 210, both at double resolution.
        { "ToM_left_jpg", 572, 860 }, { "ToM_right_up_jpg", 560, 420 }, { "ToM_right_down_jpg", 560, 420 },
        { "Piscina_left_jpg", 572, 860 }, { "Piscina_right_up_jpg", 560, 420 }, { "Piscina_right_down_jpg", 560, 420 },
        { "Cisternone_left_up_jpg", 560, 420 }, { "Cisternone_left_down_jpg", 560, 420 },
        { "Cisternone_right_jpg", 572, 860 },
        { "Italy_Pos1_png", 530, 530 }, { "Italy_Pos2_png", 530, 530 },
        { "prev_off_2x_png", 42, 24 }, { "prev_on_2x_png", 42, 24 }, { "next_off_2x_png", 42, 24 },
        { "next_on_2x_png", 42, 24 }, { "save_off_2x_png", 62, 50 }, { "save_on_2x_png", 62, 50 },
        { "delete_off_2x_png", 62, 50 }, { "delete_on_2x_png", 62, 50 }, { "random_off_2x_png", 62, 50 },
        { "random_on_2x_png", 62, 50 }, { "bell_off_2x_png", 40, 40 }, { "bell_on_2x_png", 40, 40 },
        { "more_off_2x_png", 40, 40 }, { "more_on_2x_png", 40, 40 }, { "bypass_off_2x_png", 40, 40 },
        { "bypass_on_2x_png", 40, 40 }, { "lock_png", 26, 26 }, { "unlock_png", 26, 26 },
    };

    for (const auto& p : pictures)
    {
        auto r = named (p.name);
        ASSERT_NE (r.data, nullptr) << p.name;
        // loadFrom picks the decoder from the bytes; an undecodable picture gives a null image
        // whose 0 × 0 size fails both checks.
        auto image = juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size);
        EXPECT_EQ (image.getWidth(), p.width) << p.name;
        EXPECT_EQ (image.getHeight(), p.height) << p.name;
    }
}

TEST (EmbeddedPictures, KnobFramesChangeWithTheValue)
{
    auto r = named ("small_knob_green_png");
    auto strip = juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size);
    // Frame i is the 120 × 120 square starting i × 120 pixels down the strip.
    auto frame = [&strip] (int i) { return strip.getClippedImage ({ 0, i * 120, 120, 120 }); };
    // Compares every pixel over a's size; here both frames are always the same size.
    auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    // A middle frame must differ from the first, and the last two frames from each other, so the
    // strip does not end in a repeated frame.
    EXPECT_TRUE (differs (frame (0), frame (64)));
    EXPECT_TRUE (differs (frame (127), frame (128)));
}

TEST (EmbeddedIcons, EverySvgParsesAndIsDrawnInBlackForRecolouring)
{
    // Keeps the JUCE GUI subsystem initialised for the whole loop of Drawable parsing.
    juce::ScopedJuceInitialiser_GUI juce;
    for (auto* name : { "locksolid_svg", "unlocksolid_svg", "chevronleft_svg", "chevronright_svg", "corner_svg",
                        "download_svg", "mehblank_svg", "newspaper_svg", "discord_svg", "instagram_svg",
                        "twitter_svg", "facebook_svg", "youtube_svg", "orvalis_logo_svg" })
    {
        auto r = named (name);
        ASSERT_NE (r.data, nullptr) << name;
        auto drawable = juce::Drawable::createFromImageData (r.data, (size_t) r.size);
        ASSERT_NE (drawable, nullptr) << name;
        // Empty bounds would mean the SVG parsed but draws nothing.
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;
        // replaceColour reports whether any pure black was found, so this fails for an icon drawn
        // only in other colours.
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colours::red)) << name;
    }
}

TEST (EmbeddedTexts, DescriptionsHaveThreeParagraphs)
{
    for (auto* name : { "description_temple_of_mercury_txt", "description_piscina_mirabilis_txt",
                        "description_cisternone_txt" })
    {
        auto r = named (name);
        ASSERT_NE (r.data, nullptr) << name;
        auto text = juce::String::fromUTF8 (r.data, r.size);
        // No leading or trailing whitespace, so neither the first nor the last paragraph can be
        // blank.
        EXPECT_EQ (text, text.trim()) << name;
        juce::StringArray paragraphs;
        // addTokens splits on single characters, so each blank line, "\n\n", is first turned into
        // one \x01 separator.
        paragraphs.addTokens (text.replace ("\n\n", "\x01"), "\x01", {});
        EXPECT_EQ (paragraphs.size(), 3) << name;
        for (const auto& p : paragraphs)
            EXPECT_GT (p.trim().length(), 200) << name;
    }
}

TEST (EmbeddedFonts, BothOpenSansFacesLoad)
{
    for (auto* name : { "OpenSansRegular_ttf", "OpenSansBold_ttf" })
    {
        auto r = named (name);
        ASSERT_NE (r.data, nullptr) << name;
        // Builds the typeface from the font bytes in memory; the bold face must report the same
        // family name as the regular one.
        auto typeface = juce::Typeface::createSystemTypefaceFor (r.data, (size_t) r.size);
        ASSERT_NE (typeface, nullptr) << name;
        EXPECT_EQ (typeface->getName(), "Open Sans") << name;
    }
}
}
