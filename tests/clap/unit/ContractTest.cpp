/*
 * Checks how the bridge treats a CLAP host that breaks the plugin contract, through the BridgeTest
 * fixture, with MockProcessor behind it. Each misuse must produce its exact report text, either in
 * the host's log or on the error stream. The call then either goes ahead or returns a refusing
 * result. Tests drive create, init, activate and process, with audio-thread calls made through
 * host.runOnAudioThread, then read host.logs and the mock's counters. Subclasses change only the
 * HostOptions given to the fixture's constructor.
 */
#include "BridgeFixture.h"

#include <algorithm>

// Inherits the fixture's constructor, so these tests run with default HostOptions.
class Contract : public BridgeTest
{
protected:
    using BridgeTest::BridgeTest;
};

TEST_F (Contract, CallsBeforeInitAreReportedAndGoAhead)
{
    ASSERT_NE (create(), nullptr);
    testing::internal::CaptureStderr();
    // activate runs with no init, and the expectation requires it to succeed.
    EXPECT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
    const auto errors = testing::internal::GetCapturedStderr();
    // Without init the host's log is not known yet: both lines go to the error stream.
    EXPECT_NE (errors.find ("Host is required to call clap_plugin.init() first\n"), std::string::npos);
    EXPECT_NE (errors.find ("clap_plugin.activate() was called before clap_plugin.init()\n"), std::string::npos);
    // One prepared rate shows the early activation still reached the processor.
    EXPECT_EQ (mock->preparedRates.size(), 1u);
}

TEST_F (Contract, StateRuleViolationsGiveTheirTextAndANeutralResult)
{
    createAndInit();

    // Each call is paired with the report text it must produce.
    struct Case
    {
        std::function<void()> call;
        const char* text;
    };
    // The cases share one plugin and run in order, each depending on the state the previous ones
    // leave. After init the plugin is inactive, so the first deactivate counts as a second one.
    // The four refused activations keep it inactive. Only the later valid activate makes process
    // fail for lack of start_processing rather than for being inactive.
    const Case cases[] = {
        { [&] { plugin->deactivate (plugin); }, "The plugin was deactivated twice." },
        { [&] { host.runOnAudioThread ([&] { EXPECT_FALSE (plugin->start_processing (plugin)); }); },
          "Host called clap_plugin.start_processing() on a deactivated plugin" },
        { [&] { host.runOnAudioThread ([&] { plugin->reset (plugin); }); }, "Host called clap_plugin.reset() on a deactivated plugin" },
        { [&] { EXPECT_EQ (processBlock (64), CLAP_PROCESS_ERROR); }, "Host called clap_plugin.process() on a deactivated plugin" },
        { [&] { EXPECT_FALSE (plugin->activate (plugin, 0.0, 1, 256)); }, "The plugin was activated with an invalid sample rates: 0" },
        { [&] { EXPECT_FALSE (plugin->activate (plugin, 48000.0, 0, 256)); }, "The plugin was activated with an invalid minimum frame count: 0" },
        { [&] { EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 0x80000000u)); },
          "The plugin was activated with an invalid maximum frame count: 2147483648" },
        { [&] { EXPECT_FALSE (plugin->activate (plugin, 48000.0, 512, 256)); },
          "The plugin was activated with an invalid minmum and maximum frame count: min > max: 512 > 256" },
        { [&] { plugin->activate (plugin, 48000.0, 1, 256); EXPECT_EQ (processBlock (64), CLAP_PROCESS_ERROR); },
          "Host called clap_plugin.process() without calling clap_plugin.start_processing()" },
        { [&] { host.runOnAudioThread ([&] { plugin->stop_processing (plugin); }); }, "Host called clap_plugin.stop_processing() twice" },
        { [&] { plugin->start_processing (plugin); },
          "Host called the method clap_plugin.start_processing() on wrong thread! It must be called on audio thread!" },
        { [&] { host.runOnAudioThread ([&] { plugin->stop_processing (plugin); }); plugin->activate (plugin, 48000.0, 1, 256); },
          "Plugin was activated twice" },
    };

    // The stop on the audio thread in the last case comes first so that the repeated activate is
    // not refused as an activation while processing.
    for (const auto& c : cases)
    {
        // Clearing the logs before each case means the check below sees only that case's reports.
        host.clearLogs();
        c.call();
        EXPECT_TRUE (host.logged (c.text)) << c.text;
    }
    // Every process call in the cases was refused, so no block may reach the processor.
    EXPECT_EQ (mock->processCalls, 0);
}

