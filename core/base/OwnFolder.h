#pragma once

#include "core/base/JuceIncludes.h"
#include <sys/types.h>

namespace NsZ9m
{

/**
    The rule for a folder that the program trusts with its files on behalf of
    the user it runs as: a real folder (not a symbolic link), owned by that
    user, in which nobody else may write. In any other folder another user
    could put a link or a file of his own where the program is about to write
    or read.

    Also makes folders with exactly the permissions asked for, whatever the
    process's umask, so that a folder the program makes for all users is
    never left writable by all of them.

    Any thread.
*/
class OwnFolder
{
public:
    /** True when the folder is one of the running user's alone, as above. */
    static bool isOwn (const juce::File& folder);

    /** Why the folder is not one of the running user's alone ("another user
        owns it", "others may write in it"...), or an empty text when it is. */
    static juce::String whyNotOwn (const juce::File& folder);

    /** Makes the folder and every missing folder above it, each with exactly
        the permissions `mode` (the umask takes nothing away); folders that
        exist already keep theirs. True when the folder exists afterwards. */
    static bool create (const juce::File& folder, mode_t mode);

    /** When the folder is a real folder of the running user's own in which
        others may write (as a folder made under a permissive umask by an
        earlier version is), takes their write permission away, so that it is
        one of the user's alone again. A link, another user's folder or a
        missing one is left as it is. True when the folder is the user's alone
        afterwards (isOwn). */
    static bool tighten (const juce::File& folder);
};

} // namespace NsZ9m
