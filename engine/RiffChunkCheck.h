// RiffChunkCheck: a look at the chunk headers of a WAV (RIFF/RF64) or AIFF (FORM) file before
// JUCE's readers open it. Those readers allocate each metadata chunk ("cue ", "smpl", "LIST", ...)
// at the size its header declares, so a few bytes claiming gigabytes would have them reserve
// gigabytes (and write through a null block when the allocation fails). A file whose metadata
// chunk claims more bytes than the file holds is refused; the audio chunk ("data", "SSND") may
// run short, as a recording cut off by a crash does, and is then read as far as it goes.
// Stateless; any thread.
#pragma once

#include <juce_core/juce_core.h>

namespace torvix
{

/** False when the stream is a RIFF, RF64 or FORM file one of whose metadata chunks claims more
    bytes than remain; true for anything else (other formats are left to their readers). The
    stream is read from its current position and left at an unspecified position. [any] */
bool riffChunksFitInFile (juce::InputStream& stream);

} // namespace torvix
