#include "core/base/PlatformHelpers.h"
#include "core/files/SettingsStore.h"
#include "core/files/StrictXmlReader.h"
#include "core/files/TreeXmlWriter.h"
#include "core/model/MappingIds.h"
#include "core/model/MappingStore.h"
#include "shell/DemoRunnerApplication.h"
#include "shell/DisplayEndGuard.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TempFolder.h"
#include "tests/support/gui/DamagedPictures.h"
#include "tests/support/gui/Snapshot.h"
#include "tests/support/program/ProgramUnderTest.h"
#include <gtest/gtest.h>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// The real program, started as a user starts it, each run on an X display and
// in scratch folders of its own, looked at from outside through X.

namespace
{
    // What will come is waited for up to the test's own limit only: how soon
    // the program starts and ends depends on how busy the machine is.
    const int startTimeoutMs = z9test::testTimeLimitMs;
    const int exitTimeoutMs = z9test::testTimeLimitMs;

    /** The program ended clean: its output shows no failed assertion, no
        leaked object and no sanitizer report (in the sanitizer build JUCE's
        assertions and leak detectors are live, and the leak check runs at
        exit). */
    void expectCleanEnd (const juce::String& output)
    {
        for (auto* sign : { "JUCE Assertion failure", "Leaked objects detected", "LeakSanitizer",
                            "AddressSanitizer", "runtime error:" })
            EXPECT_FALSE (output.contains (sign)) << sign << " in:\n" << output;
    }

    juce::String editorTitle()
    {
        return "Z9-M/X Ostrik V1.04 - " + NsZ9m::getCpuModelTag();
    }

    /** Runs of the program in scratch folders of their own. Each case's
        settings place holds a store of the Z9-M alone, so a run loads, shows
        and saves one model; the cases that show what happens without a
        readable settings file (a first start) start without one. */
    struct ProgramTest : public ::testing::Test
    {
        explicit ProgramTest (z9test::ProgramScratch::Settings settings = z9test::ProgramScratch::Settings::oneModelStore)
            : scratch (temp.get(), settings)
        {
        }

        void SetUp() override
        {
            if (! z9test::canIsolateProgramRuns())
                GTEST_SKIP() << "this machine does not let a test give the program a mount namespace (unshare)";

            ASSERT_TRUE (display.getName().isNotEmpty()) << "no Xvfb";
            settingsFile.getParentDirectory().createDirectory();
        }

        void snapshot (z9test::XProbe& probe, unsigned long window)
        {
            juce::ImageComponent view;
            auto image = probe.grab (window);
            view.setImage (image, juce::RectanglePlacement::stretchToFit);
            view.setSize (image.getWidth(), image.getHeight());
            z9test::writeSnapshot (view);
        }

        /** Starts the run, waits for its window and sends it SIGTERM; its
            exit code (-1 when it did not end, or showed no window). */
        int runUntilTheWindowThenSIGTERM (z9test::ProgramRun& run)
        {
            z9test::XProbe probe (display.getName());
            int code = -1;

            if (! run.start() || probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id == 0)
                return code;

            run.sendSignal (SIGTERM);
            run.waitForExit (exitTimeoutMs, code);
            return code;
        }

        static constexpr uid_t nobody = 65534;

        juce::File nobodysHome() const   { return temp.get().getChildFile ("nobody-home"); }

