#include "core/base/OwnFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NsZ9m
{

juce::String OwnFolder::whyNotOwn (const juce::File& folder)
{
    struct stat info {};

    if (folder == juce::File() || lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return "it does not exist";

    if (S_ISLNK (info.st_mode))
        return "it is a symbolic link";

    if (! S_ISDIR (info.st_mode))
        return "it is not a folder";

    if (info.st_uid != geteuid())
        return "another user owns it";

    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write in it";

    return {};
}

bool OwnFolder::isOwn (const juce::File& folder)
{
    return whyNotOwn (folder).isEmpty();
}

bool OwnFolder::create (const juce::File& folder, mode_t mode)
{
    if (folder == juce::File())
        return false;

    if (folder.isDirectory())
        return true;

    const auto parent = folder.getParentDirectory();

    if (parent == folder || ! create (parent, mode))
        return false;

    const auto path = folder.getFullPathName();

    if (mkdir (path.toRawUTF8(), mode) != 0)
        return errno == EEXIST && folder.isDirectory();

    // The umask may have taken bits away. The mode is set on the folder just
    // made, never on whatever a link put in its place would point to.
    const auto fd = open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return false;

    const auto changed = fchmod (fd, mode) == 0;
    close (fd);
    return changed;
}

bool OwnFolder::tighten (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    // The mode is changed on the folder opened, never through a link, and
    // only when the opened folder is the user's own.
    const auto fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info {};
    auto own = fstat (fd, &info) == 0 && info.st_uid == geteuid();

    if (own && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        own = fchmod (fd, info.st_mode & 07777 & ~(mode_t) (S_IWGRP | S_IWOTH)) == 0;

    close (fd);
    return own && isOwn (folder);
}

} // namespace NsZ9m
