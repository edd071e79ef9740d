#include "GestureScan.h"

#include "SharedData.h"

#include <map>

namespace
{
constexpr float pictureCornerSize = 12.0f;
const char* const pictureExtensions[] = { ".png", ".jpg", ".jpeg" };

bool isGestureFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".flac" || extension == ".aif" || extension == ".aiff";
}

juce::File pictureFor (const juce::File& folder, const juce::String& base)
{
    for (auto* extension : pictureExtensions)
    {
        auto candidate = folder.getChildFile (base + extension);
        if (candidate.existsAsFile())
            return candidate;
    }
    return {};
}

// The longest "_"-separated prefix of the name that has a picture beside the file; the first
// token when none has.
juce::String pictureBase (const juce::File& folder, const juce::String& name)
{
    juce::StringArray tokens;
    tokens.addTokens (name, "_", "");

    for (int k = tokens.size(); k >= 1; --k)
    {
        auto join = tokens.joinIntoString ("_", 0, k);
        if (pictureFor (folder, join) != juce::File())
            return join;
    }

    return tokens.isEmpty() ? name : tokens[0];
}

juce::Image loadPicture (const juce::File& folder, const juce::String& base, const juce::File& samplesFolder)
{
    auto file = pictureFor (folder, base);
    if (file == juce::File())
        file = samplesFolder.getChildFile ("blank.jpg");

    auto picture = juce::ImageFileFormat::loadFrom (file);
    if (picture.getWidth() > 0 && picture.getHeight() > 0)
        SharedData::roundImageCorners (picture, true, pictureCornerSize);

    return picture;
}
} // namespace

GestureScanResult GestureScan::scan (const juce::File& samplesFolder, int nameMinimum)
{
    GestureScanResult result;

    auto files = samplesFolder.findChildFiles (juce::File::findFiles, true, "*",
                                               juce::File::FollowSymlinks::noCycles);
    files.removeIf ([] (const juce::File& f) { return ! isGestureFile (f); });

    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const int order = a.getFileName().compareNatural (b.getFileName(), false);
        if (order != 0)
            return order < 0;
        return a.getFullPathName() < b.getFullPathName();
    });

    std::map<juce::String, juce::Image> pictureCache;

    for (const auto& file : files)
    {
        const auto folder = file.getParentDirectory();
        const auto category = folder == samplesFolder ? juce::String() : folder.getFileName();
        result.categories.addIfNotAlreadyThere (category, true);

        const auto name = file.getFileNameWithoutExtension();
        const auto base = pictureBase (folder, name);
        const auto key = folder.getFullPathName() + "/" + base;

        auto cached = pictureCache.find (key);
        if (cached == pictureCache.end())
            cached = pictureCache.emplace (key, loadPicture (folder, base, samplesFolder)).first;

        result.entries.add ({ name, category, file, cached->second, result.names.size() + 1 });
        result.names.add (name);
    }

    result.categories.sort (true);

    while (result.names.size() < nameMinimum)
        result.names.add ("none");

    return result;
}

int GestureScan::indexOfFile (const juce::Array<GestureEntry>& entries, const juce::File& file)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.getReference (i).file == file)
            return i;

    return -1;
}