        /** Lets the user nobody reach the program and the scratch folders, and
            makes nobody's HOME (nobodysHome); the reason when a run as nobody
            is not possible here, empty otherwise. */
        juce::String prepareRunAsNobody()
        {
            if (getuid() != 0)
                return "running as another user needs root (setpriv)";

            if (access ("/usr/bin/setpriv", X_OK) != 0)
                return "setpriv is not installed";

            for (auto f = z9test::getProgramFile(); f.getParentDirectory() != f; f = f.getParentDirectory())
            {
                struct stat info {};
                if (stat (f.getFullPathName().toRawUTF8(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
                    return "the other user cannot reach the program at " + f.getFullPathName();
            }

            const auto home = nobodysHome();

            if (! home.createDirectory() || chown (home.getFullPathName().toRawUTF8(), nobody, nobody) != 0)
                return "cannot make nobody's HOME";

            // Read and search permission for the other user on the way down
            // to the scratch folders; nothing is taken away, so the system's
            // temporary folder stays sticky and open to all as it was.
            for (auto f = temp.get(); f.getParentDirectory() != f; f = f.getParentDirectory())
            {
                struct stat info {};

                if (stat (f.getFullPathName().toRawUTF8(), &info) != 0)
                    return "cannot look at " + f.getFullPathName();

                if ((info.st_mode & (S_IROTH | S_IXOTH)) != (S_IROTH | S_IXOTH)
                     && chmod (f.getFullPathName().toRawUTF8(), (info.st_mode & 07777) | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH) != 0)
                    return "cannot let the other user reach " + f.getFullPathName();
            }

            return {};
        }

        z9test::TempFolder temp;
        z9test::VirtualDisplay display;
        z9test::ProgramScratch scratch;
        juce::File settingsFile = scratch.getSettingsFile();
    };

    /** The settings file holds the one-model store in a form the program
        reads but does not write, so a quit has the settings to save once. */
    struct ProgramSavingTest : public ProgramTest
    {
        ProgramSavingTest() : ProgramTest (z9test::ProgramScratch::Settings::oneModelStoreToRewrite) {}
    };

    /** No settings file at all, as on a first start. */
    struct ProgramWithoutSettingsTest : public ProgramTest
    {
        ProgramWithoutSettingsTest() : ProgramTest (z9test::ProgramScratch::Settings::none) {}
    };
}

TEST_F (ProgramSavingTest, ShowsOneWindowQuitsOnInterruptAndSavesTheSettingsOnce)
{
    z9test::FileWriteCounter writes (settingsFile);
    z9test::ProgramRun run (scratch, display.getName());
    ASSERT_TRUE (run.start());

    z9test::XProbe probe (display.getName());
    const auto window = probe.waitForPaintedWindow (editorTitle(), startTimeoutMs);
    ASSERT_NE (window.id, 0u) << run.getOutput();

    EXPECT_EQ (window.width, 850);
    EXPECT_EQ (window.height, 720);

    // Centred on the 1280 x 1024 screen by the page holder's first layouts
    // (the X server may show the move a little after the first paint).
    const auto centred = [&]
    {
        for (auto& w : probe.getViewableWindows())
            if (w.id == window.id)
                return w.x == (1280 - 850) / 2 && w.y == (1024 - 720) / 2;

        return false;
    };

    EXPECT_TRUE (z9test::waitUntil (centred));
    EXPECT_EQ (probe.getViewableWindows().size(), 1u) << "no stray window (there is no tray manager)";
    snapshot (probe, window.id);

    EXPECT_EQ (writes.count(), 0) << "the start writes no settings";

    run.sendSignal (SIGINT);
    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    EXPECT_EQ (code, 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_EQ (writes.count(), 1);
    EXPECT_TRUE (settingsFile.existsAsFile());
}

// What a logout, a shutdown, `kill` or the end of the terminal sends: each
// quits as Ctrl+C does, with the settings written once and exit code 0.
struct QuitSignalTest : public ProgramSavingTest, public ::testing::WithParamInterface<int> {};

TEST_P (QuitSignalTest, EndsTheProgramCleanAndSavesTheSettingsOnce)
{
    z9test::FileWriteCounter writes (settingsFile);
    z9test::ProgramRun run (scratch, display.getName());
    ASSERT_TRUE (run.start());

    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << run.getOutput();

    run.sendSignal (GetParam());
    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    EXPECT_EQ (code, 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_EQ (writes.count(), 1);
}

INSTANTIATE_TEST_SUITE_P (TermAndHup, QuitSignalTest, ::testing::Values (SIGTERM, SIGHUP),
                          [] (const ::testing::TestParamInfo<int>& info) -> std::string
                          {
                              return info.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                          });

// Started through nohup, to outlive its terminal: the terminal's end (SIGHUP)
// stays ignored, as its starter asked, and SIGTERM still quits it cleanly.
TEST_F (ProgramSavingTest, StartedUnderNohupItOutlivesItsTerminalAndStillQuitsOnSIGTERM)
{
    z9test::FileWriteCounter writes (settingsFile);
    z9test::ProgramRun run (scratch, display.getName());
    run.startUnderNohup();
    ASSERT_TRUE (run.start());

    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << run.getOutput();

    // What the running program does with each signal, as the system keeps it.
    const auto signalMask = [&] (const char* field)
    {
        for (auto& line : juce::StringArray::fromLines (juce::File ("/proc/" + juce::String (run.getPid()) + "/status").loadFileAsString()))
            if (line.startsWith (field))
                return (juce::uint64) line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();

        return (juce::uint64) 0;
    };
    const auto bit = [] (int signal) { return (juce::uint64) 1 << (signal - 1); };

    EXPECT_NE (signalMask ("SigIgn:") & bit (SIGHUP), 0u) << "SIGHUP is ignored";
    EXPECT_NE (signalMask ("SigCgt:") & bit (SIGTERM), 0u) << "SIGTERM is taken";

    run.sendSignal (SIGHUP);
    EXPECT_TRUE (run.isRunning());
    run.sendSignal (SIGTERM);

    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    EXPECT_EQ (code, 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_EQ (writes.count(), 1);
}

// The X server ends under the program, as at the end of many desktop
// sessions: the first start's whole store is written before the process goes.
TEST_F (ProgramWithoutSettingsTest, WhenTheDisplayEndsTheSettingsAreWrittenWhole)
{
    z9test::FileWriteCounter writes (settingsFile);
    z9test::ProgramRun run (scratch, display.getName());
    ASSERT_TRUE (run.start());

    {
        // The probe's own connection goes before the server does.
        z9test::XProbe probe (display.getName());
        ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << run.getOutput();
    }

    EXPECT_FALSE (settingsFile.exists()) << "a first start writes nothing before it ends";
    display.stop();

    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    EXPECT_EQ (code, DisplayEndGuard::exitCode) << run.getOutput();
    EXPECT_EQ (run.getOutput().indexOf (DisplayEndGuard::endLine), run.getOutput().lastIndexOf (DisplayEndGuard::endLine));
    EXPECT_TRUE (run.getOutput().contains (DisplayEndGuard::endLine)) << run.getOutput();

    for (auto* sign : { "AddressSanitizer", "runtime error:" })
        EXPECT_FALSE (run.getOutput().contains (sign)) << sign << " in:\n" << run.getOutput();

    // Written once, and it reads back as the whole default store of every model.
    EXPECT_EQ (writes.count(), 1);
    juce::StringPairArray properties;
    ASSERT_TRUE (NsZ9m::SettingsStore::readFile (settingsFile, properties).wasOk());
    const auto text = properties["state"];
    juce::ValueTree stored;
    ASSERT_TRUE (NsZ9m::StrictXmlReader().read (text.toRawUTF8(), text.getNumBytesAsUTF8(), stored).wasOk());
    EXPECT_TRUE (stored.isEquivalentTo (NsZ9m::MappingStore().getTree()));
}

TEST_F (ProgramTest, ASecondStartEndsAtOnceWithoutAWindow)
{
    z9test::ProgramRun first (scratch, display.getName());
    ASSERT_TRUE (first.start());
    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << first.getOutput();

    z9test::ProgramRun second (scratch, display.getName());
    ASSERT_TRUE (second.start());
    int code = -1;
    ASSERT_TRUE (second.waitForExit (exitTimeoutMs, code));
    EXPECT_EQ (code, 0);
    EXPECT_EQ (probe.getViewableWindows().size(), 1u);

    first.sendSignal (SIGINT);
    ASSERT_TRUE (first.waitForExit (exitTimeoutMs, code));
    EXPECT_EQ (code, 0);
}

// Another user's lock file in the framework's shared place (as a run by root
// leaves it) stands in nobody's way: each user's windowed instance holds a lock
// of its own, and that user's second start ends at once.
TEST_F (ProgramTest, ASecondStartByAnotherUserEndsAtOnceWhateverRootLeftBehind)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    const auto home = nobodysHome();

    // The lock file that root's run of the framework's way left behind.
    auto rootsLock = scratch.getVar().getChildFile ("tmp/juceAppLock_Z9-M Ostrik");
    ASSERT_TRUE (rootsLock.getParentDirectory().createDirectory());
    ASSERT_TRUE (rootsLock.create());
    chmod (rootsLock.getFullPathName().toRawUTF8(), 0644);

    z9test::ProgramRun first (scratch, display.getName());
    first.runAsUser (nobody, nobody, home);
    ASSERT_TRUE (first.start());
    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << first.getOutput();

    z9test::ProgramRun second (scratch, display.getName());
    second.runAsUser (nobody, nobody, home);
    ASSERT_TRUE (second.start());
    int code = -1;
    ASSERT_TRUE (second.waitForExit (exitTimeoutMs, code)) << second.getOutput();
    EXPECT_EQ (code, 0);
    EXPECT_EQ (probe.getViewableWindows().size(), 1u);

    first.sendSignal (SIGINT);
    ASSERT_TRUE (first.waitForExit (exitTimeoutMs, code));
    EXPECT_EQ (code, 0) << first.getOutput();
}

// Without a MIDI sequencer the program says so once, in plain words, and the
// MIDI system's own error lines never reach the terminal.
TEST_F (ProgramTest, WithoutAMidiSequencerItSaysSoOnceAndKeepsQuiet)
{
    if (juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has a MIDI sequencer";

    z9test::ProgramRun run (scratch, display.getName());
    ASSERT_TRUE (run.start());
    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << run.getOutput();

    const juce::String message ("No MIDI system is available");
    EXPECT_TRUE (z9test::waitUntil ([&] { return run.getOutput().contains (message); })) << run.getOutput();

    run.sendSignal (SIGINT);
    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code));
    EXPECT_EQ (code, 0);

    const auto output = run.getOutput();
    EXPECT_EQ (output.indexOf (message), output.lastIndexOf (message)) << output;
    EXPECT_FALSE (output.contains ("ALSA lib")) << output;
}

TEST_F (ProgramSavingTest, TheCloseButtonEndsTheProgramAndSavesOnce)
{
    z9test::FileWriteCounter writes (settingsFile);

    // The probe comes first: it makes the window-manager atoms exist, as a
    // desktop's window manager does, so the program takes part in the close
    // protocol (the framework only uses these atoms when they exist at start).
    z9test::XProbe probe (display.getName());
    z9test::ProgramRun run (scratch, display.getName());
    ASSERT_TRUE (run.start());

    const auto window = probe.waitForPaintedWindow (editorTitle(), startTimeoutMs);
    ASSERT_NE (window.id, 0u) << run.getOutput();

    probe.requestClose (window.id);
    int code = -1;

    // The framework's event loop waits for its X connection to become
    // readable; an event that Xlib queued while reading for something else
    // waits for the next one. A desktop always has more traffic: a harmless
    // property change on the window stands in for it.
    const auto end = juce::Time::getMillisecondCounterHiRes() + exitTimeoutMs;
    bool ended = false;

    while (! (ended = run.waitForExit (200, code)) && juce::Time::getMillisecondCounterHiRes() < end)
        probe.nudge (window.id);

    ASSERT_TRUE (ended) << run.getOutput();
    EXPECT_EQ (code, 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_EQ (writes.count(), 1);
}

TEST_F (ProgramTest, WithATrayManagerTheIconAsksToBeDocked)
{
    z9test::XProbe tray (display.getName());
    ASSERT_TRUE (tray.becomeTrayManager());

    z9test::ProgramRun run (scratch, display.getName());
    ASSERT_TRUE (run.start());
    EXPECT_TRUE (tray.waitForDockRequest (startTimeoutMs)) << run.getOutput();

    run.sendSignal (SIGINT);
    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code));
    EXPECT_EQ (code, 0);
}

// The child never reads or writes the settings: no settings file is there
// before, and none after.
TEST_F (ProgramWithoutSettingsTest, AChildProcessTokenWithoutAMasterEndsWithoutAWindow)
{
    z9test::ProgramRun run (scratch, display.getName(), { "--demoUID:z9test_no_such_pipe" });
    ASSERT_TRUE (run.start());

    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    EXPECT_EQ (code, 0);

    z9test::XProbe probe (display.getName());
    EXPECT_TRUE (probe.getViewableWindows().empty());
    EXPECT_FALSE (settingsFile.exists());
}

// The one case that starts with the whole default store: a FIFO in the
// settings file's place leaves nothing to read, as on a first start, so the
// program builds, shows and saves the default store of every model.
TEST_F (ProgramWithoutSettingsTest, DamagedPicturesAndFifosWhereItReadsStartWithTheWindow)
{
    // Each of these stopped the start: a crash, gigabytes and many seconds,
    // or an open that waited for a writer with no window shown.
    const auto program = z9test::installProgramCopy (temp / "install");
    ASSERT_NE (program, juce::File());
    const auto assets = program.getSiblingFile ("resources/Assets");
    z9test::writePicture (assets.getChildFile ("Vorlix Logo.png"), z9test::pngWithLyingHeader());
    z9test::writePicture (assets.getChildFile ("z9-m.png"), z9test::smallPngOfHugeSize());
    z9test::writePicture (assets.getChildFile ("bkg/Z9-M.jpg"), z9test::jpegWithBadHuffmanTable());

    for (auto fifo : { assets.getChildFile ("Vorlix-big256.png"), settingsFile })
    {
        fifo.deleteFile();
        ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0666), 0) << fifo.getFullPathName();
    }

