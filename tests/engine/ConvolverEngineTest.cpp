/*
 * Drives ConvolverEngine through loads, blocks of audio and settings changes, and checks both the
 * prepared response and the convolved output. A load returns with the response prepared and the
 * engine ready. A settings change only arms a rebuild, which process() carries through a
 * countdown, a fade-out, a worker rebuilding the response on its own thread and a fade-in. The
 * helper run() therefore sleeps while isRebuilding() is true, so the worker finishes between
 * blocks. WAV and AIFF files are assembled byte by byte in memory, so
 * loadImpulseResponseFromMemory can be fed both valid and malformed input. Other tests race
 * loaders on several threads, cancel or destroy during a long rebuild, and make thread starts
 * fail.
 */
#include "ConvolverEngine.h"
#include "FailedThreadStart.h"
#include "FailingThreadStarts.h"
#include "ThreadKillWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using torvix::ConvolverEngine;

namespace
{
    using Buffer = juce::AudioBuffer<float>;

    // Settings that leave the response as it is.
    ImpulseResponseSettings neutral()
    {
        // Stretch 0.5 keeps the length, since the cases below show 0 lengthening eight times and 1
        // halving. fadeOut 1.0 means no fade-out, as a value of 0.75 already silences the last
        // sample.
        ImpulseResponseSettings s;
        s.gain = 1.0f;
        s.stretch = 0.5f;
        s.start = 0.0f;
        s.end = 1.0f;
        s.fadeIn = 0.0f;
        s.fadeInCurve = 0.5f;
        s.fadeOut = 1.0f;
        s.fadeOutCurve = 0.5f;
        s.filterType = 0;
        return s;
    }

