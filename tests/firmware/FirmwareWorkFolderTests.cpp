#include "tests/firmware/FakeBlhostFixture.h"
#include "tests/support/FolderContents.h"
#include "tests/support/LocalHttpServer.h"
#include "firmware/FirmwareCatalogue.h"
#include "firmware/FirmwareSelection.h"
#include "firmware/FirmwareWorkFolder.h"
#include "core/files/SettingsLocation.h"
#include <sys/stat.h>
#include <unistd.h>

using namespace vorlix;
using NsZ9m::SettingsLocation;
using z9test::modeOf;

/** The upgrader's files where the program puts them, beside the settings:
    the settings' places are redirected into a scratch folder (common under
    folder/common, the user's under folder/user), and a common place that
    cannot be written is one whose path runs into a regular file (the tests
    may run as root, for whom no permission stops a write). */
class FirmwareWorkFolderPlace : public z9test::FakeBlhostFixture
{
protected:
    juce::File commonMaker() const   { return places.get().getChildFile ("common/VorlixSound"); }
    juce::File userMaker() const     { return places.get().getChildFile ("user/VorlixSound"); }

    /** Makes the common place unwritable: a file where its folder would be. */
    void blockCommonPlace()          { places.get().getChildFile ("common").replaceWithText ("not a folder"); }

    static juce::Array<juce::File> filesIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, true);
    }

    z9test::TempFolder places;
    FirmwareWorkFolder::ScopedSettingsPlace settingsPlace;
    SettingsLocation::ScopedRedirect settingsRedirect { places.get() };
};

/** The same, with the maker's firmware server on loopback: its catalogue
    offers a Z9-X image, and the firmware chooser answers OK. */
class FirmwareDownloadPlace : public FirmwareWorkFolderPlace
{
protected:
    FirmwareDownloadPlace()
    {
        juce::Random random (7);

        for (size_t i = 0; i < image.getSize(); ++i)
            image[i] = (char) random.nextInt (256);

        server.serveText ("/firmware.xml", "<firmwares><firmware pid=\"2056\" name=\"Z9-X\" version=\"1.06\" fw=\"z9x/z9_x_1.06.bin\"/></firmwares>");
        server.serveData ("/z9x/z9_x_1.06.bin", image.getData(), image.getSize());
        runner.drive = [] (UpgraderDialogWindow&) { return 1; };
    }

    /** The program's own steps for a Z9-X4 as "Activate" leaves it, when the
        common place cannot be used: the image is downloaded into the user's
        maker folder and written from its "local". */
    void downloadAndUpgradeInTheUsersPlace()
    {
        firmwareSelectionFlags() = {};

        FirmwareUpgradeComponent wizard (2069, true);
        upgraderState().toolPath = Z9_FAKE_BLHOST;
        ASSERT_TRUE (upgraderState().automaticStepping);
        wizard.targetPortName = "Z9-X4 V1.05";
        wizard.setStep (2);

        dialogs.answerBox (0);
        wizard.getStepButton (3).triggerClick();
        ASSERT_TRUE (z9test::waitUntil ([&] { return ! dialogs.getRequests().empty(); }));

        EXPECT_EQ (runner.titles, juce::StringArray ({ "Firmware Version" }));
        EXPECT_EQ (dialogs.getRequests()[0].box.title, "Firmware Upgrade Succeeded");

        const juce::File downloaded (upgraderState().chosenFirmwarePath);
        EXPECT_TRUE (z9test::isOwnFileOf (downloaded, userMaker(), "z9_x_1.06", ".bin")) << downloaded.getFullPathName();
        EXPECT_FALSE (downloaded.exists());   // the upgrade deleted it
        const auto runs = toolRuns();
        ASSERT_EQ (runs.size(), 5);
        EXPECT_TRUE (z9test::isOwnFileOf (toolFileOfRun (1), userMaker().getChildFile ("local"), downloaded.getFileNameWithoutExtension(), "_.bin"))
            << runs[1];
        EXPECT_EQ (juce::MemoryBlock (flash().getData(), image.getSize()), image);
        EXPECT_TRUE (filesIn (userMaker().getChildFile ("local")).isEmpty());
    }

