#include "shell/DemoRunnerApplication.h"
#include "shell/DemoTaskbarComponent.h"
#include "shell/MainComponent.h"
#include "shell/PageRegistry.h"
#include "shell/QuitGate.h"
#include "editor/EditorAssets.h"
#include "editor/EditorHooks.h"
#include "editor/MainComp.h"
#include "firmware/FirmwareWriteGate.h"
#include "firmware/ProgramUpgradeSteps.h"
#include "shell/DisplayEndGuard.h"
#include "core/files/SettingsStore.h"
#include "core/files/StrictXmlReader.h"
#include "firmware/UpgraderMidiHandler.h"
#include "core/model/Products.h"
#include "core/sync/SyncTimer.h"
#include "core/base/PlatformHelpers.h"
#include "gui/Dialogs.h"
#include "tests/firmware/FirmwareTestSupport.h"
#include "tests/support/SimulatedBootloaderUnit.h"
#include "tests/support/SimulatedSurface.h"
#include "tests/support/SurfaceFixture.h"
#include "tests/support/program/ProgramUnderTest.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace NsZ9m;

namespace
{
    /** Where a capture's text is, and where it goes if the process aborts. */
    struct AbortCopy
    {
        char path[4096] {};
        volatile int realStderr = -1;
    };

    AbortCopy abortCopy;

    /** Everything the process writes to stderr while it lives goes to a file;
        take() ends that, hands the text on to the real stderr (so nothing a
        sanitizer or the framework says is lost) and returns it. A process
        that aborts meanwhile (a sanitizer's report ends that way) hands the
        text on first, so the report reaches the test's log. */
    class StderrCapture
    {
    public:
        explicit StderrCapture (const juce::File& fileToUse) : file (fileToUse)
        {
            std::fflush (stderr);
            saved = dup (2);
            const auto fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2 (fd, 2);
            close (fd);

            const auto path = file.getFullPathName().toStdString();
            std::snprintf (abortCopy.path, sizeof (abortCopy.path), "%s", path.c_str());
            abortCopy.realStderr = saved;

            struct sigaction action {};
            action.sa_handler = handOnAndAbort;
            sigemptyset (&action.sa_mask);
            sigaction (SIGABRT, &action, &previousAbort);
        }

        ~StderrCapture()   { take(); }

        juce::String take()
        {
            if (saved >= 0)
            {
                sigaction (SIGABRT, &previousAbort, nullptr);
                abortCopy.realStderr = -1;

                std::fflush (stderr);
                dup2 (saved, 2);
                close (saved);
                saved = -1;
                text = file.loadFileAsString();
                std::fputs (text.toRawUTF8(), stderr);
            }

            return text;
        }

    private:
        /** Only system calls that a signal handler may make. */
        static void handOnAndAbort (int)
        {
            if (const int out = abortCopy.realStderr; out >= 0)
            {
                if (const int in = open (abortCopy.path, O_RDONLY); in >= 0)
                {
                    char buffer[4096];

                    for (ssize_t n; (n = read (in, buffer, sizeof (buffer))) > 0;)
                        if (write (out, buffer, (size_t) n) < 0)
                            break;

                    close (in);
                }

                dup2 (out, 2);
            }

            signal (SIGABRT, SIG_DFL);
            raise (SIGABRT);
        }

        juce::File file;
        int saved = -1;
        juce::String text;
        struct sigaction previousAbort {};
    };

    int countLines (const juce::String& text, const juce::String& line)
    {
        int n = 0;

        for (auto& l : juce::StringArray::fromLines (text))
            if (l == line)
                ++n;

        return n;
    }

    /** The ways a quit reaches the running program, each through the
        program's own path. On Linux the system's quit comes as SIGTERM (a
        logout, a shutdown, `kill`) or SIGHUP (the terminal has gone), which
        are sent to the process for real, as `kill` sends them; systemQuit is
        the framework's call that the system's quit makes on Windows, and the
        one the gate itself quits through. */
    enum class Route { trayQuit, systemQuit, ctrlC, sigterm, sighup, closeButton, editorCtrlQ };