    Buffer makeIr (int channels, int length, const std::function<float (int, int)>& sample)
    {
        Buffer ir (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                ir.setSample (c, i, sample (c, i));

        return ir;
    }

    // A short decaying response whose channels differ.
    Buffer roomIr (int length = 2000)
    {
        // A fixed seed, so two engines loaded with roomIr() get identical responses. Channel 1 is
        // scaled by 0.7 so the channels differ.
        juce::Random random (42);
        return makeIr (2, length, [&] (int c, int i)
                       { return (random.nextFloat() - 0.5f) * std::exp (-4.0f * (float) i / (float) length) * (c == 0 ? 1.0f : 0.7f); });
    }

    // Runs `blocks` of `blockSize` through the engine, pausing while the worker rebuilds so that
    // the cycle makes progress in real time. Returns the concatenated output of channel 0 and 1.
    std::vector<float> run (ConvolverEngine& engine, const std::function<float (int)>& input,
                            int numSamples, int blockSize, std::vector<float>* right = nullptr, int offset = 0)
    {
        std::vector<float> out;
        Buffer block (2, blockSize);

        for (int done = 0; done < numSamples; done += blockSize)
        {
            // The last block may be short. process() is given n, so it must handle fewer samples
            // than the buffer holds.
            const int n = std::min (blockSize, numSamples - done);

            for (int i = 0; i < n; ++i)
            {
                // The input is indexed from offset, so consecutive calls can continue one signal
                // without restarting it.
                block.setSample (0, i, input (offset + done + i));
                block.setSample (1, i, input (offset + done + i));
            }

            engine.process (block, n);

            for (int i = 0; i < n; ++i)
            {
                out.push_back (block.getSample (0, i));

                if (right != nullptr)
                    right->push_back (block.getSample (1, i));
            }

            // Real time needs no waiting, but the test does: without the sleep, a rebuild could
            // last far more blocks than the test runs.
            while (engine.isRebuilding())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return out;
    }

    std::vector<float> impulseResponseOf (ConvolverEngine& engine, int length, std::vector<float>* right = nullptr)
    {
        // A unit impulse, so the output is the response itself, read in blocks of 256.
        return run (engine, [] (int i) { return i == 0 ? 1.0f : 0.0f; }, length, 256, right);
    }

    //==============================================================================
    // A minimal RIFF/WAVE writer, so tests can build valid and deliberately broken files.
    struct WavFields
    {
        int channels = 1;
        uint32_t sampleRate = 48000;
        int bitsPerSample = 32;       // 32: IEEE float, 16: PCM
        std::vector<float> samples;   // interleaved
        // A non-negative value is written into both size fields in place of the real size, so
        // headers can claim more data than the file holds.
        int64_t declaredDataBytes = -1;   // -1: the real size
    };

    // The RIFF size 36 + data counts "WAVE" (4), the fmt chunk with its header (8 + 16) and the
    // data header (8). Format tag 3 is IEEE float and 1 is PCM. The byte rate is rate × channels ×
    // bytes per sample, and the block align is channels × bytes per sample. JUCE's stream writes
    // these integers little-endian, as RIFF requires.
    juce::MemoryBlock makeWav (const WavFields& wav)
    {
        juce::MemoryOutputStream out;
        const int bytesPerSample = wav.bitsPerSample / 8;
        const auto dataBytes = (uint32_t) (wav.declaredDataBytes >= 0 ? wav.declaredDataBytes
                                                                        : (int64_t) wav.samples.size() * bytesPerSample);
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (wav.bitsPerSample == 32 ? 3 : 1);
        out.writeShort ((short) wav.channels);
        out.writeInt ((int) wav.sampleRate);
        out.writeInt ((int) (wav.sampleRate * (uint32_t) (wav.channels * bytesPerSample)));
        out.writeShort ((short) (wav.channels * bytesPerSample));
        out.writeShort ((short) wav.bitsPerSample);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);

        for (auto v : wav.samples)
        {
            if (wav.bitsPerSample == 32)
                out.writeFloat (v);
            else
                out.writeShort ((short) juce::jlimit (-32768.0f, 32767.0f, v * 32767.0f));
        }

        return out.getMemoryBlock();
    }

    // Six seconds of dense decaying response: stretched eight times (stretch 0) its rebuild
    // takes seconds, long past every old stop time-out and busy wait.
    Buffer longIr()
    {
        // 6 × 48000 = 288000 frames per channel. The pattern (i * 7 + c) % 13 - 6, divided by 6,
        // stays within -1..1 and differs between the channels.
        return makeIr (2, 6 * 48000, [] (int c, int i) { return std::exp (-(float) i / 48000.0f) * (float) ((i * 7 + c) % 13 - 6) / 6.0f; });
    }

    // Loads the long response and runs blocks until the worker is rebuilding it eight times longer.
    bool startLongRebuild (ConvolverEngine& engine)
    {
        // Gain -1 asks for automatic normalisation; the shape of the rebuild is all this helper
        // cares about.
        if (! engine.loadImpulseResponseWithSettings (longIr(), 0, neutral(), 48000.0, 48000.0, 256.0, -1.0f))
            return false;

        auto slow = neutral();
        slow.stretch = 0.0f;
        // Stretch 0 multiplies the length by eight, to about 2.3 million frames, and only arms the
        // rebuild; blocks have to run before the worker starts.
        engine.setSettings (slow, false);

        Buffer block (2, 256);
        // Up to 400 blocks of 256, about 2.1 s of audio, for the countdown and fade-out to hand
        // the job to the worker.
        for (int i = 0; i < 400 && ! engine.isRebuilding(); ++i)
        {
            block.clear();
            engine.process (block, 256);
        }

        return engine.isRebuilding() && engine.getRebuildState() == ConvolverEngine::rebuilding;
    }

    double millisecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    WavFields impulseWav (int length = 1000)
    {
        WavFields wav;
        wav.samples.assign ((size_t) length, 0.0f);
        // Taps at 0 and 10 with different values, so the output at those two samples identifies
        // this file.
        wav.samples[0] = 0.5f;
        wav.samples[10] = 0.25f;
        return wav;
    }
}

//==============================================================================
TEST (ConvolverEngine, UnloadedEngineLeavesAudioUntouched)
{
    ConvolverEngine engine;
    const auto out = run (engine, [] (int i) { return std::sin ((float) i * 0.1f); }, 1000, 256);

    // Bit-exact equality: an unloaded engine must not even round the signal.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (out[(size_t) i], std::sin ((float) i * 0.1f));

    EXPECT_FALSE (engine.isLoaded());
    // Cancelling with nothing loaded must be harmless and leave the engine unloaded.
    engine.cancelLoading();   // never loaded: nothing to drop
    EXPECT_FALSE (engine.isLoaded());
}

TEST (ConvolverEngine, ConvolvesWithTheLoadedResponse)
{
    ConvolverEngine engine;
    const auto ir = roomIr();
    // Gain 1.0 with no shaping, so the output should be the response itself, to within FFT
    // rounding.
    ASSERT_TRUE (engine.loadImpulseResponse (ir, 0, false, 48000.0, 48000.0, 256.0, 1.0f));
    ASSERT_TRUE (engine.isLoaded() && engine.isReady() && ! engine.isBusy());

    std::vector<float> right;
    const auto left = impulseResponseOf (engine, 3000, &right);

    for (int i = 0; i < 3000; ++i)
    {
        // Past the 2000-sample response the output must be silent up to sample 3000.
        const float expectedLeft = i < ir.getNumSamples() ? ir.getSample (0, i) : 0.0f;
        const float expectedRight = i < ir.getNumSamples() ? ir.getSample (1, i) : 0.0f;
        ASSERT_NEAR (left[(size_t) i], expectedLeft, 1.0e-5f) << i;
        ASSERT_NEAR (right[(size_t) i], expectedRight, 1.0e-5f) << i;
    }
}

TEST (ConvolverEngine, MonoResponseDrivesBothChannelsAndExtraChannelsAreIgnored)
{
    for (const int channels : { 1, 4 })
    {
        ConvolverEngine engine;
        // Channel 0 has a tap at 3 and channel 1 a tap at 5. With one channel the right output
        // must repeat channel 0's tap at 3; with four, channels 2 and 3 are dropped.
        const auto ir = makeIr (channels, 100, [] (int c, int i) { return c == 0 && i == 3 ? 1.0f : (c == 1 && i == 5 ? 1.0f : 0.0f); });
        ASSERT_TRUE (engine.loadImpulseResponse (ir, 0, false, 44100.0, 44100.0, 64.0, 1.0f));

        std::vector<float> right;
        const auto left = impulseResponseOf (engine, 16, &right);
        EXPECT_FLOAT_EQ (left[3], 1.0f);
        EXPECT_FLOAT_EQ (right[channels == 1 ? 3 : 5], 1.0f);
        EXPECT_EQ (engine.getPreparedBuffer().getNumChannels(), std::min (channels, 2));
    }
}

TEST (ConvolverEngine, BlockSizesFollowTheHostBlock)
{
    struct Case { double hostBlock; int head, tail; };
    // The rows show the head block as the next power of two at or above the host block, never
    // below 64 for hosts of 16 or less, and 128 for the unknown block of -1. The tail is 8192
    // until the head reaches 8192, then twice the head: 480 gives 512 and 8192, 8192 gives 8192
    // and 16384.
    const Case cases[] = { { 480, 512, 8192 }, { 4096, 4096, 8192 }, { 8192, 8192, 16384 },
                           { 16384, 16384, 32768 }, { 1, 64, 8192 }, { 0, 64, 8192 }, { 16, 64, 8192 },
                           { 100, 128, 8192 }, { -1, 128, 8192 } };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        ASSERT_TRUE (engine.loadImpulseResponse (roomIr (100), 0, false, 48000.0, 48000.0, c.hostBlock, 1.0f));
        EXPECT_EQ (engine.getHeadBlockSize(), c.head) << c.hostBlock;
        EXPECT_EQ (engine.getTailBlockSize(), c.tail) << c.hostBlock;
    }
}

TEST (ConvolverEngine, AutomaticNormalisationUsesTheLouderChannelWithinLimits)
{
    struct Case { float left, right; double gain; };
    // A single sample of value v has the norm v.
    const Case cases[] = { { 1.0f, 1.0f, 1.0 }, { 0.1f, 4.0f, 0.25 }, { 0.001f, 0.001f, 2.0 }, { 1000.0f, 1000.0f, 0.005 } };

    for (const auto& c : cases)
    {
        ConvolverEngine engine;
        const auto ir = makeIr (2, 10, [&] (int ch, int i) { return i == 0 ? (ch == 0 ? c.left : c.right) : 0.0f; });
        ASSERT_TRUE (engine.loadImpulseResponse (ir, 0, false, 48000.0, 48000.0, 256.0, -1.0f));
        EXPECT_NEAR (engine.getNormalisationGain(), c.gain, 1.0e-9);
    }
}