    z9test::FileWriteCounter writes (settingsFile);
    z9test::ProgramRun run (scratch, display.getName());
    run.setProgramFile (program);
    ASSERT_TRUE (run.start());

    z9test::XProbe probe (display.getName());
    const auto window = probe.waitForPaintedWindow (editorTitle(), startTimeoutMs);
    ASSERT_NE (window.id, 0u) << run.getOutput();
    EXPECT_EQ (window.width, 850);
    snapshot (probe, window.id);

    run.sendSignal (SIGINT);
    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    EXPECT_EQ (code, 0) << run.getOutput();

    // The settings were saved once, in a new file, in the FIFO's place.
    EXPECT_EQ (writes.count(), 1);
    struct stat info {};
    ASSERT_EQ (stat (settingsFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISREG (info.st_mode));
}

//==============================================================================
// Where the settings go when a disk is full or read-only: tmpfs file systems
// in a mount namespace of the test's own, on the folder for all users
// (/var/VorlixSound/Z9M) and on the user's (~/VorlixSound).
namespace
{
    /** The store that a settings file holds (invalid when none). */
    juce::ValueTree storeIn (const juce::File& settings)
    {
        juce::StringPairArray properties;
        juce::ValueTree stored;

        if (NsZ9m::SettingsStore::readFile (settings, properties).wasOk())
        {
            const auto text = properties["state"];
            NsZ9m::StrictXmlReader().read (text.toRawUTF8(), text.getNumBytesAsUTF8(), stored);
        }

        return stored;
    }

    /** Writes a settings file holding that store, with a line break between
        its elements when it is to be rewritten (the program's save writes it
        on one line). */
    bool writeStore (const juce::File& settings, const juce::ValueTree& store, bool toRewrite)
    {
        const auto line = NsZ9m::TreeXmlWriter::toSingleLineText (store).toStdString();
        std::string text;
        text.reserve (line.size() * 2);

        for (size_t i = 0; i < line.size(); ++i)
        {
            text += line[i];

            if (toRewrite && line[i] == '>' && i + 1 < line.size() && line[i + 1] == '<')
                text += '\n';
        }

        juce::StringPairArray properties;
        properties.set ("state", juce::String::fromUTF8 (text.data(), (int) text.size()));
        const auto bytes = NsZ9m::SettingsStore::makeFileBytes (properties);
        return settings.getParentDirectory().createDirectory() && settings.replaceWithData (bytes.getData(), bytes.getSize());
    }

    /** The one-model store with slot 2 of the Z9-M on another DAW: a store
        that no other file of a case holds. */
    juce::ValueTree otherStore()
    {
        auto store = storeIn (z9test::getOneModelSettingsFile()).createCopy();
        store.getChild (0).getChild (1).setProperty (NsZ9m::Ids::current, 11, nullptr);
        return store;
    }

