// Cost of stereo zero-latency convolution at 48 kHz: torvix::Convolver against
// juce::dsp::Convolution (uniform, and non-uniform with the head at the block size) and
// zita-convolver, for responses of 1, 3 and 6 s at blocks of 64, 256 and 1024.
//
// Each case streams white noise through the convolver in blocks paced at `speedUp` times real
// time, so background threads get their share of time as they would in a host. Reported per
// case: CPU seconds per second of audio on the calling (audio) thread and on all other threads
// of the process (background), and the worst block's wall time as a fraction of the block
// period. A summary line per response and block gives the ratios ours/JUCE and ours/zita.

#include "Convolver.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <zita-convolver.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <thread>

namespace
{

// Every rate, duration and ratio below is derived from this rate: block periods, response lengths
// in samples and the warm-up and measured block counts.
constexpr double sampleRate = 48000.0;
constexpr double warmUpSeconds = 0.5;
constexpr double measuredSeconds = 4.0;
// Blocks are fed at four times real time. A 256-sample block (5.33 ms of audio) is therefore due
// every 1.33 ms, and the measured 4 s of audio takes about 1 s of wall time.
constexpr double speedUp = 4.0;
constexpr double irSeconds[] = { 1.0, 3.0, 6.0 };
constexpr int blockSizes[] = { 64, 256, 1024 };

// Uniform noise in [-1, 1] under an exponential envelope. At n = 48000 and i = 24000 the factor is
// exp(-3.45) ≈ 0.032, about -30 dB. A fixed seed gives the same response on every call, and
// distinct seeds give distinct channels.
std::vector<float> decayingNoise (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = dist (rng) * static_cast<float> (std::exp (-6.9 * double (i) / double (n)));   // -60 dB at the end
    return x;
}

// Converts the chosen clock's timespec to seconds as a double, so that differences of two readings
// give CPU time spent.
double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return double (t.tv_sec) + 1.0e-9 * double (t.tv_nsec);
}

// In-place stereo interface: process reads n samples from each channel and overwrites them with
// the convolved output, so measure can time all implementations through one call.
class StereoConvolution
{
public:
    virtual ~StereoConvolution() = default;
    virtual void process (float* left, float* right, int n) = 0;
};

class Ours final : public StereoConvolution
{
public:
    // The copy buffers hold one block, so process must be called with n no larger than block.
    // measure always passes exactly the block given here.
    Ours (const std::vector<float>& irLeft, const std::vector<float>& irRight, int block)
        : inLeft (static_cast<std::size_t> (block)), inRight (static_cast<std::size_t> (block))
    {
        // For every block size benchmarked here (64 to 1024) this gives 8192; only blocks above
        // 4096 would raise it.
        const int tail = std::max (8192, 2 * block);   // as the engine chooses
        left.init (block, tail, irLeft.data(), static_cast<int> (irLeft.size()));
        right.init (block, tail, irRight.data(), static_cast<int> (irRight.size()));
    }

    void process (float* l, float* r, int n) override
    {
        // The input is copied aside because the convolver is called with a separate input and
        // output, and the output is written straight back into the caller's l and r.
        std::copy (l, l + n, inLeft.data());
        std::copy (r, r + n, inRight.data());
        left.process (inLeft.data(), l, n);
        right.process (inRight.data(), r, n);
    }

private:
    torvix::Convolver left, right;
    std::vector<float> inLeft, inRight;
};