TEST (ConvolverEngine, ResamplingKeepsLengthRatioAndDcGain)
{
    ConvolverEngine engine;
    const int length = 4800;
    const auto ir = makeIr (2, length, [] (int c, int i) { return (c == 0 ? 1.0f : 0.5f) * std::exp (-(float) i / 800.0f); });
    ASSERT_TRUE (engine.loadImpulseResponseWithSettings (ir, 0, neutral(), 48000.0, 44100.0, 512.0, 1.0f));

    const auto& prepared = engine.getPreparedBuffer();
    // Resampling 4800 frames from 48 kHz to 44.1 kHz gives ceil(4800 × 0.91875) = 4410 frames.
    EXPECT_EQ (prepared.getNumSamples(), (int) std::ceil (length * 44100.0 / 48000.0));

    for (int c = 0; c < 2; ++c)
    {
        double before = 0.0, after = 0.0;

        for (int i = 0; i < length; ++i)
            before += ir.getSample (c, i);

        for (int i = 0; i < prepared.getNumSamples(); ++i)
            after += prepared.getSample (c, i);

        // The sum of the samples, the response's gain at DC, must survive the resampling to within
        // 1 %.
        EXPECT_NEAR (after / before, 1.0, 0.01) << c;
    }

    // Equal rates (within 1e-6 Hz) copy the response unchanged.
    ASSERT_TRUE (engine.loadImpulseResponseWithSettings (ir, 0, neutral(), 44100.0, 44100.0000001, 512.0, 1.0f));
    EXPECT_EQ (engine.getPreparedBuffer().getNumSamples(), length);
    EXPECT_EQ (engine.getPreparedBuffer().getSample (1, 7), ir.getSample (1, 7));
}

TEST (ConvolverEngine, ShapingCutsStretchesReversesAndFades)
{
    struct Case
    {
        const char* name;
        int irLength;
        std::function<void (ImpulseResponseSettings&)> change;
        int expectedLength;
        std::function<void (const Buffer& prepared, const Buffer& ir)> check;
    };

    // Sample i of the test response is 1 + i / length, so positions can be read back.
    const Case cases[] = {
        { "window", 1000, [] (auto& s) { s.start = 0.25f; s.end = 0.75f; }, 500,
          [] (auto& p, auto& ir) { EXPECT_EQ (p.getSample (0, 0), ir.getSample (0, 250)); } },
        { "end before start", 100000, [] (auto& s) { s.start = 0.6f; s.end = 0.5f; }, 1, nullptr },
        { "start at the end", 1000, [] (auto& s) { s.start = 1.0f; s.end = 0.0f; }, 1,
          [] (auto& p, auto& ir) { EXPECT_EQ (p.getSample (0, 0), ir.getSample (0, 999)); } },
        { "empty window at the end", 1000, [] (auto& s) { s.start = 0.9995f; s.end = 0.9995f; }, 64,
          [] (auto& p, auto& ir) { EXPECT_EQ (p.getSample (0, 0), ir.getSample (0, 999)); EXPECT_EQ (p.getSample (0, 1), 0.0f); } },
        { "stretch 0", 1000, [] (auto& s) { s.stretch = 0.0f; }, 8000,
          [] (auto& p, auto&) { EXPECT_NEAR (p.getSample (0, 4000), 1.5f / 8.0f, 0.01f); } },
        { "stretch 1", 1000, [] (auto& s) { s.stretch = 1.0f; }, 500,
          [] (auto& p, auto&) { EXPECT_NEAR (p.getSample (0, 250), 1.5f * 2.0f, 0.02f); } },
        { "reverse", 1000, [] (auto& s) { s.reverse = true; }, 1000,
          [] (auto& p, auto& ir) { EXPECT_EQ (p.getSample (1, 0), ir.getSample (1, 999)); } },
        { "fade-in", 1000, [] (auto& s) { s.fadeIn = 0.5f; }, 1000,
          [] (auto& p, auto& ir) { EXPECT_EQ (p.getSample (0, 0), 0.0f); EXPECT_EQ (p.getSample (0, 600), ir.getSample (0, 600)); } },
        { "fade-out", 1000, [] (auto& s) { s.fadeOut = 0.75f; }, 1000,
          [] (auto& p, auto& ir) { EXPECT_EQ (p.getSample (0, 999), 0.0f); EXPECT_EQ (p.getSample (0, 700), ir.getSample (0, 700)); } },
        { "fractions out of range", 1000, [] (auto& s) { s.fadeIn = 5.0f; s.fadeOut = -3.0f; s.stretch = 9.0f; }, 500, nullptr },
        { "gain and polarity", 1000, [] (auto& s) { s.gain = 0.5f; s.invertPolarity = true; }, 1000,
          [] (auto& p, auto& ir) { EXPECT_FLOAT_EQ (p.getSample (0, 10), -0.5f * ir.getSample (0, 10)); } },
        { "long pre-filter on a short window", 1000,
          [] (auto& s) { s.end = 0.01f; s.preFilterEnabled = true; s.preFilterLength = 1 << 20; s.preFilterCutoff = 500.0f; }, 10,
          [] (auto& p, auto& ir) { EXPECT_LT (p.getSample (0, 0), ir.getSample (0, 0)); } },
        { "filter", 1000, [] (auto& s) { s.filterEnabled = true; s.filterType = 1; s.filterCutoff = 200.0f; }, 1000,
          [] (auto& p, auto& ir) { EXPECT_LT (p.getSample (0, 0), 0.5f * ir.getSample (0, 0)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each sample is 1 + i / length, so a prepared value shows which source position it came
        // from.
        const auto ir = makeIr (2, c.irLength, [&] (int, int i) { return 1.0f + (float) i / (float) c.irLength; });
        auto s = neutral();
        c.change (s);

        ConvolverEngine engine;
        ASSERT_TRUE (engine.loadImpulseResponseWithSettings (ir, 0, s, 48000.0, 48000.0, 256.0, 1.0f));
        EXPECT_TRUE (engine.isLoaded());

        const auto& prepared = engine.getPreparedBuffer();
        EXPECT_EQ (prepared.getNumSamples(), c.expectedLength);

        // No setting, however extreme, may leave a NaN or infinity in the prepared response.
        for (int ch = 0; ch < prepared.getNumChannels(); ++ch)
            for (int i = 0; i < prepared.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (prepared.getSample (ch, i)));

        if (c.check)
            c.check (prepared, ir);
    }
}

TEST (ConvolverEngine, SilentResponsePassesAudioThroughUnconvolved)
{
    ConvolverEngine engine;
    // An all-zero response has no norm to normalise by; with gain -1 the engine must still load
    // it.
    ASSERT_TRUE (engine.loadImpulseResponse (makeIr (2, 500, [] (int, int) { return 0.0f; }), 0, false,
                                             48000.0, 48000.0, 256.0, -1.0f));
    EXPECT_TRUE (engine.isLoaded());

    const auto out = run (engine, [] (int i) { return (float) (i % 7) * 0.1f; }, 600, 256);

    // Loaded but silent, the engine passes the input through bit for bit instead of convolving it
    // to silence.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ (out[(size_t) i], (float) (i % 7) * 0.1f);
}

TEST (ConvolverEngine, BlocksLargerThanTheScratchBufferAreProcessedInChunks)
{
    ConvolverEngine chunked, reference;
    const auto ir = roomIr (3000);
    ASSERT_TRUE (chunked.loadImpulseResponse (ir, 0, false, 48000.0, 48000.0, 256.0, 1.0f));
    ASSERT_TRUE (reference.loadImpulseResponse (ir, 0, false, 48000.0, 48000.0, 256.0, 1.0f));

    auto input = [] (int i) { return std::sin ((float) i * 0.01f) * 0.5f; };
    // Three full scratch buffers plus 123 samples, so the last chunk is a partial one.
    const int length = 3 * ConvolverEngine::defaultScratchSize + 123;
    // One call with the whole length as a single block, compared against the same input in blocks
    // of 256.
    const auto big = run (chunked, input, length, length);
    const auto small = run (reference, input, length, 256);

    for (int i = 0; i < length; ++i)
        ASSERT_NEAR (big[(size_t) i], small[(size_t) i], 1.0e-5f) << i;
}

//==============================================================================
TEST (ConvolverEngine, LoadsWavFromMemory)
{
    ConvolverEngine engine;
    const auto wav = makeWav (impulseWav());
    // The float WAV at 48 kHz matches the host rate, so the taps come out at their own positions
    // and values.
    ASSERT_TRUE (engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, true, neutral(), 48000.0, 256.0, 1.0f));

    const auto out = impulseResponseOf (engine, 20);
    EXPECT_NEAR (out[0], 0.5f, 1.0e-6f);
    EXPECT_NEAR (out[10], 0.25f, 1.0e-6f);
}

TEST (ConvolverEngine, RejectsBadFilesAndKeepsThePreviousResponse)
{
    // Each file below must be refused, leaving the first file loaded, not busy and sounding
    // exactly as before.
    struct Case { const char* name; juce::MemoryBlock data; };
    std::vector<Case> cases;

    cases.push_back ({ "empty", {} });

    juce::MemoryBlock noise (4096);
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        static_cast<char*> (noise.getData())[i] = (char) random.nextInt (256);
    cases.push_back ({ "random bytes", noise });

    auto truncated = makeWav (impulseWav());
    truncated.setSize (30);
    cases.push_back ({ "truncated header", truncated });

    auto zeroRate = impulseWav();
    zeroRate.sampleRate = 0;
    cases.push_back ({ "0 Hz", makeWav (zeroRate) });

    auto tooFast = impulseWav();
    tooFast.sampleRate = 1000000;
    cases.push_back ({ "1 MHz", makeWav (tooFast) });

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto wav = impulseWav();
        wav.samples[5] = bad;
        cases.push_back ({ std::isnan (bad) ? "NaN sample" : "infinite sample", makeWav (wav) });
    }

    // 61 × 8000 = 488000 frames, one second over the length these cases show is refused.
    auto tooLong = impulseWav ((int) (61 * 8000));
    tooLong.sampleRate = 8000;
    tooLong.bitsPerSample = 16;
    cases.push_back ({ "61 s", makeWav (tooLong) });

    auto hugeHeader = impulseWav();
    // The header claims about 4 GB, which no longer fits a signed 32-bit length.
    hugeHeader.declaredDataBytes = 0xfffffff0;
    cases.push_back ({ "length above 2^31 in the header", makeWav (hugeHeader) });

    auto manyChannels = impulseWav (100);
    manyChannels.channels = 100;
    manyChannels.samples.assign (100 * 100, 0.1f);
    cases.push_back ({ "100 channels", makeWav (manyChannels) });

    ConvolverEngine engine;
    const auto good = makeWav (impulseWav());
    ASSERT_TRUE (engine.loadImpulseResponseFromMemory (good.getData(), good.getSize(), 0, true, neutral(), 48000.0, 256.0, 1.0f));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (engine.loadImpulseResponseFromMemory (c.data.getData(), c.data.getSize(), 0, true, neutral(),
                                                            48000.0, 256.0, -1.0f));
        EXPECT_TRUE (engine.isLoaded());
        EXPECT_FALSE (engine.isBusy());

        const auto out = impulseResponseOf (engine, 20);
        EXPECT_NEAR (out[0], 0.5f, 1.0e-6f);
        EXPECT_NEAR (out[10], 0.25f, 1.0e-6f);
    }

    // A null pointer with a non-zero size, and a host rate of 0 on the buffer path, are refused
    // too.
    EXPECT_FALSE (engine.loadImpulseResponseFromMemory (nullptr, 100, 0, true, neutral(), 48000.0, 256.0, -1.0f));
    EXPECT_FALSE (engine.loadImpulseResponse (roomIr(), 0, false, 48000.0, 0.0, 256.0, -1.0f));   // host rate 0
    EXPECT_TRUE (engine.isLoaded());
}