    int countOf (const juce::String& text, const juce::String& part)
    {
        int n = 0;

        for (auto i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
            ++n;

        return n;
    }

    /** Every file below a folder, with its bytes' hash, as one text. */
    juce::String filesBelow (const juce::File& folder)
    {
        juce::StringArray lines;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            lines.add (entry.getFile().getRelativePathFrom (folder) + " "
                         + juce::String (entry.getFile().loadFileAsString().hashCode64()));

        lines.sort (false);
        return lines.joinIntoString ("\n");
    }

    enum class SettingsFault { sharedDiskFull, sharedDiskReadOnly, nowhere };
    enum class QuitRoute { sigterm, closeButton, displayEnd };

    struct SettingsFaultCase
    {
        const char* name;
        SettingsFault fault;
        QuitRoute route;
    };

    const SettingsFaultCase settingsFaultCases[] =
    {
        { "SharedDiskFull_SIGTERM",          SettingsFault::sharedDiskFull,     QuitRoute::sigterm },
        { "SharedDiskReadOnly_CloseButton",  SettingsFault::sharedDiskReadOnly, QuitRoute::closeButton },
        { "NowhereWritable_SIGTERM",         SettingsFault::nowhere,            QuitRoute::sigterm },
        { "NowhereWritable_DisplayEnd",      SettingsFault::nowhere,            QuitRoute::displayEnd },
    };

    /** A settings place that runs as root in a namespace with small disks. */
    struct ProgramOnSmallDisksTest : public ProgramSavingTest
    {
        void SetUp() override
        {
            ProgramSavingTest::SetUp();

            if (IsSkipped())
                return;

            if (getuid() != 0)
                GTEST_SKIP() << "mounting a small disk needs root";

            ASSERT_TRUE (mounts.isReady());
        }

        /** Puts the settings file's folder on a tmpfs of its own, holding the
            file that the scratch put there. */
        void putSettingsOnSmallDisk (bool readOnly)
        {
            const auto folder = settingsFile.getParentDirectory();
            ASSERT_TRUE (mounts.mountSmallDisk (folder, 1024));
            ASSERT_TRUE (settingsFile.copyFileTo (mounts.see (settingsFile)));

            if (readOnly)
                ASSERT_TRUE (mounts.makeReadOnly (folder));
            else   // room for the start's probe, not for a settings file
                ASSERT_TRUE (mounts.fillUpTo (folder, 100 * 1024));
        }

        juce::File userSettingsFile() const
        {
            return scratch.getHome().getChildFile ("VorlixSound/Z9M/Z9M.conf");
        }

        /** Quits the run by that route; its exit code. */
        int quit (z9test::ProgramRun& run, std::optional<z9test::XProbe>& probe, unsigned long window, QuitRoute route)
        {
            int code = -1;

            switch (route)
            {
                case QuitRoute::sigterm:
                    run.sendSignal (SIGTERM);
                    break;

                case QuitRoute::closeButton:
                {
                    probe->requestClose (window);
                    const auto end = juce::Time::getMillisecondCounterHiRes() + exitTimeoutMs;

                    // See TheCloseButtonEndsTheProgramAndSavesOnce for the nudges.
                    while (! run.waitForExit (200, code) && juce::Time::getMillisecondCounterHiRes() < end)
                        probe->nudge (window);

                    break;
                }

                case QuitRoute::displayEnd:
                    probe.reset();
                    display.stop();
                    break;
            }

            EXPECT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
            return code;
        }

        z9test::PrivateMounts mounts;
    };

    struct SettingsFaultTest : public ProgramOnSmallDisksTest,
                               public ::testing::WithParamInterface<SettingsFaultCase> {};
}

// The settings cannot be written where they live: they go to the user's own
// file, and the terminal says once where and why. Nowhere to write them: every
// file stays as it was, the terminal says that the edits were not saved and
// why, and the program's end is no success.
TEST_P (SettingsFaultTest, SavesWhereItCanAndSaysSoOrEndsAsAFailure)
{
    const auto& c = GetParam();
    putSettingsOnSmallDisk (c.fault == SettingsFault::sharedDiskReadOnly);

    if (c.fault == SettingsFault::nowhere)
    {
        const auto userFolder = scratch.getHome().getChildFile ("VorlixSound");
        ASSERT_TRUE (mounts.mountSmallDisk (userFolder, 1024));
        ASSERT_TRUE (mounts.makeReadOnly (userFolder));
    }

    const auto sharedBytes = [&]
    {
        juce::MemoryBlock bytes;
        mounts.see (settingsFile).loadFileAsData (bytes);
        return bytes;
    };
    const auto sharedFilesBefore = filesBelow (mounts.see (settingsFile.getParentDirectory()));
    const auto bytesBefore = sharedBytes();

    std::optional<z9test::XProbe> probe;
    probe.emplace (display.getName());   // before the run: the close protocol's atoms
    z9test::ProgramRun run (scratch, display.getName());
    run.startInside (mounts);
    ASSERT_TRUE (run.start());
    const auto window = probe->waitForPaintedWindow (editorTitle(), startTimeoutMs);
    ASSERT_NE (window.id, 0u) << run.getOutput();

    const auto code = quit (run, probe, window.id, c.route);
    const auto output = run.getOutput();
    const juce::String sharedPath ("/var/VorlixSound/Z9M/Z9M.conf");
    const auto userPath = userSettingsFile().getFullPathName();

    // The shared file as it was, and nothing else left beside it.
    EXPECT_EQ (sharedBytes(), bytesBefore);
    EXPECT_EQ (filesBelow (mounts.see (settingsFile.getParentDirectory())), sharedFilesBefore);

    if (c.fault == SettingsFault::nowhere)
    {
        EXPECT_NE (code, 0) << output;
        EXPECT_EQ (countOf (output, "the edits were not saved."), 1) << output;
        EXPECT_TRUE (output.contains ("could not be saved in " + sharedPath + " (the disk is full) nor in " + userPath
                                        + " (the file system is read-only)")) << output;
        EXPECT_FALSE (output.contains ("were saved")) << output;
        EXPECT_TRUE (filesBelow (mounts.see (scratch.getHome().getChildFile ("VorlixSound"))).isEmpty());

        if (c.route == QuitRoute::displayEnd)
            EXPECT_TRUE (output.contains (DisplayEndGuard::notSavedEndLine)) << output;
    }
    else
    {
        EXPECT_EQ (code, c.route == QuitRoute::displayEnd ? DisplayEndGuard::exitCode : 0) << output;
        const auto why = c.fault == SettingsFault::sharedDiskFull ? "the disk is full" : "the file system is read-only";
        const auto line = "The settings could not be saved in " + sharedPath + " (" + why + "): they were saved in "
                            + userPath + " instead.";
        EXPECT_EQ (countOf (output, line), 1) << output;
        EXPECT_FALSE (output.contains ("not saved")) << output;

        // The store that the program read from the shared file, written whole.
        EXPECT_TRUE (storeIn (userSettingsFile()).isEquivalentTo (storeIn (z9test::getOneModelSettingsFile()))) << output;
    }

    if (c.route != QuitRoute::displayEnd)
        expectCleanEnd (output);
}

INSTANTIATE_TEST_SUITE_P (SettingsFaults, SettingsFaultTest, ::testing::ValuesIn (settingsFaultCases),
                          [] (const ::testing::TestParamInfo<SettingsFaultCase>& info) -> std::string
                          {
                              return info.param.name;
                          });

// A user without root keeps the settings in his own file; with his home's disk
// full, the quit keeps the old file and ends as a failure, saying why.
TEST_F (ProgramOnSmallDisksTest, AUserWithAFullHomeKeepsHisOldFileAndTheQuitFails)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    const auto userFolder = nobodysHome().getChildFile ("VorlixSound");
    const auto userFile = userFolder.getChildFile ("Z9M/Z9M.conf");
    ASSERT_TRUE (mounts.mountSmallDisk (userFolder, 1024));
    ASSERT_TRUE (mounts.see (userFile).getParentDirectory().createDirectory());
    ASSERT_TRUE (z9test::getOneModelSettingsFile (true).copyFileTo (mounts.see (userFile)));

    for (auto f = mounts.see (userFile); f != mounts.see (userFolder).getParentDirectory(); f = f.getParentDirectory())
        ASSERT_EQ (chown (f.getFullPathName().toRawUTF8(), nobody, nobody), 0) << f.getFullPathName();

