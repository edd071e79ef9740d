/*
 * Writes PNG, JPEG and WAV files, each through a stream opened on a freshly deleted file. The two
 * image writers share one helper that encodes, flushes and then reports the stream's status. The
 * WAV writer instead hands its stream to a JUCE writer, which closes the stream when the writer is
 * destroyed on return.
 */
#include "ResourceFiles.h"

namespace resgen
{
namespace
{
    std::unique_ptr<juce::FileOutputStream> openReplacing (const juce::File& file)
    {
        // FileOutputStream appends to an existing file, so the old file is removed first;
        // otherwise a shorter new file would keep the old tail.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        return stream->openedOk() ? std::move (stream) : nullptr;
    }

    bool writeImage (juce::ImageFileFormat& format, const juce::Image& picture, const juce::File& file)
    {
        auto stream = openReplacing (file);
        if (stream == nullptr || ! format.writeImageToStream (picture, *stream))
            return false;

        // The status is checked only after flushing, so an error from buffered bytes still reaches
        // the caller.
        stream->flush();
        return stream->getStatus().wasOk();
    }
}

bool writePng (const juce::Image& picture, const juce::File& file)
{
    juce::PNGImageFormat png;
    return writeImage (png, picture, file);
}

bool writeJpeg (const juce::Image& picture, const juce::File& file, float quality)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (quality);
    return writeImage (jpeg, picture, file);
}

bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample, const juce::File& file)
{
    auto stream = openReplacing (file);
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(),
                                                                          bitsPerSample, {}, 0));
    // Until the writer exists the stream is held by the local pointer and is freed on this early
    // return.
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
}
