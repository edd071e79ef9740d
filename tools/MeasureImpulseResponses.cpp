// Measures impulse responses and prints one Markdown table row per file: reverberation times
// per octave band, clarity, direct-to-reverberant ratio, echo density and the late correlation
// of the two channels. resources/README.md records its output for the generated responses.
//
//   quirvale_ir_measure <file.wav>...

#include "ImpulseResponseAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
using resgen::ImpulseResponseAnalysis;

// Formats a number with the given count of decimals for the table cells.
juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }

/** The echo density at the given milliseconds after the direct sound. */
juce::String densityAt (const ImpulseResponseAnalysis::Result& r, std::initializer_list<size_t> milliseconds)
{
    // echoDensity is indexed by millisecond, so a time past its end prints a dash instead of
    // reading out of range.
    juce::StringArray parts;
    for (auto ms : milliseconds)
        parts.add (ms < r.echoDensity.size() ? fixed (r.echoDensity[ms], 2) : juce::String ("-"));
    return parts.joinIntoString (" ");
}

// One formatted value per octave, space-separated within a single table cell.
juce::String perBand (const std::array<double, ImpulseResponseAnalysis::numOctaves>& values, int decimals)
{
    juce::StringArray parts;
    for (auto v : values)
        parts.add (fixed (v, decimals));
    return parts.joinIntoString (" ");
}
}

int main (int argc, char* argv[])
{
    // Exit code 2 marks a wrong invocation; 1 is kept for files that cannot be read.
    if (argc < 2)
    {
        std::cerr << "usage: quirvale_ir_measure <file.wav>...\n";
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::cout << "| file | T30 s | T30 per octave 125 Hz .. 8 kHz, s | EDT per octave, s | T30 4k/1k, 8k/1k"
                 " | C80 dB | DRR dB | echo density: highest 0-10 ms; at 20, 50, 100, 200 ms; mixing ms | L/R correlation per octave |\n"
                 "|---|---|---|---|---|---|---|---|---|\n";

    auto failed = false;
    for (int i = 1; i < argc; ++i)
    {
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        // Files shorter than one second or longer than 120 seconds are rejected like unreadable
        // ones, before any buffer is made. At 48 kHz that allows 48000 to 5760000 samples.
        if (reader == nullptr || reader->lengthInSamples < (juce::int64) reader->sampleRate
            || reader->lengthInSamples > (juce::int64) (120 * reader->sampleRate))
        {
            std::cerr << "Cannot read " << file.getFullPathName() << "\n";
            failed = true;
            continue;
        }

        // At most two channels are kept; a mono file gives a one-channel buffer.
        juce::AudioBuffer<float> ir ((int) juce::jmin (2u, reader->numChannels), (int) reader->lengthInSamples);
        reader->read (&ir, 0, ir.getNumSamples(), 0, true, true);
        auto r = ImpulseResponseAnalysis::measure (ir, reader->sampleRate);

        // Band index 3 is 1 kHz, 5 is 4 kHz and 6 is 8 kHz, counting octaves up from 125 Hz. A
        // negative mixing time prints as never.
        std::cout << "| " << file.getFileName() << " | " << fixed (r.t30, 2) << " | " << perBand (r.t30Band, 2)
                  << " | " << perBand (r.edt, 2) << " | " << fixed (r.t30Band[5] / r.t30Band[3], 2) << ", "
                  << fixed (r.t30Band[6] / r.t30Band[3], 2) << " | " << fixed (r.c80, 1) << " | "
                  << fixed (r.directToReverberant, 1) << " | " << fixed (r.maxEarlyEchoDensity, 2) << "; "
                  << densityAt (r, { 20, 50, 100, 200 }) << "; "
                  << (r.mixingTime < 0.0 ? juce::String ("never") : juce::String (juce::roundToInt (r.mixingTime * 1000.0)))
                  << " | " << perBand (r.lateCorrelation, 2) << " |\n";
        // Diagnostics go to stderr so stdout stays a Markdown table that can be pasted as it is.
        std::cerr << file.getFileName() << ": peak " << fixed (juce::Decibels::gainToDecibels (r.peak), 2)
                  << " dBFS, DC " << r.dcOffset << ", end " << fixed (r.endLevel, 1) << " dB, before the direct sound "
                  << fixed (r.preDirectLevel, 1) << " dB, length " << fixed (ir.getNumSamples() / reader->sampleRate, 2)
                  << " s\n";
    }
    // One unreadable file makes the exit code 1, even though the other rows were printed.
    return failed ? 1 : 0;
}
