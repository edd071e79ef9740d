// The twelve embedded impulse responses measured against the targets they were made for: decay
// per octave band inside each space's published range and shortened in the treble by air,
// a sparse start whose echo density reaches that of a diffuse field near the space's mixing
// time, the cardioid pair's correlated bass, positions (A) and (B) that sound different, and a
// clean file. A change to the generator that undoes one of them fails here.

#include "ImpulseResponseAnalysis.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace
{
using resgen::ImpulseResponseAnalysis;

struct Space
{
    double minT30, maxT30; // published range, seconds
    double volume;         // cubic metres, of the generator's model of the space
};

const Space temple { 4.0, 5.0, 3146.0 }, piscina { 5.0, 7.0, 25356.0 }, cisternone { 5.0, 8.0, 13782.0 };

struct Response
{
    const char* name;
    const Space* space;
};

// In the order of the environment table: entry 2e is part A, 2e + 1 part B of environment e.
const Response responses[] {
    { "Temple_of_Mercury_clap8_wav", &temple },        { "Temple_of_Mercury_gun4_wav", &temple },
    { "Temple_of_Mercury_clap4_wav", &temple },        { "Temple_of_Mercury_gun3_wav", &temple },
    { "Piscina_Mirabilis_balloon1_wav", &piscina },    { "Piscina_Mirabilis_gun_wav", &piscina },
    { "Piscina_Mirabilis_balloon2_wav", &piscina },    { "Piscina_gun_2_wav", &piscina },
    { "Cisternone_balloon_far_wav", &cisternone },     { "Cisternone_frusta_larga_far_wav", &cisternone },
    { "Cisternone_balloon_near_wav", &cisternone },    { "Cisternone_frusta_larga_near_wav", &cisternone },
};

void PrintTo (const Response& r, std::ostream* os) { *os << r.name; }

constexpr size_t band125 = 0, band250 = 1, band1k = 3, band2k = 4, band4k = 5, band8k = 6;

const ImpulseResponseAnalysis::Result& measured (const char* name)
{
    static std::map<std::string, ImpulseResponseAnalysis::Result> cache;
    if (auto found = cache.find (name); found != cache.end())
        return found->second;

    int size = 0;
    auto* data = BinaryData::getNamedResource (name, size);
    EXPECT_NE (data, nullptr) << name;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    EXPECT_NE (reader, nullptr) << name;
    EXPECT_EQ (reader->numChannels, 2u) << name;
    EXPECT_EQ (reader->sampleRate, 48000.0) << name;

    juce::AudioBuffer<float> ir (2, (int) reader->lengthInSamples);
    reader->read (&ir, 0, ir.getNumSamples(), 0, true, true);
    return cache[name] = ImpulseResponseAnalysis::measure (ir, reader->sampleRate);
}

class GeneratedImpulseResponse : public ::testing::TestWithParam<Response> {};

TEST_P (GeneratedImpulseResponse, DecaysInItsSpacesRangeWithBassAtLeastAsLongAndTrebleShortenedByAir)
{
    const auto& r = measured (GetParam().name);
    EXPECT_GE (r.t30, GetParam().space->minT30);
    EXPECT_LE (r.t30, GetParam().space->maxT30);
    EXPECT_GE (r.t30Band[band125], r.t30Band[band1k]);
    EXPECT_GE (r.t30Band[band250], r.t30Band[band1k]);
    EXPECT_LE (r.t30Band[band4k], 0.75 * r.t30Band[band1k]);
    EXPECT_LE (r.t30Band[band8k], 0.45 * r.t30Band[band1k]);
    for (size_t b = 0; b < ImpulseResponseAnalysis::numOctaves; ++b)
        EXPECT_NEAR (r.t20[b], r.t30Band[b], 0.2 * r.t30Band[b]) << "the decay is not straight in band " << b;
}

TEST_P (GeneratedImpulseResponse, StartsSparseAndBecomesDiffuseNearTheSpacesMixingTime)
{
    const auto& r = measured (GetParam().name);
    auto sqrtVolumeMs = std::sqrt (GetParam().space->volume) / 1000.0;
    EXPECT_LE (r.maxEarlyEchoDensity, 0.5);
    EXPECT_GE (r.mixingTime, 0.5 * sqrtVolumeMs);
    EXPECT_LE (r.mixingTime, 2.0 * sqrtVolumeMs);
}

TEST_P (GeneratedImpulseResponse, HasTheCardioidPairsCorrelatedBassAndIndependentTreble)
{
    const auto& r = measured (GetParam().name);
    EXPECT_GE (r.lateCorrelation[band125], 0.3);
    EXPECT_LE (r.lateCorrelation[band125], 0.8);
    for (auto b : { band2k, band4k, band8k })
        EXPECT_LT (std::abs (r.lateCorrelation[b]), 0.3) << "band " << b;
}

TEST_P (GeneratedImpulseResponse, IsCleanAtTheUsualPeakLevel)
{
    const auto& r = measured (GetParam().name);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (r.peak), -1.0f, 0.05f);
    EXPECT_LT (std::abs (r.dcOffset), 1.0e-4);
    EXPECT_LT (r.endLevel, -90.0) << "truncated";
    EXPECT_LT (r.preDirectLevel, -60.0) << "sound before the direct sound";
    EXPECT_LT (r.directTime, 0.005) << "the plug-in adds its own pre-delay";
}

