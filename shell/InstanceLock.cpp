/*
 * Takes an exclusive flock on the lock file without waiting. The descriptor stays open for the
 * object's life, so the lock lasts until destruction or the end of the process.
 */
#include "shell/InstanceLock.h"
#include "core/base/OwnFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock (const juce::File& lockFile)
{
    lockFile.getParentDirectory().createDirectory();

    fd = open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return;

    int result;

    // A signal interrupting flock retries rather than counting as a failure.
    do
        result = flock (fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    if (result != 0)
    {
        // Only EWOULDBLOCK means another holder; other errors leave the start free to run without
        // a lock.
        heldElsewhere = (errno == EWOULDBLOCK);
        close (fd);
        fd = -1;
    }
}

InstanceLock::~InstanceLock()
{
    if (fd >= 0)
        close (fd);
}

juce::File InstanceLock::getDefaultFile()
{
    const auto name = juce::String ("Z9-M Ostrik.lock");
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (juce::File::isAbsolutePath (runtime) && NsZ9m::OwnFolder::isOwn (juce::File (runtime)))
        return juce::File (runtime).getChildFile (name);

    return juce::File ("~/.cache").getChildFile (name);
}