TEST (ConvolverEngine, CancelLoadingUnloadsUntilTheNextLoad)
{
    ConvolverEngine engine;
    ASSERT_TRUE (engine.loadImpulseResponse (roomIr(), 0, false, 48000.0, 48000.0, 256.0, 1.0f));
    const auto expected = impulseResponseOf (engine, 2048);

    // cancelLoading unloads at once, and the unloaded engine then passes the ramp input through
    // unchanged.
    engine.cancelLoading();
    EXPECT_FALSE (engine.isLoaded());

    const auto out = run (engine, [] (int i) { return (float) i; }, 1024, 256);

    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (out[(size_t) i], (float) i);

    // A cancellation followed by a load with no block in between: the first block after the load
    // must not answer the stale cancellation and unload the new response.
    engine.cancelLoading();
    ASSERT_TRUE (engine.loadImpulseResponse (roomIr(), 0, false, 48000.0, 48000.0, 256.0, 1.0f));
    const auto held = impulseResponseOf (engine, 2048);
    EXPECT_TRUE (engine.isLoaded());

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (held[i], expected[i], 1.0e-6f) << i;
}

TEST (ConvolverEngine, ConcurrentLoadsRunOneAtATime)
{
    // Each load takes a while (a long response stretched). Run one at a time, the last load to
    // return is the one the engine holds, whole; run side by side, an earlier one could finish
    // last or the responses mix. Each response is an impulse at its own position.
    auto slow = neutral();
    slow.stretch = 0.4f;
    // The response for loader t is an impulse at sample 100 × t, on a length of 48000 + 4000 × t,
    // so each one is recognisable in the output.
    const auto irFor = [] (int t) { return makeIr (2, 48000 + 4000 * t, [t] (int, int i) { return i == 100 * t ? 1.0f : 0.0f; }); };

    // The fastest of two solo loads, so one slow run does not skip the test.
    double soloMs = 1.0e9;
    for (int k = 0; k < 2; ++k)
    {
        ConvolverEngine solo;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE (solo.loadImpulseResponseWithSettings (irFor (0), 0, slow, 48000.0, 48000.0, 256.0, 1.0f));
        soloMs = std::min (soloMs, millisecondsSince (start));
    }
    // Four serialised loads take about four solo times. The skip leaves margin for machines where
    // that would outlast the busy waits.
    if (3.0 * soloMs > 1500.0)
        GTEST_SKIP() << "too slow here for four loads one after another to fit the busy waits";

    ConvolverEngine engine;
    std::vector<std::thread> loaders;
    std::atomic<int> succeeded { 0 };
    std::atomic<int> returned { 0 };
    std::atomic<int> lastToReturn { -1 };

    for (int t = 0; t < 4; ++t)
        loaders.emplace_back ([&, t]
        {
            if (engine.loadImpulseResponseWithSettings (irFor (t), 0, slow, 48000.0, 48000.0, 256.0, 1.0f))
                ++succeeded;
            // The atomic counter makes exactly one thread see 4, and that thread records itself as
            // the last to return.
            if (++returned == 4)
                lastToReturn = t;
        });

    for (auto& t : loaders)
        t.join();

    EXPECT_EQ (succeeded.load(), 4);
    EXPECT_TRUE (engine.isLoaded() && engine.isReady() && ! engine.isBusy());

    // The engine holds exactly one of the responses, whole: the last load's.
    const auto held = impulseResponseOf (engine, 2048);
    int matches = 0, heldIndex = -1;
    for (int t = 0; t < 4; ++t)
    {
        ConvolverEngine reference;
        ASSERT_TRUE (reference.loadImpulseResponseWithSettings (irFor (t), 0, slow, 48000.0, 48000.0, 256.0, 1.0f));
        const auto expected = impulseResponseOf (reference, 2048);
        bool same = true;
        for (size_t i = 0; i < expected.size() && same; ++i)
            same = std::abs (held[i] - expected[i]) < 1.0e-6f;
        matches += same ? 1 : 0;
        heldIndex = same ? t : heldIndex;
    }
    // Exactly one reference may match, because mixed responses would match none.
    EXPECT_EQ (matches, 1);
    EXPECT_EQ (heldIndex, lastToReturn.load());
}