    ASSERT_TRUE (mounts.fillUpTo (userFolder, 100 * 1024));
    juce::MemoryBlock before, after;
    ASSERT_TRUE (mounts.see (userFile).loadFileAsData (before));

    z9test::ProgramRun run (scratch, display.getName());
    run.runAsUser (nobody, nobody, nobodysHome());
    run.startInside (mounts);
    const auto code = runUntilTheWindowThenSIGTERM (run);
    const auto output = run.getOutput();

    EXPECT_EQ (code, DemoRunnerApplication::settingsNotSavedExitCode) << output;
    EXPECT_EQ (countOf (output, "The settings could not be saved in /var/VorlixSound/Z9M/Z9M.conf (no permission to write in "
                                  "/var/VorlixSound/Z9M) nor in " + userFile.getFullPathName()
                                  + " (the disk is full): the edits were not saved."), 1) << output;
    EXPECT_TRUE (mounts.see (userFile).loadFileAsData (after));
    EXPECT_EQ (after, before);
}

// A run that found the shared folder full kept its settings in the user's
// file; the next run, with the shared folder writable again, reads that newer
// file, and its quit carries the store to the shared file without an edit.
TEST_F (ProgramTest, TheNewerOfTwoSettingsFilesWinsAndGoesToTheSharedFile)
{
    const auto userFile = scratch.getHome().getChildFile ("VorlixSound/Z9M/Z9M.conf");
    ASSERT_TRUE (writeStore (userFile, otherStore(), false));
    const auto now = juce::Time::getCurrentTime();
    ASSERT_TRUE (settingsFile.setLastModificationTime (now - juce::RelativeTime::hours (1)));
    ASSERT_TRUE (userFile.setLastModificationTime (now - juce::RelativeTime::minutes (10)));

    z9test::ProgramRun run (scratch, display.getName());
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    EXPECT_FALSE (run.getOutput().contains ("settings")) << run.getOutput();

    EXPECT_TRUE (storeIn (settingsFile).isEquivalentTo (otherStore()));
    EXPECT_TRUE (storeIn (userFile).isEquivalentTo (otherStore()));
}

// As root, a shared folder that another user owns, or that others may write
// in, is neither read nor written: the run says so once and keeps its settings
// in root's own file.
struct SharedFolderOfOthersTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P (SharedFolderOfOthersTest, RootUsesItsOwnFileAndSaysSoOnce)
{
    if (getuid() != 0)
        GTEST_SKIP() << "the rule is root's";

    // 0: the settings folder belongs to another user; 1: others may write in
    // the maker's folder above it.
    const auto settingsFolder = settingsFile.getParentDirectory();
    const auto refused = GetParam() == 0 ? settingsFolder : settingsFolder.getParentDirectory();

    if (GetParam() == 0)
        ASSERT_EQ (chown (refused.getFullPathName().toRawUTF8(), 12345, 12345), 0);
    else
        ASSERT_EQ (chmod (refused.getFullPathName().toRawUTF8(), 0777), 0);

    // Root's own file holds another store, in a form the quit rewrites.
    const auto userFile = scratch.getHome().getChildFile ("VorlixSound/Z9M/Z9M.conf");
    ASSERT_TRUE (writeStore (userFile, otherStore(), true));
    ASSERT_TRUE (userFile.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    const auto sharedBefore = filesBelow (scratch.getVar().getChildFile ("VorlixSound"));

    z9test::ProgramRun run (scratch, display.getName());
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());

    const auto line = "The shared folder /var/" + refused.getRelativePathFrom (scratch.getVar()) + " is not root's alone ("
                        + (GetParam() == 0 ? "another user owns it" : "others may write in it")
                        + "): the settings are read from and saved in " + userFile.getFullPathName() + " instead.";
    EXPECT_EQ (countOf (run.getOutput(), line), 1) << run.getOutput();
    EXPECT_EQ (countOf (run.getOutput(), "settings"), 1) << run.getOutput();

    // Nothing written in the shared folders; root's file read and written.
    EXPECT_EQ (filesBelow (scratch.getVar().getChildFile ("VorlixSound")), sharedBefore);
    EXPECT_TRUE (storeIn (userFile).isEquivalentTo (otherStore()));
    juce::StringPairArray properties;
    ASSERT_TRUE (NsZ9m::SettingsStore::readFile (userFile, properties).wasOk());
    EXPECT_FALSE (properties["state"].contains ("\n")) << "written by the program";
    EXPECT_GT (userFile.getLastModificationTime(), juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30));
}

INSTANTIATE_TEST_SUITE_P (OtherUsersFolders, SharedFolderOfOthersTest, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& info) -> std::string
                          {
                              return info.param == 0 ? "OwnedByAnotherUser" : "WritableByOthers";
                          });

//==============================================================================
// Whose settings a start reads, as users meet it: a clock that was wrong, a
// user who cannot write root's shared file, a shared folder that an earlier
// version left open to all with another user's link in it.
namespace
{
    /** The one-model store with that DAW in the Z9-M's first slot. */
    juce::ValueTree storeWithDaw (int daw)
    {
        auto store = storeIn (z9test::getOneModelSettingsFile()).createCopy();
        store.getChild (0).getChild (0).setProperty (NsZ9m::Ids::current, daw, nullptr);
        return store;
    }

    int dawIn (const juce::File& settings)
    {
        return (int) storeIn (settings).getChild (0).getChild (0).getProperty (NsZ9m::Ids::current, -1);
    }

    /** Puts that store into a settings file as a run's save does: every other
        key the file holds stays. */
    bool saveStoreAsARunDoes (const juce::File& settings, const juce::ValueTree& store)
    {
        juce::StringPairArray properties;

        if (NsZ9m::SettingsStore::readFile (settings, properties).failed())
            return false;

        properties.set ("state", NsZ9m::TreeXmlWriter::toSingleLineText (store));
        const auto bytes = NsZ9m::SettingsStore::makeFileBytes (properties);
        return settings.replaceWithData (bytes.getData(), bytes.getSize());
    }

    bool giveTo (const juce::File& file, uid_t uid)
    {
        return lchown (file.getFullPathName().toRawUTF8(), uid, uid) == 0;
    }

    /** Whether the program wrote the settings file (on one line, as only its
        own save writes the store). */
    bool writtenByTheProgram (const juce::File& settings)
    {
        juce::StringPairArray properties;
        return NsZ9m::SettingsStore::readFile (settings, properties).wasOk() && ! properties["state"].contains ("\n");
    }
}

// Root's shared file was saved a minute ago; his own per-user file is dated
// a year ahead, as a clock set wrong leaves it. The start reads the shared
// file, and neither file is written.
TEST_F (ProgramTest, AFileDatedInTheFutureNeverWinsOverAStoreSavedAMinuteAgo)
{
    const auto userFile = scratch.getHome().getChildFile ("VorlixSound/Z9M/Z9M.conf");
    ASSERT_TRUE (writeStore (settingsFile, storeWithDaw (3), false));
    ASSERT_TRUE (writeStore (userFile, storeWithDaw (7), false));
    const auto now = juce::Time::getCurrentTime();
    ASSERT_TRUE (settingsFile.setLastModificationTime (now - juce::RelativeTime::minutes (1)));
    ASSERT_TRUE (userFile.setLastModificationTime (now + juce::RelativeTime::days (365)));
    const auto sharedBytes = z9test::contentOf (settingsFile);
    const auto userBytes = z9test::contentOf (userFile);

    z9test::ProgramRun run (scratch, display.getName());
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_FALSE (run.getOutput().contains ("settings")) << run.getOutput();

    EXPECT_EQ (z9test::contentOf (settingsFile), sharedBytes);
    EXPECT_EQ (z9test::contentOf (userFile), userBytes);
}