    juce::MemoryBlock image { 4096 };
    z9test::LocalHttpServer server;
    FirmwareServer::ScopedBaseAddress base { server.getBaseAddress() };
    z9test::ScriptedDialogRunner runner;
};

TEST_F (FirmwareWorkFolderPlace, TheToolUpgradeWorksInTheCommonPlaceOrElseInTheUsers)
{
    struct Case { const char* what; bool blocked; };
    const Case cases[] = { { "the common place can be written", false },
                           { "the common place cannot be written", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        places.get().deleteRecursively();
        places.get().createDirectory();
        (toolFolder / "log").deleteFile();
        setUnitState ("bootloader");

        if (c.blocked)
            blockCommonPlace();

        EXPECT_EQ (SettingsLocation::getCommonFolder(), commonMaker());
        EXPECT_EQ (SettingsLocation::getUserFolder(), userMaker());

        const auto expected = (c.blocked ? userMaker() : commonMaker()).getChildFile ("local");
        EXPECT_EQ (FirmwareWorkFolder::get(), expected);

        BlhostTool tool;
        tool.pause = [] (int) {};
        const auto image = makeImage ("fw.bin", 5000);
        const auto result = tool.upgradeWithBlhost (image.getFullPathName());
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

        const auto runs = toolRuns();
        ASSERT_EQ (runs.size(), 5);
        EXPECT_TRUE (runs[1].startsWith ("-- write-memory 0x60010000 ")) << runs[1];
        EXPECT_TRUE (runs[3].startsWith ("-- read-memory 0x60010000 5000 ")) << runs[3];
        EXPECT_TRUE (z9test::isOwnFileOf (toolFileOfRun (1), expected, "fw", "_.bin")) << runs[1];
        EXPECT_TRUE (z9test::isOwnFileOf (toolFileOfRun (3), expected, "fw", ".dat")) << runs[3];

        // Nothing stays behind, and nothing went into the other place.
        EXPECT_TRUE (filesIn (places.get().getChildFile ("user")).isEmpty());

        if (! c.blocked)
            EXPECT_TRUE (filesIn (places.get().getChildFile ("common")).isEmpty());
    }
}

TEST_F (FirmwareDownloadPlace, TheDownloadWorksInTheUsersPlaceWhenTheCommonOneCannotBeWritten)
{
    blockCommonPlace();
    downloadAndUpgradeInTheUsersPlace();
}

//==============================================================================
namespace
{
    const int otherUser = 12345;

    bool setOwner (const juce::File& file, int uid)
    {
        return ::lchown (file.getFullPathName().toRawUTF8(), (uid_t) uid, (gid_t) uid) == 0;
    }

    bool setMode (const juce::File& file, int mode)
    {
        return ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode) == 0;
    }

}

