// Torture test of the built Quirvale.clap through the test host. Rounds at random sample rates
// (8 kHz to 384 kHz) and maximum block sizes (1 to 16384) run an audio thread that processes
// blocks of random length (some above the announced maximum; some rounds announce up to 2^31 - 1)
// with NaN, infinite, huge and subnormal input samples now and then, automation of every
// parameter, NaN and infinite values included, and environment and gesture changes every few blocks, while
// the main thread saves and loads states, opens and closes the editor and pumps its timers.
// Between rounds the plug-in is deactivated and activated again.
// Checked: every output sample is finite and not subnormal; nothing crashes or hangs (a watchdog aborts the program
// when the main thread stops making progress); in no block, automated or quiet, does the
// plug-in's audio thread start or stop a thread, post a message to the message thread, allocate,
// or take a mutex lock (each fails the test with the call stack where it happened): it hands work
// over only by semaphore posts, which wake a worker or a far-tail thread without a lock, and waits
// on a semaphore only where the design waits for the far tail's job (any other semaphore wait
// fails the test); a state saved at any point, loaded into a fresh
// instance and saved again is the same state.
// Bounded in time: QUIRVALE_TORTURE_SECONDS (default 6) of rounds; QUIRVALE_TORTURE_SEED repeats a
// run (the seed is printed).
#include <gtest/gtest.h>

#include "AudioThreadWatch.h"
#include "ClapMemoryStreams.h"
#include "ModuleSymbols.h"
#include "ParentWindow.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "SharedModule.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double environmentSeconds (const char* name, double fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr && std::atof (text) > 0.0 ? std::atof (text) : fallback;
}

// Aborts the program when beat() has not been called for `limit`: a deadlock in the plug-in
// would otherwise hang the test run until CI's own time-out.
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds limit) : thread ([this, limit]
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! stopped)
        {
            wake.wait_for (lock, std::chrono::milliseconds (200));
            if (! stopped && Clock::now() - lastBeat.load() > limit)
            {
                std::fprintf (stderr, "torture: no progress for %d s while %s: deadlock\n", (int) limit.count(), phase.load());
                std::abort();
            }
        }
    })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopped = true;
        }
        wake.notify_all();
        thread.join();
    }

    void beat (const char* what)
    {
        phase = what;
        lastBeat = Clock::now();
    }

private:
    std::atomic<Clock::time_point> lastBeat { Clock::now() };
    std::atomic<const char*> phase { "starting" };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread thread;
};

struct Parameter
{
    clap_id id;
    double minimum, maximum;
    bool stepped;
    std::string name;
};

// The state with its save counter taken out, and the counter.
std::pair<std::string, int> stateWithoutCounter (const std::vector<unsigned char>& bytes)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
    if (xml == nullptr)
        return { "<not a state>", -1 };
    const int counter = xml->getIntAttribute ("Parameter", -1);
    xml->removeAttribute ("Parameter");
    return { xml->toString().toStdString(), counter };
}