//==============================================================================
TEST (ConvolverEngine, SettingsChangesArmARebuildOnlyWhenTheShapeChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* name; std::function<void (ImpulseResponseSettings&)> change; bool rebuilds; };
    // Rows marked false change only values the shaping ignores: pre-filter or filter values while
    // that stage is off. A NaN fade-out arms a rebuild the first time, but the same NaN again must
    // arm nothing, although NaN compares unequal to itself.
    const Case cases[] = {
        { "same values", [] (auto&) {}, false },
        { "start", [] (auto& s) { s.start = 0.1f; }, true },
        { "pre-filter switched on", [] (auto& s) { s.preFilterEnabled = true; }, true },
        { "pre-filter values while off", [] (auto& s) { s.preFilterCutoff = 100.0f; s.preFilterLength = 3; }, false },
        { "filter switched on", [] (auto& s) { s.filterEnabled = true; }, true },
        { "filter values while off", [] (auto& s) { s.filterCutoff = 100.0f; }, false },
        { "NaN fade", [nan] (auto& s) { s.fadeOut = nan; }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConvolverEngine engine;
        ASSERT_TRUE (engine.loadImpulseResponseWithSettings (roomIr(), 0, neutral(), 48000.0, 48000.0, 256.0, 1.0f));

        auto s = neutral();
        c.change (s);
        engine.setSettings (s, false);
        EXPECT_EQ (engine.isRebuildPending(), c.rebuilds);

        // Run the cycle out; the same values again (NaN included) arm nothing more.
        run (engine, [] (int) { return 0.0f; }, 48000, 256);
        ASSERT_FALSE (engine.isRebuildPending());
        engine.setSettings (s, false);
        EXPECT_FALSE (engine.isRebuildPending());
        EXPECT_TRUE (engine.isLoaded() && engine.isReady());
    }
}

TEST (ConvolverEngine, RebuildFadesWithoutClicksAndMatchesAFreshEngine)
{
    const double rate = 48000.0;
    const int block = 256;
    juce::Random random (3);
    // Every tap is at least 0.5 times the envelope, so the response has no near-silent stretches.
    const auto ir = makeIr (2, 4800, [&] (int, int i) { return (0.5f + random.nextFloat()) * std::exp (-(float) i / 600.0f); });
    auto before = neutral();
    auto after = neutral();
    after.start = 0.05f;
    after.fadeOut = 0.6f;
    after.fadeOutCurve = 0.43f;

    ConvolverEngine engine;
    ASSERT_TRUE (engine.loadImpulseResponseWithSettings (ir, 0, before, rate, rate, block, -1.0f));

    ConvolverEngine fresh;
    ASSERT_TRUE (fresh.loadImpulseResponseWithSettings (ir, 0, after, rate, rate, block, -1.0f));

    // The largest sample-to-sample step of either response's steady output.
    auto input = [] (int i) { return 0.3f + 0.2f * std::sin ((float) i * juce::MathConstants<float>::twoPi * 110.0f / 48000.0f); };
    const auto settled = run (engine, input, 9600, block);
    const auto settledFresh = run (fresh, input, 9600, block);
    float steadyStep = 0.0f, peak = 0.0f;

    // Measured from sample 4800, past the 4800-sample response, so both engines are in steady
    // state.
    for (size_t i = 4800; i < settled.size(); ++i)
    {
        steadyStep = std::max ({ steadyStep, std::abs (settled[i] - settled[i - 1]),
                                 std::abs (settledFresh[i] - settledFresh[i - 1]) });
        peak = std::max ({ peak, std::abs (settled[i]), std::abs (settledFresh[i]) });
    }

    engine.setSettings (after, false);
    ASSERT_TRUE (engine.isRebuildPending());

    // Starts from the last settled sample, so the step across the first block of the cycle is
    // checked as well.
    std::vector<float> cycle { settled.back() };
    int offset = 9600;

    // Bounded to 10 s of audio, so a rebuild that never finishes fails the assertion below instead
    // of looping.
    while (engine.isRebuildPending() && offset < 10 * 48000)
    {
        const auto out = run (engine, input, block, block, nullptr, offset);
        cycle.insert (cycle.end(), out.begin(), out.end());
        offset += block;
    }

    ASSERT_FALSE (engine.isRebuildPending());

    // The fades add about peak / 1200 per sample, and the restarted convolvers an onset that the
    // fade-in masks; a cut or a jump between responses would step by a good part of the peak.
    for (size_t i = 1; i < cycle.size(); ++i)
        ASSERT_LE (std::abs (cycle[i] - cycle[i - 1]), steadyStep + 0.1f * peak) << i;

    // After the cycle (and silence to flush the histories) the response is the new one.
    run (engine, [] (int) { return 0.0f; }, 9600, block);
    run (fresh, [] (int) { return 0.0f; }, 9600, block);

    const auto rebuilt = impulseResponseOf (engine, 6000);
    const auto expected = impulseResponseOf (fresh, 6000);

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (rebuilt[i], expected[i], 1.0e-6f) << i;
}

