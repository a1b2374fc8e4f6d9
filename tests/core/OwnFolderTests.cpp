/*
 * Tests OwnFolder::create, which makes a folder and its missing parents with exactly the mode
 * asked for and leaves existing folders alone, and tests isOwn and whyNotOwn, which accept only a
 * real folder of the user's that nobody else may write in. Each test works in its own TempFolder.
 */
#include "core/base/OwnFolder.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using NsZ9m::OwnFolder;

namespace
{
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        // lstat reports a link itself rather than its target; the mask keeps the permission,
        // setuid, setgid and sticky bits.
        lstat (f.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    }
}

TEST (OwnFolder, MadeFoldersHaveTheModeAskedForWhateverTheUmask)
{
    z9test::TempFolder temp;
    const auto deepest = temp.get().getChildFile ("maker/product");

    // With umask 0 nothing is masked, so 0755 can only come from create itself; the old umask is
    // restored at once.
    const auto previous = umask (0);
    const auto made = OwnFolder::create (deepest, 0755);
    umask (previous);

    ASSERT_TRUE (made);
    EXPECT_EQ (modeOf (deepest), 0755u);
    // The parent "maker" was made by the same call and must have the same mode.
    EXPECT_EQ (modeOf (deepest.getParentDirectory()), 0755u);

    // A folder that exists keeps its mode.
    ASSERT_EQ (chmod (deepest.getFullPathName().toRawUTF8(), 0700), 0);
    EXPECT_TRUE (OwnFolder::create (deepest, 0755));
    EXPECT_EQ (modeOf (deepest), 0700u);

    // Nothing can be made below a plain file.
    const auto file = temp.get().getChildFile ("plain");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_FALSE (OwnFolder::create (file.getChildFile ("below"), 0755));
}

TEST (OwnFolder, OnlyARealFolderOfTheUsersAloneIsOwn)
{
    z9test::TempFolder temp;
    const auto own = temp.get().getChildFile ("own");
    ASSERT_TRUE (OwnFolder::create (own, 0755));
    EXPECT_TRUE (OwnFolder::isOwn (own));

    const auto link = temp.get().getChildFile ("link");
    ASSERT_EQ (symlink (own.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto file = temp.get().getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto shared = temp.get().getChildFile ("shared");
    // 0775 lets the group write, which is enough to fail as "others may write in it".
    ASSERT_TRUE (OwnFolder::create (shared, 0775));

    EXPECT_EQ (OwnFolder::whyNotOwn (link), "it is a symbolic link");
    EXPECT_EQ (OwnFolder::whyNotOwn (file), "it is not a folder");
    EXPECT_EQ (OwnFolder::whyNotOwn (shared), "others may write in it");
    EXPECT_EQ (OwnFolder::whyNotOwn (temp.get().getChildFile ("missing")), "it does not exist");

    // Only root can give a folder to another uid.
    if (geteuid() == 0)
    {
        const auto others = temp.get().getChildFile ("others");
        ASSERT_TRUE (OwnFolder::create (others, 0755));
        ASSERT_EQ (chown (others.getFullPathName().toRawUTF8(), 12345, 12345), 0);
        EXPECT_EQ (OwnFolder::whyNotOwn (others), "another user owns it");
    }
}
