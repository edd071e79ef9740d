/*
 * Copies whole byte buffers to and from the host's CLAP streams, which may move fewer bytes per
 * call than asked. writeAll loops until every byte is accepted. readAll grows a juce::MemoryBlock
 * chunk by chunk until the stream reports its end, and leaves the block empty on any failure.
 */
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
    destination.reset();
    size_t used = 0;

    try
    {
        for (;;)
        {
            // The block doubles as it fills, so a large state costs a few reallocations, not one
            // per chunk; it never grows past what the size limit can use.
            if (destination.getSize() < used + chunkSize)
                destination.setSize (juce::jmin (juce::jmax (2 * destination.getSize(), used + chunkSize),
                                                 maxSize + chunkSize));

            const auto result = stream.read (&stream, static_cast<char*> (destination.getData()) + used, chunkSize);
            if (result < 0 || (uint64_t) result > chunkSize)
                break;
            if (result == 0)
            {
                destination.setSize (used);
                // A stream that ends before any byte arrives counts as a failure.
                return used > 0;
            }
            if (used + (size_t) result > maxSize)
                break;
            used += (size_t) result;
        }
    }
    catch (const std::bad_alloc&)
    {
    }

    destination.reset();
    return false;
}

} // namespace ClapStateStreams
