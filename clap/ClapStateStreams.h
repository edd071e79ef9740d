// Moving state bytes through the host's CLAP streams, tolerant of hosts that move fewer bytes
// per call than asked. Free functions on the calling thread ([main] for state save and load).
#pragma once

#include "ClapExtensions.h"

#include <juce_core/juce_core.h>

namespace ClapStateStreams
{

// Writes all bytes; false when the stream reports an error, accepts nothing (it would
// otherwise be offered the same bytes for ever) or claims more than it was offered.
bool writeAll (const clap_ostream_t& stream, const void* data, size_t size);

// Reads until the stream's end into `destination`; false on a stream error, an empty stream,
// a read larger than asked, more than `maxSize` bytes in total, or running out of memory.
bool readAll (const clap_istream_t& stream, juce::MemoryBlock& destination, size_t maxSize);

} // namespace ClapStateStreams