// Another user has made "local" (or the maker's folder) in the common place
// before root upgrades, and put links where the working files would go.
TEST_F (FirmwareWorkFolderPlace, AWorkingFolderThatIsNotTheUsersAloneIsNeverUsed)
{
    struct Case { const char* what; bool needsOwnership; std::function<bool (const juce::File& maker, const juce::File& local)> make; };

    const Case cases[] = {
        { "local belongs to another user", true,
          [] (auto&, auto& local) { return setOwner (local, otherUser); } },
        { "others may write local", false,
          [] (auto&, auto& local) { return setMode (local, 0777); } },
        { "local's group may write it", false,
          [] (auto&, auto& local) { return setMode (local, 0770); } },
        { "local is a link to another user's folder", true,
          [] (auto&, auto& local)
          {
              const auto theirs = local.getSiblingFile ("theirs");
              return local.moveFileTo (theirs) && setOwner (theirs, otherUser) && theirs.createSymbolicLink (local, false);
          } },
        { "the maker's folder belongs to another user", true,
          [] (auto& maker, auto&) { return setOwner (maker, otherUser); } },
        { "others may write the maker's folder", false,
          [] (auto& maker, auto&) { return setMode (maker, 0777); } },
    };

    const auto secret = places.get().getSiblingFile (places.get().getFileName() + "-secret");
    const juce::ScopeGuard removeSecret { [secret] { secret.deleteFile(); } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.needsOwnership && ::geteuid() != 0)
            continue;   // giving a folder to another user takes root

        places.get().deleteRecursively();
        places.get().createDirectory();
        (toolFolder / "log").deleteFile();
        setUnitState ("bootloader");
        secret.replaceWithText ("root's own");
        ASSERT_TRUE (setMode (secret, 0600));

        // The links, on every name the working files and a download once had.
        const auto maker = commonMaker();
        const auto local = maker.getChildFile ("local");
        ASSERT_TRUE (local.createDirectory());

        for (auto name : { "fw_.bin", "fw.dat", "probe" })
            ASSERT_TRUE (secret.createSymbolicLink (local.getChildFile (name), false));

        ASSERT_TRUE (secret.createSymbolicLink (maker.getChildFile ("z9_x_1.06.bin"), false));
        ASSERT_TRUE (c.make (maker, local));

        const auto before = filesIn (places.get().getChildFile ("common"));

        EXPECT_EQ (FirmwareWorkFolder::get(), userMaker().getChildFile ("local"));

        BlhostTool tool;
        tool.pause = [] (int) {};
        const auto result = tool.upgradeWithBlhost (makeImage ("fw.bin", 5000).getFullPathName());
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_TRUE (z9test::isOwnFileOf (toolFileOfRun (1), userMaker().getChildFile ("local"), "fw", "_.bin")) << toolRuns()[1];

        // Nothing went through the links, nothing came into that place.
        EXPECT_EQ (secret.loadFileAsString(), "root's own");
        EXPECT_EQ (filesIn (places.get().getChildFile ("common")), before);
    }

    // With no place of the user's own there is no working folder, and no write.
    places.get().deleteRecursively();
    ASSERT_TRUE (commonMaker().getChildFile ("local").createDirectory());
    ASSERT_TRUE (userMaker().getChildFile ("local").createDirectory());
    ASSERT_TRUE (setMode (commonMaker(), 0777));
    ASSERT_TRUE (setMode (userMaker().getChildFile ("local"), 0777));
    (toolFolder / "log").deleteFile();

    EXPECT_EQ (FirmwareWorkFolder::get(), juce::File());
    BlhostTool tool;
    tool.pause = [] (int) {};
    EXPECT_EQ (tool.upgradeWithBlhost (makeImage ("fw.bin", 5000).getFullPathName()).getErrorMessage(), "Cannot create firmware file!");
    EXPECT_TRUE (toolRuns().isEmpty());
}

TEST_F (FirmwareWorkFolderPlace, TheFoldersAreMadeForTheUserAloneWhateverTheUmask)
{
    for (auto mask : { 0, 022, 077 })
    {
        SCOPED_TRACE (mask);
        places.get().deleteRecursively();

        for (auto place : { "common", "user" })   // as /var and the home folder are there
            ASSERT_TRUE (places.get().getChildFile (place).createDirectory());

        const auto old = ::umask ((mode_t) mask);
        const auto folder = FirmwareWorkFolder::get();
        ::umask (old);

        EXPECT_EQ (folder, commonMaker().getChildFile ("local"));
        EXPECT_EQ (modeOf (commonMaker()), 0755);
        EXPECT_EQ (modeOf (folder), 0700);
        EXPECT_TRUE (filesIn (folder).isEmpty());   // the probe is gone
    }
}

// An earlier version made the user's maker folder under his umask (0775
// under 002): it is his own, and he can still download and upgrade, the
// folder being his alone again.
TEST_F (FirmwareDownloadPlace, AUsersFolderThatAnEarlierVersionLeftOpenToHisGroupStillTakesTheUpgrade)
{
    blockCommonPlace();
    ASSERT_TRUE (userMaker().createDirectory());
    ASSERT_TRUE (setMode (userMaker(), 0775));

    downloadAndUpgradeInTheUsersPlace();
    EXPECT_EQ (modeOf (userMaker()), 0755);
}