TEST_F (Contract, RepeatedMisbehaviourIsReportedOncePerActivationAndTheCallsGoAhead)
{
    createAndInit();
    activate (48000.0, 256);
    // Taken after activation so the on_timer case can run without further setup.
    const auto* timers = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    double value = 0;

    struct Case
    {
        const char* text;
        std::function<void (int repeat)> call;
    };
    // Each case's call runs several times in a row, but only its first report per activation may
    // appear.
    const Case cases[] = {
        { "Host called the method clap_plugin.process() on wrong thread! It must be called on audio thread!", [&] (int)
          {
              // Called straight on the test thread instead of through runOnAudioThread, which is
              // what triggers the wrong-thread report.
              auto process = buffers.makeProcess (64, inEvents, outEvents);
              // Despite the report the block goes ahead; these five blocks are the only ones
              // processed in the first round.
              EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);
          } },
        { "Host called clap_plugin.process() with frames_count ", [&] (int repeat)
          {
              // Another count each time is still the same misbehaviour.
              EXPECT_EQ (processBlock (257 + (uint32_t) repeat * 100), CLAP_PROCESS_ERROR);
          } },
        { "Host called the method clap_plugin_params.value() on wrong thread! It must be called on main thread!", [&] (int)
          {
              // The wrong-thread get_value still answers and returns true.
              host.runOnAudioThread ([&] { EXPECT_TRUE (params().get_value (plugin, 86854, &value)); });
          } },
        { "Host called clap_plugin_timer_support.on_timer with an invalid timer_id", [&] (int)
          {
              // Repeated invalid timer ids must not add reports either.
              timers->on_timer (plugin, CLAP_INVALID_ID);
          } },
        // A refused activation is no new activation.
        { "Host called clap_plugin.activate() while the plugin is processing", [&] (int)
          {
              EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 256));
          } },
    };

    // The reports that begin with a case's text: those whose numbers differ count too.
    auto reportsOf = [this] (const char* text)
    {
        // rfind from position 0 can only match at the start of the entry, so this counts prefix
        // matches.
        return std::count_if (host.logs.begin(), host.logs.end(), [text] (const auto& entry) { return entry.text.rfind (text, 0) == 0; });
    };

    for (const auto& c : cases)
        for (int repeat = 0; repeat < 5; ++repeat)
            c.call (repeat);
    for (const auto& c : cases)
        EXPECT_EQ (reportsOf (c.text), 1) << c.text;
    // Only the wrong-thread case's five calls processed; every oversized block was refused.
    EXPECT_EQ (mock->processCalls, 5) << "the wrong thread's blocks were processed";

    // A new activation reports each once more.
    host.runOnAudioThread ([&] { plugin->stop_processing (plugin); });
    // Stopping then deactivating ends the activation, so the fixture's activate below starts a new
    // one and each report may appear once more.
    plugin->deactivate (plugin);
    activate (48000.0, 256);
    for (const auto& c : cases)
        for (int repeat = 0; repeat < 3; ++repeat)
            c.call (repeat);
    // A count of two means exactly one new report per case, despite three more repeats.
    for (const auto& c : cases)
        EXPECT_EQ (reportsOf (c.text), 2) << c.text;
}

TEST_F (Contract, SecondActivationAtAnotherRateDeactivatesFirst)
{
    createAndInit();
    ASSERT_TRUE (plugin->activate (plugin, 44100.0, 1, 256));
    // A second activation at another sample rate is accepted; the bridge deactivates for the host
    // and prepares again.
    EXPECT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
    EXPECT_TRUE (host.logged ("The plugin was activated twice and with different sample rates: 44100 and 48000. "
                              "The host must deactivate the plugin first.\nSimulating deactivation."));
    // The processor ends up prepared at the new rate.
    EXPECT_EQ (mock->preparedRates.back(), 48000.0);
}

TEST_F (Contract, ActivationWhileProcessingIsRefused)
{
    createAndInit();
    activate (48000.0, 256);
    // Refused while processing, so the processor is not prepared a second time.
    EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 8192));
    EXPECT_TRUE (host.logged ("Host called clap_plugin.activate() while the plugin is processing"));
    EXPECT_EQ (mock->preparedRates.size(), 1u);
    // Processing carries on under the first activation's 256-frame limit.
    EXPECT_EQ (processBlock (256), CLAP_PROCESS_CONTINUE);
}

