// Resource generator: writes every generated embedded resource into one folder.
//
//   quirvale_resource_generator [--jobs N] <output folder> <file name>...
//
// The build passes the names it expects; the generator refuses to run when they differ from
// the ones it knows, so the build's list and the generator cannot drift apart. Files are made
// on a few worker threads; each job draws or synthesises one file with fixed seeds only.

#include "IconPainter.h"
#include "ImpulseResponseSynth.h"
#include "KnobStripPainter.h"
#include "MapPainter.h"
#include "Palette.h"
#include "ResourceFiles.h"
#include "SpacePainter.h"
#include "WindowBackgroundPainter.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
using namespace resgen;

// One output file: its name inside the output folder, and the function that makes it and writes it
// to the given file, returning false when that fails.
struct Job
{
    juce::String fileName;
    std::function<bool (const juce::File&)> make;
};

// Builds the full job list, one entry per generated file; namesMatch compares these names with the
// build's list. Nothing is painted or rendered here: each make function does its work only when a
// worker calls it.
std::vector<Job> makeJobs()
{
    std::vector<Job> jobs;
    // Wraps a painter in a job that writes its image as PNG. The painter is copied into the job,
    // so the job still works after these helper lambdas go out of scope; jpeg below does the same
    // with JPEG output.
    auto png = [&jobs] (const char* name, std::function<juce::Image()> paint)
    {
        jobs.push_back ({ name, [paint] (const juce::File& f) { return writePng (paint(), f); } });
    };
    auto jpeg = [&jobs] (const char* name, std::function<juce::Image()> paint)
    {
        jobs.push_back ({ name, [paint] (const juce::File& f) { return writeJpeg (paint(), f, 0.86f); } });
    };

    // One WAV job per take, named by the take's file name; the job holds a reference to the take,
    // so that element must still exist when a worker runs the job.
    for (const auto& take : ImpulseResponseSynth::takes())
        jobs.push_back ({ take.fileName, [&take] (const juce::File& f)
                          {
                              return writeWav (ImpulseResponseSynth::render (take),
                                               ImpulseResponseSynth::sampleRate, 24, f);
                          } });

    using Space = SpacePainter::Space;
    using Shot = SpacePainter::Shot;
    // For each space, the names of its two model pictures, its background and its three photos,
    // the photos in the order photo1 to photo3.
    struct SpaceFiles { Space space; const char* modelA; const char* modelB; const char* background;
                        const char* photos[3]; };
    const SpaceFiles spaces[] {
        { Space::templeOfMercury, "model_temple_of_mercury.png", "model_temple_of_mercury2.png", "background_tom.jpg",
          { "ToM_left.jpg", "ToM_right_up.jpg", "ToM_right_down.jpg" } },
        { Space::piscinaMirabilis, "model_piscina_mirabilis.png", "model_piscina_mirabilis2.png", "background_piscina.jpg",
          { "Piscina_left.jpg", "Piscina_right_up.jpg", "Piscina_right_down.jpg" } },
        { Space::cisternone, "model_cisternone.png", "model_cisternone2.png", "background_cisternone.jpg",
          { "Cisternone_left_up.jpg", "Cisternone_left_down.jpg", "Cisternone_right.jpg" } },
    };

    for (const auto& s : spaces)
    {
        auto space = s.space;
        png (s.modelA, [space] { return SpacePainter::paint (space, Shot::modelA, 822, 548); });
        png (s.modelB, [space] { return SpacePainter::paint (space, Shot::modelB, 822, 548); });
        jpeg (s.background, [space] { return SpacePainter::paint (space, Shot::background, 1880, 902); });

        // The information panel shows the tall photo at 286 x 430 and the others at 280 x 210.
        auto tallIndex = space == Space::cisternone ? 2 : 0;
        // The photos are painted at twice their on-screen size: 572 x 860 for the tall one and 560
        // x 420 for the others.
        for (int i = 0; i < 3; ++i)
        {
            // Relies on the three photo shots following photo1 one after another in the
            // enumeration, so i = 0, 1, 2 selects photo1, photo2 and photo3.
            auto shot = (Shot) ((int) Shot::photo1 + i);
            auto tall = i == tallIndex;
            jpeg (s.photos[i], [space, shot, tall] { return SpacePainter::paint (space, shot, tall ? 572 : 560,
                                                                               tall ? 860 : 420); });
        }
    }

    png ("Italy_Pos1.png", [] { return MapPainter::paint (MapPainter::Place::naples, 530); });
    png ("Italy_Pos2.png", [] { return MapPainter::paint (MapPainter::Place::livorno, 530); });

    png ("background.png", [] { return WindowBackgroundPainter::paint (2000, 1000); });

    png ("big_knob_blue.png", [] { return KnobStripPainter::paint (160, palette::blue); });
    png ("big_knob_orange.png", [] { return KnobStripPainter::paint (160, palette::orange); });
    png ("small_knob_blue.png", [] { return KnobStripPainter::paint (120, palette::blue); });
    png ("small_knob_green.png", [] { return KnobStripPainter::paint (120, palette::green); });
    png ("tiny_knob_green.png", [] { return KnobStripPainter::paint (94, palette::green); });

    using Icon = IconPainter::Icon;
    struct IconFile { Icon icon; const char* name; };
    const IconFile icons[] { { Icon::previous, "prev" }, { Icon::next, "next" }, { Icon::save, "save" },
                             { Icon::remove, "delete" }, { Icon::random, "random" }, { Icon::bell, "bell" },
                             { Icon::more, "more" }, { Icon::bypass, "bypass" } };
    // Each icon gets an off and an on picture, e.g. "prev_off_2x.png" and "prev_on_2x.png", giving
    // sixteen files from the eight icons.
    for (const auto& i : icons)
        for (auto on : { false, true })
        {
            auto icon = i.icon;
            auto name = juce::String (i.name) + (on ? "_on_2x.png" : "_off_2x.png");
            jobs.push_back ({ name, [icon, on] (const juce::File& f) { return writePng (IconPainter::paint (icon, on), f); } });
        }

    png ("lock.png", [] { return IconPainter::paintLockBadge (true); });
    png ("unlock.png", [] { return IconPainter::paintLockBadge (false); });
    return jobs;
}

