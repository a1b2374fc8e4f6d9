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

} // namespace NsZ9m