//==============================================================================
// No thread is ever killed: cancelling a long rebuild waits for the worker, which leaves at its
// next check, well within what the old stop time-outs allowed.
TEST (ConvolverEngine, CancellingOrDestroyingDuringALongRebuildEndsTheWorkerWithoutKillingIt)
{
    // Its kill count must stay 0 through both the cancel and the destruction below.
    ThreadKillWatch watch;

    for (const bool destroy : { false, true })
    {
        SCOPED_TRACE (destroy ? "destruction" : "cancelLoading");
        auto engine = std::make_unique<ConvolverEngine>();
        ASSERT_TRUE (startLongRebuild (*engine));

        if (destroy)
        {
            // Destroying the engine mid-rebuild must end the worker without a kill.
            engine.reset();
        }
        else
        {
            engine->cancelLoading();
            // cancelLoading returns only after the worker has left, so these hold immediately.
            EXPECT_FALSE (engine->isRebuilding());
            EXPECT_FALSE (engine->isBusy());
            EXPECT_FALSE (engine->isLoaded());
        }
    }

    EXPECT_EQ (watch.kills.load(), 0);
}

TEST (ConvolverEngine, ALoadCancelsALongRebuildInsteadOfGivingUp)
{
    ThreadKillWatch watch;
    ConvolverEngine engine;
    // The worker is mid-rebuild on the eight-times-longer response when the load starts.
    ASSERT_TRUE (startLongRebuild (engine));

    // As the environment switch does: the audio side steps off, another thread loads.
    engine.markUnloaded();
    bool loadedOk = false;
    std::thread loader ([&] { loadedOk = engine.loadImpulseResponseWithSettings (roomIr(), 0, neutral(), 48000.0, 48000.0, 256.0, 1.0f); });
    loader.join();

    EXPECT_TRUE (loadedOk);
    EXPECT_TRUE (engine.isLoaded() && engine.isReady());
    EXPECT_FALSE (engine.isRebuilding());
    // The load ends the rebuild cycle as well, so no fade or countdown is left over for the new
    // response.
    EXPECT_EQ (engine.getRebuildState(), ConvolverEngine::idle);

    ConvolverEngine fresh;
    ASSERT_TRUE (fresh.loadImpulseResponseWithSettings (roomIr(), 0, neutral(), 48000.0, 48000.0, 256.0, 1.0f));
    const auto expected = impulseResponseOf (fresh, 2048);
    const auto actual = impulseResponseOf (engine, 2048);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1.0e-6f) << i;

    EXPECT_EQ (watch.kills.load(), 0);
}

TEST (ConvolverEngine, AnUnloadDuringARebuildSticks)
{
    ConvolverEngine engine;
    auto quick = neutral();
    ASSERT_TRUE (engine.loadImpulseResponseWithSettings (roomIr (48000), 0, quick, 48000.0, 48000.0, 256.0, -1.0f));
    quick.start = 0.1f;
    engine.setSettings (quick, false);

    Buffer block (2, 256);
    // Blocks run until the worker has taken the job, so the unload below lands mid-rebuild.
    while (engine.getRebuildState() != ConvolverEngine::rebuilding)
    {
        block.clear();
        engine.process (block, 256);
    }

    engine.markUnloaded();
    while (engine.isRebuilding())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // When the worker ends, its result must not reload the engine.
    EXPECT_FALSE (engine.isLoaded());

    // Unloaded, the engine leaves the audio untouched.
    for (int i = 0; i < 256; ++i)
        block.setSample (0, i, (float) i), block.setSample (1, i, (float) -i);
    engine.process (block, 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), (float) i);
}

