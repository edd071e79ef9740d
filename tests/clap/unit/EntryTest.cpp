/*
 * Exercises the CLAP entry point and the plug-in lifecycle the bridge offers a host, using the
 * shared fixture's test host and mock processor. Tests reach the one plug-in factory through
 * clap_entry and create instances with createFirstPlugin or the BridgeTest helpers. They then
 * drive init, activate, processing, timers, file descriptors and destroy, and check what reached
 * the mock processor or the test host. MockProcessor keeps static fields such as lastCreated,
 * builtForClap and threadsFailingNextBuild that a build reads or sets, so tests set or clear them
 * before creating a plug-in.
 */
#include "BridgeFixture.h"

#include "ClapProperties.h"

namespace
{
// Casts the untyped pointer that get_factory returns for the plug-in factory id. The dereference
// relies on that id giving a non-null pointer, which the first test checks.
const clap_plugin_factory_t& factory()
{
    return *static_cast<const clap_plugin_factory_t*> (clap_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
}
} // namespace

TEST (ClapEntry, DeclaresVersionAndAnswersOnlyTheFactoryId)
{
    EXPECT_EQ (clap_entry.clap_version.major, 1u);
    EXPECT_EQ (clap_entry.clap_version.minor, 2u);
    EXPECT_EQ (clap_entry.clap_version.revision, 7u);
    // init is given a path that need not exist and must still succeed.
    EXPECT_TRUE (clap_entry.init ("/any/path"));

    EXPECT_NE (clap_entry.get_factory ("clap.plugin-factory"), nullptr);
    // Only the exact id matches: a different case, a longer string, a shorter string and the empty
    // string each get null.
    for (const char* id : { "CLAP.PLUGIN-FACTORY", "clap.plugin-factory2", "clap.plugin-factor", "" })
        EXPECT_EQ (clap_entry.get_factory (id), nullptr) << id;
    // A null id must also be answered with null instead of being compared.
    EXPECT_EQ (clap_entry.get_factory (nullptr), nullptr);
}

TEST (ClapEntry, FactoryDescribesOnePluginAtIndexZeroOnly)
{
    EXPECT_EQ (factory().get_plugin_count (&factory()), 1u);
    const auto* descriptor = factory().get_plugin_descriptor (&factory(), 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, "com.Orvalis.Quirvale");
    EXPECT_STREQ (descriptor->name, "Quirvale");
    EXPECT_STREQ (descriptor->vendor, "Orvalis");
    EXPECT_STREQ (descriptor->version, "1.0.0");
    // The manual and support URLs only have to be the same string; neither is pinned to a value.
    EXPECT_STREQ (descriptor->manual_url, descriptor->support_url);
    EXPECT_STREQ (descriptor->features[0], "audio-effect");
    // features is a null-terminated array, so a single feature leaves the second slot null.
    EXPECT_EQ (descriptor->features[1], nullptr);

    // Any index past the single plug-in gives null, up to the largest 32-bit value.
    EXPECT_EQ (factory().get_plugin_descriptor (&factory(), 1), nullptr);
    EXPECT_EQ (factory().get_plugin_descriptor (&factory(), 0xffffffffu), nullptr);
}

TEST (ClapEntry, WrongOrNullPluginIdPrintsOneWarningAndBuildsNothing)
{
    ClapTestHost host;
    // Cleared first so that a processor left by an earlier test cannot decide the final check.
    MockProcessor::lastCreated = nullptr;

    // The mismatch warning goes to stdout, so stdout is captured and the exact text is compared,
    // including both ids and the trailing newline.
    testing::internal::CaptureStdout();
    EXPECT_EQ (factory().create_plugin (&factory(), host.clapHost(), "com.Orvalis.Other"), nullptr);
    EXPECT_EQ (testing::internal::GetCapturedStdout(),
               "Warning: CLAP asked for plugin_id 'com.Orvalis.Other' and JuceCLAPWrapper ID is 'com.Orvalis.Quirvale'\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ (factory().create_plugin (&factory(), host.clapHost(), nullptr), nullptr);
    // The output of the null-id call is read only to end the capture; its text is not checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ (MockProcessor::lastCreated, nullptr);
}

TEST (ClapEntry, CreationMarksTheProcessorAsBuiltForClapOnlyWhileItIsBuilt)
{
    ClapTestHost host;
    const auto* plugin = createFirstPlugin (clap_entry, host.clapHost());
    ASSERT_NE (plugin, nullptr);
    // builtForClap shows the processor saw the flag while it was constructed. Afterwards the flag
    // is false and the host pointer is null again, so a later build outside CLAP is not marked.
    EXPECT_TRUE (MockProcessor::builtForClap);
    EXPECT_FALSE (clap_juce_extensions::clap_properties::constructing_for_clap);
    EXPECT_EQ (clap_juce_extensions::clap_properties::constructing_host, nullptr);
    // Index 1 is compared with 2, the same minor number the entry declares.
    EXPECT_EQ (clap_juce_extensions::clap_properties::clap_api_version[1], 2u);
    // The instance holds the very descriptor pointer the factory returns for index 0.
    EXPECT_EQ (plugin->desc, factory().get_plugin_descriptor (&factory(), 0));
    plugin->destroy (plugin);
}

// Threads the processor could not start are reported while it is built, before a host's log may
// be used: each instance's reports reach its own host's log at init, each kind once, and without
// a host log JUCE's log.
TEST (ClapEntry, ThreadsTheProcessorCouldNotStartAreReportedToItsHostAtInit)
{
    // Installs itself as JUCE's current logger for the test's lifetime and removes itself on
    // destruction, so no later log message reaches a destroyed object.
    struct JuceLog : juce::Logger
    {
        JuceLog()           { juce::Logger::setCurrentLogger (this); }
        ~JuceLog() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } juceLog;

    // ConvolutionBackground is listed twice so the host's log can show that a repeated failure is
    // reported once.
    const juce::StringArray failing { "ConvolutionBackground", "ConvolutionBackground", "EnvironmentIRThread" };
    const std::vector<std::string> onceEach { "The thread ConvolutionBackground could not be started: its work waits",
                                              "The thread EnvironmentIRThread could not be started: its work waits" };
    // The third host lacks the log extension, so its plug-in's reports must go to JUCE's logger.
    ClapTestHost failingHost, soundHost, hostWithoutLog (HostOptions { HostExtension::absent });

    // The failing list applies only to the next build, so it is set again before the third
    // plug-in; the second plug-in is built with every thread starting.
    MockProcessor::threadsFailingNextBuild = failing;
    const auto* failed = createFirstPlugin (clap_entry, failingHost.clapHost());
    const auto* sound = createFirstPlugin (clap_entry, soundHost.clapHost());
    MockProcessor::threadsFailingNextBuild = failing;
    const auto* unlogged = createFirstPlugin (clap_entry, hostWithoutLog.clapHost());
    ASSERT_TRUE (failed != nullptr && sound != nullptr && unlogged != nullptr);
    // Nothing is reported during creation on either path; reports wait for init.
    EXPECT_TRUE (failingHost.logs.empty());
    EXPECT_TRUE (juceLog.lines.isEmpty());

    for (const auto* plugin : { failed, sound, unlogged })
        ASSERT_TRUE (plugin->init (plugin));

    // The failing host gets one warning per thread name, at warning severity, in list order.
    EXPECT_EQ (failingHost.logsOfSeverity (CLAP_LOG_WARNING), onceEach);
    EXPECT_TRUE (soundHost.logs.empty());
    // Through JUCE's logger three lines arrive joined by newlines: the ConvolutionBackground
    // warning twice, then the EnvironmentIRThread one.
    EXPECT_EQ (juceLog.lines.joinIntoString ("\n"), juce::String (onceEach[0] + "\n" + onceEach[0] + "\n" + onceEach[1]));

    for (const auto* plugin : { failed, sound, unlogged })
        plugin->destroy (plugin);
}

class Lifecycle : public BridgeTest
{
};

TEST_F (Lifecycle, TwoInstancesHaveTheirOwnProcessors)
{
    // createAndInit leaves the fixture's instance in plugin and its processor in mock. The second
    // instance must build a new processor, which then becomes lastCreated.
    createAndInit();
    auto* firstMock = mock;
    ClapTestHost otherHost;
    const auto* other = createFirstPlugin (clap_entry, otherHost.clapHost());
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (other->init (other));
    EXPECT_NE (MockProcessor::lastCreated, firstMock);

    // The two instances are activated at different rates, 44100 and 96000, to show that each
    // prepare reaches only its own processor.
    ASSERT_TRUE (other->activate (other, 44100.0, 1, 256));
    activate (96000.0, 128);
    EXPECT_EQ (firstMock->preparedRates.back(), 96000.0);
    EXPECT_EQ (MockProcessor::lastCreated->preparedRates.back(), 44100.0);
    other->deactivate (other);
    other->destroy (other);
}

TEST_F (Lifecycle, ActivatePreparesWithRateAndMaximumAndAgainAfterDeactivate)
{
    createAndInit();
    // Prepare receives the maximum frame count (1024, then 64), not the minimum of 32, and runs
    // again on each activate that follows a deactivate.
    ASSERT_TRUE (plugin->activate (plugin, 44100.0, 32, 1024));
    EXPECT_EQ (mock->preparedRates.back(), 44100.0);
    EXPECT_EQ (mock->preparedBlockSizes.back(), 1024);
    EXPECT_EQ (mock->getSampleRate(), 44100.0);
    plugin->deactivate (plugin);
    ASSERT_TRUE (plugin->activate (plugin, 96000.0, 32, 64));
    EXPECT_EQ (mock->preparedRates.back(), 96000.0);
    EXPECT_EQ (mock->preparedBlockSizes.back(), 64);
}

// A processor that waits to see whether more blocks come learns at once that none will.
TEST_F (Lifecycle, StopProcessingAndDeactivateTellTheProcessorThatTheHostStopped)
{
    createAndInit();
    activate();
    processBlock (64);
    EXPECT_EQ (mock->hostStoppedCalls.load(), 0);

    host.runOnAudioThread ([this] { plugin->stop_processing (plugin); });
    // stop_processing on the audio thread counts once and deactivate counts again, so each path
    // informs the processor.
    EXPECT_EQ (mock->hostStoppedCalls.load(), 1);
    plugin->deactivate (plugin);
    EXPECT_EQ (mock->hostStoppedCalls.load(), 2);
}

TEST_F (Lifecycle, TimerOfTwentyMsRegisteredAfterInitAndUnregisteredByDestroy)
{
    // Not inside init: some hosts cannot route a timer before they have looked up the plug-in's
    // extensions, which they do once init has returned.
    ASSERT_NE (create(), nullptr);
    ASSERT_TRUE (plugin->init (plugin));
    // init returns with no timer registered and exactly one callback request; the 20 ms timer
    // appears only when the host runs the main-thread callback.
    EXPECT_TRUE (host.timers.empty());
    EXPECT_EQ (host.callbackRequests, 1);
    host.pumpMainThread();
    ASSERT_EQ (host.timers.size(), 1u);
    EXPECT_EQ (host.timers.begin()->second, 20u);
    destroy();
    // destroy unregisters the timer, so the host holds none afterwards.
    EXPECT_TRUE (host.timers.empty());
}

TEST_F (Lifecycle, AHostThatCallsBackInsideInitGetsItsTimerAfterInit)
{
    // This host runs on_main_thread inside request_callback, which the plug-in calls during init,
    // so the callback fires before init has returned.
    host.onRequestCallback = [this] { plugin->on_main_thread (plugin); };
    ASSERT_NE (create(), nullptr);
    ASSERT_TRUE (plugin->init (plugin));
    // Even then no timer is registered from inside init.
    EXPECT_TRUE (host.timers.empty());
    // Started by the next main-thread call that needs it.
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
    EXPECT_EQ (host.timers.size(), 1u);
    plugin->deactivate (plugin);
}

TEST (StrictTestHost, RefusesTimersAndDescriptorsBeforeInitReturnedAndMainThreadCallsElsewhere)
{
    HostOptions options;
    options.strict = true;
    // A strict host refuses calls that break the contract and records each one as a violation
    // string.
    ClapTestHost host (options);
    const auto* h = host.clapHost();
    const auto* timers = static_cast<const clap_host_timer_support_t*> (h->get_extension (h, CLAP_EXT_TIMER_SUPPORT));
    const auto* fds = static_cast<const clap_host_posix_fd_support_t*> (h->get_extension (h, CLAP_EXT_POSIX_FD_SUPPORT));
    const auto* params = static_cast<const clap_host_params_t*> (h->get_extension (h, CLAP_EXT_PARAMS));

    clap_id id = CLAP_INVALID_ID;
    // No plug-in has been initialised, so both registrations come before init returned and are
    // refused.
    EXPECT_FALSE (timers->register_timer (h, 20, &id));
    EXPECT_FALSE (fds->register_fd (h, 0, CLAP_POSIX_FD_READ));
    ASSERT_EQ (host.violations().size(), 2u);
    EXPECT_NE (host.violations()[0].find ("register_timer called before init returned"), std::string::npos);

    // Both calls run on the audio thread. rescan must run on the main thread and request_flush
    // must not run on the audio thread, so each records one violation.
    host.runOnAudioThread ([&]
    {
        params->rescan (h, CLAP_PARAM_RESCAN_VALUES);
        params->request_flush (h);
    });
    const auto violations = host.violations();
    ASSERT_EQ (violations.size(), 5u);   // the flush request also came before init returned
    EXPECT_EQ (violations[2], "clap_host_params.rescan called off the main thread");
    EXPECT_EQ (violations[3], "clap_host_params.request_flush called on the audio thread");
}

TEST_F (Lifecycle, TimerPumpsJuceMessages)
{
    createAndInit();
    bool delivered = false;
    // callAsync queues a message, and on_timer has to drain JUCE's queue before it returns for the
    // flag to be set here.
    juce::MessageManager::callAsync ([&] { delivered = true; });
    const auto* timerSupport = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    timerSupport->on_timer (plugin, 12345);   // any id but CLAP_INVALID_ID pumps
    EXPECT_TRUE (delivered);
}

TEST_F (Lifecycle, JuceDescriptorsAreRegisteredAfterInitAndFollowJuceChanges)
{
    // One pipe's read end is registered with JUCE before the plug-in exists and the other after,
    // covering descriptors that exist at init and ones added later.
    int early[2], late[2];
    ASSERT_EQ (pipe (early), 0);
    ASSERT_EQ (pipe (late), 0);
    int callbacks = 0;
    juce::LinuxEventLoop::registerFdCallback (early[0], [&] (int) { ++callbacks; });

    createAndInit();
    // init hands the descriptor that already existed to the host.
    EXPECT_EQ (host.fds.count (early[0]), 1u);

    juce::LinuxEventLoop::registerFdCallback (late[0], [&] (int) { ++callbacks; });
    // A registration with JUCE while the plug-in is live reaches the host at once.
    EXPECT_EQ (host.fds.count (late[0]), 1u);
    // Every descriptor is registered for reading only.
    for (const auto& [fd, flags] : host.fdRegistrations)
        EXPECT_EQ (flags, (clap_posix_fd_flags_t) CLAP_POSIX_FD_READ) << fd;

    // Writing one byte makes the late read end readable, so pumping the host's main thread must
    // run JUCE's callback.
    ASSERT_EQ (write (late[1], "x", 1), 1);
    host.pumpMainThread();
    EXPECT_GE (callbacks, 1);

    // Unregistering from JUCE removes each descriptor from the host as well.
    juce::LinuxEventLoop::unregisterFdCallback (early[0]);
    juce::LinuxEventLoop::unregisterFdCallback (late[0]);
    EXPECT_EQ (host.fds.count (early[0]) + host.fds.count (late[0]), 0u);
    destroy();
    // destroy leaves the host with no descriptors at all.
    EXPECT_TRUE (host.fds.empty());
    for (int fd : { early[0], early[1], late[0], late[1] })
        close (fd);
}

TEST_F (Lifecycle, DestroyTearsDownAnActivePluginWithItsGui)
{
    createAndInit();
    activate();
    const auto* gui = extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    // The host creates a GUI and stops processing but skips destroying the GUI and deactivating.
    // destroy must do both itself, log each omission and end with the processor gone, so
    // lastCreated is null.
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    host.runOnAudioThread ([this] { plugin->stop_processing (plugin); });
    destroy();
    EXPECT_TRUE (host.logged ("host forgot to destroy the gui"));
    EXPECT_TRUE (host.logged ("host forgot to deactivate the plugin before destroying it"));
    EXPECT_EQ (MockProcessor::lastCreated, nullptr);
}