// A file of the download's name is already in the maker's folder: the user's
// own, or a link of someone's. The download is a file of its own, and what
// the wizard deletes afterwards (at the upgrade, or at its end when no
// upgrade came) is that file alone.
TEST_F (FirmwareDownloadPlace, TheDownloadNeverReplacesOrDeletesAFileItDidNotMake)
{

    for (bool upgrade : { true, false })
    {
        SCOPED_TRACE (upgrade ? "the upgrade follows" : "the wizard ends without an upgrade");
        places.get().deleteRecursively();
        ASSERT_TRUE (commonMaker().getChildFile ("local").createDirectory());
        (toolFolder / "log").deleteFile();
        setUnitState ("bootloader");
        firmwareSelectionFlags() = {};
        const auto boxesBefore = dialogs.getRequests().size();

        const auto users = commonMaker().getChildFile ("z9_x_1.06.bin");
        users.replaceWithText ("the user's own file");
        const auto linked = commonMaker().getChildFile ("z9_x_1.06-0.bin");
        ASSERT_TRUE (users.createSymbolicLink (linked, false));

        juce::File downloaded;
        {
            FirmwareUpgradeComponent wizard (2069, true);
            upgraderState().toolPath = Z9_FAKE_BLHOST;
            upgraderState().automaticStepping = upgrade;
            wizard.targetPortName = "Z9-X4 V1.05";
            wizard.setStep (2);

            dialogs.answerBox (0);
            wizard.getStepButton (3).triggerClick();
            ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.getRequests().size() > boxesBefore; }));
            EXPECT_EQ (dialogs.getRequests()[boxesBefore].box.title, upgrade ? "Firmware Upgrade Succeeded" : "Firmware Upgrade");

            downloaded = juce::File (upgraderState().chosenFirmwarePath);
            EXPECT_TRUE (z9test::isOwnFileOf (downloaded, commonMaker(), "z9_x_1.06", ".bin")) << downloaded.getFullPathName();
            EXPECT_EQ (downloaded.exists(), ! upgrade);
        }

        EXPECT_FALSE (downloaded.exists());
        EXPECT_EQ (users.loadFileAsString(), "the user's own file");
        EXPECT_EQ (linked.getLinkedTarget(), users);
        EXPECT_EQ (toolRuns().size(), upgrade ? 5 : 0);
    }
}

