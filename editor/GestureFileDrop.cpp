// juce_audio_formats before anything that brings in the X11 headers.
#include <juce_audio_formats/juce_audio_formats.h>

#include "GestureFileDrop.h"

bool GestureFileDrop::isCandidate (const juce::StringArray& files)
{
    return ! files.isEmpty() && hasDecodableExtension (juce::File (files[0]));
}

bool GestureFileDrop::hasDecodableExtension (const juce::File& file)
{
    // FLAC is listed by the samples scan but not decoded by this build, so it is refused here.
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff";
}

bool GestureFileDrop::canDecode (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr && reader->lengthInSamples > 0 && reader->numChannels > 0;
}

GestureFileDrop::Copy GestureFileDrop::copyInto (const juce::File& source, const juce::File& folder)
{
    if (source.getParentDirectory() == folder)
        return { juce::Result::ok(), source };

    if (const auto made = folder.createDirectory(); made.failed())
        return { made, {} };

    const auto target = folder.getNonexistentChildFile (source.getFileNameWithoutExtension(),
                                                         source.getFileExtension(), true);

    if (! source.copyFileTo (target))
    {
        target.deleteFile();   // no partial copy left behind
        return { juce::Result::fail ("\"" + source.getFileName() + "\" could not be copied into \""
                                     + folder.getFullPathName() + "\"."), {} };
    }

    return { juce::Result::ok(), target };
}
