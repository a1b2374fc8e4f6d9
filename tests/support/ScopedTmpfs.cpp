#include "tests/support/ScopedTmpfs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace z9test
{

namespace
{
    juce::String lastError (const char* what)
    {
        return juce::String (what) + ": " + juce::String (std::strerror (errno));
    }

    juce::String sizeOption (juce::int64 bytes)
    {
        return "size=" + juce::String ((bytes + 4095) / 4096 * 4096) + ",mode=0755";
    }
}

ScopedTmpfs::ScopedTmpfs (const juce::File& f, juce::int64 bytes)
    : folder (f), size (bytes)
{
    // Both to come back to: the namespace, and the working folder, which
    // entering a namespace resets.
    originalNamespace = ::open ("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    originalFolder = ::open (".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (originalNamespace < 0 || originalFolder < 0)
    {
        error = lastError ("the current mount namespace cannot be opened");
        return;
    }

    // Only this thread moves: a mount namespace (with the file-system state it
    // implies) may be left by a thread of a process that has others.
    if (::unshare (CLONE_NEWNS) != 0)
    {
        error = lastError ("unshare (CLONE_NEWNS)");
        return;
    }

    ownNamespace = true;

    // Nothing mounted here may reach the namespace the machine runs in.
    if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    {
        error = lastError ("making the mounts private");
        return;
    }

    if (! folder.createDirectory())
    {
        error = "the folder " + folder.getFullPathName() + " cannot be made";
        return;
    }

    if (::mount ("z9test", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                 sizeOption (size).toRawUTF8()) != 0)
    {
        error = lastError ("mounting a tmpfs");
        return;
    }

    mounted = true;
}

ScopedTmpfs::~ScopedTmpfs()
{
    if (mounted)
        ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);

    // A thread that this one started meanwhile shares its file-system state,
    // and then no namespace can be entered: the thread stays in its own, which
    // without the tmpfs shows what the original shows (only mounts made
    // later elsewhere do not reach it).
    if (ownNamespace)
        (void) ::setns (originalNamespace, CLONE_NEWNS);

    if (originalFolder >= 0)
    {
        (void) ::fchdir (originalFolder);
        ::close (originalFolder);
    }

    if (originalNamespace >= 0)
        ::close (originalNamespace);
}

bool ScopedTmpfs::setReadOnly (bool shouldBeReadOnly)
{
    return mounted
        && ::mount ("z9test", folder.getFullPathName().toRawUTF8(), "tmpfs",
                    MS_REMOUNT | MS_NOSUID | MS_NODEV | (shouldBeReadOnly ? MS_RDONLY : 0),
                    sizeOption (size).toRawUTF8()) == 0;
}

juce::int64 ScopedTmpfs::getFreeBytes() const
{
    struct statvfs info {};

    if (! mounted || ::statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

    return (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
}

bool ScopedTmpfs::fillLeaving (juce::int64 bytesLeft, const juce::String& fillerName)
{
    const auto fill = (getFreeBytes() - bytesLeft) / 4096 * 4096;

    if (fill <= 0)
        return fill == 0;

    const auto fd = ::open (folder.getChildFile (fillerName).getFullPathName().toRawUTF8(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

    if (fd < 0)
        return false;

    const auto ok = ::posix_fallocate (fd, 0, (off_t) fill) == 0;
    ::close (fd);
    return ok;
}

} // namespace z9test