// A bypass that has faded the reverb out resets the convolvers at whatever point the rebuild
// cycle is. The cycle goes on: the output never rises above the convolved level (the input, much
// louder, never passes unconvolved), and the new shaping arrives.
TEST (ConvolverEngine, AConvolverResetAtEachRebuildStateKeepsTheFadesAndTheNewShape)
{
    const double rate = 48000.0;
    const int block = 256;
    juce::Random random (11);
    const auto ir = makeIr (2, 24000, [&] (int, int i) { return (random.nextFloat() - 0.5f) * std::exp (-(float) i / 4000.0f); });
    // With this gain the convolved output stays under 0.2 while the input peaks near 0.9, so any
    // unconvolved input in a block shows in the peak.
    const float gain = 0.005f;   // the convolved signal stays far below the input
    auto before = neutral();
    auto after = neutral();
    after.start = 0.05f;
    after.fadeOut = 0.6f;
    const auto input = [] (int i) { return 0.8f * std::sin ((float) i * 0.05f) + 0.1f * std::sin ((float) i * 0.31f); };

    ConvolverEngine fresh;
    ASSERT_TRUE (fresh.loadImpulseResponseWithSettings (ir, 0, after, rate, rate, block, gain));
    const auto settledFresh = run (fresh, input, 24000, block);

    for (const auto state : { ConvolverEngine::begin, ConvolverEngine::suspending, ConvolverEngine::rebuilding,
                              ConvolverEngine::resuming })
    {
        SCOPED_TRACE (state);
        ConvolverEngine engine;
        ASSERT_TRUE (engine.loadImpulseResponseWithSettings (ir, 0, before, rate, rate, block, gain));
        const auto settled = run (engine, input, 24000, block);

        float convolvedPeak = 0.0f;
        for (size_t i = 0; i < settled.size(); ++i)
            convolvedPeak = std::max ({ convolvedPeak, std::abs (settled[i]), std::abs (settledFresh[i]) });
        ASSERT_LT (convolvedPeak, 0.2f);

        engine.setSettings (after, false);
        Buffer buffer (2, block);
        float peak = 0.0f;
        int offset = 24000;
        bool resetDone = false;

        // The loop continues past the reset until the cycle ends, bounded at 2000 blocks.
        for (int b = 0; b < 2000 && (! resetDone || engine.isRebuildPending()); ++b, offset += block)
        {
            for (int i = 0; i < block; ++i)
                buffer.setSample (0, i, input (offset + i)), buffer.setSample (1, i, input (offset + i));

            engine.process (buffer, block);
            peak = std::max (peak, buffer.getMagnitude (0, block));

            // Each pass resets both convolvers once, at a different state of the cycle.
            if (! resetDone && engine.getRebuildState() == state)
            {
                engine.resetConvolver (0, true);
                engine.resetConvolver (1, true);
                resetDone = true;
            }

            // Give the worker time: on a slow build the blocks would otherwise run out before it ends.
            if (engine.isRebuilding())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        ASSERT_TRUE (resetDone);
        ASSERT_FALSE (engine.isRebuildPending());
        // A margin of 20 % over the settled convolved level; unconvolved input would be several
        // times higher.
        EXPECT_LE (peak, 1.2f * convolvedPeak);

        // 24000 samples of silence, the response length, flush the histories before the two
        // impulse responses are compared.
        run (engine, [] (int) { return 0.0f; }, 24000, block);
        run (fresh, [] (int) { return 0.0f; }, 24000, block);
        const auto rebuilt = impulseResponseOf (engine, 4096);
        const auto expected = impulseResponseOf (fresh, 4096);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (rebuilt[i], expected[i], 1.0e-6f) << i;
    }
}

// Offline the block waits for the worker: a rebuild takes its countdown and its two fades of
// audio, however long the job runs, with no silent block between the fades. In real time a
// block goes by while the worker runs.
TEST (ConvolverEngine, OfflineRebuildTakesNoMoreAudioThanItsFades)
{
    const double rate = 48000.0;
    const int block = 256;
    const auto input = [] (int i) { return 0.3f * std::sin ((float) i * 0.01f); };
    auto after = neutral();
    after.start = 0.1f;

    for (const bool offline : { true, false })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        ConvolverEngine engine;
        engine.setNonRealtime (offline);
        // Gain -1: automatic normalisation, the same for both passes.
        ASSERT_TRUE (engine.loadImpulseResponseWithSettings (roomIr (48000), 0, neutral(), rate, rate, block, -1.0f));
        run (engine, input, 4800, block);
        engine.setSettings (after, false);

        int blocks = 0, silentBlocks = 0;
        Buffer buffer (2, block);
        for (; blocks < 1000 && engine.isRebuildPending(); ++blocks)
        {
            for (int i = 0; i < block; ++i)
                buffer.setSample (0, i, input (4800 + blocks * block + i)), buffer.setSample (1, i, input (4800 + blocks * block + i));

            engine.process (buffer, block);
            silentBlocks += buffer.getMagnitude (0, block) == 0.0f ? 1 : 0;

            if (! offline)
                while (engine.isRebuilding())
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        ASSERT_FALSE (engine.isRebuildPending());
        // Countdown 480, fade-out and fade-in 1200 samples each: 12 blocks and the edges.
        if (offline)
        {
            // The countdown of 480 samples plus the two fades of 1200 samples each come to 2880
            // samples, 11.25 blocks of 256. With the partial blocks at each edge that is at most
            // 14.
            EXPECT_LE (blocks, 14);
            EXPECT_EQ (silentBlocks, 0);
        }
        else
        {
            // In real time the test waits for the worker between blocks, and at least one block in
            // that span must come out silent.
            EXPECT_GE (silentBlocks, 1);
        }
    }
}

// An engine whose threads could not be started reports each of them once. Its convolvers leave
// the far tails (the response from two tail blocks on) out of real-time blocks, and run them
// offline.
TEST (ConvolverEngine, WithoutItsThreadsItReportsEachOnceAndConvolvesFarTailsOnlyOffline)
{
    if (! FailingThreadStarts::available())
        GTEST_SKIP() << "thread starts cannot be made to fail under a sanitizer runtime";

    juce::StringArray reports;
    // Collects each report text for as long as route is alive.
    const torvix::FailedThreadStart::ScopedRoute route ([&reports] (const juce::String& text) { reports.add (text); });
    std::unique_ptr<ConvolverEngine> engine;
    {
        // Thread starts fail only while the engine is constructed; the threads it tries to start
        // then are the ones reported.
        const FailingThreadStarts failing;
        engine = std::make_unique<ConvolverEngine>();
    }

    // 3 × 8192 samples with a tail block of 8192, so the far tail starts at 16384 and holds the
    // last 8192 samples.
    const auto ir = roomIr (3 * 8192);
    ASSERT_TRUE (engine->loadImpulseResponse (ir, 0, false, 48000.0, 48000.0, 256.0, 1.0f));
    ASSERT_EQ (engine->getTailBlockSize(), 8192);
    const int farTail = 2 * 8192;

    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        engine->setNonRealtime (offline);
        // Clears the convolution histories, so the offline pass starts from silence like the
        // real-time one.
        engine->resetConvolver (0, true);
        engine->resetConvolver (1, true);

        std::vector<float> right;
        const auto left = impulseResponseOf (*engine, ir.getNumSamples(), &right);
        float errors[2] = {};
        for (int i = 0; i < ir.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                errors[c] = std::max (errors[c], std::abs ((c == 0 ? left : right)[(size_t) i]
                                                           - (offline || i < farTail ? ir.getSample (c, i) : 0.0f)));
        EXPECT_LT (errors[0], 1.0e-4f);
        EXPECT_LT (errors[1], 1.0e-4f);
    }

    const juce::String tail ("The thread ConvolutionBackground could not be started: far tails are left out in real time");
    const juce::String worker ("The thread ConvolverEngineParameters could not be started: rebuilds wait until no audio flows");
    // Expected in this order: the background-thread text twice and the worker text once, and
    // nothing more.
    EXPECT_EQ (reports.joinIntoString ("\n"), (juce::StringArray { tail, tail, worker }).joinIntoString ("\n"));
}

// A WAV whose metadata chunk claims more bytes than the file holds would have JUCE's reader
// reserve that much (gigabytes from a few bytes); such a file is refused. A short audio chunk
// (a recording cut off) still loads as far as it goes.
TEST (ConvolverEngine, RefusesMetadataChunksLargerThanTheFile)
{
    // Writes a chunk header claiming size bytes followed by only bytesPresent zero bytes, so the
    // claim can exceed the file.
    const auto chunk = [] (const char* id, juce::uint32 size, juce::uint32 bytesPresent)
    {
        juce::MemoryOutputStream out;
        out.write (id, 4);
        out.writeInt ((int) size);
        for (juce::uint32 i = 0; i < bytesPresent; ++i)
            out.writeByte (0);
        return out.getMemoryBlock();
    };
    // The RIFF size is the body's real size, so only the inner chunk claims are wrong.
    const auto wav = [] (std::initializer_list<juce::MemoryBlock> chunks)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);
        for (const auto& c : chunks)
            body << c;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) body.getDataSize());
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    };

    juce::MemoryOutputStream format;
    format.write ("fmt ", 4);
    format.writeInt (16);
    format.writeShort (1);          // PCM
    format.writeShort (1);          // mono
    format.writeInt (48000);
    // 48000 Hz mono 16-bit PCM gives a byte rate of 96000 and a block align of 2.
    format.writeInt (96000);
    format.writeShort (2);
    format.writeShort (16);
    const auto fmt = format.getMemoryBlock();

    juce::MemoryOutputStream samples;
    samples.write ("data", 4);
    // 200 bytes are 100 mono samples: one at 16000, then 99 zeros.
    samples.writeInt (200);
    samples.writeShort (16000);
    for (int i = 1; i < 100; ++i)
        samples.writeShort (0);
    const auto data = samples.getMemoryBlock();

    ConvolverEngine engine;
    const auto good = wav ({ fmt, chunk ("cue ", 4, 4), data });
    // A cue chunk whose size is honest loads, with default settings and gain 1.
    EXPECT_TRUE (engine.loadImpulseResponseFromMemory (good.getData(), good.getSize(), 0, false, {}, 48000.0, 256.0, 1.0f));

    // Claims about 1.6 GB of cue data from 8 bytes present.
    const auto hugeCue = wav ({ fmt, chunk ("cue ", 0x61000000u, 8), data });
    EXPECT_FALSE (engine.loadImpulseResponseFromMemory (hugeCue.getData(), hugeCue.getSize(), 0, false, {}, 48000.0, 256.0, 1.0f));

    // The data chunk claims 400 bytes with 100 present, and the fmt chunk is absent. The test
    // expects this cut-off file to load.
    const auto shortData = wav ({ fmt, chunk ("data", 400, 100) });
    EXPECT_TRUE (engine.loadImpulseResponseFromMemory (shortData.getData(), shortData.getSize(), 0, false, {}, 48000.0, 256.0, 1.0f));
}

