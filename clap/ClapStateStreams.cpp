#include "ClapStateStreams.h"

namespace ClapStateStreams
{

bool writeAll (const clap_ostream_t& stream, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    size_t written = 0;
    while (written < size)
    {
        const auto asked = size - written;
        const auto result = stream.write (&stream, bytes + written, asked);
        if (result <= 0 || (uint64_t) result > asked)
            return false;
        written += (size_t) result;
    }
    return true;
}

bool readAll (const clap_istream_t& stream, juce::MemoryBlock& destination, size_t maxSize)
{
    constexpr size_t chunkSize = 4096;
    char chunk[chunkSize];
    destination.reset();

    try
    {
        for (;;)
        {
            const auto result = stream.read (&stream, chunk, chunkSize);
            if (result < 0 || (uint64_t) result > chunkSize)
                return false;
            if (result == 0)
                return destination.getSize() > 0;
            if (destination.getSize() + (size_t) result > maxSize)
                return false;
            destination.append (chunk, (size_t) result);
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

} // namespace ClapStateStreams
