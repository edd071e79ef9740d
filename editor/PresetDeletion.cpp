/*
 * Decides whether Delete may act, words its refusal and its question, and moves a preset into the
 * trash in the data home. moveToTrash wraps any mover and checks afterwards that the file is
 * really gone. moveToDesktopTrash makes the private Trash, files and info folders, writes a
 * .trashinfo record exclusively, then moves the file, deleting the record whenever the move cannot
 * go ahead.
 */
#include "PresetDeletion.h"

#include "ComboboxSubmenu.h"
#include "GlobalSettings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String goneMessage (const juce::String& name)
{
    return "The preset \"" + name + "\" no longer exists, so there is nothing to delete.";
}

// The trash folders are private to the user (mode 0700), as file managers create them.
bool makePrivateFolder (const juce::File& folder)
{
    // EEXIST is accepted only when the existing path is a directory; an existing folder keeps
    // whatever mode it already has.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST)
        return folder.isDirectory();

    return false;
}

// Every byte of the UTF-8 path except the unreserved characters and '/' as %XX.
juce::String urlEncodedPath (const juce::String& path)
{
    juce::String encoded;

    // Works byte by byte, so a non-ASCII character becomes several escapes: "é" is two UTF-8 bytes
    // and gives %C3%A9, while a space gives %20.
    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;

        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                        || byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~';

        if (plain)
            encoded << (char) byte;
        else
            encoded << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }

    return encoded;
}

// Creates the record exclusively, so that no other program trashing at the same moment can take
// the same name; false when the name is taken.
bool createRecord (const juce::File& record, const juce::String& content)
{
    // O_EXCL makes open fail when the record already exists, and the caller reads that as a taken
    // name; mode 0600 keeps the record private.
    const int fd = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

    if (fd < 0)
        return false;

    const auto* data = content.toRawUTF8();
    const auto size = (ssize_t) content.getNumBytesAsUTF8();
    // A short write counts as failure, and the partial record is deleted.
    const bool written = ::write (fd, data, (size_t) size) == size;

    if (::close (fd) != 0 || ! written)
    {
        record.deleteFile();
        return false;
    }

    return true;
}
} // namespace

bool PresetDeletion::canDelete (const juce::String& presetPath)
{
    return presetPath.isNotEmpty() && juce::File::isAbsolutePath (presetPath) && juce::File (presetPath).existsAsFile();
}

juce::String PresetDeletion::refusal (const juce::String& presetPath)
{
    if (presetPath.isEmpty())
        return "\"" + juce::String (torvix::ComboboxSubmenu::initPresetName)
             + "\" is not a preset file and cannot be deleted.";

    const auto name = torvix::ComboboxSubmenu::baseName (presetPath);

    // A path that exists but that canDelete refused is not a plain file, for example a folder.
    if (juce::File::isAbsolutePath (presetPath) && juce::File (presetPath).exists())
        return "\"" + name + "\" is not a preset file and cannot be deleted.";

    return goneMessage (name);
}

juce::String PresetDeletion::question (const juce::String& presetPath)
{
    const auto name = juce::File::isAbsolutePath (presetPath) ? juce::File (presetPath).getFileNameWithoutExtension()
                                                             : juce::String();
    return "Are you sure you want to delete " + name + "?";
}

PresetDeletion::TrashMover PresetDeletion::desktopTrash()
{
    return [] (const juce::File& file) { return moveToDesktopTrash (file); };
}

bool PresetDeletion::moveToDesktopTrash (const juce::File& file)
{
    const auto home = torvix::GlobalSettings::getDataHome();

    // An unset data home (the default File), or one that cannot be created, stops the move before
    // any folder is made.
    if (home == juce::File() || ! home.createDirectory())
        return false;

    const auto trash = home.getChildFile ("Trash");
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");

    if (! makePrivateFolder (trash) || ! makePrivateFolder (files) || ! makePrivateFolder (info))
        return false;

    // The deletion time is the local time, with no zone suffix.
    const auto content = "[Trash Info]\nPath=" + urlEncodedPath (file.getFullPathName())
                       + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    // "Warm.ovp", then "Warm.2.ovp", "Warm.3.ovp", ... until both the file and its record are free.
    for (int n = 1; n < 10000; ++n)
    {
        const auto name = n == 1 ? file.getFileName()
                                 : file.getFileNameWithoutExtension() + "." + juce::String (n) + file.getFileExtension();
        const auto target = files.getChildFile (name);
        const auto record = info.getChildFile (name + ".trashinfo");

        // The symbolic-link test is needed because exists() follows the link, so a dangling link
        // would otherwise look free.
        if (target.exists() || target.isSymbolicLink())
            continue;

        if (! createRecord (record, content))
        {
            // A failure with the record present means another program took the name. Any other
            // failure, such as an unwritable folder, ends the attempt.
            if (record.exists())
                continue;

            return false;
        }

        // Checked again after the record is made, since the target may have appeared in the
        // meantime.
        if (target.exists() || target.isSymbolicLink())
        {
            record.deleteFile();   // taken meanwhile
            continue;
        }

        if (! file.moveFileTo (target))
        {
            record.deleteFile();
            return false;
        }

        return true;
    }

    // Reached only when all 9999 candidate names are taken.
    return false;
}

juce::Result PresetDeletion::moveToTrash (const juce::File& file, const TrashMover& mover)
{
    if (! file.existsAsFile())
        return juce::Result::fail (goneMessage (file.getFileNameWithoutExtension()));

    // The file is checked again after the mover reports success, so a mover that returns true
    // without moving the file still fails; a null mover fails the same way.
    if (mover == nullptr || ! mover (file) || file.existsAsFile())
        return juce::Result::fail ("\"" + file.getFileNameWithoutExtension() + "\" could not be moved to the trash.");

    return juce::Result::ok();
}