// JUCE's AIFF reader loops for ever when one frame is larger than its reading buffer; a header
// claiming 16398 bits per sample is refused instead of hanging the loader.
TEST (ConvolverEngine, RefusesUnusualSampleSizesInsteadOfHanging)
{
    // Builds a big-endian AIFF with 40 channels and 1000 frames, a 10-byte sample-rate field and
    // an SSND chunk of 24 zero bytes; only the bits per sample change.
    const auto aiff = [] (int bits)
    {
        juce::MemoryOutputStream comm;
        comm.writeShortBigEndian (40);        // channels
        comm.writeIntBigEndian (1000);        // frames
        comm.writeShortBigEndian ((short) bits);
        const unsigned char rate48k[] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
        comm.write (rate48k, sizeof (rate48k));

        juce::MemoryOutputStream body;
        body.write ("AIFFCOMM", 8);
        body.writeIntBigEndian ((int) comm.getDataSize());
        body << comm.getMemoryBlock();
        body.write ("SSND", 4);
        body.writeIntBigEndian (8 + 16);
        for (int i = 0; i < 8 + 16; ++i)
            body.writeByte (0);

        juce::MemoryOutputStream file;
        file.write ("FORM", 4);
        file.writeIntBigEndian ((int) body.getDataSize());
        file << body.getMemoryBlock();
        return file.getMemoryBlock();
    };

    ConvolverEngine engine;
    const auto huge = aiff (16398);
    EXPECT_FALSE (engine.loadImpulseResponseFromMemory (huge.getData(), huge.getSize(), 0, false, {}, 48000.0, 256.0, 1.0f));
}


// A shaping change that arrives while a load on another thread replaces the response (the audio
// side has marked the engine unloaded): the load shapes with the values it was given, and the
// change is rebuilt once it has completed, so the engine ends with the newest shape: by the blocks
// that follow, or, for a load completed while no audio flows, by completeRebuild() before the
// first block, which then already sounds reshaped and starts no rebuild of its own.
TEST (ConvolverEngine, ShapingGivenDuringALoadIsRebuiltOnceTheLoadCompletes)
{
    auto shaped = neutral();
    // Keeps the first 5 % of the response, a shape clearly different from neutral.
    shaped.end = 0.05f;

    ConvolverEngine reference;
    ASSERT_TRUE (reference.loadImpulseResponseWithSettings (roomIr(), 0, shaped, 48000.0, 48000.0, 256.0, 1.0f));
    const auto expected = impulseResponseOf (reference, 4096);

    for (const bool atRest : { false, true })
    {
        SCOPED_TRACE (atRest ? "completed by completeRebuild" : "completed by the blocks");
        ConvolverEngine engine;
        ASSERT_TRUE (engine.loadImpulseResponseWithSettings (roomIr(), 0, neutral(), 48000.0, 48000.0, 256.0, 1.0f));
        // The audio side steps off before the change arrives, so the change lands while the engine
        // is unloaded.
        engine.markUnloaded();
        engine.setSettings (shaped, false);
        // This load is given the neutral settings, so any shaping in the result must come from the
        // change kept for after the load.
        std::thread loader ([&] { engine.loadImpulseResponseWithSettings (roomIr(), 0, neutral(), 48000.0, 48000.0, 256.0, 1.0f); });
        loader.join();

        Buffer block (2, 256);
        if (atRest)
        {
            // Completes the kept change with no audio flowing, so the first block must already
            // sound reshaped and arm nothing.
            engine.completeRebuild();
            block.clear();
            engine.process (block, 256);
            EXPECT_FALSE (engine.isRebuildPending()) << "the first block rebuilds toward the kept shape";
        }
        else
        {
            // Through the countdown, the fades and the rebuild.
            for (int i = 0; i < 400 && (i == 0 || engine.isRebuildPending()); ++i)
            {
                block.clear();
                engine.process (block, 256);
                while (engine.isRebuilding())
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            EXPECT_FALSE (engine.isRebuildPending());
        }

        const auto held = impulseResponseOf (engine, 4096);
        float worst = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max (worst, std::abs (held[i] - expected[i]));
        // Both paths must end on the reference's shape, to within rounding.
        EXPECT_LT (worst, 1.0e-6f) << "not the newest shape";
    }
}