class Torture : public testing::Test
{
protected:
    void SetUp() override
    {
        openSharedEntry (entry);
        if (entry == nullptr)
            return;

        const char* seedText = std::getenv ("QUIRVALE_TORTURE_SEED");
        seed = seedText != nullptr ? (uint32_t) std::strtoul (seedText, nullptr, 10) : std::random_device {}();
        std::printf ("torture: QUIRVALE_TORTURE_SEED=%u\n", seed);
        random.seed (seed);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    template <typename Extension>
    const Extension* extension (const clap_plugin_t* p, const char* id) const { return pluginExtension<Extension> (p, id); }

    std::vector<unsigned char> save (const clap_plugin_t* p)
    {
        ClapMemoryOStream out (1 + random() % 4096);
        EXPECT_TRUE (extension<clap_plugin_state_t> (p, CLAP_EXT_STATE)->save (p, &out.stream));
        return out.bytes;
    }

    bool load (const clap_plugin_t* p, const std::vector<unsigned char>& bytes)
    {
        ClapMemoryIStream in (bytes, 1 + random() % 4096);
        return extension<clap_plugin_state_t> (p, CLAP_EXT_STATE)->load (p, &in.stream);
    }

    // Loads the state into a new instance and saves it there: the same state, one save later.
    void expectRestoresExactly (const std::vector<unsigned char>& bytes)
    {
        ClapTestHost freshHost;
        const auto* fresh = createFirstPlugin (*entry, freshHost.clapHost());
        ASSERT_NE (fresh, nullptr);
        ASSERT_TRUE (fresh->init (fresh));
        EXPECT_TRUE (load (fresh, bytes));
        const auto original = stateWithoutCounter (bytes);
        const auto restored = stateWithoutCounter (save (fresh));
        EXPECT_EQ (restored.first, original.first) << "a saved state did not restore exactly";
        EXPECT_EQ (restored.second, original.second + 1);
        fresh->destroy (fresh);
    }

    void openAndCloseEditor (ParentWindow& parent)
    {
        const auto* gui = extension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        if (! gui->create (plugin, "x11", false))
            return;
        uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui->get_size (plugin, &width, &height));
        if (parent.display != nullptr)
        {
            clap_window_t window { "x11", {} };
            window.x11 = parent.window;
            EXPECT_TRUE (gui->set_parent (plugin, &window));
            EXPECT_TRUE (gui->show (plugin));
            for (int i = 0; i < 3; ++i)
            {
                host.pumpMainThread();
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            gui->hide (plugin);
        }
        gui->destroy (plugin);
    }

    // Tells the watch where the message post's lock is taken and where the audio thread waits for
    // the far tail's job; any other lock or semaphore wait on the audio thread is unexpected (its
    // hand-overs are semaphore posts and that wait, counted apart). Without the module's symbols
    // every lock and wait would look unexpected, so neither is checked then.
    bool setUpLockSites()
    {
        symbols = std::make_unique<ModuleSymbols> (sharedModulePath, (const void*) entry);
        const auto codeOf = [this] (const std::string& name)
        {
            std::vector<AudioThreadWatch::CodeRange> code;
            for (const auto& range : symbols->rangesOf (name))
                code.push_back ({ range.start, range.end });
            return code;
        };
        const auto messagePostCode = codeOf ("juce::MessageManager::MessageBase::post(");
        // One tail block after handing a far-tail job over, the convolver waits for its end.
        const auto farTailWaitCode = codeOf ("torvix::Convolver::waitForBackgroundProcessing(");

        // Posting to the message thread's queue takes the queue's lock: the lock tells the post.
        AudioThreadWatch::setLockSites ({ { messagePostCode, {}, AudioThreadWatch::LockKind::messagePost } });
        AudioThreadWatch::setDesignedWaitCode (farTailWaitCode);
        AudioThreadWatch::setPluginCode (symbols->code().start, symbols->code().end);
        return ! messagePostCode.empty() && ! farTailWaitCode.empty();
    }

    // The audio thread's thread starts and stops, message posts, allocations and locks since the
    // last reset, each with where the first one happened.
    std::string forbiddenOnTheAudioThread (const AudioThreadWatch::Counts& counts)
    {
        std::string found;
        auto add = [&] (long count, const char* what, const std::vector<void*>& stack)
        {
            if (count > 0)
                found += std::to_string (count) + " " + what + ", the first at\n" + symbols->describe (stack);
        };
        add (counts.threadStarts, "thread starts", AudioThreadWatch::firstThreadStartStack());
        add (counts.threadJoins, "thread joins (waits for a thread to stop)", AudioThreadWatch::firstThreadJoinStack());
        add (counts.threadDetaches, "thread detaches", AudioThreadWatch::firstThreadDetachStack());
        add (counts.messagePosts, "message posts", AudioThreadWatch::firstLockStack (AudioThreadWatch::LockKind::messagePost));
        add (counts.allocations, "allocations", AudioThreadWatch::firstAllocationStack());
        if (lockSitesKnown)
        {
            add (counts.locks, "locks", AudioThreadWatch::firstLockStack (AudioThreadWatch::LockKind::unexpected));
            add (counts.unexpectedWaits, "semaphore waits outside the far tail's wait", AudioThreadWatch::firstUnexpectedWaitStack());
        }
        return found;
    }

    static float hostileSample (std::mt19937& random)
    {
        switch (random() % 6)
        {
            case 0:  return std::numeric_limits<float>::quiet_NaN();
            case 1:  return std::numeric_limits<float>::infinity();
            case 2:  return -std::numeric_limits<float>::infinity();
            case 3:  return 3.0e38f;
            case 4:  return -3.0e38f;
            default: return std::numeric_limits<float>::denorm_min() * (float) (1 + random() % 1000);
        }
    }

    static double hostileValue (const Parameter& p, std::mt19937& random)
    {
        const auto pick = random() % 100;
        if (pick < 8) return std::numeric_limits<double>::quiet_NaN();
        if (pick < 12) return std::numeric_limits<double>::infinity();
        if (pick < 16) return -std::numeric_limits<double>::infinity();
        if (pick < 20) return p.maximum * 10.0 + 1.0;
        if (pick < 24) return p.minimum - 100.0;
        if (pick < 30) return pick % 2 == 0 ? p.minimum : p.maximum;
        const double value = std::uniform_real_distribution<double> (p.minimum, p.maximum) (random);
        return p.stepped ? std::round (value) : value;
    }

    const clap_plugin_entry_t* entry = nullptr;
    ClapTestHost host;
    const clap_plugin_t* plugin = nullptr;
    uint32_t seed = 0;
    std::mt19937 random;
    std::unique_ptr<ModuleSymbols> symbols;
    bool lockSitesKnown = false;
};

enum class AudioMode { chaos, quiet, stop };

// What the audio thread found; written there, read by the main thread after a join.
struct AudioReport
{
    std::atomic<long> blocks { 0 };
    std::atomic<bool> nonFinite { false };
    std::string firstNonFinite;
};
} // namespace

