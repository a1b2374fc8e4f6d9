#include "core/base/OwnEnvironment.h"
#include "core/base/Utf8Text.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NsZ9m
{

namespace
{
    /** "$NAME (value)", or "$NAME" alone for an empty value. */
    juce::String named (const char* name, const juce::String& value)
    {
        return "$" + juce::String (name) + (value.isEmpty() ? juce::String() : " (" + value + ")");
    }

    juce::String notOwnLine (const char* name, const juce::String& value, const juce::String& why)
    {
        return named (name, value) + " is not your own folder (" + why + ")";
    }

    /** A variable's value as text for the line, and why it is not the user's
        own folder: a value that is not strict UTF-8 names no folder that the
        program could use (nor one that it could safely hand the framework). */
    juce::String whyValueIsNotOwn (const char* value, uid_t user, bool mayBeMissing, juce::String& text)
    {
        const auto decoded = Utf8Text::decode (value);
        text = decoded.has_value() ? *decoded : Utf8Text::toDisplayText (value);

        return decoded.has_value() ? OwnEnvironment::whyNotOwn (text, user, mayBeMissing)
                                   : juce::String ("it is not valid UTF-8 text");
    }

    /** Whether the absolute path leads to a sticky folder of root's, as /tmp
        and /var/tmp are: every user may make files in it, and the kernel
        keeps each user's files from the others (only their owner removes or
        renames them; with fs.protected_symlinks and fs.protected_regular a
        link or file that another user planted there is not followed or
        opened for writing). */
    bool isSharedTemporaryFolder (const juce::String& path)
    {
        struct stat info {};

        return path.startsWithChar ('/') && stat (path.toRawUTF8(), &info) == 0
                && S_ISDIR (info.st_mode) && info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0;
    }
}

juce::String OwnEnvironment::whyNotOwn (const juce::String& path, uid_t user, bool mayBeMissing)
{
    if (path.isEmpty())
        return "it is empty";

    if (! path.startsWithChar ('/'))
        return "it is not an absolute path";

    struct stat info {};

    if (stat (path.toRawUTF8(), &info) != 0)
    {
        if (! mayBeMissing || (errno != ENOENT && errno != ENOTDIR))
            return errno == ENOENT || errno == ENOTDIR ? "it does not exist" : "it cannot be reached";

        // Judged by the folder it would be made in. "/" always exists.
        auto above = juce::File (path).getParentDirectory();

        while (stat (above.getFullPathName().toRawUTF8(), &info) != 0 && above.getParentDirectory() != above)
            above = above.getParentDirectory();

        if (! S_ISDIR (info.st_mode))
            return "it does not exist, and " + above.getFullPathName() + " is not a folder";

        if (info.st_uid != user)
            return "it does not exist, and another user owns " + above.getFullPathName();

        return {};
    }

    if (! S_ISDIR (info.st_mode))
        return "it is not a folder";

    if (info.st_uid != user)
    {
        struct stat link {};
        const auto isLink = lstat (path.toRawUTF8(), &link) == 0 && S_ISLNK (link.st_mode);
        return isLink ? "it is a link to another user's folder" : "another user owns it";
    }

    return {};
}

std::vector<OwnEnvironment::Change> OwnEnvironment::findChanges (const std::function<const char* (const char*)>& lookUp,
                                                                 const Account& account)
{
    std::vector<Change> changes;

    // The home.
    {
        const auto* value = lookUp ("HOME");
        juce::String text;
        const auto why = value != nullptr ? whyValueIsNotOwn (value, account.uid, false, text) : juce::String();

        if (value == nullptr || why.isNotEmpty())
        {
            const auto opening = value != nullptr ? notOwnLine ("HOME", text, why) : juce::String ("$HOME is not set");
            const auto whyNotAccounts = account.home.has_value() ? whyNotOwn (*account.home, account.uid) : juce::String();

            if (account.home.has_value() && whyNotAccounts.isEmpty())
                changes.push_back ({ "HOME", *account.home,
                                     opening + ": this run uses your account's home " + *account.home
                                         + (value != nullptr ? " instead." : ".") });
            else
                changes.push_back ({ "HOME", juce::String ("/"),
                                     opening + (account.home.has_value()
                                                    ? ", nor is your account's home " + *account.home + " (" + whyNotAccounts + ")"
                                                    : juce::String (", and your account has no home in the user database"))
                                         + ": this run uses / instead." });
        }
    }

    // The login session's runtime folder.
    if (const auto* value = lookUp ("XDG_RUNTIME_DIR"))
    {
        juce::String text;
        const auto why = whyValueIsNotOwn (value, account.uid, false, text);

        if (why.isNotEmpty())
        {
            const auto accounts = account.runtimeFolders.getChildFile (juce::String ((juce::int64) account.uid)).getFullPathName();

            if (whyNotOwn (accounts, account.uid).isEmpty())
                changes.push_back ({ "XDG_RUNTIME_DIR", accounts,
                                     notOwnLine ("XDG_RUNTIME_DIR", text, why) + ": this run uses " + accounts + " instead." });
            else
                changes.push_back ({ "XDG_RUNTIME_DIR", std::nullopt,
                                     notOwnLine ("XDG_RUNTIME_DIR", text, why) + ": this run has no runtime folder." });
        }
    }

    // The base folders, which default to folders in the home.
    for (const auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
    {
        if (const auto* value = lookUp (name))
        {
            juce::String text;
            const auto why = whyValueIsNotOwn (value, account.uid, true, text);

            if (why.isNotEmpty())
                changes.push_back ({ name, std::nullopt,
                                     notOwnLine (name, text, why) + ": this run uses the one in its home instead." });
        }
    }

    // The temporary folder, which is /tmp when none is set.
    if (const auto* value = lookUp ("TMPDIR"))
    {
        juce::String text;
        const auto why = whyValueIsNotOwn (value, account.uid, false, text);

        if (why.isNotEmpty() && ! (Utf8Text::decode (value).has_value() && isSharedTemporaryFolder (text)))
            changes.push_back ({ "TMPDIR", std::nullopt,
                                 notOwnLine ("TMPDIR", text, why) + ": this run uses /tmp instead." });
    }

    return changes;
}

OwnEnvironment::Account OwnEnvironment::getRunningAccount()
{
    Account account;
    account.uid = geteuid();

    const auto suggested = sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer ((size_t) (suggested > 0 ? suggested : 16384));
    passwd entry {};
    passwd* found = nullptr;
    int error;

    while ((error = getpwuid_r (account.uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < ((size_t) 1 << 20))
        buffer.resize (buffer.size() * 2);

    // A home that is not valid text cannot be named to the framework.
    if (error == 0 && found != nullptr)
        if (auto home = Utf8Text::decode (found->pw_dir))
            account.home = *home;

    return account;
}

juce::String OwnEnvironment::makeOwn()
{
    const auto changes = findChanges ([] (const char* name) { return static_cast<const char*> (std::getenv (name)); },
                                      getRunningAccount());
    juce::StringArray lines;

    for (const auto& change : changes)
    {
        if (change.value.has_value())
            setenv (change.name.toRawUTF8(), change.value->toRawUTF8(), 1);
        else
            unsetenv (change.name.toRawUTF8());

        lines.add (change.line);
    }

    return lines.joinIntoString (" ");
}

} // namespace NsZ9m