TEST_F (Contract, BlocksTheProcessorWasNotPreparedForAreRefusedUntouched)
{
    createAndInit();
    activate (48000.0, 256);

    // One frame over the maximum is refused before the processor sees it.
    EXPECT_EQ (processBlock (257), CLAP_PROCESS_ERROR);
    EXPECT_TRUE (host.logged ("Host called clap_plugin.process() with frames_count 257 above the maximum frame count given to activate: 256"));

    // A stereo port given one channel, then a null channel pointer.
    buffers.output.channel_count = 1;
    EXPECT_EQ (processBlock (64), CLAP_PROCESS_ERROR);
    buffers.output.channel_count = 2;
    auto process = buffers.makeProcess (64, inEvents, outEvents);
    // The channel count stays right, but the second input channel pointer is null.
    float* withNull[2] = { buffers.in (0), nullptr };
    clap_audio_buffer_t broken = buffers.input;
    broken.data32 = withNull;
    process.audio_inputs = &broken;
    host.runOnAudioThread ([&] { EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_ERROR); });
    EXPECT_TRUE (host.logged ("Host called clap_plugin.process() with audio buffers that do not match the audio ports"));

    process = buffers.makeProcess (64, inEvents, outEvents);
    // A missing input event list is refused too, though no report text is checked here.
    process.in_events = nullptr;
    host.runOnAudioThread ([&] { EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_ERROR); });
    // None of the four refused blocks reached the processor.
    EXPECT_EQ (mock->processCalls, 0);

    // A block of exactly the maximum frame count is accepted.
    EXPECT_EQ (processBlock (256), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (mock->processCalls, 1);
}

TEST_F (Contract, ArgumentChecksOfTheExtensions)
{
    createAndInit();
    const auto& p = params();
    char text[16];
    double value = 0;
    clap_param_info_t info {};

    // Index 4 is out of range because the plugin exposes four parameters (valid indices are 0 to
    // 3).
    EXPECT_FALSE (p.get_info (plugin, 4, &info));
    EXPECT_TRUE (host.logged ("called clap_plugin_params.info with an index out of bounds: 4 >= 4"));
    EXPECT_FALSE (p.get_value (plugin, 17, &value));
    EXPECT_TRUE (host.logged ("clap_plugin_params.value called with invalid param_id: 17"));
    // A buffer of size 1 is refused, while size 2 on the next line is accepted.
    EXPECT_FALSE (p.value_to_text (plugin, 86854, 0.5, text, 1));
    EXPECT_TRUE (host.logged ("clap_plugin_params.value_to_text called with a empty buffer (less than one character)"));
    EXPECT_TRUE (p.value_to_text (plugin, 86854, 0.5, text, 2));
    EXPECT_FALSE (p.text_to_value (plugin, 86854, nullptr, &value));
    EXPECT_TRUE (host.logged ("clap_plugin_params.text_to_value called with a null display pointer"));

    const auto* ports = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    clap_audio_port_info_t port {};
    // With one input port, index 1 is out of range.
    EXPECT_FALSE (ports->get (plugin, 1, true, &port));
    EXPECT_TRUE (host.logged ("Host called clap_plugin_audio_ports.info() with an index out of bounds: 1 >= 1"));

    const auto* timers = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    timers->on_timer (plugin, CLAP_INVALID_ID);
    EXPECT_TRUE (host.logged ("Host called clap_plugin_timer_support.on_timer with an invalid timer_id"));

    const auto* render = extension<clap_plugin_render_t> (CLAP_EXT_RENDER);
    // The offline mode reaches the processor as non-realtime operation.
    EXPECT_TRUE (render->set (plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (mock->isNonRealtime());
    // Mode 7 is not a known render mode, so set refuses it.
    EXPECT_FALSE (render->set (plugin, 7));
    EXPECT_TRUE (host.logged ("host called clap_plugin_render.set_mode with an unknown mode : 7"));
}

class ContractWithoutLog : public BridgeTest
{
protected:
    // The first host option is set absent; the test below shows reports then go to the error
    // stream.
    ContractWithoutLog() : BridgeTest (HostOptions { HostExtension::absent }) {}
};

TEST_F (ContractWithoutLog, ReportsGoToTheErrorStream)
{
    createAndInit();
    testing::internal::CaptureStderr();
    plugin->deactivate (plugin);
    // Exact equality checks that the stream holds only this report, ending in a newline.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "The plugin was deactivated twice.\n");
}

class ContractWithPartialThreadCheck : public BridgeTest
{
protected:
    // Puts the second host option in its partial state, alongside a complete first one.
    ContractWithPartialThreadCheck() : BridgeTest (HostOptions { HostExtension::complete, HostExtension::partial }) {}
};

TEST_F (ContractWithPartialThreadCheck, MakesNoThreadReport)
{
    createAndInit();
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
    // Both this call and process below run on the test thread, which other tests report as the
    // wrong thread.
    EXPECT_TRUE (plugin->start_processing (plugin));
    auto process = buffers.makeProcess (64, inEvents, outEvents);
    EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);
    // With the partial option, no log entry may mention the wrong thread.
    for (const auto& entry : host.logs)
        EXPECT_EQ (entry.text.find ("wrong thread"), std::string::npos) << entry.text;
}