// A run that found the shared place read-only took the shared file, the newer
// of the two, into root's own file, where his edit was then saved under a
// clock set a day back. Once the shared place can be written again, the
// shared file as it was never wins again over that edit: the edit goes to
// the shared file.
TEST_F (ProgramOnSmallDisksTest, AFileCarriedWhileTheSharedPlaceWasReadOnlyNeverWinsAgainOnceItIsNot)
{
    const auto userFile = userSettingsFile();
    const auto sharedFolder = settingsFile.getParentDirectory();
    ASSERT_TRUE (writeStore (settingsFile, storeWithDaw (3), false));
    ASSERT_TRUE (mounts.mountSmallDisk (sharedFolder, 1024));
    ASSERT_TRUE (settingsFile.copyFileTo (mounts.see (settingsFile)));
    ASSERT_TRUE (mounts.see (settingsFile).setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10)));
    ASSERT_TRUE (mounts.makeReadOnly (sharedFolder));
    ASSERT_TRUE (writeStore (userFile, storeWithDaw (7), false));
    ASSERT_TRUE (userFile.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    {
        z9test::ProgramRun run (scratch, display.getName());
        run.startInside (mounts);
        EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
        EXPECT_TRUE (run.getOutput().contains ("(the file system is read-only): they were saved in " + userFile.getFullPathName()))
            << run.getOutput();
        ASSERT_EQ (dawIn (userFile), 3);
    }

    ASSERT_TRUE (saveStoreAsARunDoes (userFile, storeWithDaw (5)));
    ASSERT_TRUE (userFile.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (1)));
    ASSERT_TRUE (mounts.makeWritable (sharedFolder));

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE (start);
        z9test::ProgramRun run (scratch, display.getName());
        run.startInside (mounts);
        const auto earlierOutput = run.getOutput().length();
        EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
        EXPECT_FALSE (run.getOutput().substring (earlierOutput).contains ("settings")) << run.getOutput();
        EXPECT_EQ (dawIn (mounts.see (settingsFile)), 5);
    }
}

// Root, with the shared place read-only, keeps his settings in his own file;
// a third user's file at its name is not read, and the quit, which kept its
// owner, replaces it by root's own (the store read from the shared file),
// which the next start could read.
TEST_F (ProgramOnSmallDisksTest, AThirdUsersFileAtRootsPerUserNameIsReplacedByRootsOwn)
{
    putSettingsOnSmallDisk (true);
    const auto userFile = userSettingsFile();
    ASSERT_TRUE (writeStore (userFile, otherStore(), false));
    ASSERT_TRUE (giveTo (userFile, 12345));

    z9test::ProgramRun run (scratch, display.getName());
    run.startInside (mounts);
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());

    struct stat info {};
    ASSERT_EQ (lstat (userFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, 0u);
    EXPECT_EQ (info.st_mode & 07777, 0644u);
    EXPECT_TRUE (writtenByTheProgram (userFile));
    EXPECT_TRUE (storeIn (userFile).isEquivalentTo (storeIn (z9test::getOneModelSettingsFile()))) << run.getOutput();
}

namespace
{
    /** nobody's own settings file under that HOME, holding that store in a
        form the quit rewrites, and owned by him with its folders. */
    juce::File giveNobodyHisStore (const juce::File& home, int daw)
    {
        const auto file = home.getChildFile ("VorlixSound/Z9M/Z9M.conf");

        if (! writeStore (file, storeWithDaw (daw), true))
            return {};

        for (auto f = file; f != home; f = f.getParentDirectory())
            if (! giveTo (f, 65534))
                return {};

        return file;
    }
}

// A user who cannot write root's shared file keeps his own store, however
// much newer root's file is.
TEST_F (ProgramTest, AUserWhoCannotWriteTheSharedFileReadsHisOwn)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    ASSERT_TRUE (writeStore (settingsFile, storeWithDaw (3), false));
    const auto userFile = giveNobodyHisStore (nobodysHome(), 7);
    ASSERT_NE (userFile, juce::File());
    ASSERT_TRUE (userFile.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    const auto sharedBytes = z9test::contentOf (settingsFile);

    z9test::ProgramRun run (scratch, display.getName());
    run.runAsUser (nobody, nobody, nobodysHome());
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_FALSE (run.getOutput().contains ("not saved")) << run.getOutput();

    EXPECT_EQ (dawIn (userFile), 7);
    EXPECT_TRUE (writtenByTheProgram (userFile));
    EXPECT_EQ (z9test::contentOf (settingsFile), sharedBytes);
}

// A settings file of a third user's in a user's own folder (as a folder once
// open to others may hold): the start does not read it, and the quit, where
// it failed as "the file is read-only" at every run, replaces it by a file of
// the user's own, holding the store that he read (root's shared one).
TEST_F (ProgramTest, AThirdUsersSettingsFileInAUsersOwnFolderIsReplacedByHisOwn)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    const auto userFile = giveNobodyHisStore (nobodysHome(), 6);
    ASSERT_NE (userFile, juce::File());
    ASSERT_TRUE (giveTo (userFile, 12345));

    z9test::ProgramRun run (scratch, display.getName());
    run.runAsUser (nobody, nobody, nobodysHome());
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_FALSE (run.getOutput().contains ("not saved")) << run.getOutput();
    EXPECT_FALSE (run.getOutput().contains ("read-only")) << run.getOutput();

    struct stat info {};
    ASSERT_EQ (lstat (userFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, nobody);
    EXPECT_EQ (info.st_mode & 07777, 0644u);
    EXPECT_TRUE (writtenByTheProgram (userFile));
    EXPECT_TRUE (storeIn (userFile).isEquivalentTo (storeIn (settingsFile)));
}