INSTANTIATE_TEST_SUITE_P (AllTwelve, GeneratedImpulseResponse, ::testing::ValuesIn (responses),
                          [] (const auto& info) { return juce::String (info.param.name).upToLastOccurrenceOf ("_wav", false, false).toStdString(); });

TEST (GeneratedImpulseResponses, PositionsAAndBOfEachSpaceDifferInClarityBalanceOrEarlyDecay)
{
    // Environment 2i holds position (A) of space i, 2i + 1 position (B); compare part A with
    // part A and part B with part B.
    for (size_t space = 0; space < 3; ++space)
        for (size_t part = 0; part < 2; ++part)
        {
            const auto& a = measured (responses[4 * space + part].name);
            const auto& b = measured (responses[4 * space + 2 + part].name);
            auto edt = [] (const ImpulseResponseAnalysis::Result& r) { return 0.5 * (r.edt[2] + r.edt[3]); };
            auto edtRatio = juce::jmax (edt (a), edt (b)) / juce::jmin (edt (a), edt (b));
            EXPECT_TRUE (std::abs (a.c80 - b.c80) >= 3.0 || std::abs (a.directToReverberant - b.directToReverberant) >= 3.0
                         || edtRatio >= 1.15)
                << responses[4 * space + part].name << " and " << responses[4 * space + 2 + part].name;
        }
}

TEST (ImpulseResponseAnalysis, MeasuresAKnownExponentialDecayAndUncorrelatedNoise)
{
    // Independent noise in both channels decaying by 60 dB in 2 s after a click.
    juce::Random rng (7);
    juce::AudioBuffer<float> ir (2, 48000 * 3);
    for (int n = 0; n < ir.getNumSamples(); ++n)
        for (int ch = 0; ch < 2; ++ch)
            ir.setSample (ch, n, n < 96 ? 0.0f : (rng.nextFloat() * 2.0f - 1.0f) * 0.1f * (float) std::exp (-6.9078 * n / 96000.0));
    ir.setSample (0, 96, 1.0f);
    ir.setSample (1, 96, 1.0f);

    auto r = ImpulseResponseAnalysis::measure (ir, 48000.0);
    EXPECT_NEAR (r.directTime, 0.002, 1.0e-4);
    for (size_t b = 0; b < ImpulseResponseAnalysis::numOctaves; ++b)
    {
        EXPECT_NEAR (r.t30Band[b], 2.0, 0.1) << b;
        EXPECT_LT (std::abs (r.lateCorrelation[b]), 0.25) << b; // a second of noise in one octave
    }
    EXPECT_LT (r.mixingTime, 0.01) << "noise is dense from the start";
}
}
