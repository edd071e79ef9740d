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

namespace
{
// A name without the "(2)", "(3)", ... that juce::File::getNonexistentChildFile puts on a copy
// made beside a file of the same name (it takes such a number off a name that has one, too).
juce::String withoutCopyNumber (const juce::String& name)
{
    if (! name.endsWithChar (')'))
        return name;

    const auto open = name.lastIndexOfChar ('(');

    if (open <= 0 || ! name.substring (open + 1, name.length() - 1).containsOnly ("0123456789"))
        return name;

    return name.substring (0, open);
}
} // namespace

juce::File GestureFileDrop::findSameFile (const juce::File& source, const juce::File& folder)
{
    // The file under the very same name first, so that earlier duplicates cannot hide it.
    if (const auto sameName = folder.getChildFile (source.getFileName());
        sameName.existsAsFile() && sameName.hasIdenticalContentTo (source))
        return sameName;

    const auto name = withoutCopyNumber (source.getFileNameWithoutExtension());
    const auto extension = source.getFileExtension();
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    files.sort();

    for (const auto& file : files)
        if (file.getFileExtension() == extension && withoutCopyNumber (file.getFileNameWithoutExtension()) == name
            && file.hasIdenticalContentTo (source))
            return file;

    return {};
}

GestureFileDrop::Copy GestureFileDrop::copyInto (const juce::File& source, const juce::File& folder)
{
    if (source.getParentDirectory() == folder)
        return { juce::Result::ok(), source };

    if (const auto made = folder.createDirectory(); made.failed())
        return { made, {} };

    // Dropped again: the copy made the first time is the same gesture.
    if (const auto same = findSameFile (source, folder); same != juce::File())
        return { juce::Result::ok(), same };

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