// Compares the generator's names with the build's in both directions and reports every mismatch
// before returning, not just the first. Only membership is checked, so order and repeated names
// make no difference.
bool namesMatch (const std::vector<Job>& jobs, const juce::StringArray& expected)
{
    juce::StringArray known;
    for (const auto& job : jobs)
        known.add (job.fileName);

    auto ok = true;
    for (const auto& name : expected)
        if (! known.contains (name))
            std::cerr << "The generator does not make \"" << name << "\"\n", ok = false;
    for (const auto& name : known)
        if (! expected.contains (name))
            std::cerr << "The build does not list \"" << name << "\"\n", ok = false;
    return ok;
}
}

int main (int argc, char* argv[])
{
    // Defaults to the hardware thread count clamped to 1..4; a count of 0, which
    // hardware_concurrency returns when it cannot tell, becomes 1.
    auto numThreads = juce::jlimit (1u, 4u, std::thread::hardware_concurrency());
    auto firstArgument = 1;
    if (argc > 2 && juce::String (argv[1]) == "--jobs")
    {
        // The value is clamped to 1..64; text that is not a number reads as 0 and so gives one
        // thread.
        numThreads = (unsigned int) juce::jlimit (1, 64, juce::String (argv[2]).getIntValue());
        firstArgument = 3;
    }

    // At least the folder and one file name must follow the options. A usage error returns 2; a
    // name mismatch or a failed write returns 1.
    if (argc < firstArgument + 2)
    {
        std::cerr << "usage: quirvale_resource_generator [--jobs N] <output folder> <file name>...\n";
        return 2;
    }

    // A relative folder is resolved against the working directory.
    juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[firstArgument]));
    juce::StringArray expected;
    for (int i = firstArgument + 1; i < argc; ++i)
        expected.add (juce::String::fromUTF8 (argv[i]));

    auto jobs = makeJobs();
    // The names are checked before the folder is created, so a mismatch writes nothing.
    if (! namesMatch (jobs, expected) || ! folder.createDirectory())
        return 1;

    // Shared by all workers: next hands out job indices, and failed records any write error
    // without stopping the remaining jobs.
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    auto worker = [&]
    {
        // Each atomic increment of next gives its index to exactly one thread, so every job runs
        // once; a worker stops once the index passes the end.
        for (auto index = next++; index < jobs.size(); index = next++)
        {
            const auto& job = jobs[index];
            if (! job.make (folder.getChildFile (job.fileName)))
            {
                std::cerr << "Could not write " << job.fileName << "\n";
                failed = true;
            }
        }
    };

    std::vector<std::thread> threads;
    for (unsigned int t = 0; t < numThreads; ++t)
        threads.emplace_back (worker);
    for (auto& t : threads)
        t.join();

    // All threads are joined first, so the exit status covers every job.
    return failed ? 1 : 0;
}
