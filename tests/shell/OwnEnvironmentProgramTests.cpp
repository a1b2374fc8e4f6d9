#include "core/base/PlatformHelpers.h"
#include "core/files/SettingsStore.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/program/ProgramUnderTest.h"
#include <gtest/gtest.h>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The real program run as root with another user's HOME, XDG_RUNTIME_DIR and
// TMPDIR, as `sudo -E` leaves them, while the shared settings place cannot be
// used: root keeps its files in its own home and runtime folder, takes /tmp as
// its temporary folder, and nothing in the other user's changes.

namespace
{
    constexpr uid_t hisUid = 12345;          // the user whose environment root runs with
    constexpr uid_t sharedPlaceUid = 23456;  // the user who owns the shared folder

    int countOf (const juce::String& text, const juce::String& part)
    {
        int n = 0;

        for (auto i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
            ++n;

        return n;
    }

    /** Everything below a folder and the folder itself, as it is: each name
        with its kind, owner, mode and modification time, a file's bytes and a
        link's target (links are not followed). */
    juce::String stateBelow (const juce::File& folder)
    {
        juce::StringArray lines;

        const auto describe = [&] (const juce::File& f)
        {
            struct stat info {};

            if (lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
                return;

            auto line = f.getRelativePathFrom (folder) + juce::String::formatted (" %o %d:%d %lld.%09ld",
                            (unsigned) info.st_mode, (int) info.st_uid, (int) info.st_gid,
                            (long long) info.st_mtim.tv_sec, (long) info.st_mtim.tv_nsec);

            if (S_ISLNK (info.st_mode))
                line << " -> " << f.getLinkedTarget().getFullPathName();
            else if (S_ISREG (info.st_mode))
                line << " " << juce::String (f.loadFileAsString().hashCode64());

            lines.add (line);
        };

        describe (folder);

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
            describe (entry.getFile());

        lines.sort (false);
        return lines.joinIntoString ("\n");
    }

    bool giveTo (const juce::File& f, uid_t uid)
    {
        return lchown (f.getFullPathName().toRawUTF8(), uid, uid) == 0;
    }

    /** What the other user has in his home before root's run. */
    enum class HisHome
    {
        hisStore,             ///< his own settings in ~/VorlixSound/Z9M
        nothing,              ///< no settings of his yet
        linkToRootsFolder     ///< ~/VorlixSound/Z9M, a link of his to a folder that only root may write
    };

    struct OtherUsersEnvironmentTest : public ::testing::TestWithParam<HisHome>
    {
        void SetUp() override
        {
            if (getuid() != 0)
                GTEST_SKIP() << "running as root with another user's folders needs root";

            if (! z9test::canIsolateProgramRuns())
                GTEST_SKIP() << "this machine does not let a test give the program a mount namespace (unshare)";

            ASSERT_TRUE (display.getName().isNotEmpty()) << "no Xvfb";
            ASSERT_TRUE (mounts.isReady());

            // Root's home as the user database names it: a scratch folder of
            // root's in its place, for the runs alone.
            const auto* entry = getpwuid (0);
            ASSERT_NE (entry, nullptr);
            accountHome = juce::File (juce::String::fromUTF8 (entry->pw_dir));

            if (! accountHome.isDirectory())
                GTEST_SKIP() << "root's home " << accountHome.getFullPathName() << " does not exist here";

            ASSERT_TRUE (rootsHome.createDirectory());
            ASSERT_EQ (chmod (rootsHome.getFullPathName().toRawUTF8(), 0700), 0);
            ASSERT_TRUE (mounts.mountFolderOn (rootsHome, accountHome));

            // The login sessions' runtime folders: a small disk of the runs'
            // own, holding root's.
            if (juce::File ("/run/user").isDirectory())
            {
                ASSERT_TRUE (mounts.mountSmallDisk (juce::File ("/run/user"), 256));
                rootsRuntime = juce::File ("/run/user/0");
                ASSERT_TRUE (mounts.see (rootsRuntime).createDirectory());
                ASSERT_EQ (chmod (mounts.see (rootsRuntime).getFullPathName().toRawUTF8(), 0700), 0);
            }

            // The shared place cannot be used: another user owns it.
            ASSERT_EQ (chown (scratch.getVar().getChildFile ("VorlixSound").getFullPathName().toRawUTF8(),
                              sharedPlaceUid, sharedPlaceUid), 0);

            // Root's own settings, in a form the quit rewrites.
            const auto rootsFile = rootsHome.getChildFile ("VorlixSound/Z9M/Z9M.conf");
            ASSERT_TRUE (rootsFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (z9test::getOneModelSettingsFile (true).copyFileTo (rootsFile));
        }

        z9test::TempFolder temp;
        z9test::VirtualDisplay display;
        z9test::PrivateMounts mounts;
        z9test::ProgramScratch scratch { temp.get() };
        juce::File accountHome, rootsRuntime;
        juce::File rootsHome = temp / "roots-home";
        juce::File hisHome = temp / "his-home", hisRuntime = temp / "his-runtime", rootsFolder = temp / "roots-folder";
    };
}

TEST_P (OtherUsersEnvironmentTest, RootWritesNothingInHisFoldersAndKeepsItsOwnFiles)
{
    // His home, runtime folder and temporary folder (in his home), his alone.
    const auto hisTemp = hisHome.getChildFile ("tmp");
    ASSERT_TRUE (hisHome.createDirectory() && hisRuntime.createDirectory() && rootsFolder.createDirectory()
                  && hisTemp.createDirectory());
    ASSERT_EQ (chmod (hisRuntime.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_EQ (chmod (hisTemp.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_EQ (chmod (rootsFolder.getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_TRUE (hisHome.getChildFile ("notes.txt").replaceWithText ("his own"));

    if (GetParam() == HisHome::hisStore)
    {
        const auto hisFile = hisHome.getChildFile ("VorlixSound/Z9M/Z9M.conf");
        ASSERT_TRUE (hisFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (z9test::getOneModelSettingsFile().copyFileTo (hisFile));
    }
    else if (GetParam() == HisHome::linkToRootsFolder)
    {
        ASSERT_TRUE (hisHome.getChildFile ("VorlixSound").createDirectory());
        ASSERT_TRUE (rootsFolder.createSymbolicLink (hisHome.getChildFile ("VorlixSound/Z9M"), true));
    }

    for (const auto& entry : juce::RangedDirectoryIterator (hisHome, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        ASSERT_TRUE (giveTo (entry.getFile(), hisUid)) << entry.getFile().getFullPathName();

    ASSERT_TRUE (giveTo (hisHome, hisUid) && giveTo (hisRuntime, hisUid));

    const auto hisHomeBefore = stateBelow (hisHome);
    const auto hisRuntimeBefore = stateBelow (hisRuntime);
    const auto rootsFolderBefore = stateBelow (rootsFolder);
    const auto rootsFile = rootsHome.getChildFile ("VorlixSound/Z9M/Z9M.conf");
    const auto rootsBytesBefore = rootsFile.loadFileAsString();

    z9test::ProgramRun run (scratch, display.getName());
    run.startInside (mounts);
    run.setHome (hisHome);
    run.setEnvironment ("XDG_RUNTIME_DIR", hisRuntime.getFullPathName());
    run.setEnvironment ("TMPDIR", hisTemp.getFullPathName());
    ASSERT_TRUE (run.start());

    z9test::XProbe probe (display.getName());
    const auto title = "Z9-M/X Ostrik V1.04 - " + NsZ9m::getCpuModelTag();
    ASSERT_NE (probe.waitForPaintedWindow (title, z9test::testTimeLimitMs).id, 0u) << run.getOutput();
    run.sendSignal (SIGTERM);
    int code = -1;
    ASSERT_TRUE (run.waitForExit (z9test::testTimeLimitMs, code)) << run.getOutput();
    const auto output = run.getOutput();
    EXPECT_EQ (code, 0) << output;

    for (auto* sign : { "JUCE Assertion failure", "Leaked objects detected", "LeakSanitizer", "AddressSanitizer", "runtime error:" })
        EXPECT_FALSE (output.contains (sign)) << sign << " in:\n" << output;

    // Said once, in one line: what was replaced, by what and why. A start
    // and quit write nothing in the temporary folder (a firmware download
    // does), so this line is what shows that his one was not taken.
    const auto line = "$HOME (" + hisHome.getFullPathName() + ") is not your own folder (another user owns it): "
                      "this run uses your account's home " + accountHome.getFullPathName() + " instead. "
                      "$XDG_RUNTIME_DIR (" + hisRuntime.getFullPathName() + ") is not your own folder (another user owns it): "
                      + (rootsRuntime != juce::File() ? "this run uses " + rootsRuntime.getFullPathName() + " instead. "
                                                      : juce::String ("this run has no runtime folder. "))
                      + "$TMPDIR (" + hisTemp.getFullPathName() + ") is not your own folder (another user owns it): "
                      "this run uses /tmp instead.\n";
    EXPECT_EQ (countOf (output, line), 1) << output;
    EXPECT_EQ (countOf (output, "is not your own folder"), 3) << output;

    // His folders exactly as they were, byte for byte and owner for owner:
    // no settings, no lock, nothing of the framework's children, nothing in
    // his temporary folder; the folder his link leads to is untouched too.
    EXPECT_EQ (stateBelow (hisHome), hisHomeBefore);
    EXPECT_EQ (stateBelow (hisRuntime), hisRuntimeBefore);
    EXPECT_EQ (stateBelow (rootsFolder), rootsFolderBefore);

    // Root's settings were read from and saved in root's own home.
    EXPECT_EQ (countOf (output, "the settings are read from and saved in " + accountHome.getFullPathName()
                                  + "/VorlixSound/Z9M/Z9M.conf instead."), 1) << output;
    juce::StringPairArray properties;
    ASSERT_TRUE (NsZ9m::SettingsStore::readFile (rootsFile, properties).wasOk());
    EXPECT_TRUE (rootsFile.loadFileAsString() != rootsBytesBefore) << "the quit saved root's settings";
    EXPECT_FALSE (properties["state"].contains ("\n")) << "written by the program";
    struct stat info {};
    ASSERT_EQ (stat (rootsFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, 0u);

    // Root's lock in root's own runtime folder, or in its own home without one.
    EXPECT_TRUE (rootsRuntime != juce::File() ? mounts.see (rootsRuntime).getChildFile ("Z9-M Ostrik.lock").existsAsFile()
                                              : rootsHome.getChildFile (".cache/Z9-M Ostrik.lock").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (HisHome, OtherUsersEnvironmentTest,
                          ::testing::Values (HisHome::hisStore, HisHome::nothing, HisHome::linkToRootsFolder),
                          [] (const ::testing::TestParamInfo<HisHome>& info) -> std::string
                          {
                              return info.param == HisHome::hisStore ? "HisStore"
                                   : info.param == HisHome::nothing ? "NothingOfHis" : "HisLinkToRootsFolder";
                          });
