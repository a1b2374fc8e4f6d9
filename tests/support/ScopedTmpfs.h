#pragma once

#include "core/base/JuceIncludes.h"

namespace z9test
{

/**
    A small disk of a test's own: while this object exists, the calling thread
    works in a mount namespace of its own in which a tmpfs of the given size is
    mounted on a folder. The machine and the test process's other threads see
    the folder as it was; threads and processes that this thread starts
    meanwhile see the tmpfs too. The tmpfs goes away when the object is
    destroyed, and the thread returns to the namespace it came from (or, when
    a thread that it started shares its file-system state, stays in its own,
    which then shows the same mounts).

    It takes the rights to make a mount namespace and mount in it (root);
    isMounted() says whether it worked and getError() why not, so that a case
    can skip itself on a machine that does not allow it.

    Only the thread that made it uses and destroys it (the message thread).
*/
class ScopedTmpfs
{
public:
    /** Mounts a tmpfs of `bytes` (rounded up to whole pages) on folder, which
        is made when missing. */
    ScopedTmpfs (const juce::File& folder, juce::int64 bytes);
    ~ScopedTmpfs();

    bool isMounted() const noexcept               { return mounted; }
    const juce::String& getError() const noexcept { return error; }

    /** Makes the tmpfs read-only, or writable again. */
    bool setReadOnly (bool shouldBeReadOnly);

    /** The bytes still free on it. */
    juce::int64 getFreeBytes() const;

    /** Fills it with a file of that name until only about `bytesLeft` are
        free (never less). */
    bool fillLeaving (juce::int64 bytesLeft, const juce::String& fillerName = "filler");

private:
    juce::File folder;
    juce::int64 size = 0;
    int originalNamespace = -1, originalFolder = -1;
    bool ownNamespace = false, mounted = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (ScopedTmpfs)
};

} // namespace z9test

/** Skips the GoogleTest case that made this ScopedTmpfs when it could not be
    mounted, saying why. */
#define Z9_SKIP_WITHOUT_TMPFS(disk) \
    if (! (disk).isMounted()) GTEST_SKIP() << "this machine gives a test no private tmpfs: " << (disk).getError()
