#include "PresetFile.h"

#include "SafeFiles.h"
#include "XmlText.h"

namespace
{
// Transcript of "<?x", the start of the XML declaration that every written preset begins with.
// The same marker serves the save check and the load test.
constexpr const char* saveMarker = "3c3f78";
constexpr const char* loadMarker = "3c3f78";

const juce::String failureMessage ("The preset could not be saved. Check that the folder exists, "
                                   "is writable and that the disk is not full.");

bool firstBytesCarry (const juce::File& file, const char* marker)
{
    if (! SafeFiles::isRegularFile (file) || file.getSize() <= 0)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    juce::HeapBlock<char> bytes (PresetFile::sniffBytes);
    const auto numRead = in.read (bytes.get(), PresetFile::sniffBytes);
    if (numRead <= 0)
        return false;

    return PresetFile::hexTranscript (bytes.get(), (size_t) numRead).contains (marker);
}
} // namespace

juce::String PresetFile::hexTranscript (const void* data, size_t size)
{
    juce::String text;
    text.preallocateBytes (size * 2);

    const auto* bytes = static_cast<const signed char*> (data);
    for (size_t i = 0; i < size; ++i)
        text << juce::String::toHexString ((int) bytes[i]);

    return text;
}

bool PresetFile::hasLoadMarker (const juce::File& file)
{
    return firstBytesCarry (file, loadMarker);
}

juce::Result PresetFile::write (const juce::XmlElement& element, const juce::File& file)
{
    const auto expected = element.toString();

    // XmlElement::writeTo writes a temporary file beside the target and renames it over the
    // target only when the whole write succeeded.
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory()
        || ! element.writeTo (file))
        return juce::Result::fail (failureMessage);

    juce::MemoryBlock written;
    if (! file.loadFileAsData (written)
        || written.getSize() != expected.getNumBytesAsUTF8()
        || std::memcmp (written.getData(), expected.toRawUTF8(), written.getSize()) != 0
        || ! firstBytesCarry (file, saveMarker))
        return juce::Result::fail (failureMessage);

    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> PresetFile::read (const juce::File& file)
{
    if (! hasLoadMarker (file))
        return {};

    return XmlText::parseFile (file);
}
