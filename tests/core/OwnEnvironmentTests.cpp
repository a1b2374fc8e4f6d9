/*
 * Tests how OwnEnvironment decides whether a path is the running user's own folder, and which
 * environment variables it replaces or removes. Each test builds a scratch tree with Folders,
 * turns "@name" placeholders into real paths, and serves the values through an Environment map
 * whose lookUp closure stands in for the process environment. It then compares whyNotOwn or
 * findChanges output as text. Cases marked needsAnotherUser are skipped unless the test runs as
 * root, because only then are "others" and "othersSticky" handed to anotherUser.
 */
#include "core/base/OwnEnvironment.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using NsZ9m::OwnEnvironment;

namespace
{
    // The uid that gets "others" and "othersSticky" under root, and the account uid in
    // forAnotherUser cases; it only has to differ from the tester's effective uid.
    constexpr uid_t anotherUser = 12345;

    /** Real folders of the user's own and of another user's, links to them,
        a file, and sticky folders that everyone may write in (the user's
        own, root's when the test runs as root, and another user's), in a
        scratch folder; "@name" in a path stands for the scratch folder's item
        of that name. */
    struct Folders
    {
        // Each target is made before the links to it and before chmod or chown touch it, so every
        // link points at a real folder.
        Folders()
        {
            // The .local child gives "@own/.local/state/x" an existing folder two levels up, so
            // the may-be-missing case is judged by a folder of the user's own.
            own.createDirectory();
            (temp / "own/.local").createDirectory();
            others.createDirectory();
            (temp / "file").replaceWithText ("x");
            symlink (own.getFullPathName().toRawUTF8(), (temp / "linkToOwn").getFullPathName().toRawUTF8());
            symlink (others.getFullPathName().toRawUTF8(), (temp / "linkToOthers").getFullPathName().toRawUTF8());

            for (auto* name : { "sticky", "othersSticky" })
            {
                (temp / name).createDirectory();
                // 01777 adds the sticky bit to read, write and search for everyone; chmod sets it
                // exactly, whatever the umask.
                chmod ((temp / name).getFullPathName().toRawUTF8(), 01777);
            }

            // Used by the TMPDIR case where a link to a sticky folder of root's must still be
            // accepted for a user who is not root.
            symlink ((temp / "sticky").getFullPathName().toRawUTF8(), (temp / "linkToSticky").getFullPathName().toRawUTF8());

            // Without root, both folders stay the tester's own, which is why cases needing another
            // user are skipped in that case.
            if (geteuid() == 0)
                for (auto* name : { "others", "othersSticky" })
                    chown ((temp / name).getFullPathName().toRawUTF8(), anotherUser, anotherUser);
        }

        // Only a leading '@' is expanded, and the rest of the text is kept, so "@own/.cache"
        // becomes <scratch>/own/.cache; "", "relative/home" and absolute paths pass through
        // unchanged.
        juce::String path (const juce::String& text) const
        {
            return text.startsWithChar ('@') ? (temp / text.substring (1)).getFullPathName() : text;
        }

        z9test::TempFolder temp;
        // Only these two are reached by name; the links, the file and the sticky folders are
        // reached through path().
        juce::File own = temp / "own", others = temp / "others";
    };

    // True when nothing could be chowned, so expectations about another user's folder would not
    // hold.
    bool othersNeedRoot()   { return geteuid() != 0; }
}

//==============================================================================
struct WhyNotOwnCase
{
    const char* path;
    // True when a folder not made yet is judged by the folder it would be made in, as the table's
    // inner comment says.
    bool mayBeMissing;
    const char* why;        // "@" for the path of the scratch folder's item
    // Skipped unless the test runs as root.
    bool needsAnotherUser;
};