TEST_F (Torture, SurvivesHostileHostsAndKeepsItsState)
{
    const double totalSeconds = environmentSeconds ("QUIRVALE_TORTURE_SECONDS", 6.0);
    const auto end = Clock::now() + std::chrono::milliseconds ((int) (totalSeconds * 1000.0));
    Watchdog watchdog (std::chrono::seconds ((int) environmentSeconds ("QUIRVALE_TORTURE_WATCHDOG_SECONDS", 120.0)));
    ParentWindow parent;
    lockSitesKnown = setUpLockSites();
    if (AudioThreadWatch::available() && ! lockSitesKnown)
        std::printf ("torture: the module's symbols are not readable: locks and waits are not checked\n");

    plugin = createFirstPlugin (*entry, host.clapHost());
    ASSERT_NE (plugin, nullptr);
    host.attach (plugin);
    ASSERT_TRUE (plugin->init (plugin));

    const auto* params = extension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    std::vector<Parameter> parameters;
    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (plugin, i, &info));
        parameters.push_back ({ info.id, info.min_value, info.max_value, (info.flags & CLAP_PARAM_IS_STEPPED) != 0, info.name });
    }
    const auto parameterNamed = [&] (const std::string& name)
    {
        for (const auto& p : parameters)
            if (p.name == name)
                return p;
        ADD_FAILURE() << "no parameter " << name;
        return parameters.front();
    };
    const auto environment = parameterNamed ("Environment");
    const auto gestureType = parameterNamed ("Gesture Type");

    static constexpr double commonRates[] = { 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    constexpr uint32_t hostBufferFrames = 16384;
    std::vector<std::vector<unsigned char>> savedStates;
    int rounds = 0, steadyChecks = 0, editorCycles = 0, stateLoads = 0, restoreChecks = 0;
    long handOvers = 0, handOverWaits = 0;   // the audio thread's semaphore posts and far-tail waits while automated

    do
    {
        // The round's configuration, drawn on the main thread.
        const double rate = random() % 10 < 3 ? std::uniform_real_distribution<double> (8000.0, 384000.0) (random)
                                              : commonRates[random() % std::size (commonRates)];
        // One round in eight announces a legal but absurd maximum; the blocks stay within the buffers.
        const auto maxFrames = random() % 8 == 0 ? (random() % 2 == 0 ? 0x7fffffffu : (1u << 22))
                                                 : (uint32_t) std::lround (std::exp (std::uniform_real_distribution<double> (0.0, std::log (16384.0)) (random)));
        const bool inPlace = random() % 2 == 0;
        const uint32_t audioSeed = (uint32_t) random();
        const std::string round = "rate " + std::to_string (rate) + ", max block " + std::to_string (maxFrames)
                                  + (inPlace ? ", in place" : ", separate buffers");
        SCOPED_TRACE (round);
        watchdog.beat ("activating");

        ASSERT_TRUE (plugin->activate (plugin, rate, 1, maxFrames));
        if (random() % 4 == 0)
        {
            // A quick extra cycle with no processing in between, as hosts do on a settings change.
            plugin->deactivate (plugin);
            ASSERT_TRUE (plugin->activate (plugin, rate, 1, maxFrames));
        }

        HostAudioBuffers buffers (hostBufferFrames, 2, 2, inPlace);
        std::atomic<AudioMode> mode { AudioMode::chaos };
        AudioThreadWatch::reset();
        AudioReport report;

        host.startAudioThread ([&, audioSeed]
        {
            std::mt19937 audioRandom (audioSeed);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            ClapEventList events, outEvents;
            events.reserve (64);
            outEvents.reserve (4096);
            plugin->start_processing (plugin);

            for (long block = 0; mode != AudioMode::stop; ++block)
            {
                const bool quiet = mode == AudioMode::quiet;
                uint32_t frames = 1 + (uint32_t) (audioRandom() % std::min (maxFrames, hostBufferFrames));
                if (! quiet && audioRandom() % 20 == 0 && maxFrames < hostBufferFrames)
                    frames = std::min (hostBufferFrames, maxFrames + 1 + (uint32_t) (audioRandom() % hostBufferFrames));

                for (uint32_t c = 0; c < 2; ++c)
                    for (uint32_t i = 0; i < frames; ++i)
                        buffers.in (c)[i] = noise (audioRandom) * 0.5f;

                // Now and then upstream sends garbage: a NaN, an infinity, a huge or a subnormal sample.
                if (! quiet && audioRandom() % 6 == 0)
                    buffers.in (audioRandom() % 2)[audioRandom() % frames] = hostileSample (audioRandom);

                events.clear();
                outEvents.clear();
                if (! quiet)
                {
                    std::vector<std::pair<uint32_t, std::pair<clap_id, double>>> changes;
                    for (auto n = audioRandom() % 5; n > 0; --n)
                    {
                        const auto& p = parameters[audioRandom() % parameters.size()];
                        changes.push_back ({ (uint32_t) (audioRandom() % frames), { p.id, hostileValue (p, audioRandom) } });
                    }
                    // Environment and gesture changes every few blocks.
                    if (block % 7 == 0)
                        changes.push_back ({ 0, { environment.id, (double) (audioRandom() % ((uint32_t) environment.maximum + 1)) } });
                    if (block % 11 == 0)
                        changes.push_back ({ 0, { gestureType.id, (double) (audioRandom() % ((uint32_t) gestureType.maximum + 1)) } });
                    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
                    for (const auto& [time, change] : changes)
                        events.pushParamValue (change.first, change.second, time);
                }

                auto process = buffers.makeProcess (frames, events, outEvents);
                AudioThreadWatch::watchCallingThread (true, true);
                plugin->process (plugin, &process);
                AudioThreadWatch::watchCallingThread (false, false);

                // A block above the maximum is refused, its buffers left as they were.
                for (uint32_t c = 0; c < (frames <= maxFrames ? 2u : 0u); ++c)
                    for (uint32_t i = 0; i < frames; ++i)
                        if ((! std::isfinite (buffers.out (c)[i]) || std::fpclassify (buffers.out (c)[i]) == FP_SUBNORMAL)
                            && ! report.nonFinite.exchange (true))
                            report.firstNonFinite = "block " + std::to_string (block) + " of " + std::to_string (frames)
                                                    + " frames, channel " + std::to_string (c) + ", sample " + std::to_string (i);
                ++report.blocks;

                if (quiet || audioRandom() % 8 == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (quiet ? 1000 : 200));
            }
            plugin->stop_processing (plugin);
        });

        // Chaos: the main thread's work while the audio thread processes.
        const auto chaosEnd = Clock::now() + std::chrono::milliseconds (600 + random() % 600);
        while (Clock::now() < chaosEnd)
        {
            watchdog.beat ("processing with state changes and the editor");
            host.pumpMainThread();
            switch (random() % 6)
            {
                case 0:
                    savedStates.push_back (save (plugin));
                    if (savedStates.size() > 4)
                        savedStates.erase (savedStates.begin());
                    break;
                case 1:
                    if (! savedStates.empty())
                    {
                        EXPECT_TRUE (load (plugin, savedStates[random() % savedStates.size()]));
                        ++stateLoads;
                    }
                    break;
                case 2:
                {
                    std::vector<unsigned char> junk (random() % 300);
                    for (auto& byte : junk)
                        byte = (unsigned char) random();
                    if (! savedStates.empty() && random() % 2 == 0)
                        junk.insert (junk.begin(), savedStates.back().begin(), savedStates.back().begin() + (long) (savedStates.back().size() / 2));
                    EXPECT_FALSE (load (plugin, junk)) << "a damaged state was accepted";
                    break;
                }
                case 3:
                    if (random() % 3 == 0)
                    {
                        openAndCloseEditor (parent);
                        ++editorCycles;
                    }
                    break;
                case 4:
                    if (! savedStates.empty() && random() % 3 == 0)
                    {
                        expectRestoresExactly (savedStates.back());
                        ++restoreChecks;
                    }
                    break;
                default:
                    break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        // Quiet: no events. Once whatever the chaos started has settled, a whole window of blocks
        // must pass as cleanly on the audio thread as the automated ones.
        mode = AudioMode::quiet;
        if (AudioThreadWatch::available())
        {
            const auto counts = AudioThreadWatch::read();
            handOvers += counts.handOvers;
            handOverWaits += counts.handOverWaits;
            const auto found = forbiddenOnTheAudioThread (counts);
            EXPECT_EQ (found, "") << "while the host automated every parameter, the audio thread made\n" << found;
        }
        if (AudioThreadWatch::available())
        {
            std::string found;
            bool steady = false;
            for (const auto settleEnd = Clock::now() + std::chrono::seconds (5); ! steady && Clock::now() < settleEnd;)
            {
                AudioThreadWatch::reset();
                const long blocksBefore = report.blocks;
                for (int i = 0; i < 30; ++i)
                {
                    watchdog.beat ("waiting for a steady state");
                    host.pumpMainThread();
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                }
                const auto counts = AudioThreadWatch::read();
                found = forbiddenOnTheAudioThread (counts);
                steady = found.empty() && report.blocks - blocksBefore >= 10;
            }
            EXPECT_TRUE (steady) << "with no changes, the audio thread keeps making, in 300 ms,\n" << found;
            ++steadyChecks;
        }

        mode = AudioMode::stop;
        watchdog.beat ("stopping the audio thread");
        host.joinAudioThread();
        watchdog.beat ("deactivating");
        plugin->deactivate (plugin);
        host.pumpMainThread();

        EXPECT_FALSE (report.nonFinite) << "non-finite or subnormal output at " << report.firstNonFinite;
        EXPECT_GT (report.blocks, 0);
        ++rounds;
        if (HasFailure())
            break;
    }
    while (Clock::now() < end || rounds < 2);

    if (! savedStates.empty())
        expectRestoresExactly (savedStates.back());

    std::printf ("torture: %d rounds, %d steady-state checks%s, %d editor cycles, %d state loads, %d restore checks in %.0f s\n",
                 rounds, steadyChecks, AudioThreadWatch::available() ? "" : " (unavailable here)", editorCycles,
                 stateLoads, restoreChecks, totalSeconds);
    std::printf ("torture: the automated audio thread handed work over by %ld semaphore posts and waited for the far tail %ld times\n",
                 handOvers, handOverWaits);
}

// The steady-state check above is only as good as the watch: the plug-in's own allocations,
// locks, thread starts and semaphore hand-overs must reach the executable's counting definitions.
TEST_F (Torture, WatchSeesThePluginsAllocationsLocksAndThreads)
{
    if (! AudioThreadWatch::available())
        GTEST_SKIP() << "the sanitizer runtime owns malloc here";

    // Creating, initialising and activating the plug-in allocates, locks and starts its workers.
    AudioThreadWatch::setLockSites ({});
    AudioThreadWatch::setDesignedWaitCode ({});
    AudioThreadWatch::setPluginCode (0, 0);
    AudioThreadWatch::reset();
    AudioThreadWatch::watchCallingThread (true, true);
    plugin = createFirstPlugin (*entry, host.clapHost());
    const bool ready = plugin != nullptr && plugin->init (plugin) && plugin->activate (plugin, 48000.0, 1, 512);
    AudioThreadWatch::watchCallingThread (false, false);

    ASSERT_TRUE (ready);
    const auto counts = AudioThreadWatch::read();
    EXPECT_GT (counts.allocations, 0);
    EXPECT_GT (counts.locks, 0);
    EXPECT_GT (counts.threadStarts, 0);

    // Where a lock was taken is told by name, and the designed hand-over can be found.
    ASSERT_TRUE (setUpLockSites());
    const auto where = symbols->describe (AudioThreadWatch::firstLockStack (AudioThreadWatch::LockKind::unexpected));
    EXPECT_NE (where.find ("juce::"), std::string::npos) << where;
    EXPECT_FALSE (symbols->rangesOf ("torvix::Convolver::waitForBackgroundProcessing(").empty());
    EXPECT_NE (symbols->describe (AudioThreadWatch::firstThreadStartStack()).find ("juce::Thread::"), std::string::npos)
        << symbols->describe (AudioThreadWatch::firstThreadStartStack());

    // Destroying it wakes its workers and far-tail threads to leave, through the semaphore posts
    // that also hand them work.
    AudioThreadWatch::reset();
    AudioThreadWatch::watchCallingThread (true, true);
    plugin->deactivate (plugin);
    plugin->destroy (plugin);
    plugin = nullptr;
    AudioThreadWatch::watchCallingThread (false, false);
    EXPECT_GT (AudioThreadWatch::read().handOvers, 0);
    EXPECT_NE (symbols->describe (AudioThreadWatch::firstHandOverStack()).find ("torvix::"), std::string::npos)
        << symbols->describe (AudioThreadWatch::firstHandOverStack());
}
