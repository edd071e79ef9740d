/*
 * Builds the gesture list for a samples folder. FolderWalk gathers audio files from a bounded walk
 * of the folder's real tree; scan sorts them, keeps the first ones and gives each a category, a
 * picture and an index counted from 1. Pictures are found through pictureBase and pictureFor and
 * decoded by loadPicture. A cache that lives for one scan, keyed by folder and picture base, lets
 * files sharing a picture share one decoded image.
 */
#include "GestureScan.h"

#include "SafeFiles.h"
#include "SharedData.h"

#include <map>
#include <set>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
constexpr float pictureCornerSize = 12.0f;
const char* const pictureExtensions[] = { ".png", ".jpg", ".jpeg" };
constexpr int maxGestureFiles = 2000;   // the first ones in list order are kept

bool isGestureFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".flac" || extension == ".aif" || extension == ".aiff";
}

// The extensions are tried in the order of pictureExtensions, so "Pad.png" wins over "Pad.jpg"; an
// empty File means none was found.
juce::File pictureFor (const juce::File& folder, const juce::String& base)
{
    for (auto* extension : pictureExtensions)
    {
        auto candidate = folder.getChildFile (base + extension);
        if (SafeFiles::isRegularFile (candidate))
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

    // Longest prefix first: for "Pad_Soft_03" with only "Pad_Soft.png" beside it, "Pad_Soft_03"
    // finds nothing and "Pad_Soft" is returned; with no match, "Pad" comes back and loadPicture
    // falls back to blank.jpg.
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

    if (! SafeFiles::isRegularFile (file))
        return {};

    auto picture = juce::ImageFileFormat::loadFrom (file);
    if (picture.getWidth() > 0 && picture.getHeight() > 0)
        SharedData::roundImageCorners (picture, true, pictureCornerSize);

    return picture;
}

juce::String joinPath (const juce::String& folder, const juce::String& name)
{
    return folder.endsWithChar ('/') ? folder + name : folder + "/" + name;
}

// The walk of the samples folder. It keeps to the folder's real tree: a link is followed only when
// its target lies inside it (a link to "/" would otherwise walk /proc without end), each real
// folder is entered once, and only regular files are listed. It is bounded, so a folder with a
// huge tree still gives its answer at once.
class FolderWalk
{
public:
    static constexpr int maxDepth = 16;
    static constexpr int maxEntries = 20000;   // directory entries looked at

    explicit FolderWalk (const juce::File& folder) : root (SafeFiles::realPath (folder))
    {
        if (root.isNotEmpty())
            walk (folder, root, 0);
    }

    juce::Array<juce::File> files;

private:
    void walk (const juce::File& folder, const juce::String& realFolder, int depth)
    {
        // Real paths are recorded before opening, so a link back to the root or an ancestor, or
        // two links to one folder, is entered at most once and cannot loop.
        if (! enteredFolders.insert (realFolder).second)
            return;

        DIR* directory = ::opendir (realFolder.toRawUTF8());
        if (directory == nullptr)
            return;

        // entries is shared by every level of the recursion, so the limit bounds the whole walk
        // rather than each folder; once it is reached, each open folder stops reading and still
        // closes its handle.
        while (entries < maxEntries)
        {
            const auto* entry = ::readdir (directory);
            if (entry == nullptr)
                break;

            const auto name = juce::String::fromUTF8 (entry->d_name);
            if (name == "." || name == "..")
                continue;

            ++entries;
            auto realPath = joinPath (realFolder, name);
            struct stat info {};

            // lstat does not follow links, so a link is seen as one and checked against root
            // before its target is used; stat then describes the target.
            if (::lstat (realPath.toRawUTF8(), &info) != 0)
                continue;

            if (S_ISLNK (info.st_mode))
            {
                realPath = SafeFiles::realPath (juce::File (realPath));
                if (! SafeFiles::isWithin (root, realPath) || ::stat (realPath.toRawUTF8(), &info) != 0)
                    continue;
            }

            // Not getChildFile, which reads a name starting with "~" as the home folder.
            const juce::File child (joinPath (folder.getFullPathName(), name));

            // The root is depth 0, so folders down to 16 levels below it are read and deeper ones
            // are silently skipped.
            if (S_ISDIR (info.st_mode))
            {
                if (depth < maxDepth)
                    walk (child, realPath, depth + 1);
            }
            else if (S_ISREG (info.st_mode) && isGestureFile (child))
            {
                // child holds the path as reached through the walked folders, so a file found
                // behind a link is listed under the link's name, not under its target's path.
                files.add (child);
            }
        }

        ::closedir (directory);
    }

    const juce::String root;
    std::set<juce::String> enteredFolders;
    int entries = 0;
};
} // namespace

GestureScanResult GestureScan::scan (const juce::File& samplesFolder, int nameMinimum)
{
    GestureScanResult result;

    auto files = FolderWalk (samplesFolder).files;

    // Natural order puts "Hit2.wav" before "Hit10.wav"; the path tie-break makes the result
    // independent of readdir order.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const int order = a.getFileName().compareNatural (b.getFileName(), false);
        if (order != 0)
            return order < 0;
        return a.getFullPathName() < b.getFullPathName();
    });

    if (files.size() > maxGestureFiles)
        files.removeRange (maxGestureFiles, files.size() - maxGestureFiles);

    std::map<juce::String, juce::Image> pictureCache;

    for (const auto& file : files)
    {
        const auto folder = file.getParentDirectory();
        // Only the immediate parent's name counts, so "Drums/Acoustic/Kick.wav" gets "Acoustic";
        // categories differing only in case are kept once, under the first spelling seen.
        const auto category = folder == samplesFolder ? juce::String() : folder.getFileName();
        result.categories.addIfNotAlreadyThere (category, true);

        const auto name = file.getFileNameWithoutExtension();
        const auto base = pictureBase (folder, name);
        // The key is per folder and base, so the blank.jpg fallback is decoded once for each such
        // key.
        const auto key = folder.getFullPathName() + "/" + base;

        auto cached = pictureCache.find (key);
        if (cached == pictureCache.end())
            cached = pictureCache.emplace (key, loadPicture (folder, base, samplesFolder)).first;

        // The index is taken before the name is added, so the first entry gets 1.
        result.entries.add ({ name, category, file, cached->second, result.names.size() + 1 });
        result.names.add (name);
    }

    result.categories.sort (true);

    // Only names are padded: with 3 files and a minimum of 5, names ends with two "none".
    while (result.names.size() < nameMinimum)
        result.names.add ("none");

    return result;
}

// Returns the position counted from 0, one less than the entry's own index; linear in the number
// of entries.
int GestureScan::indexOfFile (const juce::Array<GestureEntry>& entries, const juce::File& file)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.getReference (i).file == file)
            return i;

    return -1;
}