// Shared folders that an earlier version left open to all (0777), with
// another user's link at the settings file's name aimed at a private file of
// the user's: the user's run writes nothing through it, keeps his edit in his
// own file and says why; his own folders, which an earlier version made under
// his umask 002, become his alone.
TEST_F (ProgramTest, AnotherUsersLinkInSharedFoldersOpenToAllIsNeverWrittenThrough)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    const auto maker = scratch.getVar().getChildFile ("VorlixSound");

    for (auto f : { maker, settingsFile.getParentDirectory() })
        ASSERT_EQ (chmod (f.getFullPathName().toRawUTF8(), 0777), 0);

    const auto privateFile = nobodysHome().getChildFile ("private");
    ASSERT_TRUE (privateFile.replaceWithText ("nobody's own"));
    ASSERT_TRUE (giveTo (privateFile, nobody));
    ASSERT_EQ (chmod (privateFile.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (settingsFile.deleteFile());
    ASSERT_TRUE (privateFile.createSymbolicLink (settingsFile, true));
    ASSERT_TRUE (giveTo (settingsFile, 12345));

    const auto userFolder = nobodysHome().getChildFile ("VorlixSound");
    const auto userFile = giveNobodyHisStore (nobodysHome(), 7);
    ASSERT_NE (userFile, juce::File());

    for (auto f : { userFolder, userFile.getParentDirectory() })
        ASSERT_EQ (chmod (f.getFullPathName().toRawUTF8(), 0775), 0);

    z9test::ProgramRun run (scratch, display.getName());
    run.runAsUser (nobody, nobody, nobodysHome());
    run.setUmask (002);
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());

    const auto line = "The shared folder /var/VorlixSound is not root's or yours alone (others may write in it): "
                      "the settings are read from and saved in " + userFile.getFullPathName() + " instead.";
    EXPECT_EQ (countOf (run.getOutput(), line), 1) << run.getOutput();
    EXPECT_EQ (countOf (run.getOutput(), "settings"), 1) << run.getOutput();

    // Nothing went through the link, which stays as it was.
    EXPECT_EQ (privateFile.loadFileAsString(), "nobody's own");
    EXPECT_TRUE (settingsFile.isSymbolicLink());
    EXPECT_EQ (settingsFile.getLinkedTarget(), privateFile);

    // The store went to the user's own file, in folders of his alone.
    EXPECT_EQ (dawIn (userFile), 7);
    EXPECT_TRUE (writtenByTheProgram (userFile));

    for (auto f : { userFolder, userFile.getParentDirectory() })
        EXPECT_EQ (z9test::modeOf (f), 0755) << f.getFullPathName();

    EXPECT_EQ (z9test::modeOf (userFile) & 022, 0);
}

// Root's shared settings file at 0666, as an older version left it under
// umask 000, holds a store that anyone could have put there. Root's run and
// a user's run neither read it nor write it: each says so once, names it and
// why, and keeps to his own file (root's store; the user, who has none, the
// default one).
TEST_F (ProgramTest, ASharedSettingsFileThatOthersMayWriteIsNeitherReadNorWritten)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    ASSERT_TRUE (writeStore (settingsFile, storeWithDaw (6), false));
    ASSERT_EQ (chmod (settingsFile.getFullPathName().toRawUTF8(), 0666), 0);
    const auto sharedBytes = z9test::contentOf (settingsFile);
    const auto rootsFile = scratch.getHome().getChildFile ("VorlixSound/Z9M/Z9M.conf");
    ASSERT_TRUE (writeStore (rootsFile, storeWithDaw (5), true));

    for (const auto asNobody : { false, true })
    {
        SCOPED_TRACE (asNobody ? "a user without a store of his own" : "root");
        const auto userFile = asNobody ? nobodysHome().getChildFile ("VorlixSound/Z9M/Z9M.conf") : rootsFile;
        z9test::ProgramRun run (scratch, display.getName());
        const auto earlierOutput = run.getOutput().length();   // the runs of a scratch share one log

        if (asNobody)
            run.runAsUser (nobody, nobody, nobodysHome());

        EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
        const auto output = run.getOutput().substring (earlierOutput);
        expectCleanEnd (output);

        const auto line = "The shared settings file /var/VorlixSound/Z9M/Z9M.conf is not "
                            + juce::String (asNobody ? "root's or yours alone" : "root's alone")
                            + " (others may write it): the settings are read from and saved in "
                            + userFile.getFullPathName() + " instead.";
        EXPECT_EQ (countOf (output, line), 1) << output;
        EXPECT_EQ (countOf (output, "settings"), 2) << "that line alone speaks of the settings:\n" << output;

        EXPECT_EQ (z9test::contentOf (settingsFile), sharedBytes);
        EXPECT_EQ (z9test::modeOf (settingsFile), 0666);

        EXPECT_TRUE (writtenByTheProgram (userFile));

        if (asNobody)
            EXPECT_TRUE (storeIn (userFile).isEquivalentTo (NsZ9m::MappingStore().getTree()));
        else
            EXPECT_EQ (dawIn (userFile), 5);
    }
}

// A user's own ~/VorlixSound that an earlier version left open to all, in
// which a third user made "Z9M" first, with a store in it: the start makes
// the user's folder his alone again, neither reads nor writes the third
// user's folder and says so once; with no other place of his own (root's
// shared place refused; for another user, the shared file is root's) the
// quit says that the edits were not saved and ends with exit code 1.
struct PerUserFolderOfAThirdUserTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P (PerUserFolderOfAThirdUserTest, IsNeitherReadNorWrittenAndTheQuitFails)
{
    const auto asNobody = GetParam();

    if (getuid() != 0)
        GTEST_SKIP() << "giving a folder to a third user takes root";

    if (asNobody)
    {
        const auto whyNot = prepareRunAsNobody();

        if (whyNot.isNotEmpty())
            GTEST_SKIP() << whyNot;
    }

    const auto home = asNobody ? nobodysHome() : scratch.getHome();
    const auto maker = home.getChildFile ("VorlixSound");
    const auto inner = maker.getChildFile ("Z9M");
    const auto userFile = inner.getChildFile ("Z9M.conf");
    ASSERT_TRUE (writeStore (userFile, storeWithDaw (6), false));
    ASSERT_TRUE (giveTo (maker, asNobody ? nobody : 0));
    ASSERT_EQ (chmod (maker.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_TRUE (giveTo (inner, 12345) && giveTo (userFile, 12345));
    const auto plantedBytes = z9test::contentOf (userFile);

    if (! asNobody)
        ASSERT_EQ (chmod (scratch.getVar().getChildFile ("VorlixSound").getFullPathName().toRawUTF8(), 0777), 0);

    z9test::ProgramRun run (scratch, display.getName());

    if (asNobody)
        run.runAsUser (nobody, nobody, home);

    ASSERT_TRUE (run.start());
    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << run.getOutput();
    EXPECT_EQ (z9test::modeOf (maker), 0755) << "made the user's alone at the start";

    run.sendSignal (SIGTERM);
    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    const auto output = run.getOutput();
    EXPECT_EQ (code, DemoRunnerApplication::settingsNotSavedExitCode) << output;
    expectCleanEnd (output);

    EXPECT_EQ (countOf (output, "The folder " + inner.getFullPathName() + " is not yours alone (another user owns it): "
                                  "the settings are neither read from nor saved in it."), 1) << output;

    const auto lost = asNobody ? "The settings could not be saved in /var/VorlixSound/Z9M/Z9M.conf (no permission to write in "
                                   "/var/VorlixSound/Z9M) nor in " + userFile.getFullPathName()
                                   + " (its folder is not yours alone): the edits were not saved."
                               : "The settings could not be saved in " + userFile.getFullPathName()
                                   + " (its folder is not yours alone): the edits were not saved.";
    EXPECT_EQ (countOf (output, lost), 1) << output;

    if (! asNobody)
        EXPECT_EQ (countOf (output, "The shared folder /var/VorlixSound is not root's alone (others may write in it): "
                                      "the settings are neither read from nor saved in it."), 1) << output;

    EXPECT_EQ (z9test::contentOf (userFile), plantedBytes);
    EXPECT_EQ (z9test::namesIn (inner), juce::StringArray ("Z9M.conf"));
}

INSTANTIATE_TEST_SUITE_P (RootAndAUser, PerUserFolderOfAThirdUserTest, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) -> std::string
                          {
                              return info.param ? "AUser" : "Root";
                          });

// A user's own per-user folders that an earlier version left open to all are
// made his alone at the start, before his file is read from them, by a run
// that saves nothing.
TEST_F (ProgramTest, AUsersOwnPerUserFoldersOpenToAllAreMadeHisAloneAtTheStart)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    const auto maker = nobodysHome().getChildFile ("VorlixSound");
    const auto userFile = maker.getChildFile ("Z9M/Z9M.conf");
    ASSERT_TRUE (writeStore (userFile, storeWithDaw (7), false));   // as the program writes it: the quit saves nothing