TEST (OwnEnvironment, OnlyAnExistingFolderOfTheUsersOwnIsHisAsItIsReached)
{
    Folders folders;

    // "@own/.cache" appears twice: without mayBeMissing it fails as missing, and with it it passes
    // because @own exists and is the tester's.
    const WhyNotOwnCase cases[] = {
        { "@own",                  false, "",                                              false },
        { "@linkToOwn",            false, "",                                              false },
        { "@others",               false, "another user owns it",                          true },
        { "@linkToOthers",         false, "it is a link to another user's folder",         true },
        { "@missing",              false, "it does not exist",                             false },
        { "@own/.cache",           false, "it does not exist",                             false },
        { "@file",                 false, "it is not a folder",                            false },
        { "relative/home",         false, "it is not an absolute path",                    false },
        { "",                      false, "it is empty",                                   false },
        // A base folder that nothing has needed yet: judged by the folder it
        // would be made in.
        { "@own/.cache",           true,  "",                                              false },
        { "@own/.local/state/x",   true,  "",                                              false },
        { "@others/.cache",        true,  "it does not exist, and another user owns @others", true },
        { "@linkToOthers/.cache",  true,  "it does not exist, and another user owns @linkToOthers", true },
        { "@file/.cache",          true,  "it does not exist, and @file is not a folder",  false },
        { "@others",               true,  "another user owns it",                          true },
        { "relative",              true,  "it is not an absolute path",                    false },
        { "",                      true,  "it is empty",                                   false },
    };

    for (const auto& c : cases)
    {
        // The label includes the mayBeMissing flag, because the same path appears in more than one
        // case.
        SCOPED_TRACE (juce::String (c.path) + (c.mayBeMissing ? " (may be missing)" : ""));

        if (c.needsAnotherUser && othersNeedRoot())
            continue;

        auto why = juce::String (c.why);

        // Expected reasons name parents by "@" name, while whyNotOwn reports full paths, so these
        // are swapped in before comparing.
        for (auto* name : { "@linkToOthers", "@others", "@file" })
            why = why.replace (name, folders.path (name));

        // Judging against geteuid() keeps the table valid both for root and for other users.
        EXPECT_EQ (OwnEnvironment::whyNotOwn (folders.path (c.path), geteuid(), c.mayBeMissing), why);
    }
}

//==============================================================================
namespace
{
    // Stands in for a getenv-style lookup: an absent name gives nullptr, while a name set to ""
    // gives a pointer to empty text, so unset and empty stay distinct.
    struct Environment
    {
        std::map<std::string, std::string> values;

        // The closure captures this, so the Environment must outlive every call made through it,
        // as it does within each test.
        std::function<const char* (const char*)> lookUp() const
        {
            return [this] (const char* name) -> const char*
            {
                auto found = values.find (name);
                return found != values.end() ? found->second.c_str() : nullptr;
            };
        }
    };

    /** The changes as "NAME=value" or "NAME unset", in order. */
    juce::StringArray summary (const std::vector<OwnEnvironment::Change>& changes)
    {
        juce::StringArray result;

        // A Change without a value means the variable is removed rather than replaced.
        for (const auto& c : changes)
            result.add (c.value.has_value() ? c.name + "=" + *c.value : c.name + " unset");

        return result;
    }
}

struct ChangesCase
{
    const char* name;
    std::map<std::string, std::string> environment;   // values may hold "@item"
    const char* accountHome;                          // null: no entry in the user database
    bool ownRuntimeFolder;                            // runtimeFolders/<uid> exists and is the user's
    std::vector<const char*> changes;                 // "NAME=value" or "NAME unset", "@item" allowed
    bool needsAnotherUser;
    bool forAnotherUser = false;                      // the account is that user's (root's folders are not his)
};

