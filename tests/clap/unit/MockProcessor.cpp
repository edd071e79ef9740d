/*
 * Implements a test processor that the bridge builds through createPluginFilter. It declares
 * stereo buses and four parameters, scales each block by Wet, and writes every call the bridge
 * makes into public fields that tests read afterwards. State is XML whose attributes are parameter
 * IDs holding normalised values. Static fields pass settings into the next construction (MIDI
 * input, thread names to report) and record the last instance built and whether clap_properties
 * marked that build as CLAP. Tests set them before the bridge creates an instance and read
 * lastCreated after.
 */
#include "MockProcessor.h"

#include "ClapProperties.h"
#include "FailedThreadStart.h"

MockProcessor* MockProcessor::lastCreated = nullptr;
bool MockProcessor::builtForClap = false;
bool MockProcessor::nextAcceptsMidi = false;
juce::StringArray MockProcessor::threadsFailingNextBuild;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MockProcessor();
}

MockProcessor::MockProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Both must hold: a CLAP construction flag without a host pointer counts as not built for
    // CLAP.
    builtForClap = clap_juce_extensions::clap_properties::constructing_for_clap
                   && clap_juce_extensions::clap_properties::constructing_host != nullptr;

    juce::StringArray spaces { "Temple of Mercury (A)", "Temple of Mercury (B)", "Piscina Mirabilis (A)",
                               "Piscina Mirabilis (B)", "Cisternone (A)", "Cisternone (B)" };
    // Pads the choice to 32 entries, so its index runs 0 to 31, the max_value ParamsTest expects
    // for Environment.
    while (spaces.size() < 32)
        spaces.add ("NA");

    addParameter (environment = new juce::AudioParameterChoice ({ "Environment", 1 }, "Environment", spaces, 0));
    addParameter (wet = new juce::AudioParameterFloat ({ "Wet", 1 }, "Wet", 0.0f, 1.0f, 0.5f));
    addParameter (bypass = new juce::AudioParameterBool ({ "Bypass", 1 }, "Bypass", false));
    addParameter (preDelay = new juce::AudioParameterFloat ({ "PreDelay", 1 }, "Pre Delay", 0.0f, 1.0f, 0.0f));
    midiPositionsAtLastProcess.reserve (1024);   // recording a block's MIDI allocates nothing

    // Each name is reported once and the list emptied, so a later build reports none.
    for (const auto& thread : threadsFailingNextBuild)
        torvix::FailedThreadStart::report (thread, "its work waits");
    threadsFailingNextBuild.clear();

    // Set last, so lastCreated never points at a half-built instance.
    lastCreated = this;
}

MockProcessor::~MockProcessor()
{
    // Only the newest instance clears it, so deleting an older one leaves a newer one reachable.
    if (lastCreated == this)
        lastCreated = nullptr;
}

void MockProcessor::prepareToPlay (double rate, int blockSize)
{
    preparedRates.push_back (rate);
    preparedBlockSizes.push_back (blockSize);
}

void MockProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ++processCalls;
    // Read before the gain, so the record shows the value this block used; with Wet 0.5, an input
    // of 0.8 comes out as 0.4.
    wetAtLastProcess = wet->get();
    channelsAtLastProcess = buffer.getNumChannels();
    midiPositionsAtLastProcess.clear();
    for (const auto event : midi)
        midiPositionsAtLastProcess.push_back (event.samplePosition);
    // Without a play head the previous position stays in place.
    if (auto* head = getPlayHead())
        positionAtLastProcess = head->getPosition();

    buffer.applyGain (wetAtLastProcess);
    // The hook sees samples already scaled by Wet.
    if (onProcess)
        onProcess (buffer);
}

bool MockProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet(), out = layout.getMainOutputChannelSet();
    // Accepts one or two inputs with at least as many outputs and at most two: mono in and stereo
    // out passes, stereo in and mono out fails, and no input fails.
    return out.size() >= in.size() && out.size() <= 2 && in.size() >= 1;
}

juce::AudioProcessorEditor* MockProcessor::createEditor()
{
    return new MockEditor (*this);
}

void MockProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement xml ("Quirvale_SETTINGS");
    for (auto* parameter : getParameters())
        xml.setAttribute (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID, parameter->getValue());
    copyXmlToBinary (xml, destination);
}

void MockProcessor::setStateInformation (const void* data, int size)
{
    ++setStateCalls;
    const auto xml = getXmlFromBinary (data, size);
    // Data that isn't this XML, or that has another tag, leaves every parameter untouched while
    // still being counted.
    if (xml == nullptr || ! xml->hasTagName ("Quirvale_SETTINGS"))
        return;
    for (auto* parameter : getParameters())
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        // Missing attributes keep their parameter's value; present ones go through
        // setValueNotifyingHost, so listeners and the host hear them.
        if (xml->hasAttribute (id))
            parameter->setValueNotifyingHost ((float) xml->getDoubleAttribute (id));
    }
}

MockEditor::MockEditor (MockProcessor& p) : juce::AudioProcessorEditor (p)
{
    setOpaque (true);
    setResizable (true, true);
    // Both limits and the starting size keep the 2:1 ratio the constrainer enforces.
    setResizeLimits (500, 250, 2000, 1000);
    getConstrainer()->setFixedAspectRatio (2.0);
    setSize (1000, 500);
}
