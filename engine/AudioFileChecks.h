// AudioFileChecks: what an impulse-response or gesture file must pass before JUCE's readers decode
// it. riffChunksFitInFile looks at the chunk headers of a WAV (RIFF/RF64) or AIFF (FORM) file
// before a reader opens it. Those readers allocate each metadata chunk ("cue ", "smpl", "LIST", ...)
// at the size its header declares, so a few bytes claiming gigabytes would have them reserve
// gigabytes (and write through a null block when the allocation fails). A file whose metadata
// chunk claims more bytes than the file holds is refused; the audio chunk ("data", "SSND") may
// run short, as a recording cut off by a crash does, and is then read as far as it goes.
// hasReadableSampleFormat checks an opened reader's sample format: JUCE's WAV and AIFF readers
// loop for ever when one frame is larger than their scratch buffer (a header claiming thousands
// of bits per sample), so only the usual sample sizes are read.
// Stateless; any thread.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace torvix
{

/** False when the stream is a RIFF, RF64 or FORM file one of whose metadata chunks claims more
    bytes than remain; true for anything else (other formats are left to their readers). The
    stream is read from its current position and left at an unspecified position. [any] */
bool riffChunksFitInFile (juce::InputStream& stream);

/** True when the reader's samples are 8, 16, 24, 32 or 64 bits and a frame of all its channels
    fits JUCE's reading buffer. [any] */
bool hasReadableSampleFormat (const juce::AudioFormatReader& reader);

} // namespace torvix
