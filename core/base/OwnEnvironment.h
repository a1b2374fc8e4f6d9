#pragma once

#include "core/base/JuceIncludes.h"
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace NsZ9m
{

/**
    The folders that the environment names for the running user's own files:
    his home ($HOME), his login session's runtime folder ($XDG_RUNTIME_DIR),
    the base folders that programs keep his settings, data, state and cache
    in ($XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_STATE_HOME, $XDG_CACHE_HOME)
    and the temporary folder ($TMPDIR).

    A run takes such a folder only when it is the running user's own. Root
    started with another user's environment, as `sudo -E` leaves it, would
    otherwise make and replace files of root's in that user's home (the
    settings, the single-instance lock, the upgrader's folder, a firmware
    download in the temporary folder), and so would the processes that the
    framework starts with the same environment (gsettings writes in the
    runtime folder). The temporary folder may also be a shared one: a sticky
    folder of root's, as /tmp and /var/tmp are, in which the kernel keeps
    each user's files from the others.

    A folder is the user's own when it exists, is named by an absolute path
    and belongs to the running (effective) user, as what the run makes there
    will; a link is judged by the folder it leads to. Whether others may write
    in it is not looked at here: the program's own folders below it are
    checked on their own (OwnFolder).

    Any thread, but makeOwn, which changes the process's environment.
*/
class OwnEnvironment
{
public:
    /** Why the folder at that path is not the user's own, in words for the
        terminal ("it is empty", "it is not an absolute path", "it does not
        exist", "it is not a folder", "another user owns it", "it is a link to
        another user's folder"), or an empty text when it is. With
        mayBeMissing, a folder that does not exist yet is judged by the
        nearest folder above it that does, in which it would be made. */
    static juce::String whyNotOwn (const juce::String& path, uid_t user, bool mayBeMissing = false);

    /** The account that a run is for. */
    struct Account
    {
        uid_t uid = 0;                        ///< the running (effective) user
        std::optional<juce::String> home;     ///< his home in the user database; none without an entry
        juce::File runtimeFolders { "/run/user" };   ///< the login sessions' runtime folders, one per uid
    };

    /** One variable of the environment that a run replaces. */
    struct Change
    {
        juce::String name;                    ///< "HOME", "XDG_RUNTIME_DIR", ...
        std::optional<juce::String> value;    ///< what it becomes; none: it is removed
        juce::String line;                    ///< what was replaced and why, in words for the terminal
    };

    /** What must change so that every folder the environment names for the
        account's files is his own, from the variables that lookUp gives
        (null: not set):
        - $HOME, when it is not his own (or not set), becomes the account's
          home when that is his own, else "/", in which nobody but root may
          write;
        - $XDG_RUNTIME_DIR, when it is set and not his own, becomes the
          account's runtime folder (runtimeFolders/<uid>) when that is his
          own, and is removed otherwise (the run has no runtime folder);
        - each XDG base folder that is set and not his own (one that does not
          exist yet counts as his when the folder it would be made in is
          his) is removed, so that the one in the home is used;
        - $TMPDIR, when it is set and neither his own nor a sticky folder of
          root's (a link judged by the folder it leads to), is removed, so
          that /tmp is used.
        Nothing else changes: an unset runtime, base or temporary folder
        stays unset. */
    static std::vector<Change> findChanges (const std::function<const char* (const char*)>& lookUp,
                                            const Account& account);

    /** The account of the running (effective) user, from the user database. */
    static Account getRunningAccount();

    /** Makes this process's environment name only folders of the running
        user's own (findChanges on the running account), and returns one line
        for the terminal that says what was replaced and why, or an empty text
        when nothing was. Call at the very start of main, while no other
        thread runs, before the framework or any child process reads the
        environment. */
    static juce::String makeOwn();
};

} // namespace NsZ9m
