#pragma once

#include "core/base/JuceIncludes.h"
#include "core/base/ScopedOverride.h"

namespace NsZ9m
{

/**
    Where the settings file lives.

    The program keeps its settings where the framework puts a properties file
    with these options: "Z9M.conf" in "VorlixSound/Z9M" of the common
    application-data folder, and a per-user file of the same name for when the
    common one cannot be written.

    Tests point the whole thing at a folder of their own with a ScopedRedirect,
    so that no test ever reads or writes the machine's real settings.
    Message thread only.
*/
class SettingsLocation
{
public:
    /** The storage options of the settings file. */
    static juce::PropertiesFile::Options getOptions();

    /** The settings file shared by all users. */
    static juce::File getCommonFile();

    /** The per-user settings file, used when the common one cannot be written. */
    static juce::File getUserFile();

    /** The maker's folder that holds the common settings file's folder
        ("VorlixSound" in /var on Linux, in the common application-data folder
        on Windows): the place of the program's other files for all users. */
    static juce::File getCommonFolder();

    /** The maker's folder that holds the per-user settings file's folder
        ("~/VorlixSound" on Linux). */
    static juce::File getUserFolder();

    /** Whether this run may read and write the settings for all users: the
        maker's folder, the settings file's folder below it, and the settings
        file. Each of them that exists must be no symbolic link and belong to
        the running user or to root (to root alone, in a run as root), and
        nobody else may write in the folders or the file: another user who
        owns one, may write in one, or put a link at the file's name could
        make the program's writes land where he chooses, or have it read a
        store of his. On failure, the folder or file and why, in words for
        the terminal ("The shared folder /var/VorlixSound is not root's alone
        (others may write in it)", "The shared settings file ... (others may
        write it)"). */
    static juce::Result checkCommonPlace();

    /** Whether the settings for all users are the running user's own: the
        common place passes checkCommonPlace, both folders exist and belong to
        him, and so does the settings file when there is one. Only then are
        both settings files his (a user who runs as root, as a rule). */
    static bool isCommonPlaceOwn();

    /** Makes the per-user place safe to use where it can, and says whether
        the settings may be read from and saved in it: the maker's folder
        ("~/VorlixSound") and the settings file's folder below it follow the
        rule of the shared place. Each that exists must be a folder of the
        running user's own in which nobody else may write; one of his own
        that others may write in (as an earlier version left it under a
        permissive umask) is made his alone at once. A folder of another
        user's, which he may have made while the folder above was open, is
        refused, and so is a link (of anyone's but the user's or root's, or
        one that leads to another user's folder or to one that others may
        write in): the program's files there could be removed or replaced by
        another user, or land where he chooses. Something that is no folder
        at all is left to the save, which cannot make its folder there.
        On failure, the folder and why, in words for the terminal ("The
        folder /home/ann/VorlixSound/Z9M is not yours alone (another user
        owns it)"). */
    static juce::Result secureUserPlace();

    /** Whether the settings may be read from what is at the per-user file's
        name: nothing, or a file or link of the running user's own or root's.
        One of another user's, which a folder left open to others by an
        earlier version may hold, is not read; the next save replaces it. */
    static bool mayReadUserFile();

    /** Makes the settings file's common folder and the maker's folder above
        it where they are missing, each 0755 whatever the umask: readable by
        every user, writable by their owner alone. True when the settings
        file's folder exists afterwards. */
    static bool createCommonFolders();

    /** The same for the per-user folders ("~/VorlixSound/Z9M"), which are the
        user's alone: made 0755 whatever the umask, and, when an earlier
        version left them writable by others, no longer so (OwnFolder::tighten).
        True when the settings file's folder exists afterwards. */
    static bool createUserFolders();

    //==============================================================================
    /** While this exists, the common file lives under folder/common and the
        per-user file under folder/user. Redirects nest; the innermost wins. */
    class ScopedRedirect : private ScopedOverride<juce::File>
    {
    public:
        explicit ScopedRedirect (const juce::File& folder);
    };

private:
    static juce::File fileUnder (const juce::File& base, bool common);
    static juce::File makerFolderOf (const juce::File& settingsFile);
};

} // namespace NsZ9m