class Juce final : public StereoConvolution
{
public:
    Juce (const std::vector<float>& irLeft, const std::vector<float>& irRight, int block, bool nonUniform)
        : convolution (nonUniform ? juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { block })
                                  : juce::dsp::Convolution())
    {
        // Prepared for at most `block` samples and two channels, the same size measure later
        // passes to process.
        convolution.prepare ({ sampleRate, static_cast<juce::uint32> (block), 2 });

        const auto size = static_cast<int> (irLeft.size());
        juce::AudioBuffer<float> ir (2, size);
        ir.copyFrom (0, 0, irLeft.data(), size);
        ir.copyFrom (1, 0, irRight.data(), size);
        convolution.loadImpulseResponse (std::move (ir), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

        // The response is installed asynchronously and taken over by process(); the switch
        // crossfades, so run well past it before measuring.
        juce::AudioBuffer<float> scratch (2, block);
        // Feeds silent blocks with a 2 ms pause each until the installed size matches. The loop
        // gives up after 2000 tries, about 4 s plus processing. Construction then goes on either
        // way.
        for (int i = 0; i < 2000 && convolution.getCurrentIRSize() != size; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            processBuffer (scratch);
        }

        // One second of audio in blocks, for example 48000 / 256 = 187 blocks, to run through the
        // crossfade.
        for (int i = 0; i < int (sampleRate) / block; ++i)
            processBuffer (scratch);
    }

    void process (float* l, float* r, int n) override
    {
        float* channels[] = { l, r };
        juce::dsp::AudioBlock<float> block (channels, 2, static_cast<std::size_t> (n));
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

private:
    void processBuffer (juce::AudioBuffer<float>& buffer)
    {
        // Cleared first so the settling blocks feed silence rather than leftover samples.
        buffer.clear();
        process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
    }

    juce::dsp::Convolution convolution;
};

class Zita final : public StereoConvolution
{
public:
    Zita (std::vector<float> irLeft, std::vector<float> irRight, int block)
        : left (std::move (irLeft)), right (std::move (irRight))
    {
        const auto size = static_cast<std::uint32_t> (left.size());
        // ok becomes true only if configure, both impdata_create calls and start_process each
        // return 0. The && chain stops at the first failure. The smallest partition is the block,
        // raised to MINPART where the block is smaller.
        ok = convolver.configure (2, 2, size, static_cast<std::uint32_t> (block),
                                  static_cast<std::uint32_t> (std::max (block, int (Convproc::MINPART))),
                                  Convproc::MAXPART, 0.0f) == 0
             && convolver.impdata_create (0, 0, 1, left.data(), 0, static_cast<int> (size)) == 0
             && convolver.impdata_create (1, 1, 1, right.data(), 0, static_cast<int> (size)) == 0
             && convolver.start_process (0, SCHED_OTHER) == 0;
    }

    ~Zita() override
    {
        // Stop is requested, then check_stop is polled every millisecond, and only after it
        // reports true is cleanup called.
        convolver.stop_process();
        while (! convolver.check_stop())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        convolver.cleanup();
    }

    bool isWorking() const   { return ok; }

    // Each call runs one period of the configured size. measure passes n equal to the block given
    // to configure.
    void process (float* l, float* r, int n) override
    {
        std::copy (l, l + n, convolver.inpdata (0));
        std::copy (r, r + n, convolver.inpdata (1));
        convolver.process (false);
        std::copy (convolver.outdata (0), convolver.outdata (0) + n, l);
        std::copy (convolver.outdata (1), convolver.outdata (1) + n, r);
    }

private:
    std::vector<float> left, right;
    Convproc convolver;
    bool ok = false;
};

struct Measurement
{
    double audioCpu = 0.0;         // CPU seconds per second of audio, calling thread
    double backgroundCpu = 0.0;    // CPU seconds per second of audio, all other threads
    double worstBlock = 0.0;       // worst block wall time / block period

    double total() const   { return audioCpu + backgroundCpu; }
};

// Example for block 256: 24000 / 256 = 93 warm-up blocks and 192000 / 256 = 750 measured blocks
// (integer division). The period is 256 / 48000 / 4 ≈ 1.33 ms.
Measurement measure (StereoConvolution& convolution, int block)
{
    const auto warmUpBlocks = static_cast<int> (warmUpSeconds * sampleRate) / block;
    const auto measuredBlocks = static_cast<int> (measuredSeconds * sampleRate) / block;
    const auto period = std::chrono::duration<double> (block / sampleRate / speedUp);

    // A fixed seed gives every case the same input sequence.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> left (static_cast<std::size_t> (block)), right (left.size());

    Measurement m;
    double threadStart = 0.0, processStart = 0.0;
    auto deadline = std::chrono::steady_clock::now();

    for (int b = 0; b < warmUpBlocks + measuredBlocks; ++b)
    {
        // The CPU clocks are read only at the first measured block, so warm-up work is excluded
        // from both CPU figures.
        if (b == warmUpBlocks)
        {
            threadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        }

        for (std::size_t i = 0; i < left.size(); ++i)
        {
            left[i] = dist (rng);
            right[i] = dist (rng);
        }

        const auto start = std::chrono::steady_clock::now();
        convolution.process (left.data(), right.data(), block);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

        if (b >= warmUpBlocks)
            m.worstBlock = std::max (m.worstBlock, took.count() / (block / sampleRate));

        // Deadlines accumulate from the start, so after an overrun sleep_until returns at once and
        // the following blocks run back to back until the schedule is caught up.
        deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (deadline);
    }

    const double audio = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadStart;
    const double all = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
    // The audio actually measured. For block 1024 this is 187 × 1024 / 48000 ≈ 3.99 s, not 4.
    const double seconds = measuredBlocks * block / sampleRate;

    m.audioCpu = audio / seconds;
    // Process time minus calling-thread time is the other threads' share, clamped so it is never
    // negative.
    m.backgroundCpu = std::max (0.0, all - audio) / seconds;
    return m;
}

enum class Kind { ours, juceUniform, juceNonUniform, zita };
// Indexed by int(kind), so the order must match the enum.
const char* names[] = { "Ours", "JuceUniform", "JuceNonUniform", "Zita" };

// Filled by runCase for each case and read by printSummary, keyed by response seconds, block and
// implementation.
std::map<std::tuple<double, int, Kind>, Measurement> results;

void runCase (benchmark::State& state, double seconds, int block, Kind kind)
{
    const auto length = static_cast<std::size_t> (seconds * sampleRate);
    // Both responses are built once per case, outside the timed loop, with seeds 1 and 2 for left
    // and right.
    const auto irLeft = decayingNoise (length, 1), irRight = decayingNoise (length, 2);

    for (auto _ : state)
    {
        // A fresh convolver is built for each iteration, so measure never sees state from an
        // earlier one.
        std::unique_ptr<StereoConvolution> convolution;

        switch (kind)
        {
            case Kind::ours:           convolution = std::make_unique<Ours> (irLeft, irRight, block); break;
            case Kind::juceUniform:    convolution = std::make_unique<Juce> (irLeft, irRight, block, false); break;
            case Kind::juceNonUniform: convolution = std::make_unique<Juce> (irLeft, irRight, block, true); break;
            case Kind::zita:
            {
                auto zita = std::make_unique<Zita> (irLeft, irRight, block);
                if (! zita->isWorking())
                {
                    state.SkipWithError ("zita-convolver could not be configured");
                    // Returning leaves no entry in results for this case, so main's count check
                    // fails and the summary is not printed.
                    return;
                }
                convolution = std::move (zita);
                break;
            }
        }

        const auto m = measure (*convolution, block);
        results[{ seconds, block, kind }] = m;
        state.counters["audio_cpu_per_s"] = m.audioCpu;
        state.counters["background_cpu_per_s"] = m.backgroundCpu;
        state.counters["total_cpu_per_s"] = m.total();
        state.counters["worst_block_fraction"] = m.worstBlock;
    }
}

// Error of our convolver against a double-precision direct convolution at spread-out samples.
double errorDb (double seconds)
{
    const auto length = static_cast<std::size_t> (seconds * sampleRate);
    const auto ir = decayingNoise (length, 3);
    std::mt19937 rng (4);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    // The extra 3 × 8192 samples run the input past the response length. For 1 s the total is
    // 72576 samples, so the final process call gets only 128 samples.
    std::vector<float> x (length + 3 * 8192), y (x.size());
    for (auto& v : x)
        v = dist (rng);

    torvix::Convolver convolver;
    convolver.init (256, 8192, ir.data(), static_cast<int> (length));
    for (std::size_t done = 0; done < x.size(); done += 256)
        convolver.process (x.data() + done, y.data() + done, static_cast<int> (std::min<std::size_t> (256, x.size() - done)));

    double signal = 0.0, error = 0.0;
    // The step is size / 200, so about 200 evenly spread outputs are checked, for example every
    // 362nd sample for 1 s.
    for (std::size_t t = 7; t < x.size(); t += x.size() / 200)
    {
        double expected = 0.0;
        // j stops at t, so x[t - j] never reaches before the start of the input, and it stops at
        // length - 1, the last tap.
        for (std::size_t j = 0; j <= std::min (t, length - 1); ++j)
            expected += double (x[t - j]) * double (ir[j]);
        signal += expected * expected;
        error += (expected - y[t]) * (expected - y[t]);
    }
    // Energy ratio in dB. For example, an error 10^-6 of the signal energy gives -60 dB.
    return 10.0 * std::log10 (error / signal);
}

void printSummary()
{
    std::printf ("\nSummary (CPU seconds per second of stereo 48 kHz audio; worst block as a fraction of its period)\n");

    for (double seconds : irSeconds)
        for (int block : blockSizes)
        {
            // Uses operator[], which would insert a zero Measurement for a missing key. main calls
            // this only once all 36 entries exist.
            const auto get = [&] (Kind k) { return results[{ seconds, block, k }]; };
            const auto ours = get (Kind::ours), uni = get (Kind::juceUniform), non = get (Kind::juceNonUniform),
                       zita = get (Kind::zita);

            // Ratios below 1 mean ours costs less. The last ratio compares only our audio-thread
            // cost with JUCE uniform's total.
            std::printf ("IR %.0f s, block %4d: ours %.4f (audio %.4f + bg %.4f, worst %.2f) | JUCE uniform %.4f (worst %.2f) "
                         "| JUCE non-uniform %.4f (worst %.2f) | zita %.4f (audio %.4f, worst %.2f) "
                         "| ours/JUCE %.3f, ours/JUCE-non-uniform %.3f, ours/zita %.2f, our audio/JUCE uniform %.3f\n",
                         seconds, block, ours.total(), ours.audioCpu, ours.backgroundCpu, ours.worstBlock,
                         uni.total(), uni.worstBlock, non.total(), non.worstBlock,
                         zita.total(), zita.audioCpu, zita.worstBlock,
                         ours.total() / uni.total(), ours.total() / non.total(), ours.total() / zita.total(),
                         ours.audioCpu / uni.total());
        }

    for (double seconds : irSeconds)
        std::printf ("Error of ours against direct convolution, %.0f s response: %.1f dB\n", seconds, errorDb (seconds));
}

} // namespace

int main (int argc, char** argv)
{
    for (double seconds : irSeconds)
        for (int block : blockSizes)
            for (auto kind : { Kind::ours, Kind::juceUniform, Kind::juceNonUniform, Kind::zita })
            {
                // For example "Ours/ir_3s/block_256". The lambda captures the loop values by copy,
                // so each registration keeps its own case.
                const auto name = std::string (names[int (kind)]) + "/ir_" + std::to_string (int (seconds)) + "s/block_" + std::to_string (block);
                // Iterations(1) runs runCase's loop body once: one convolver built and one
                // measurement made per case.
                benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& s) { runCase (s, seconds, block, kind); })
                    ->Iterations (1)
                    ->Unit (benchmark::kMillisecond);
            }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // 3 responses × 3 blocks × 4 kinds = 36. A benchmark filter or a skipped zita case leaves
    // fewer entries, and the summary is then omitted.
    if (results.size() == std::size (irSeconds) * std::size (blockSizes) * 4)
        printSummary();

    return 0;
}
