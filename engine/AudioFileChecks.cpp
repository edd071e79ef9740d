#include "AudioFileChecks.h"

#include <cstring>

namespace torvix
{

bool riffChunksFitInFile (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    char id[4] {};

    if (total < 12 || stream.read (id, 4) != 4)
        return true;

    const bool bigEndian = std::memcmp (id, "FORM", 4) == 0;
    if (! bigEndian && std::memcmp (id, "RIFF", 4) != 0 && std::memcmp (id, "RF64", 4) != 0)
        return true;

    auto position = start + 12;   // past the container header and its form type

    // A bounded number of chunks: a file of millions of empty chunks is not worth walking.
    for (int chunks = 0; chunks < 4096 && position + 8 <= start + total; ++chunks)
    {
        if (! stream.setPosition (position) || stream.read (id, 4) != 4)
            return true;

        const auto size = (juce::int64) (juce::uint32) (bigEndian ? stream.readIntBigEndian() : stream.readInt());
        const bool audio = std::memcmp (id, "data", 4) == 0 || std::memcmp (id, "SSND", 4) == 0;
        const auto remaining = start + total - (position + 8);

        // The readers stream the audio chunk; a short one only ends the walk.
        if (! audio && size > remaining)
            return false;

        position += 8 + size + (size & 1);
    }

    return true;
}

bool hasReadableSampleFormat (const juce::AudioFormatReader& reader)
{
    constexpr unsigned int readingBufferBytes = 480 * 3 * 4;   // JUCE's WAV and AIFF readers
    const auto bits = reader.bitsPerSample;
    const bool usualSize = bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
    return usualSize && reader.numChannels >= 1 && reader.numChannels * (bits / 8) <= readingBufferBytes;
}

} // namespace torvix