TEST (OwnEnvironment, FoldersThatAreNotTheUsersOwnAreReplacedByHisAccountsOrRemoved)
{
    Folders folders;

    // An empty changes list means the environment is left as it is. In forAnotherUser cases the
    // scratch folders belong to root, not to the account, so /tmp and the sticky link are kept
    // while "@own" (root's, not sticky) is unset.
    const ChangesCase cases[] = {
        { "all his own",
          { { "HOME", "@own" }, { "XDG_RUNTIME_DIR", "@own" }, { "XDG_CACHE_HOME", "@own/.cache" } },
          "@own", true, {}, false },
        { "another user's home and runtime folder, as sudo -E leaves them",
          { { "HOME", "@others" }, { "XDG_RUNTIME_DIR", "@others" } },
          "@own", true, { "HOME=@own", "XDG_RUNTIME_DIR=@run/<uid>" }, true },
        { "links to another user's folders, and no runtime folder of his own",
          { { "HOME", "@linkToOthers" }, { "XDG_RUNTIME_DIR", "@linkToOthers" } },
          "@own", false, { "HOME=@own", "XDG_RUNTIME_DIR unset" }, true },
        { "an account's home that is not his either",
          { { "HOME", "@others" } },
          "@others", true, { "HOME=/" }, true },
        { "a missing account's home, as nobody's",
          { { "HOME", "@missing" }, { "XDG_RUNTIME_DIR", "@missing" } },
          "@nonexistent", true, { "HOME=/", "XDG_RUNTIME_DIR=@run/<uid>" }, false },
        { "no entry in the user database",
          { { "HOME", "" } },
          nullptr, true, { "HOME=/" }, false },
        { "relative, empty and unset values",
          { { "HOME", "home" }, { "XDG_RUNTIME_DIR", "" }, { "XDG_CONFIG_HOME", "config" } },
          "@own", true, { "HOME=@own", "XDG_RUNTIME_DIR=@run/<uid>", "XDG_CONFIG_HOME unset" }, false },
        { "no HOME at all; no runtime folder stays none",
          {},
          "@own", true, { "HOME=@own" }, false },
        { "base folders in another user's home, and one of his own not made yet",
          { { "HOME", "@own" }, { "XDG_CONFIG_HOME", "@own/.config" }, { "XDG_DATA_HOME", "@linkToOthers/.local/share" },
            { "XDG_STATE_HOME", "@others/.local/state" }, { "XDG_CACHE_HOME", "@others" } },
          "@own", true, { "XDG_DATA_HOME unset", "XDG_STATE_HOME unset", "XDG_CACHE_HOME unset" }, true },
        // The temporary folder: his own, or a sticky one of root's, in which
        // the kernel keeps each user's files from the others.
        { "the shared temporary folder",
          { { "HOME", "@own" }, { "TMPDIR", "/tmp" } },
          "@own", true, {}, false },
        { "the shared temporary folder, for a user who is not root",
          { { "HOME", "@others" }, { "TMPDIR", "/tmp" } },
          "@others", false, {}, true, true },
        { "a link to a sticky folder of root's, for a user who is not root",
          { { "HOME", "@others" }, { "TMPDIR", "@linkToSticky" } },
          "@others", false, {}, true, true },
        { "a temporary folder of his own",
          { { "HOME", "@own" }, { "TMPDIR", "@linkToOwn" } },
          "@own", true, {}, false },
        { "another user's temporary folder, as sudo -E leaves it",
          { { "HOME", "@own" }, { "TMPDIR", "@linkToOthers" } },
          "@own", true, { "TMPDIR unset" }, true },
        { "a sticky folder of another user's",
          { { "HOME", "@own" }, { "TMPDIR", "@othersSticky" } },
          "@own", true, { "TMPDIR unset" }, true },
        { "a folder of root's that is not sticky, for a user who is not root",
          { { "HOME", "@others" }, { "TMPDIR", "@own" } },
          "@others", false, { "TMPDIR unset" }, true, true },
        { "a missing temporary folder",
          { { "HOME", "@own" }, { "TMPDIR", "@missing" } },
          "@own", true, { "TMPDIR unset" }, false },
        { "a relative temporary folder, even one that leads to /tmp from the working folder",
          { { "HOME", "@own" }, { "TMPDIR", "../../../../../../../../../../../../../../../../tmp" } },
          "@own", true, { "TMPDIR unset" }, false },
        { "an empty temporary folder",
          { { "HOME", "@own" }, { "TMPDIR", "" } },
          "@own", true, { "TMPDIR unset" }, false },
        // "|" is an overlong slash, which a lenient decoding reads as "/" and
        // sizes as one byte, then copies as two (past the end of its buffer)
        { "values that are not valid UTF-8 text name no folder",
          { { "HOME", "@own||||||||." }, { "XDG_RUNTIME_DIR", "@own||||||||." }, { "TMPDIR", "/tmp||||||||." } },
          "@own", true, { "HOME=@own", "XDG_RUNTIME_DIR=@run/<uid>", "TMPDIR unset" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.needsAnotherUser && othersNeedRoot())
            continue;

        // Each case gets a fresh runtimeFolders, so a runtime folder made for one case cannot
        // satisfy the next.
        z9test::TempFolder run;
        OwnEnvironment::Account account;
        account.uid = c.forAnotherUser ? anotherUser : geteuid();
        account.runtimeFolders = run.get();
        // The runtime folder is runtimeFolders/<uid>; for example, uid 0 gives <run>/0.
        const auto runtimeFolder = run / juce::String ((juce::int64) account.uid);

        // Without it, the expected change for a foreign XDG_RUNTIME_DIR is "unset" rather than a
        // replacement.
        if (c.ownRuntimeFolder)
            ASSERT_TRUE (runtimeFolder.createDirectory());

        // Leaving home empty models a uid with no entry in the user database.
        if (c.accountHome != nullptr)
            account.home = folders.path (c.accountHome);

        // Swaps "@run/<uid>" first, then expands only the first '@' and keeps the text before it,
        // so "HOME=@own" becomes "HOME=<scratch>/own".
        const auto expand = [&] (juce::String text)
        {
            text = text.replace ("@run/<uid>", runtimeFolder.getFullPathName());
            const auto at = text.indexOfChar ('@');
            return at < 0 ? text : text.substring (0, at) + folders.path (text.substring (at));
        };

        Environment environment;

        for (const auto& [name, value] : c.environment)
        {
            auto bytes = expand (value).toStdString();

            // Each '|' becomes the two bytes described in the table's comment; the replacement
            // holds no '|', so the search from the start ends once all are gone, and
            // "@own||||||||." ends with eight such pairs.
            for (auto at = bytes.find ('|'); at != std::string::npos; at = bytes.find ('|'))
                bytes.replace (at, 1, "\xc0\xaf");

            environment.values[name] = bytes;
        }

        juce::StringArray expected;

        for (auto* change : c.changes)
            expected.add (expand (change));

        // findChanges sees only the lookup and the account, so each case controls all of its
        // input.
        const auto changes = OwnEnvironment::findChanges (environment.lookUp(), account);
        EXPECT_EQ (summary (changes), expected);

        // Every message must begin with "$NAME", which ties the text to the variable it reports.
        for (const auto& change : changes)
            EXPECT_TRUE (change.line.startsWith ("$" + change.name)) << change.line;
    }
}

// What the terminal is told, word for word, for root run as sudo -E leaves it
// and for a user whose account has no home.
TEST (OwnEnvironment, EachReplacementSaysWhatWasReplacedAndWhy)
{
    Folders folders;

    if (othersNeedRoot())
        GTEST_SKIP() << "another user's folder needs root";

    z9test::TempFolder run;
    OwnEnvironment::Account account;
    account.uid = geteuid();
    account.home = folders.own.getFullPathName();
    account.runtimeFolders = run.get();
    const auto runtimeFolder = run / juce::String ((juce::int64) account.uid);
    ASSERT_TRUE (runtimeFolder.createDirectory());

    Environment environment;
    // HOME and TMPDIR name another user's folder, XDG_RUNTIME_DIR a link to it, and XDG_CACHE_HOME
    // a missing folder under it, giving one change of each kind, in the order checked below.
    environment.values["HOME"] = folders.path ("@others").toStdString();
    environment.values["XDG_RUNTIME_DIR"] = folders.path ("@linkToOthers").toStdString();
    environment.values["XDG_CACHE_HOME"] = folders.path ("@others/.cache").toStdString();
    environment.values["TMPDIR"] = folders.path ("@others").toStdString();

    auto changes = OwnEnvironment::findChanges (environment.lookUp(), account);
    ASSERT_EQ (changes.size(), 4u);
    EXPECT_EQ (changes[0].line, "$HOME (" + folders.others.getFullPathName() + ") is not your own folder (another user owns it): "
                                "this run uses your account's home " + folders.own.getFullPathName() + " instead.");
    EXPECT_EQ (changes[1].line, "$XDG_RUNTIME_DIR (" + folders.path ("@linkToOthers") + ") is not your own folder "
                                "(it is a link to another user's folder): this run uses " + runtimeFolder.getFullPathName() + " instead.");
    EXPECT_EQ (changes[2].line, "$XDG_CACHE_HOME (" + folders.path ("@others/.cache") + ") is not your own folder "
                                "(it does not exist, and another user owns " + folders.others.getFullPathName() + "): "
                                "this run uses the one in its home instead.");
    EXPECT_EQ (changes[3].line, "$TMPDIR (" + folders.others.getFullPathName() + ") is not your own folder (another user owns it): "
                                "this run uses /tmp instead.");

    // With no runtime folder and a missing account home, HOME falls back to / and XDG_RUNTIME_DIR
    // is removed with no replacement, as the second pair of messages shows.
    ASSERT_TRUE (runtimeFolder.deleteRecursively());
    account.home = folders.path ("@nonexistent");
    changes = OwnEnvironment::findChanges (environment.lookUp(), account);
    ASSERT_EQ (changes.size(), 4u);
    EXPECT_EQ (changes[0].line, "$HOME (" + folders.others.getFullPathName() + ") is not your own folder (another user owns it), "
                                "nor is your account's home " + folders.path ("@nonexistent") + " (it does not exist): "
                                "this run uses / instead.");
    EXPECT_EQ (changes[1].line, "$XDG_RUNTIME_DIR (" + folders.path ("@linkToOthers") + ") is not your own folder "
                                "(it is a link to another user's folder): this run has no runtime folder.");

    // With neither a HOME value nor an account home, the first message takes its third form; the
    // later changes are not rechecked.
    environment.values.erase ("HOME");
    account.home.reset();
    changes = OwnEnvironment::findChanges (environment.lookUp(), account);
    ASSERT_FALSE (changes.empty());
    EXPECT_EQ (changes[0].line, "$HOME is not set, and your account has no home in the user database: this run uses / instead.");
}

// The running account is the effective user's, with his home as the user
// database gives it.
TEST (OwnEnvironment, TheRunningAccountIsTheEffectiveUsersFromTheUserDatabase)
{
    const auto account = OwnEnvironment::getRunningAccount();
    EXPECT_EQ (account.uid, geteuid());
    // The runtime folders' parent is /run/user, whichever user runs the test.
    EXPECT_EQ (account.runtimeFolders, juce::File ("/run/user"));

    // getpwuid gives null when the uid has no entry, and then the home is not checked.
    if (auto* entry = getpwuid (geteuid()))
    {
        ASSERT_TRUE (account.home.has_value());
        EXPECT_EQ (*account.home, juce::String::fromUTF8 (entry->pw_dir));
    }
}
