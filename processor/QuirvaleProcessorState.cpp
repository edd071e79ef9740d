// QuirvaleProcessor: host state, presets, clipboard and the gesture-file list.
//
// Every load goes through applyStateXml, which mutes the processed path, sets the parameters
// (each inside a change gesture) and fades the path back in. The mute and the fade-in are posted
// to the audio thread as requests (stateLoadFadeRequest) so the audio thread alone drives the
// stateLoadFade ramp while audio flows. A load that completes while audio rests drops both: no
// sound plays that a click could spoil, and the next playback starts at full level.

#include "QuirvaleProcessor.h"

#include "GestureScan.h"
#include "PresetFile.h"
#include "StateXml.h"
#include "XmlText.h"

namespace
{
void setWithGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
} // namespace

juce::XmlElement QuirvaleProcessor::createStateXml()
{
    const juce::ScopedLock lock (getCallbackLock());
    return StateXml::create (StateXml::tagFor (getName()), getParameters());
}

void QuirvaleProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto element = createStateXml();
    element.setAttribute ("ParameterLock", lockedParametersText);
    element.setAttribute ("Preset", currentPresetPath);
    element.setAttribute ("Parameter", ++stateSaveCount);
    copyXmlToBinary (element, destData);
}

void QuirvaleProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Checked before JUCE's parser walks the text (see XmlText).
    auto element = XmlText::parseBinaryWrapper (data, (size_t) sizeInBytes);
    if (element == nullptr)
        return;

    currentPresetPath = element->getStringAttribute ("Preset");
    stateSaveCount = element->getIntAttribute ("Parameter", 0);

    // The lock list and its text are restored together, so the next save writes the same locks.
    lockedParameters.clear();
    lockedParameters.addTokens (element->getStringAttribute ("ParameterLock"), "|", "");
    lockedParameters.removeEmptyStrings();
    lockedParametersText = lockedParameters.joinIntoString ("|");

    applyStateXml (element.get(), false);
}

void QuirvaleProcessor::applyStateXml (const juce::XmlElement* element, bool respectLocks)
{
    stateLoadFadeRequest.store (muteRequest);

    if (element != nullptr && element->getTagName().equalsIgnoreCase (StateXml::tagFor (getName())))
    {
        const juce::ScopedLock lock (getCallbackLock());

        for (auto* parameter : getParameters())
        {
            if (parameter == nullptr)
                continue;

            if (respectLocks && (StateXml::attributeFor (*parameter) == "Bypass"
                                 || lockedParameters.contains (parameter->getName (50))))
                continue;

            setWithGesture (*parameter, StateXml::readValue (*element, *parameter));
        }

        if (params.gestureType != nullptr)
        {
            const int index = juce::roundToInt (params.gestureType->value.load());
            if (juce::isPositiveAndBelow (index, gestureEntries.size()))
                gesturePicture = gestureEntries.getReference (index).picture;
        }

        gesturePictureChanged = true;
    }

    stateLoadFadeRequest.store (fadeInRequest);
    completeLoadsIfAudioRests();
}

void QuirvaleProcessor::takeStateLoadFadeRequest() noexcept
{
    const int request = stateLoadFadeRequest.exchange (noFadeRequest);
    if (request == noFadeRequest)
        return;

    stateLoadFade.jumpTo (0.0f);

    if (request == fadeInRequest)
        stateLoadFade.setTarget (1.0f);
}

void QuirvaleProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml().toString());
}

void QuirvaleProcessor::pasteStateFromClipboard()
{
    // Clipboard text comes from outside: it goes through the guarded reader like every other
    // XML we read (JUCE's parser can spin for seconds on some texts).
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    const auto element = XmlText::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    applyStateXml (element.get(), false);
}

juce::Result QuirvaleProcessor::savePreset (const juce::File& file)
{
    return PresetFile::write (createStateXml(), file);
}

bool QuirvaleProcessor::loadPreset (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;

    const auto element = PresetFile::read (juce::File (path));
    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (StateXml::tagFor (getName())))
        return false;

    currentPresetPath = path;
    applyStateXml (element.get(), true);
    return true;
}

void QuirvaleProcessor::loadInitPreset()
{
    const auto initPreset = globalSettings.getPresetsFolder().getFullPathName() + "/Init.ovp";

    if (juce::File (initPreset).existsAsFile() && loadPreset (initPreset))
    {
        // The preset's values become the defaults that resets and unreadable values fall back to.
        for (auto* parameter : getParameters())
        {
            if (auto* f = dynamic_cast<torvix::TorvixParameterFloat*> (parameter))
                f->defaultValue = f->convertFrom0to1 (f->getValue());
            else if (auto* c = dynamic_cast<torvix::TorvixParameterChoice*> (parameter))
                c->defaultValue = c->convertFrom0to1 (c->getValue());
            else if (auto* b = dynamic_cast<torvix::TorvixParameterBool*> (parameter))
                b->defaultValue = b->getValue();
        }
        return;
    }

    for (auto* parameter : getParameters())
        if (parameter != nullptr)
            setWithGesture (*parameter, parameter->getDefaultValue());
}

//==================================================================================================
void QuirvaleProcessor::scanGestureFiles (bool updateChoices, bool)
{
    // Remember the selected file so that it stays selected when the rescan moves it.
    juce::File selectedFile;
    int selectedIndex = -1;
    if (updateChoices && params.gestureType != nullptr)
    {
        selectedIndex = params.gestureType->getIndex();
        if (juce::isPositiveAndBelow (selectedIndex, gestureEntries.size()))
            selectedFile = gestureEntries.getReference (selectedIndex).file;
    }

    auto scan = GestureScan::scan (globalSettings.getSamplesFolder(), gestureNameMinimum);
    {
        const juce::SpinLock::ScopedLockType lock (gestureEntriesLock);
        gestureEntries.swapWith (scan.entries);
    }
    gestureCategories = std::move (scan.categories);
    gestureNames = std::move (scan.names);

    if (! updateChoices || params.gestureType == nullptr)
        return;

    params.gestureType->choices = gestureNames;

    const int newIndex = selectedFile == juce::File() ? -1 : GestureScan::indexOfFile (gestureEntries, selectedFile);
    if (newIndex == selectedIndex)
        return;

    if (newIndex >= 0)
        setWithGesture (*params.gestureType, params.gestureType->convertTo0to1 ((float) newIndex));

    // The selection moved or its file is gone, and a load in flight may have read an entry by
    // its old index: have the loader load the selected entry afresh.
    gestureLoader.currentIndex = -1;
}

void QuirvaleProcessor::loadGestureFile (int index)
{
    juce::File file;
    {
        const juce::SpinLock::ScopedLockType lock (gestureEntriesLock);
        if (! juce::isPositiveAndBelow (index, gestureEntries.size()))
            return;
        file = gestureEntries.getReference (index).file;
    }

    gestureLoader.loadFile (file);
}

void QuirvaleProcessor::selectGesturePicture()
{
    // The audio thread only records the index; publishPendingGesturePicture shares the picture
    // on the message thread, where the editor reads it.
    pendingGesturePicture.store (gestureLoader.currentIndex.load());
}

void QuirvaleProcessor::publishPendingGesturePicture()
{
    const int index = pendingGesturePicture.exchange (-1);
    if (! juce::isPositiveAndBelow (index, gestureEntries.size()))
        return;

    gesturePicture = gestureEntries.getReference (index).picture;
    gesturePictureChanged = true;
}
