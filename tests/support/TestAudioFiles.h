// Helpers that write small audio and picture files for tests (header-only).
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace testfiles
{
/** Writes a 16-bit WAV file whose sample i of channel c is sample (c, i). */
inline bool writeWav (const juce::File& file, int numChannels, int numSamples, double sampleRate,
                      const std::function<float (int, int)>& sample)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, sample (c, i));

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 16, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}

/** Writes the image as PNG or JPEG (by extension), replacing the file and making its folder. */
inline bool writeImage (const juce::File& file, const juce::Image& image)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();

    auto* format = juce::ImageFileFormat::findImageFormatForFileExtension (file);
    juce::FileOutputStream out (file);
    return format != nullptr && out.openedOk() && format->writeImageToStream (image, out);
}

/** Writes a PNG or JPEG (by extension) of the given size filled with one colour. */
inline bool writePicture (const juce::File& file, int width, int height, juce::Colour colour = juce::Colours::red)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return writeImage (file, image);
}
} // namespace testfiles
