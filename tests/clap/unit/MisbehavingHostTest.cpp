// Hosts that break the contract: the bridge survives a host whose request functions are null.
#include "BridgeFixture.h"

class CarelessHost : public BridgeTest
{
protected:
    CarelessHost() : BridgeTest (carelessOptions()) {}

    static HostOptions carelessOptions()
    {
        HostOptions options;
        options.nullRequestFunctions = true;
        return options;
    }
};

TEST_F (CarelessHost, NullRequestFunctionsAreNeverCalled)
{
    createAndInit();
    activate();
    processBlock (64);
    // Work for the main thread from the audio thread, and a latency change that asks for a restart.
    host.runOnAudioThread ([this] { mock->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true)); });
    mock->setLatencySamples (32);
    host.pumpMainThread();
    processBlock (64);
    EXPECT_EQ (host.restartRequests, 0);
}
