/*
 * POSIX helpers for files that may have been replaced: stat-based type checks, a bounded
 * non-blocking read of regular files, realpath resolution, and a prefix test for containment.
 * readRegularFile judges type and size on the opened descriptor, so the checked file and the read
 * file are the same one.
 */
#include "SafeFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFiles
{

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes)
{
    bytes.reset();

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A missing or unreadable path fails here, and bytes stays empty.
    if (fd < 0)
        return false;

    bool ok = false;
    struct stat info {};

    // The checks use fstat on the open descriptor rather than the path, so a swap of the path
    // after the open cannot change what is read.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (uint64_t) info.st_size <= maxBytes)
    {
        try
        {
            // One byte more than the size shows a file that grows while it is read: refused.
            bytes.setSize ((size_t) info.st_size + 1);
            size_t used = 0;
            ok = true;

            // Reads until end of file, an error, or one byte past the reported size; a read
            // interrupted by a signal (EINTR) is retried.
            while (used < bytes.getSize())
            {
                const auto result = ::read (fd, static_cast<char*> (bytes.getData()) + used, bytes.getSize() - used);

                if (result < 0 && errno == EINTR)
                    continue;
                if (result < 0)
                    ok = false;
                if (result <= 0)
                    break;

                used += (size_t) result;
            }

            // Example: for a 100-byte file, getting 101 bytes means the file grew, and the read is
            // refused.
            ok = ok && used <= (size_t) info.st_size;
            bytes.setSize (used);
        }
        catch (const std::bad_alloc&)
        {
            ok = false;
        }
    }

    ::close (fd);

    if (! ok)
        bytes.reset();

    return ok;
}

juce::String realPath (const juce::File& file)
{
    char resolved[PATH_MAX];

    // A path that does not exist, or that fails to resolve, yields an empty string, which isWithin
    // always rejects.
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}

bool isWithin (const juce::String& root, const juce::String& path)
{
    if (root.isEmpty() || path.isEmpty())
        return false;

    if (path == root)
        return true;

    // Adds a slash so that root /a/b does not match /a/bc.
    const auto prefix = root.endsWithChar ('/') ? root : root + "/";
    return path.startsWith (prefix);
}

} // namespace SafeFiles