    /**
        The application itself, started as the program starts it (its window
        with the editor page for the Z9-M, its tray entry, its hooks and its
        Ctrl+C handler), whose firmware command opens the real upgrader. The
        upgrader's dialog is driven by the test instead of a nested loop, its
        boxes are answered by the test, and the stop of the message loop is
        counted instead of done, so the loop can go on. The settings wait to
        be saved: the file is there only once the editor page has saved them.
    */
    struct QuitDuringUpgradeTest : public z9test::SurfaceFixture,
                                   public ::testing::WithParamInterface<Route>
    {
        void SetUp() override
        {
            const auto file = commonSettingsFile();
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (z9test::getOneModelSettingsFile (true).copyFileTo (file));

            SurfaceFixture::SetUp();
            ASSERT_TRUE (file.deleteFile());

            // The instance lock goes to the case's own runtime folder.
            if (auto* runtime = std::getenv ("XDG_RUNTIME_DIR"))
                previousRuntimeFolder = runtime;

            setenv ("XDG_RUNTIME_DIR", runtimeFolder.get().getFullPathName().toRawUTF8(), 1);
            setenv ("Z9_FAKE_BLHOST_DIR", toolFolder.get().getFullPathName().toRawUTF8(), 1);
            (toolFolder / "unit").replaceWithText ("bootloader");

            vorlix::resetUpgraderState();
            getPageCategories().clear();

            app = std::make_unique<DemoRunnerApplication>();
            app->initialise ({});
            ASSERT_NE (app->getMainWindow(), nullptr);

            page = dynamic_cast<MainComp*> (app->getMainWindow()->getMainContent()->getContentComponent().getPageComponent());
            ASSERT_NE (page, nullptr);
            ASSERT_TRUE (z9test::waitUntil ([&] { return page->isComplete(); }));
        }

        void TearDown() override
        {
            if (app != nullptr)
                app->shutdown();

            app.reset();
            watch.reset();
            z9test::drainMessageLoop();
            stopSyncCore();
            getPageCategories().clear();
            vorlix::resetUpgraderState();
            unsetenv ("Z9_FAKE_BLHOST_DIR");

            if (previousRuntimeFolder.has_value())
                setenv ("XDG_RUNTIME_DIR", previousRuntimeFolder->c_str(), 1);
            else
                unsetenv ("XDG_RUNTIME_DIR");

            SurfaceFixture::TearDown();
        }

        /** Asks the running program to quit the way the route does. */
        void quitBy (Route route)
        {
            auto* window = app->getMainWindow();
            ASSERT_NE (window, nullptr);

            switch (route)
            {
                case Route::trayQuit:     DemoTaskbarComponent::onTrayMenuResult (1, window->getTrayEntry()); break;
                case Route::systemQuit:   app->systemRequestedQuit(); break;
                case Route::ctrlC:        kill (getpid(), SIGINT); break;
                case Route::sigterm:      kill (getpid(), SIGTERM); break;
                case Route::sighup:       kill (getpid(), SIGHUP); break;
                case Route::closeButton:  window->closeButtonPressed(); break;
                case Route::editorCtrlQ:  EditorHooks::quit(); break;
            }
        }

        /** Opens the upgrader through the editor's FIRMWARE UPGRADE button
            (the case answers its warning) and lets drive work the wizard; runs
            the message loop until the message loop was asked to stop, or the
            test's time limit. */
        void runUpgrader (std::function<int (vorlix::UpgraderDialogWindow&, vorlix::FirmwareUpgradeComponent&)> drive)
        {
            runner.drive = [this, drive] (vorlix::UpgraderDialogWindow& w)
            {
                // Shown, as the program's runner shows it: a quit hides it.
                w.setVisible (true);
                auto* wizard = dynamic_cast<vorlix::FirmwareUpgradeComponent*> (w.getContentComponent());
                EXPECT_NE (wizard, nullptr);
                const auto result = wizard != nullptr ? drive (w, *wizard) : 0;
                windowWhenTheWizardWent = app->getMainWindow() != nullptr;
                stopsWhenTheWizardWent = stops;
                return result;
            };

            page->getFirmwareButton().triggerClick();
            EXPECT_TRUE (z9test::waitUntil ([&] { return stops > 0; }));
            z9test::drainMessageLoop();
        }

        /** An image of random bytes in the case's scratch folder. */
        juce::MemoryBlock writeImage (const juce::File& file, size_t size)
        {
            juce::MemoryBlock image (size);
            juce::Random random ((juce::int64) size);

            for (size_t i = 0; i < image.getSize(); ++i)
                image[i] = (char) random.nextInt (255);

            EXPECT_TRUE (file.replaceWithData (image.getData(), image.getSize()));
            return image;
        }

        /** Opens the upgrader and runs its "Upgrade" step, writing the image
            with the stand-in tool, whose faults the case has set ("write
            held" among them). Once ready holds during the write, the quit
            comes by the case's route; when the gate holds it, whileHeld runs
            and the stand-in's write goes on. */
        void upgradeWithToolQuittingWhen (const juce::File& imageFile, std::function<bool()> ready,
                                          std::function<void()> whileHeld)
        {
            // The watch may outlive this call: it holds copies.
            runUpgrader ([this, imageFile, ready, whileHeld] (vorlix::UpgraderDialogWindow& w, vorlix::FirmwareUpgradeComponent& wizard)
            {
                auto& state = vorlix::upgraderState();
                state.toolPath = Z9_FAKE_BLHOST;
                state.automaticStepping = false;
                state.chosenFirmwarePath = imageFile.getFullPathName();
                wizard.setStep (3);

                whenReady ([this, ready] { return toolVerbs().contains ("write-memory") && ready(); },
                           [this, whileHeld]
                           {
                               quitBy (GetParam());
                               EXPECT_TRUE (z9test::waitUntil ([] { return QuitGate::isQuitWaiting(); }));
                               whileHeld();
                               (toolFolder / "go").create();
                           });

                wizard.getStepButton (4).triggerClick();
                EXPECT_TRUE (waitUntilClosed (w));
                return 0;
            });
        }

        /** A quit is held: it then goes on by itself and ends the program
            once, with the window gone and the settings saved. */
        void expectTheHeldQuitToEndTheProgramOnce()
        {
            EXPECT_TRUE (QuitGate::isQuitWaiting());
            EXPECT_TRUE (z9test::waitUntil ([&] { return stops > 0; }));
            z9test::drainMessageLoop();
            EXPECT_EQ (stops, 1);
            EXPECT_FALSE (QuitGate::isQuitWaiting());
            EXPECT_EQ (app->getMainWindow(), nullptr);
            EXPECT_TRUE (commonSettingsFile().existsAsFile());
        }

        /** Calls act once, from the message loop, as soon as ready holds. */
        void whenReady (std::function<bool()> ready, std::function<void()> act)
        {
            watch = std::make_unique<Watch>();
            watch->ready = std::move (ready);
            watch->act = std::move (act);
            watch->startTimer (2);
        }

        struct Watch final : juce::Timer
        {
            std::function<bool()> ready;
            std::function<void()> act;

            void timerCallback() override
            {
                if (! ready())
                    return;

                stopTimer();

                if (auto a = std::exchange (act, nullptr))
                    a();
            }
        };

        /** Waits, running the message loop, until the wizard's dialog has
            been closed; false when that never happened. */
        static bool waitUntilClosed (vorlix::UpgraderDialogWindow& w)
        {
            return z9test::waitUntil ([&] { return ! w.isVisible(); });
        }

        juce::MemoryBlock toolFlash() const
        {
            juce::MemoryBlock block;
            (toolFolder / "flash").loadFileAsData (block);
            return block;
        }

        juce::StringArray toolVerbs() const
        {
            juce::StringArray verbs;

            for (auto& line : juce::StringArray::fromLines ((toolFolder / "log").loadFileAsString()))
                if (line.isNotEmpty())
                    verbs.add (line.fromFirstOccurrenceOf ("-- | ", false, false).upToFirstOccurrenceOf (" | ", false, false));

            return verbs;
        }

        z9test::TempFolder runtimeFolder, toolFolder, scratch, logFolder;
        std::optional<std::string> previousRuntimeFolder;
        EditorAssets::ScopedLoader assets { {} };
        vorlix::FirmwareWorkFolder::ScopedRedirect workRedirect { scratch.get() };
        z9test::ScriptedDialogs dialogs;
        z9test::ScriptedDialogRunner runner;

        // The hooks and the loop's stop go back to the test program's as the case ends.
        EditorHooks::ScopedFirmwareLauncher noLauncher { {} };
        EditorHooks::ScopedQuitHandler noQuit { {} };
        int stops = 0;
        DemoRunnerApplication::ScopedLoopStop countedStop { [this] { ++stops; } };

        z9test::SimulatedSurface surface { ports, productZ9M };
        std::unique_ptr<DemoRunnerApplication> app;
        MainComp* page = nullptr;
        std::unique_ptr<Watch> watch;

        bool windowWhenTheWizardWent = false;
        int stopsWhenTheWizardWent = -1;
    };