//==============================================================================
// A run killed during an upgrade or a download leaves its files under their
// random names. The next run's download and upgrade remove them, and nothing
// else: not a file of a similar name, a link, a folder or another user's file.
TEST_F (FirmwareDownloadPlace, ALaterRunRemovesTheFilesAKilledRunLeftAndNothingElse)
{
    const juce::String hex ("0123456789abcdef0123456789abcdef");
    const auto maker = commonMaker();
    const auto local = maker.getChildFile ("local");
    ASSERT_TRUE (local.createDirectory());
    setUnitState ("bootloader");
    firmwareSelectionFlags() = {};

    const juce::File leftovers[] = {
        local.getChildFile ("z9_x_1.06-" + hex + "_.bin"),                      // working copy
        local.getChildFile ("fw-" + hex + "_"),                                // of an image without extension
        local.getChildFile ("z9_x_1.06-" + hex + ".dat"),                      // read-back
        local.getChildFile ("probe-" + hex),
        local.getChildFile (".fw-" + hex + "_.hex." + hex + ".staged"),        // a working copy's write cut short
        maker.getChildFile ("z9_x_1.06-" + hex + ".bin"),                      // download
        maker.getChildFile (".z9_x_1.06-" + hex + ".BIN." + hex + ".staged"),
    };

    for (auto& file : leftovers)
        ASSERT_TRUE (file.replaceWithText ("left by a killed run"));

    const auto secret = places.get().getChildFile ("secret");
    ASSERT_TRUE (secret.replaceWithText ("the user's own"));

    enum class Kind { file, link, folder, otherUsers };
    struct Decoy { juce::File file; Kind kind; };

    const Decoy decoys[] = {
        { local.getChildFile ("fw-" + hex.dropLastCharacters (1) + ".dat"), Kind::file },   // 31 digits
        { local.getChildFile ("fw-" + hex + "0.dat"), Kind::file },                         // 33 digits
        { local.getChildFile ("fw-" + hex.toUpperCase() + ".dat"), Kind::file },
        { local.getChildFile ("fw" + hex + ".dat"), Kind::file },                           // no "-"
        { local.getChildFile ("fw-" + hex + ".dat.txt"), Kind::file },
        { local.getChildFile ("probe-" + hex + ".bin"), Kind::file },
        { local.getChildFile ("z9_x_1.06-" + hex + ".bin"), Kind::file },                   // a download's name, but not in its place
        { local.getChildFile (".fw-" + hex + ".dat." + hex + ".stage"), Kind::file },
        { local.getChildFile ("fw-" + hex + "_.bin"), Kind::link },
        { local.getChildFile ("z9_x-" + hex + ".dat"), Kind::folder },
        { local.getChildFile ("pad16-" + hex + ".dat"), Kind::otherUsers },
        { maker.getChildFile ("z9_x_1.06.bin"), Kind::file },                              // the user's own image
        { maker.getChildFile ("z9_x_1.06-" + hex + ".bin.bak"), Kind::file },
        { maker.getChildFile ("z9_x_1.06-" + hex + "_.bin"), Kind::file },                 // a working copy's name, not in its place
        { maker.getChildFile ("z9_x_1.06-" + hex + ".hex"), Kind::file },
        { maker.getChildFile ("z9_x_1.06-" + hex + ".bin"), Kind::link },
    };

    juce::Array<juce::File> kept;

    for (auto& d : decoys)
    {
        if (d.kind == Kind::otherUsers && ::geteuid() != 0)
            continue;   // giving a file to another user takes root

        auto file = d.file;

        if (d.kind == Kind::link)
        {
            // A link of a download's name in the maker's folder stands in place of the leftover there.
            if (file.getParentDirectory() == maker)
                file = maker.getChildFile ("z9_x_1.06-" + hex.replace ("0", "1") + ".bin");

            ASSERT_TRUE (secret.createSymbolicLink (file, false));
        }
        else if (d.kind == Kind::folder)
        {
            ASSERT_TRUE (file.createDirectory());
        }
        else
        {
            ASSERT_TRUE (file.replaceWithText ("decoy " + file.getFileName()));
        }

        if (d.kind == Kind::otherUsers)
            ASSERT_TRUE (setOwner (file, otherUser));

        kept.add (file);
    }

    // The program's own steps: the download, which finds the working folder
    // first; the upgrade from it is the user's next click.
    FirmwareUpgradeComponent wizard (2069, true);
    upgraderState().toolPath = Z9_FAKE_BLHOST;
    upgraderState().automaticStepping = false;
    wizard.targetPortName = "Z9-X4 V1.05";
    wizard.setStep (2);

    dialogs.answerBox (0);
    wizard.getStepButton (3).triggerClick();
    ASSERT_TRUE (z9test::waitUntil ([&] { return ! dialogs.getRequests().empty(); }));
    EXPECT_EQ (dialogs.getRequests()[0].box.title, "Firmware Upgrade");

    for (auto& file : leftovers)
        EXPECT_FALSE (file.exists() || file.isSymbolicLink()) << file.getFullPathName();

    // This run's own download is no leftover, however often the folder is
    // looked up before the upgrade (a failed one is tried again).
    const juce::File downloaded (upgraderState().chosenFirmwarePath);
    EXPECT_TRUE (z9test::isOwnFileOf (downloaded, maker, "z9_x_1.06", ".bin")) << downloaded.getFullPathName();
    EXPECT_EQ (FirmwareWorkFolder::get(), local);
    ASSERT_TRUE (downloaded.existsAsFile());

    dialogs.answerBox (0);
    wizard.stepUpgrade();
    ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.getRequests().size() > 1; }));
    EXPECT_EQ (dialogs.getRequests()[1].box.title, "Firmware Upgrade Succeeded");
    EXPECT_EQ (juce::MemoryBlock (flash().getData(), image.getSize()), image);

    for (auto& file : kept)
    {
        SCOPED_TRACE (file.getFullPathName());

        if (file.isSymbolicLink())
            EXPECT_EQ (file.getLinkedTarget(), secret);
        else if (file.isDirectory())
            EXPECT_TRUE (file.exists());
        else
            EXPECT_EQ (file.loadFileAsString(), "decoy " + file.getFileName());
    }

    EXPECT_EQ (secret.loadFileAsString(), "the user's own");

    // What stays is exactly the decoys: the run left nothing of its own.
    auto remaining = local.findChildFiles (juce::File::findFilesAndDirectories, false);
    remaining.addArray (maker.findChildFiles (juce::File::findFiles, false));
    remaining.removeIf ([&] (const juce::File& f) { return f == local; });
    EXPECT_EQ (remaining.size(), kept.size());
}