    for (auto f = userFile; f != nobodysHome(); f = f.getParentDirectory())
        ASSERT_TRUE (giveTo (f, nobody));

    for (auto f : { maker, userFile.getParentDirectory() })
        ASSERT_EQ (chmod (f.getFullPathName().toRawUTF8(), 0777), 0);

    const auto userBytes = z9test::contentOf (userFile);
    z9test::FileWriteCounter writes (userFile);
    z9test::ProgramRun run (scratch, display.getName());
    run.runAsUser (nobody, nobody, nobodysHome());
    ASSERT_TRUE (run.start());
    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << run.getOutput();

    for (auto f : { maker, userFile.getParentDirectory() })
        EXPECT_EQ (z9test::modeOf (f), 0755) << f.getFullPathName();

    run.sendSignal (SIGTERM);
    int code = -1;
    ASSERT_TRUE (run.waitForExit (exitTimeoutMs, code)) << run.getOutput();
    EXPECT_EQ (code, 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_FALSE (run.getOutput().contains ("settings")) << run.getOutput();
    EXPECT_EQ (writes.count(), 0);
    EXPECT_EQ (z9test::contentOf (userFile), userBytes);
}

// Root's shared settings file whose store cannot be used: cut (as a full disk
// under an older writer leaves it), or of another version (as a newer
// program leaves it). The run starts with the defaults and its quit, without
// an edit, writes them over it, as before; but the start says which file
// could not be used, why and where it will be kept, and the quit keeps its
// bytes there first.
struct UnusableSharedStoreTest : public ProgramWithoutSettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P (UnusableSharedStoreTest, IsKeptBesideItBeforeTheQuitReplacesIt)
{
    const auto cut = GetParam();
    auto store = storeIn (z9test::getOneModelSettingsFile()).createCopy();

    if (! cut)
        store.setProperty (NsZ9m::Ids::ver, "0.33", nullptr);

    ASSERT_TRUE (writeStore (settingsFile, store, false));

    if (cut)
    {
        const auto whole = z9test::contentOf (settingsFile);
        ASSERT_TRUE (settingsFile.replaceWithData (whole.getData(), whole.getSize() / 2));
    }

    const auto bytes = z9test::contentOf (settingsFile);
    const auto kept = settingsFile.getSiblingFile ("Z9M.conf.unused-1");

    z9test::ProgramRun run (scratch, display.getName());
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());

    const auto line = "The settings file /var/VorlixSound/Z9M/Z9M.conf could not be used ("
                        + juce::String (cut ? "the compressed settings are damaged or cut off" : "its store is of another version (0.33)")
                        + "): it will be kept as /var/VorlixSound/Z9M/Z9M.conf.unused-1 before the settings are saved in its place.";
    EXPECT_EQ (countOf (run.getOutput(), line), 1) << run.getOutput();
    EXPECT_EQ (countOf (run.getOutput(), "settings"), countOf (line, "settings"))
        << "that line alone speaks of the settings:\n" << run.getOutput();

    EXPECT_EQ (z9test::contentOf (kept), bytes);
    EXPECT_EQ (z9test::modeOf (kept), 0600);
    EXPECT_TRUE (storeIn (settingsFile).isEquivalentTo (NsZ9m::MappingStore().getTree()));
    EXPECT_EQ (z9test::namesIn (settingsFile.getParentDirectory()), juce::StringArray ({ "Z9M.conf", "Z9M.conf.unused-1" }));
}

INSTANTIATE_TEST_SUITE_P (CutOrOfAnotherVersion, UnusableSharedStoreTest, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& info) -> std::string
                          {
                              return info.param ? "Cut" : "OfAnotherVersion";
                          });

// A user's own cut settings file: he reads root's shared store instead, as
// before, and his quit writes it into his file; but the start says that his
// file could not be used and where it will be kept, and the quit keeps his
// cut bytes there, in a file of his own.
TEST_F (ProgramTest, AUsersOwnCutFileIsKeptBeforeRootsStoreTakesItsPlace)
{
    const auto whyNot = prepareRunAsNobody();

    if (whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    const auto userFile = giveNobodyHisStore (nobodysHome(), 7);
    ASSERT_NE (userFile, juce::File());
    const auto whole = z9test::contentOf (userFile);
    ASSERT_TRUE (userFile.replaceWithData (whole.getData(), whole.getSize() / 2));
    ASSERT_TRUE (giveTo (userFile, nobody));
    const auto cutBytes = z9test::contentOf (userFile);
    const auto kept = userFile.getSiblingFile ("Z9M.conf.unused-1");

    z9test::ProgramRun run (scratch, display.getName());
    run.runAsUser (nobody, nobody, nobodysHome());
    EXPECT_EQ (runUntilTheWindowThenSIGTERM (run), 0) << run.getOutput();
    expectCleanEnd (run.getOutput());
    EXPECT_EQ (countOf (run.getOutput(), "The settings file " + userFile.getFullPathName()
                                           + " could not be used (the compressed settings are damaged or cut off): it will be kept as "
                                           + kept.getFullPathName() + " before the settings are saved in its place."), 1) << run.getOutput();
    EXPECT_FALSE (run.getOutput().contains ("not saved")) << run.getOutput();

    EXPECT_EQ (z9test::contentOf (kept), cutBytes);
    EXPECT_EQ (z9test::modeOf (kept), 0600);
    struct stat info {};
    ASSERT_EQ (lstat (kept.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, nobody);
    EXPECT_TRUE (storeIn (userFile).isEquivalentTo (storeIn (settingsFile)));
}

// With umask 000, the folders the program makes for all users are still
// writable by their owner alone.
TEST_F (ProgramWithoutSettingsTest, TheSharedFoldersAreMade0755WhateverTheUmask)
{
    ASSERT_TRUE (scratch.getVar().getChildFile ("VorlixSound").deleteRecursively());

    z9test::ProgramRun run (scratch, display.getName());
    run.setUmask (0);
    ASSERT_TRUE (run.start());
    z9test::XProbe probe (display.getName());
    ASSERT_NE (probe.waitForPaintedWindow (editorTitle(), startTimeoutMs).id, 0u) << run.getOutput();

    for (auto* folder : { "VorlixSound", "VorlixSound/Z9M" })
    {
        struct stat info {};
        ASSERT_EQ (stat (scratch.getVar().getChildFile (folder).getFullPathName().toRawUTF8(), &info), 0) << folder;
        EXPECT_EQ (info.st_mode & 07777, 0755u) << folder;
    }

    // Nothing more to see: the quit's save of a whole default store is not
    // waited for.
    run.sendSignal (SIGKILL);
    int code = -1;
    EXPECT_TRUE (run.waitForExit (exitTimeoutMs, code));
}