    std::string routeName (const ::testing::TestParamInfo<Route>& info);

    void PrintTo (Route route, std::ostream* os)
    {
        *os << routeName ({ route, 0 });
    }

    struct QuitDuringAToolWrite : QuitDuringUpgradeTest {};
    struct QuitDuringAFailingToolWrite : QuitDuringUpgradeTest {};
    struct QuitWhileTheResultBoxIsOpen : QuitDuringUpgradeTest {};
    struct QuitWhileANativeChooserIsOpen : QuitDuringUpgradeTest {};
    struct QuitDuringAMidiTransfer : QuitDuringUpgradeTest {};
    struct QuitWhileTheWizardIsIdle : QuitDuringUpgradeTest {};
    struct QuitWithNoUpgrader : QuitDuringUpgradeTest {};
    struct QuitDuringASyncTick : QuitDuringUpgradeTest {};
    struct QuitWhileAnEditorBoxIsOpen : QuitDuringUpgradeTest {};

    /** Shows each box as the program does: a real alert window in a modal
        loop of its own, until it is answered or dismissed. */
    struct RealBoxes final : Dialogs::Handler
    {
        int showBox (const Dialogs::Box& box) override
        {
            juce::AlertWindow window (box.title, box.message, juce::MessageBoxIconType::NoIcon);
            window.addButton ("OK", 1);
            return runAlertWindow (window) - 1;
        }

        int runAlertWindow (juce::AlertWindow& window) override
        {
            ++shown;
            return window.runModalLoop();
        }

        juce::File chooseFile (const Dialogs::FileRequest&) override   { return {}; }
        int showMenu (const juce::PopupMenu&) override                 { return 0; }

        int shown = 0;
    };

    /** Dismisses whatever box is still open once its time is up, so a case
        whose quit never closes the box fails instead of waiting for ever. */
    struct BoxDeadline final : juce::Timer
    {
        explicit BoxDeadline (int ms)   { startTimer (ms); }

        void timerCallback() override
        {
            stopTimer();
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = modal.getNumModalComponents(); --i >= 0;)
                if (auto* c = modal.getModalComponent (i))
                    c->exitModalState (0), reached = true;
        }

        bool reached = false;
    };

    std::string routeName (const ::testing::TestParamInfo<Route>& info)
    {
        switch (info.param)
        {
            case Route::trayQuit:     return "TrayQuit";
            case Route::systemQuit:   return "SystemQuit";
            case Route::ctrlC:        return "CtrlC";
            case Route::sigterm:      return "SIGTERM";
            case Route::sighup:       return "SIGHUP";
            case Route::closeButton:  return "CloseButton";
            case Route::editorCtrlQ:  return "EditorCtrlQ";
        }

        return "Unknown";
    }
}

//==============================================================================
TEST_P (QuitDuringAToolWrite, WaitsForTheWholeImageThenClosesTheWizardAndQuitsOnce)
{
    const auto imageFile = scratch / "z9_m_106.bin";
    const auto image = writeImage (imageFile, 6000);

    // The write stops with half the image in the flash until the test lets it go.
    (toolFolder / "faults").replaceWithText ("write held");
    bool askedDuringTheWrite = false, heldWhileWriting = false;

    // The first half of the image is in the flash, the second not yet.
    const auto halfWritten = [&]
    {
        const auto flash = toolFlash();
        const auto half = image.getSize() / 2;

        return flash.getSize() >= image.getSize()
            && std::memcmp (flash.getData(), image.getData(), half) == 0
            && std::memcmp (flash.begin() + half, image.begin() + half, half) != 0;
    };
    dialogs.answerBox (0)    // the warning: OK
           .answerBox (0);   // "Firmware Upgrade Succeeded"

    StderrCapture captured (logFolder / "stderr.txt");

    upgradeWithToolQuittingWhen (imageFile, halfWritten, [&]
    {
        askedDuringTheWrite = vorlix::FirmwareWriteGate::isWriteRunning() && halfWritten();

        // Nothing was taken down: not the loop, not the window, not the page.
        heldWhileWriting = stops == 0 && app->getMainWindow() != nullptr
                             && app->getMainWindow()->getContentComponent() != nullptr;
    });

    const auto terminal = captured.take();

    EXPECT_TRUE (askedDuringTheWrite);
    EXPECT_TRUE (heldWhileWriting);

    // The whole write ran: erase, write, check, read-back, reset.
    EXPECT_EQ (toolVerbs(), juce::StringArray ({ "flash-erase-region", "write-memory", "get-property", "read-memory", "reset" }));
    EXPECT_EQ (juce::MemoryBlock (toolFlash().getData(), image.getSize()), image);

    ASSERT_EQ (dialogs.getRequests().size(), 2u);
    EXPECT_EQ (dialogs.getRequests()[1].box.title, "Firmware Upgrade Succeeded");

    // The quit came once the wizard had gone, and once.
    EXPECT_TRUE (windowWhenTheWizardWent);
    EXPECT_EQ (stopsWhenTheWizardWent, 0);
    EXPECT_EQ (stops, 1);
    EXPECT_FALSE (QuitGate::isQuitWaiting());
    EXPECT_FALSE (firmwareHandOffRunning);
    EXPECT_EQ (app->getMainWindow(), nullptr);
    EXPECT_EQ (countLines (terminal, QuitGate::waitingLine), 1) << terminal;
    EXPECT_EQ (countLines (terminal, QuitGate::resultLine ("Firmware Upgrade Succeeded", "Your firmware has been upgraded!")), 1) << terminal;

    // Saved as the page went; the framework's shutdown after the loop writes nothing more.
    const auto settings = commonSettingsFile();
    ASSERT_TRUE (settings.existsAsFile());
    const auto written = settings.getLastModificationTime();
    app->shutdown();
    EXPECT_EQ (settings.getLastModificationTime(), written);
}

INSTANTIATE_TEST_SUITE_P (EveryRoute, QuitDuringAToolWrite,
                          ::testing::Values (Route::trayQuit, Route::systemQuit, Route::ctrlC, Route::sigterm,
                                             Route::sighup, Route::closeButton, Route::editorCtrlQ),
                          routeName);

//==============================================================================
// The read-back differs: the step's result says so in a box that the quit
// then closes with the wizard, so the terminal tells it once.
TEST_P (QuitDuringAFailingToolWrite, TellsTheResultOnTheTerminalOnce)
{
    const auto imageFile = scratch / "z9_m_106.bin";
    writeImage (imageFile, 3000);

    (toolFolder / "faults").replaceWithText ("write held\nread corrupt");
    dialogs.answerBox (0)    // the warning: OK
           .answerBox (0);   // "Firmware Upgrade Failed"
    StderrCapture captured (logFolder / "stderr.txt");
    bool askedDuringTheWrite = false;

    upgradeWithToolQuittingWhen (imageFile, [] { return true; },
                                 [&] { askedDuringTheWrite = vorlix::FirmwareWriteGate::isWriteRunning(); });

    const auto terminal = captured.take();
    EXPECT_TRUE (askedDuringTheWrite);

    ASSERT_EQ (dialogs.getRequests().size(), 2u);
    EXPECT_EQ (dialogs.getRequests()[1].box.title, "Firmware Upgrade Failed");
    EXPECT_EQ (dialogs.getRequests()[1].box.message, "Wrote wrong data!");
    EXPECT_EQ (countLines (terminal, QuitGate::resultLine ("Firmware Upgrade Failed", "Wrote wrong data!")), 1) << terminal;
    EXPECT_EQ (countLines (terminal, QuitGate::waitingLine), 1) << terminal;

    // The unverified image was invalidated, and the program ended once.
    EXPECT_EQ (toolVerbs()[toolVerbs().size() - 1], "flash-erase-region");
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (app->getMainWindow(), nullptr);
    EXPECT_TRUE (commonSettingsFile().existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (TwoRoutes, QuitDuringAFailingToolWrite,
                          ::testing::Values (Route::sigterm, Route::trayQuit), routeName);

//==============================================================================
// The write has ended and its result box is open, unread, when the quit
// comes: the box closes with the wizard, so the terminal tells the result.
TEST_P (QuitWhileTheResultBoxIsOpen, TellsTheResultOnTheTerminalOnceThenQuitsOnce)
{
    const auto imageFile = scratch / "z9_m_106.bin";
    const auto image = writeImage (imageFile, 3000);

    // The warning is answered at once; the result box is a real alert window
    // in a modal loop of its own, open until the quit dismisses it.
    struct ResultBox final : Dialogs::Handler
    {
        int showBox (const Dialogs::Box& box) override
        {
            if (! box.title.startsWith ("Firmware Upgrade "))
                return 0;

            shown.add (box.title + ": " + box.message);
            juce::AlertWindow window (box.title, box.message, juce::MessageBoxIconType::NoIcon);
            window.addButton ("OK", 1);
            open = true;
            const auto result = window.runModalLoop() - 1;
            open = false;
            return result;
        }

        int runAlertWindow (juce::AlertWindow& window) override         { return window.runModalLoop(); }
        juce::File chooseFile (const Dialogs::FileRequest&) override   { return {}; }
        int showMenu (const juce::PopupMenu&) override                 { return 0; }

        juce::StringArray shown;
        bool open = false;
    } boxes;

    Dialogs::ScopedHandler resultBox { boxes };
    BoxDeadline deadline { 20000 };
    StderrCapture captured (logFolder / "stderr.txt");
    bool unreadWhenAsked = false;

    runUpgrader ([&] (vorlix::UpgraderDialogWindow& w, vorlix::FirmwareUpgradeComponent& wizard)
    {
        auto& state = vorlix::upgraderState();
        state.toolPath = Z9_FAKE_BLHOST;
        state.automaticStepping = false;
        state.chosenFirmwarePath = imageFile.getFullPathName();
        wizard.setStep (3);

        whenReady ([&] { return boxes.open; }, [&]
        {
            unreadWhenAsked = ! vorlix::FirmwareWriteGate::isWriteRunning() && wizard.isStepRunning();
            quitBy (GetParam());
        });

        wizard.getStepButton (4).triggerClick();
        EXPECT_TRUE (waitUntilClosed (w));
        return 0;
    });

    const auto terminal = captured.take();
    const auto succeeded = QuitGate::resultLine ("Firmware Upgrade Succeeded", "Your firmware has been upgraded!");

    EXPECT_TRUE (unreadWhenAsked);
    EXPECT_FALSE (deadline.reached) << "the quit left the result box open";
    EXPECT_EQ (boxes.shown, juce::StringArray (succeeded));
    EXPECT_EQ (countLines (terminal, succeeded), 1) << terminal;
    EXPECT_EQ (countLines (terminal, QuitGate::waitingLine), 0) << terminal;

    // The whole write ran, and the program ended once.
    EXPECT_EQ (toolVerbs(), juce::StringArray ({ "flash-erase-region", "write-memory", "get-property", "read-memory", "reset" }));
    EXPECT_EQ (juce::MemoryBlock (toolFlash().getData(), image.getSize()), image);
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (app->getMainWindow(), nullptr);
    EXPECT_TRUE (commonSettingsFile().existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (TwoRoutes, QuitWhileTheResultBoxIsOpen,
                          ::testing::Values (Route::sigterm, Route::trayQuit), routeName);

//==============================================================================
TEST_P (QuitDuringAMidiTransfer, WaitsForTheWholeImageThenQuitsOnce)
{
    constexpr int pad16 = z9test::midiBootloaderProduct;
    z9test::SimulatedBootloaderUnit unit (ports);
    unit.answerDelayMs = 20;

    std::vector<juce::uint8> image (512 * 5 + 100);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (juce::uint8) (i * 13 + 5);

    const auto imageFile = scratch / "pad_fw_1.06.bin";
    ASSERT_TRUE (imageFile.replaceWithData (image.data(), image.size()));

    int blocksWhenAsked = -1;
    bool heldWhileWriting = false;
    dialogs.answerBox (0)    // the warning: OK
           .answerBox (0);   // "Firmware Upgrade Succeeded"
    StderrCapture captured (logFolder / "stderr.txt");

    runUpgrader ([&] (vorlix::UpgraderDialogWindow& w, vorlix::FirmwareUpgradeComponent& wizard)
    {
        // As "Activate" and the selection leave a unit of the MIDI bootloader.
        auto& state = vorlix::upgraderState();
        state.toolFamily = false;
        state.automaticStepping = false;
        wizard.targetProduct = pad16;
        wizard.midiHandler = std::make_unique<vorlix::UpgraderMidiHandler> (pad16);
        wizard.midiHandler->openPorts (unit.portName);
        wizard.midiHandler->loadFirmware (imageFile);
        EXPECT_EQ (wizard.midiHandler->getImageSize(), (int) image.size());
        wizard.setStep (3);

        whenReady ([&] { return unit.getNumBlocksTaken() > 0; },
                   [&]
                   {
                       // The transfer goes on only once this has returned.
                       quitBy (GetParam());
                       EXPECT_TRUE (z9test::waitUntil ([] { return QuitGate::isQuitWaiting(); }));
                       blocksWhenAsked = unit.getNumBlocksTaken();
                       heldWhileWriting = stops == 0 && app->getMainWindow() != nullptr;
                   });

        wizard.getStepButton (4).triggerClick();
        EXPECT_TRUE (waitUntilClosed (w));
        return 0;
    });

    const auto terminal = captured.take();

    EXPECT_GT (blocksWhenAsked, 0);
    EXPECT_LT (blocksWhenAsked, 6) << "the quit came in the middle of the transfer";
    EXPECT_TRUE (heldWhileWriting);

    // The transfer went to its end: every block, then the unit's reset. (The
    // wizard sends its own reset again as it goes, which the unit, already
    // out of its bootloader, does not expect.)
    EXPECT_EQ (unit.getNumBlocksTaken(), 6);
    const auto conversation = unit.getConversation();
    const auto lastBlock = conversation.indexOf ("block 5");
    ASSERT_GE (lastBlock, 0);
    EXPECT_EQ (conversation[lastBlock + 1], "filler");
    EXPECT_EQ (conversation[lastBlock + 2], "reset");
    EXPECT_FALSE (conversation.joinIntoString (",").upToFirstOccurrenceOf ("block 5", false, false).contains ("unexpected"));
    EXPECT_TRUE (std::equal (image.begin(), image.end(), unit.getFlash().begin()));

    ASSERT_EQ (dialogs.getRequests().size(), 2u);
    EXPECT_EQ (dialogs.getRequests()[1].box.title, "Firmware Upgrade Succeeded");
    EXPECT_TRUE (windowWhenTheWizardWent);
    EXPECT_EQ (stopsWhenTheWizardWent, 0);
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (app->getMainWindow(), nullptr);
    EXPECT_TRUE (commonSettingsFile().existsAsFile());
    EXPECT_EQ (countLines (terminal, QuitGate::waitingLine), 1) << terminal;
    EXPECT_EQ (countLines (terminal, QuitGate::resultLine ("Firmware Upgrade Succeeded", "Your firmware has been upgraded!")), 1) << terminal;
}

INSTANTIATE_TEST_SUITE_P (SomeRoutes, QuitDuringAMidiTransfer,
                          ::testing::Values (Route::ctrlC, Route::sigterm, Route::trayQuit), routeName);

//==============================================================================
TEST_P (QuitWhileTheWizardIsIdle, ClosesTheWizardFirstThenQuitsWithoutAWord)
{
    dialogs.answerBox (0);   // the warning: OK
    StderrCapture captured (logFolder / "stderr.txt");

    runUpgrader ([&] (vorlix::UpgraderDialogWindow& w, vorlix::FirmwareUpgradeComponent&)
    {
        quitBy (GetParam());
        EXPECT_TRUE (waitUntilClosed (w));
        return 0;
    });

    const auto terminal = captured.take();

    EXPECT_TRUE (windowWhenTheWizardWent);
    EXPECT_EQ (stopsWhenTheWizardWent, 0);
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (app->getMainWindow(), nullptr);
    EXPECT_TRUE (commonSettingsFile().existsAsFile());
    EXPECT_TRUE (vorlix::upgraderState().abort) << "the wizard's waits were ended";
    EXPECT_EQ (countLines (terminal, QuitGate::waitingLine), 0) << terminal;
}

INSTANTIATE_TEST_SUITE_P (TwoRoutes, QuitWhileTheWizardIsIdle,
                          ::testing::Values (Route::trayQuit, Route::ctrlC), routeName);

//==============================================================================
TEST_P (QuitWithNoUpgrader, HappensAtOnce)
{
    quitBy (GetParam());
    EXPECT_TRUE (z9test::waitUntil ([&] { return stops > 0; }));
    z9test::drainMessageLoop();

    EXPECT_EQ (stops, 1);
    EXPECT_FALSE (QuitGate::isQuitWaiting());

    // Ctrl+C and Ctrl+Q only stop the loop; the framework's shutdown after it deletes the window.
    app->shutdown();
    EXPECT_EQ (app->getMainWindow(), nullptr);
    EXPECT_TRUE (commonSettingsFile().existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (EveryRoute, QuitWithNoUpgrader,
                          ::testing::Values (Route::trayQuit, Route::systemQuit, Route::ctrlC, Route::sigterm,
                                             Route::sighup, Route::closeButton, Route::editorCtrlQ),
                          routeName);

//==============================================================================
TEST_P (QuitDuringASyncTick, WaitsForTheTickToEndThenQuitsOnce)
{
    // Each tick of the link opens the surface's ports after a short pause that
    // runs the message loop. The quit is delivered inside that pause; one that
    // comes only after the tick does nothing, and the next tick tries again.
    ASSERT_NE (theSyncTimer, nullptr);
    bool askedInATick = false;

    for (int attempt = 0; attempt < 50 && ! askedInATick; ++attempt)
    {
        z9test::drainMessageLoop();

        juce::MessageManager::callAsync ([&]
        {
            if (askedInATick || ! isSyncTickRunning() || ! isWaitingWhileDispatching())
                return;

            askedInATick = true;
            quitBy (GetParam());
        });

        theSyncTimer->timerCallback();
    }

    ASSERT_TRUE (askedInATick);

    // The tick ran to its end with the link and the window it works on still there.
    EXPECT_NE (theSyncTimer, nullptr);
    EXPECT_NE (app->getMainWindow(), nullptr);
    EXPECT_EQ (stops, 0);
    expectTheHeldQuitToEndTheProgramOnce();
    EXPECT_EQ (theSyncTimer, nullptr);
}

// The routes whose quit is asked at once; the tray's and Ctrl+C's come a
// message later, and then go the same way.
INSTANTIATE_TEST_SUITE_P (DirectRoutes, QuitDuringASyncTick,
                          ::testing::Values (Route::systemQuit, Route::closeButton, Route::editorCtrlQ),
                          routeName);

//==============================================================================
TEST_P (QuitWhileAnEditorBoxIsOpen, DismissesTheBoxAndQuitsOnceItsCallerHasGoneOn)
{
    RealBoxes boxes;
    Dialogs::ScopedHandler realBoxes { boxes };
    BoxDeadline deadline { 20000 };

    whenReady ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; },
               [&] { quitBy (GetParam()); });

    // The I key's box, shown by the page itself; the quit comes while it is open.
    page->showProcessorBox();

    EXPECT_EQ (boxes.shown, 1);
    EXPECT_FALSE (deadline.reached) << "the quit left the box open";

    // The page's command returned with the page and the window still there.
    EXPECT_EQ (stops, 0);
    EXPECT_NE (app->getMainWindow(), nullptr);
    expectTheHeldQuitToEndTheProgramOnce();
}

//==============================================================================
// A native chooser is another program's window, which no quit can close: the
// quit waits for the user's answer there, and the terminal says so once.
TEST_P (QuitWhileANativeChooserIsOpen, SaysOnceWhatItWaitsForThenQuitsOnceAnswered)
{
    struct NativeChooser final : Dialogs::Handler
    {
        int showBox (const Dialogs::Box&) override                 { ADD_FAILURE() << "no box"; return -1; }
        int runAlertWindow (juce::AlertWindow&) override           { ADD_FAILURE() << "no box"; return 0; }

        juce::File chooseFile (const Dialogs::FileRequest& request) override
        {
            title = request.title;
            open = true;
            EXPECT_TRUE (z9test::waitUntil ([&] { return answered; }));
            open = false;
            return {};   // cancelled
        }

        juce::String title;
        bool open = false, answered = false;
    } chooser;

    Dialogs::ScopedHandler native { chooser };
    const auto stderrFile = logFolder / "stderr.txt";
    StderrCapture captured (stderrFile);

    // The quit comes while the chooser is open; the user answers once the
    // terminal has said what the quit waits for.
    whenReady ([&] { return chooser.open; }, [&] { quitBy (GetParam()); });
    Watch answer;
    answer.ready = [&] { return stderrFile.loadFileAsString().contains ("file chooser"); };
    answer.act = [&] { chooser.answered = true; };
    answer.startTimer (2);

    page->getLoadFileButton().triggerClick();
    EXPECT_TRUE (z9test::waitUntil ([&] { return chooser.answered && ! chooser.open; }));

    EXPECT_EQ (chooser.title, "Load Mapping");
    EXPECT_NE (app->getMainWindow(), nullptr) << "nothing went while the chooser was open";
    expectTheHeldQuitToEndTheProgramOnce();

    const auto terminal = captured.take();
    EXPECT_EQ (countLines (terminal, QuitGate::chooserLine ("Load Mapping")), 1) << terminal;
    EXPECT_EQ (countLines (terminal, QuitGate::waitingLine), 0) << terminal;
}

INSTANTIATE_TEST_SUITE_P (SomeRoutes, QuitWhileANativeChooserIsOpen,
                          ::testing::Values (Route::sigterm, Route::systemQuit, Route::editorCtrlQ),
                          routeName);

INSTANTIATE_TEST_SUITE_P (EveryRoute, QuitWhileAnEditorBoxIsOpen,
                          ::testing::Values (Route::trayQuit, Route::systemQuit, Route::ctrlC,
                                             Route::closeButton, Route::editorCtrlQ),
                          routeName);

//==============================================================================
// The display ends during a MIDI transfer: the transfer is not finished
// without the display, and nothing more goes to the unit, which stays in its
// bootloader; an idle wizard's unit in upgrade mode is released, as the
// wizard's end releases it. What the end would leave is looked at as it
// returns; the case then quits as usual.
struct DisplayEndWithAMidiUnit : QuitDuringUpgradeTest {};

TEST_P (DisplayEndWithAMidiUnit, ACutTransferSendsNothingMoreAndAnIdleWizardReleasesTheUnit)
{
    constexpr int pad16 = z9test::midiBootloaderProduct;
    z9test::SimulatedBootloaderUnit unit (ports);
    unit.answerDelayMs = 20;

    std::vector<juce::uint8> image (512 * 5 + 100, 0x5a);
    const auto imageFile = scratch / "pad_fw_1.06.bin";
    ASSERT_TRUE (imageFile.replaceWithData (image.data(), image.size()));

    dialogs.answerBox (0)    // the warning: OK
           .answerBox (0);   // the write's result
    juce::StringArray idleLines, idleConversation, cutLines, conversationAfterTheCut;

    runUpgrader ([&] (vorlix::UpgraderDialogWindow& w, vorlix::FirmwareUpgradeComponent& wizard)
    {
        auto& state = vorlix::upgraderState();
        state.toolFamily = false;
        state.automaticStepping = false;

        // Idle, with the unit in its upgrade mode.
        idleLines = vorlix::FirmwareUpgradeComponent::endLiveWizardsWithoutMessageLoop();
        idleConversation = unit.getConversation();

        wizard.targetProduct = pad16;
        wizard.midiHandler = std::make_unique<vorlix::UpgraderMidiHandler> (pad16);
        wizard.midiHandler->openPorts (unit.portName);
        wizard.midiHandler->loadFirmware (imageFile);
        wizard.setStep (3);

        whenReady ([&] { return unit.getNumBlocksTaken() > 0; }, [&]
        {
            cutLines = vorlix::FirmwareUpgradeComponent::endLiveWizardsWithoutMessageLoop();
            conversationAfterTheCut = unit.getConversation();
            quitBy (GetParam());
        });

        wizard.getStepButton (4).triggerClick();
        EXPECT_TRUE (waitUntilClosed (w));
        return 0;
    });

    EXPECT_EQ (idleLines, juce::StringArray ("The units in firmware upgrade mode were sent back to normal operation."));
    EXPECT_EQ (cutLines, juce::StringArray ("The firmware transfer over MIDI was cut: the unit stays in its bootloader. Upgrade the unit again."));
    ASSERT_EQ (idleConversation.size(), 2) << idleConversation.joinIntoString (",");
    EXPECT_EQ (idleConversation[0], "filler");
    EXPECT_TRUE (idleConversation[1].contains ("reset")) << idleConversation[1];

    // The transfer had begun, and nothing was sent to the unit by the end.
    conversationAfterTheCut.removeRange (0, idleConversation.size());
    EXPECT_TRUE (conversationAfterTheCut.contains ("block 0")) << conversationAfterTheCut.joinIntoString (",");
    EXPECT_FALSE (conversationAfterTheCut.joinIntoString (",").contains ("reset")) << conversationAfterTheCut.joinIntoString (",");
}

INSTANTIATE_TEST_SUITE_P (OneRoute, DisplayEndWithAMidiUnit, ::testing::Values (Route::sigterm), routeName);

//==============================================================================
// A firmware write in a process of its own, whose display ends or which is
// asked to quit while the stand-in tool holds the write.
//
// The cases below start this test program once more (ProgramRun, isolated as
// the program's own runs are) on an X display of their own, to run the one
// case WriteForAnotherProcess, which the folder in Z9_UPGRADE_FOLDER steers:
// there the application makes an edit of the store and writes the image in
// that folder through the stand-in tool of that folder, with the tool's runs
// bounded by Z9_UPGRADE_RUN_TIMEOUT_MS. Started in any other way, that case
// does nothing.
namespace
{
    constexpr int editedSlotDaw = 7;

    juce::File upgradeFolder()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("Z9_UPGRADE_FOLDER", {});
        return path.isNotEmpty() ? juce::File (path) : juce::File();
    }

    struct WriteForAnotherProcess : QuitDuringUpgradeTest
    {
        void SetUp() override
        {
            if (upgradeFolder() == juce::File())
                GTEST_SKIP() << "only run by the cases that end a write's display";

            QuitDuringUpgradeTest::SetUp();
        }

        void TearDown() override
        {
            if (upgradeFolder() != juce::File())
                QuitDuringUpgradeTest::TearDown();
        }
    };
}

TEST_P (WriteForAnotherProcess, WritesTheImageOfItsFolder)
{
    const auto folder = upgradeFolder();
    setenv ("Z9_FAKE_BLHOST_DIR", (folder.getChildFile ("tool")).getFullPathName().toRawUTF8(), 1);
    const auto runTimeoutMs = juce::SystemStats::getEnvironmentVariable ("Z9_UPGRADE_RUN_TIMEOUT_MS", "0").getIntValue();

    // The edit that the settings must keep; then where this run keeps them
    // and its working files.
    setSlotDaw (1, editedSlotDaw);
    ASSERT_TRUE ((folder.getChildFile ("places")).replaceWithText (commonSettingsFile().getFullPathName() + "\n"
                                                      + vorlix::FirmwareWorkFolder::get().getFullPathName() + "\n"));
    dialogs.answerBox (0)    // the warning: OK
           .answerBox (0);   // the write's result

    runUpgrader ([&] (vorlix::UpgraderDialogWindow& w, vorlix::FirmwareUpgradeComponent& wizard)
    {
        auto& state = vorlix::upgraderState();
        state.toolPath = Z9_FAKE_BLHOST;
        state.automaticStepping = false;
        state.chosenFirmwarePath = (folder.getChildFile ("z9_m_106.bin")).getFullPathName();
        wizard.setStep (3);

        auto* steps = dynamic_cast<vorlix::ProgramUpgradeSteps*> (&wizard.getSteps());
        EXPECT_NE (steps, nullptr);

        if (steps != nullptr && runTimeoutMs > 0)
            steps->getTool().runTimeoutMs = runTimeoutMs;

        wizard.getStepButton (4).triggerClick();
        EXPECT_TRUE (waitUntilClosed (w));
        return 0;
    });
}

INSTANTIATE_TEST_SUITE_P (Child, WriteForAnotherProcess, ::testing::Values (Route::sigterm), routeName);

namespace
{
    /** Runs WriteForAnotherProcess in a process of its own, on a display of
        its own, and looks at what it leaves. */
    struct UpgradeInAnotherProcess : public ::testing::Test
    {
        void SetUp() override
        {
            if (! z9test::canIsolateProgramRuns())
                GTEST_SKIP() << "this machine does not let a test give the program a mount namespace (unshare)";

            ASSERT_TRUE (display.getName().isNotEmpty()) << "no Xvfb";
            ASSERT_TRUE (toolFolder().createDirectory());
            ASSERT_TRUE ((toolFolder().getChildFile ("unit")).replaceWithText ("bootloader"));
            ASSERT_TRUE ((folder().getChildFile ("tmp")).createDirectory());

            image.setSize (6000);
            juce::Random random (6000);

            for (size_t i = 0; i < image.getSize(); ++i)
                image[i] = (char) random.nextInt (255);

            ASSERT_TRUE ((folder().getChildFile ("z9_m_106.bin")).replaceWithData (image.getData(), image.getSize()));
        }

        juce::File folder() const       { return temp.get(); }
        juce::File toolFolder() const   { return folder().getChildFile ("tool"); }

        /** Starts the run with the stand-in's faults and the tool runs' time-out
            (0: the program's own); waits until it holds its write. */
        void startAndWaitForTheWrite (const juce::String& faults, int runTimeoutMs)
        {
            ASSERT_TRUE ((toolFolder().getChildFile ("faults")).replaceWithText (faults));

            run.setProgramFile (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
            run.setEnvironment ("Z9_UPGRADE_FOLDER", folder().getFullPathName());
            run.setEnvironment ("Z9_UPGRADE_RUN_TIMEOUT_MS", juce::String (runTimeoutMs));
            run.setEnvironment ("TMPDIR", (folder().getChildFile ("tmp")).getFullPathName());
            ASSERT_TRUE (run.start());

            ASSERT_TRUE (z9test::waitUntil ([&] { return toolLog().contains ("write-memory") || ! run.isRunning(); }));
            ASSERT_TRUE (run.isRunning()) << run.getOutput();

            const auto places = juce::StringArray::fromLines ((folder().getChildFile ("places")).loadFileAsString());
            settingsFile = juce::File (places[0]);
            workFolder = juce::File (places[1]);
            ASSERT_TRUE (juce::File::isAbsolutePath (places[0]) && juce::File::isAbsolutePath (places[1]));
        }

        int waitForTheEnd()
        {
            int code = -1;
            EXPECT_TRUE (run.waitForExit (z9test::testTimeLimitMs, code)) << run.getOutput();
            return code;
        }

        juce::String toolLog() const   { return (toolFolder().getChildFile ("log")).loadFileAsString(); }

        juce::MemoryBlock flash() const
        {
            juce::MemoryBlock block;
            (toolFolder().getChildFile ("flash")).loadFileAsData (block);
            return block;
        }

        bool flashStartErased() const
        {
            const auto f = flash();

            if (f.getSize() < 4096)
                return false;

            for (size_t i = 0; i < 4096; ++i)
                if ((juce::uint8) f[i] != 0xff)
                    return false;

            return true;
        }

        bool flashHoldsTheImage() const
        {
            const auto f = flash();
            return f.getSize() >= image.getSize() && std::memcmp (f.getData(), image.getData(), image.getSize()) == 0;
        }

        /** The stand-in's runs that still run (a zombie has ended). */
        juce::StringArray standInsStillRunning() const
        {
            juce::StringArray left;

            for (auto& pid : juce::StringArray::fromLines ((toolFolder().getChildFile ("pids")).loadFileAsString()))
            {
                if (pid.trim().isEmpty())
                    continue;

                const auto proc = juce::File ("/proc/" + pid.trim());
                const auto stat = (proc.getChildFile ("stat")).loadFileAsString();
                const auto stateLetter = stat.fromLastOccurrenceOf (")", false, false).trim().substring (0, 1);

                if (stat.isNotEmpty() && stateLetter != "Z" && stateLetter != "X"
                     && (proc.getChildFile ("cmdline")).loadFileAsString().contains (juce::File (Z9_FAKE_BLHOST).getFileName()))
                    left.add (pid.trim());
            }

            return left;
        }

        /** The slot DAW that a settings file keeps for the first slot, or -1. */
        static int slotDawIn (const juce::File& file)
        {
            juce::StringPairArray properties;

            if (! NsZ9m::SettingsStore::readFile (file, properties).wasOk())
                return -1;

            const auto text = properties["state"];
            juce::ValueTree stored;

            if (! NsZ9m::StrictXmlReader().read (text.toRawUTF8(), text.getNumBytesAsUTF8(), stored).wasOk())
                return -1;

            return (int) stored.getChild (0).getChild (0).getProperty (NsZ9m::Ids::current, -1);
        }

        int savedSlotDaw() const   { return slotDawIn (settingsFile); }

        /** Ends the display under the run, then looks at what the run left. */
        void endTheDisplayAndCheckWhatIsLeft()
        {
            display.stop();
            const auto code = waitForTheEnd();
            const auto output = run.getOutput();

            EXPECT_EQ (code, DisplayEndGuard::exitCode) << output;
            EXPECT_EQ (countLines (output, DisplayEndGuard::endLine), 1) << output;

            const juce::String invalidated ("The firmware write was cut; its image was invalidated: upgrade the unit again.");
            const juce::String verified ("The firmware write was cut after its image had been written and verified; the unit was reset.");

            // The write ended as a failed write ends: the image invalidated
            // (or, had the stand-in let the write go before the display's end
            // was seen, verified and the unit reset).
            if (output.contains (verified))
            {
                EXPECT_TRUE (flashHoldsTheImage());
                EXPECT_EQ ((toolFolder().getChildFile ("unit")).loadFileAsString(), "running");
            }
            else
            {
                EXPECT_EQ (countLines (output, invalidated), 1) << output;
                EXPECT_TRUE (flashStartErased()) << "the unit would boot a cut image";
                EXPECT_TRUE (juce::StringArray::fromLines (toolLog().trim()).strings.getLast().endsWith ("flash-erase-region | 0x60010000 | 4096"))
                    << toolLog();
            }

            for (auto* sign : { "AddressSanitizer", "runtime error:" })
                EXPECT_FALSE (output.contains (sign)) << sign << " in:\n" << output;

            EXPECT_EQ (standInsStillRunning(), juce::StringArray()) << "a tool run outlived the program";
            EXPECT_TRUE (workFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty())
                << "working files were left in " << workFolder.getFullPathName();
            EXPECT_EQ (savedSlotDaw(), editedSlotDaw) << "the settings do not hold the edit";
        }

        z9test::TempFolder temp;
        z9test::VirtualDisplay display;
        z9test::ProgramScratch scratch { temp.get().getChildFile ("scratch") };
        z9test::ProgramRun run { scratch, display.getName(), { "--gtest_filter=Child/WriteForAnotherProcess.*" } };
        juce::MemoryBlock image;
        juce::File settingsFile, workFolder;
    };
}

// The display ends while the stand-in holds its write with half the image
// in the flash (it lets the write go on by itself after 5 s): the write's
// end is waited for without the display, the image is invalidated, the
// working files go, the settings are written, and the terminal says what
// became of the unit.
TEST_F (UpgradeInAnotherProcess, WhenTheDisplayEndsDuringAWriteTheImageIsInvalidatedAndNothingIsLeft)
{
    ASSERT_NE (slotDawIn (z9test::getOneModelSettingsFile (true)), editedSlotDaw) << "the edit would not show";
    ASSERT_NO_FATAL_FAILURE (startAndWaitForTheWrite ("write held", 0));
    ASSERT_TRUE (z9test::waitUntil ([&]
    {
        // One look at the file, which the stand-in rewrites meanwhile.
        const auto f = flash();
        return f.getSize() >= image.getSize() && f[0] == image[0];
    }));
    endTheDisplayAndCheckWhatIsLeft();
}

// The same with a tool that never ends its write: it is killed at its
// time-out, and the invalidating erase follows.
TEST_F (UpgradeInAnotherProcess, WhenTheDisplayEndsDuringAHungWriteTheToolIsKilledAtItsTimeOut)
{
    ASSERT_NO_FATAL_FAILURE (startAndWaitForTheWrite ("write hang", 3000));
    endTheDisplayAndCheckWhatIsLeft();
}

// SIGTERM while the tool hangs in its write: the quit waits for the write,
// and the settings are written at once, while it waits; the quit's own save
// finds nothing new to write.
TEST_F (UpgradeInAnotherProcess, AQuitHeldByAWriteWritesTheSettingsWhileItWaits)
{
    ASSERT_NO_FATAL_FAILURE (startAndWaitForTheWrite ("write hang", 8000));
    z9test::FileWriteCounter writes (settingsFile);
    EXPECT_FALSE (settingsFile.exists()) << "nothing was saved before the quit";

    run.sendSignal (SIGTERM);
    ASSERT_TRUE (z9test::waitUntil ([&] { return savedSlotDaw() == editedSlotDaw || ! run.isRunning(); }));

    // Still held: the program runs, and the tool still hangs in its write.
    EXPECT_TRUE (run.isRunning());
    EXPECT_TRUE (juce::StringArray::fromLines (toolLog().trim()).strings.getLast().contains ("write-memory")) << toolLog();
    EXPECT_TRUE (run.getOutput().contains (QuitGate::waitingLine)) << run.getOutput();
    EXPECT_EQ (writes.count(), 1);

    EXPECT_EQ (waitForTheEnd(), 0) << run.getOutput();
    EXPECT_EQ (writes.count(), 1) << "the store had not changed: nothing more to write";
    EXPECT_TRUE (flashStartErased());
    EXPECT_EQ (standInsStillRunning(), juce::StringArray());
}
