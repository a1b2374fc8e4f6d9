/*
 * Tests how the upgrader finds the unit to upgrade and takes it into and out of upgrade mode. It
 * runs on in-memory MIDI ports, with a simulated surface linked to the bootloader tool that the
 * fixture provides. QuickSteps turns each pause of ProgramUpgradeSteps into a short message-loop
 * run, recording the requested durations and letting the simulated unit move on. Wizard builds the
 * upgrade component inside its dialog window with those steps, and ChooserAnswers answers each
 * device chooser. Tests call the wizard's step methods directly, then check the tool verbs, the
 * messages sent, the dialog boxes and the step the wizard is left at.
 */
#include "tests/firmware/FakeBlhostFixture.h"
#include "firmware/ProgramUpgradeSteps.h"
#include "firmware/DeviceSelectComponent.h"
#include "firmware/UpgraderMidiHandler.h"
#include "firmware/UpgraderPorts.h"
#include "tests/support/SimulatedSurface.h"

using namespace vorlix;
using z9test::SimulatedSurface;

namespace
{
    // Formats a message's raw bytes as upper-case hex pairs separated by single spaces, the form
    // the expectations below are written in.
    juce::String hex (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 1).toUpperCase();
    }

    /** The program's steps with pauses that take a couple of milliseconds of
        message loop each, and let the simulated unit do what is due. */
    class QuickSteps final : public ProgramUpgradeSteps
    {
    public:
        // Both processor checks are pinned to false so the steps take their usual path whatever
        // machine runs the tests, and the tool's run timeout is set to 5000 ms.
        QuickSteps (Hooks hooks, juce::Array<int>& pausesToRecord, std::function<void()> onPauseToRun)
            : ProgramUpgradeSteps (std::move (hooks)), pauses (pausesToRecord), onPause (std::move (onPauseToRun))
        {
            processorIsAmd = [] { return false; };
            processorIsAppleM2 = [] { return false; };
            getTool().runTimeoutMs = 5000;
        }

        // Records the requested duration and lets the hook move the simulated unit on. The wait is
        // then shortened: jlimit (1, 2, ms) gives 1 for a request of 0 or 1 and 2 for anything
        // longer, so 1000 ms becomes 2 ms of message loop.
        void pause (int ms) override
        {
            pauses.add (ms);

            if (onPause)
                onPause();

            z9test::runMessageLoopFor (juce::jlimit (1, 2, ms));
        }

    private:
        // Refers to the owning Wizard's array, which is declared before its window and so outlives
        // the steps the window's component holds.
        juce::Array<int>& pauses;
        std::function<void()> onPause;
    };

    /** A wizard with the program's steps (quick pauses) in its dialog window,
        which is never run. The selection step takes the given image. */
    struct Wizard
    {
        Wizard (int productId, const juce::File& image, std::function<void()> onPause = {})
        {
            ProgramUpgradeSteps::Hooks hooks;
            // Stands in for the image selection: it stores the image path and moves the wizard to
            // step 3.
            hooks.selectFirmware = [image] (FirmwareUpgradeComponent& w)
            {
                upgraderState().chosenFirmwarePath = image.getFullPathName();
                w.setStep (3);

                // The selection goes straight on to the upgrade step only while automatic stepping
                // is on.
                if (upgraderState().automaticStepping)
                    w.stepUpgrade();
            };

            // The component takes ownership of the steps; programSteps keeps a raw pointer so
            // tests can change the processor checks afterwards.
            auto steps = std::make_unique<QuickSteps> (std::move (hooks), pauses, std::move (onPause));
            programSteps = steps.get();

            juce::DialogWindow::LaunchOptions options;
            options.dialogTitle = "Firmware Upgrade";
            options.content.setOwned (new FirmwareUpgradeComponent (productId, true, std::move (steps)));
            options.useNativeTitleBar = true;
            options.resizable = false;
            window = std::make_unique<UpgraderDialogWindow> (options, true);
            // Recovers the component the window now owns; operator-> hands it to the tests.
            component = dynamic_cast<FirmwareUpgradeComponent*> (window->getContentComponent());

            // Each wizard points the tool path beside the program: this one
            // uses the stand-in.
            upgraderState().toolPath = Z9_FAKE_BLHOST;
        }

        // Only a wizard whose window still exists is snapshotted, after 80 ms of message loop so
        // that the progress bar catches up first.
        ~Wizard()
        {
            if (window != nullptr)
            {
                z9test::runMessageLoopFor (80);   // the progress bar follows on its own timer
                z9test::writeSnapshot (*component);
            }
        }

        FirmwareUpgradeComponent* operator->() const  { return component; }
        juce::String title() const                    { return window->getName(); }

        juce::Array<int> pauses;
        QuickSteps* programSteps = nullptr;
        std::unique_ptr<UpgraderDialogWindow> window;
        FirmwareUpgradeComponent* component = nullptr;
    };

    /** Takes the upgrader's choosers: confirms the preselected unit (result 1)
        or cancels (0). */
    struct ChooserAnswers final : public vorlix::ModalDialogRunner
    {
        // The scope member is built with this runner, which ties its registration to this object's
        // lifetime.
        ChooserAnswers() : scope (*this) {}

        // Records every dialog's title. For a device chooser, it selects the item whose text
        // equals pick and records the name that ends up selected. The notification is sent
        // synchronously, so selectedName already reflects the new choice when it is read.
        int runModal (UpgraderDialogWindow& window) override
        {
            titles.add (window.getName());

            if (auto* chooser = dynamic_cast<DeviceSelectComponent*> (window.getContentComponent()))
            {
                auto& list = chooser->getUnitList();

                // With pick empty nothing changes and the chooser's own preselection stands; if
                // several items match, the last one wins.
                for (int i = 0; i < list.getNumItems(); ++i)
                    if (pick.isNotEmpty() && list.getItemText (i) == pick)
                        list.setSelectedItemIndex (i, juce::sendNotificationSync);

                chosen.add (chooser->selectedName);
            }

            // Returns 1 to confirm the chooser or 0 to cancel it, whatever kind of dialog was
            // shown.
            return confirm ? 1 : 0;
        }

        bool confirm = true;
        juce::String pick;   ///< the item to choose; the preselected one when empty
        juce::StringArray titles, chosen;
        vorlix::ModalDialogRunner::ScopedRunner scope;
    };
}

//==============================================================================
TEST (EnterMessages, Bytes)
{
    // The enter message depends on both the product and the second argument, and products 2056 and
    // 2070 give the same bytes; the filler and the reset packet take no arguments.
    EXPECT_EQ (hex (makeEnterUpgradeModeMessage (2056, 9)), "F0 1D 03 10 08 00 7F 7F F7");
    EXPECT_EQ (hex (makeEnterUpgradeModeMessage (2070, 9)), "F0 1D 03 10 08 00 7F 7F F7");
    EXPECT_EQ (hex (makeEnterUpgradeModeMessage (2055, 9)), "F0 1D 03 10 07 00 7F 7F F7");
    EXPECT_EQ (hex (makeEnterUpgradeModeMessage (2055, 8)), "F0 1D 03 10 07 55 7F F7");
    EXPECT_EQ (hex (makeEnterUpgradeModeMessage (2010, 9)), "F0 1D 03 0F 5A 00 7F 7E F7");
    EXPECT_EQ (hex (makeFillerMessage()), "EF 7F 7F");

    const auto reset = makeBootloaderResetPacket();
    EXPECT_EQ (juce::String::toHexString (reset.data(), (int) reset.size(), 1).toUpperCase(),
               "55 55 55 55 55 55 55 55 55 55 1D 03 00 49 02 00 BD");
}

// digitBeforeFirstDot gives 0 when there is no dot, nothing before it, or a non-digit before it.
TEST (UnitTexts, NotFoundAndDigitBeforeFirstDot)
{
    EXPECT_EQ (notFoundMessage (2069), "The target device of \"Z9-X4\" is not found!");
    EXPECT_EQ (digitBeforeFirstDot ("Vorlix firmware upgrade 1.2"), 1);
    EXPECT_EQ (digitBeforeFirstDot ("Vorlix firmware upgrade 2.0"), 2);
    EXPECT_EQ (digitBeforeFirstDot ("Vorlix firmware upgrade"), 0);
    EXPECT_EQ (digitBeforeFirstDot (".5"), 0);
    EXPECT_EQ (digitBeforeFirstDot ("a.5"), 0);
}

//==============================================================================
class UpgraderHandler : public z9test::FirmwareFixture {};

// The unit's answers set the acknowledgement flags only between openPorts and closePorts; the same
// message sent before opening, and a later one after closing, leave them unset.
TEST_F (UpgraderHandler, RecordsTheUnitsAnswersOnlyWhileStarted)
{
    ports.addInput ("Pad16 upgrade");
    ports.addOutput ("Pad16 upgrade");
    auto& acks = upgraderState().acknowledgements;

    UpgraderMidiHandler handler (2017);
    EXPECT_TRUE (handler.isStopped());

    ports.sendToProgram ("Pad16 upgrade", juce::MidiMessage (0x9f, 0x02, 0x40));
    ASSERT_TRUE (ports.waitUntilDelivered());
    EXPECT_FALSE (acks.reset.load());

    handler.openPorts ("pad16 UPGRADE");   // the input's name ignores case, the output's does not
    EXPECT_TRUE (handler.hasInput());
    EXPECT_FALSE (handler.hasOutput());
    // Opening the input alone already takes the handler out of its stopped state, even though the
    // output did not open.
    EXPECT_FALSE (handler.isStopped());

    handler.openPorts ("Pad16 upgrade");
    EXPECT_TRUE (handler.arePortsOpen());

    // Of these two messages, one sets reset and the other upgradeMode, and neither sets refusal.
    ports.sendToProgram ("Pad16 upgrade", juce::MidiMessage (0x9f, 0x02, 0x40));
    ports.sendToProgram ("Pad16 upgrade", juce::MidiMessage (0xec, 0x2d, 0x01));
    ASSERT_TRUE (ports.waitUntilDelivered());
    EXPECT_TRUE (acks.reset.load());
    EXPECT_TRUE (acks.upgradeMode.load());
    EXPECT_FALSE (acks.refusal.load());

    handler.sendNow (makeFillerMessage());
    EXPECT_EQ (ports.getNumReceived ("Pad16 upgrade"), 1);

    handler.closePorts();
    EXPECT_TRUE (handler.isStopped());
    // The flags are cleared first, so the check below sees only what arrives after the ports
    // closed.
    acks.clear();
    ports.sendToProgram ("Pad16 upgrade", juce::MidiMessage (0x9f, 0x7f, 0x00));
    ports.waitUntilDelivered();
    EXPECT_FALSE (acks.connect.load());
}

// A loaded image keeps its own size but sits in a block one byte longer, ending in a zero: 3 bytes
// of text give size 3 and a 4-byte block. A folder or a missing file leaves the size at 0.
TEST_F (UpgraderHandler, LoadsARegularFileOnly)
{
    UpgraderMidiHandler handler (2017);
    auto file = workFolder / "pad16_fw.bin";
    file.replaceWithText ("abc");

    handler.loadFirmware (file);
    EXPECT_EQ (handler.getImageSize(), 3);
    EXPECT_EQ (handler.getImage().getSize(), 4u);
    EXPECT_EQ (handler.getImage()[3], 0);

    handler.loadFirmware (workFolder.get());
    EXPECT_EQ (handler.getImageSize(), 0);
    handler.loadFirmware (workFolder / "missing.bin");
    EXPECT_EQ (handler.getImageSize(), 0);
}

//==============================================================================
/** A Z9-X1 on the in-memory ports, linked to the stand-in tool, running its
    normal firmware. */
class UnitUpgrade : public z9test::FakeBlhostFixture
{
protected:
    // Each test starts with the simulated unit plugged in and linked to the tool through the unit
    // state file.
    void SetUp() override
    {
        FakeBlhostFixture::SetUp();
        surface = std::make_unique<SimulatedSurface> (ports, 2056);
        surface->linkToBootloaderTool (unitStateFile());
    }

    void TearDown() override
    {
        // The surface is built on the fixture's ports, so it is released before the fixture tears
        // them down.
        surface.reset();
        FakeBlhostFixture::TearDown();
    }

    // Pause hook for Wizard: on each pause, the surface follows the bootloader state the tool has
    // left.
    std::function<void()> unitUpdates()   { return [this] { surface->updateBootloaderLink(); }; }

    std::unique_ptr<SimulatedSurface> surface;
    ChooserAnswers choosers;
};

// With automatic stepping on, stepStart runs the whole upgrade. One box is answered, no chooser
// opens, and the first 4000 bytes of flash equal the image.
TEST_F (UnitUpgrade, OneClickUpgradesAZ9X)
{
    const auto image = makeImage ("z9_x_106.bin", 4000);
    Wizard w (2056, image, unitUpdates());
    EXPECT_TRUE (upgraderState().automaticStepping);

    dialogs.answerBox (0);
    w->stepStart();

    // Enter mode (three attempts; the unit took the first, then its ports
    // went), probe, then the write; after the reset the unit is back.
    EXPECT_EQ (surface->getNumEnterMessages(), 1);
    EXPECT_EQ (surface->getConversation(), juce::StringArray ({ "filler", "enter" }));
    EXPECT_TRUE (surface->isPluggedIn());
    EXPECT_FALSE (surface->isInBootloader());
    EXPECT_EQ (toolVerbs(), juce::StringArray ({ "get-property", "get-property", "get-property",
                                                 "flash-erase-region", "write-memory", "get-property",
                                                 "read-memory", "reset" }));

    juce::MemoryBlock bytes;
    image.loadFileAsData (bytes);
    EXPECT_EQ (juce::MemoryBlock (flash().getData(), 4000), bytes);

    ASSERT_EQ (dialogs.getRequests().size(), 1u);
    EXPECT_EQ (dialogs.getRequests()[0].box.title, "Firmware Upgrade Succeeded");
    EXPECT_EQ (dialogs.getRequests()[0].box.message, "Your firmware has been upgraded!");
    EXPECT_TRUE (choosers.titles.isEmpty()) << "automatic stepping chooses the unit itself";

    // Afterwards the wizard is back at step -1, with no target port and the bootloader flag
    // cleared, while its MIDI handler remains.
    EXPECT_EQ (w->getStep(), -1);
    EXPECT_EQ (w->targetPortName, juce::String());
    EXPECT_FALSE (upgraderState().bootloaderActive);
    EXPECT_TRUE (w->midiHandler != nullptr);
}

TEST_F (UnitUpgrade, EnterSendsToPortFourAndListensOnItsInput)
{
    upgraderState().automaticStepping = false;
    Wizard w (2056, {}, unitUpdates());
    // Setting the flag again after construction is what governs the steps, because building the
    // wizard may set it back on, as the first test shows.
    upgraderState().automaticStepping = false;

    w->targetPortName = surface->getOutputName (4);
    w->stepEnter();

    EXPECT_EQ (w->getStep(), 1);
    EXPECT_TRUE (upgraderState().bootloaderActive);
    EXPECT_TRUE (upgraderState().acknowledgements.upgradeMode.load() || surface->getNumEnterMessages() == 1);
    // Two messages reach the unit, and the second arrives on port 4, the port the target name was
    // taken from.
    EXPECT_EQ (surface->getReceived().size(), 2u);
    EXPECT_EQ (surface->getReceived()[1].port, 4);
    EXPECT_EQ (w.title(), "Firmware Upgrade");
    EXPECT_TRUE (dialogs.getRequests().empty());

    // The wizard going takes the unit out of its bootloader.
    w.window.reset();
    EXPECT_EQ (toolVerbs().strings.getLast(), "reset");
}

namespace
{
    // answer is how the simulated unit meets the enter message, after delayMs; error is the
    // warning text expected, or null when entry must succeed.
    struct EnterCase { SimulatedSurface::EnterAnswer answer; int delayMs; const char* error; };
}

class EnterOutcomes : public UnitUpgrade
{
protected:
    // On failure, the wizard stays at step 0 after three enter messages and a warning box, and the
    // unit stays plugged in. On success, it reaches step 1 with the unit in its bootloader.
    void check (const EnterCase& c)
    {
        upgraderState().automaticStepping = false;
        surface->leaveBootloader();
        surface->setEnterAnswer (c.answer, c.delayMs);
        Wizard w (2056, {}, unitUpdates());
        upgraderState().automaticStepping = false;
        w->targetPortName = surface->getOutputName (4);

        // A box answer is queued only for the failing cases, where a warning is expected.
        if (c.error != nullptr)
            dialogs.answerBox (0);

        w->stepEnter();

        if (c.error == nullptr)
        {
            EXPECT_EQ (w->getStep(), 1);
            EXPECT_TRUE (surface->isInBootloader());
        }
        else
        {
            EXPECT_EQ (w->getStep(), 0);
            ASSERT_FALSE (dialogs.getRequests().empty());
            EXPECT_EQ (dialogs.getRequests().back().box.message, c.error);
            EXPECT_EQ (dialogs.getRequests().back().box.icon, NsZ9m::Dialogs::Icon::warning);
            EXPECT_EQ (surface->getNumEnterMessages(), 3);
            EXPECT_TRUE (surface->isPluggedIn());
        }

        upgraderState().bootloaderActive = false;
    }
};

TEST_F (EnterOutcomes, AUnitThatRefusesStaysAsItIs)
{
    check ({ SimulatedSurface::EnterAnswer::refuse, 0, "Device cannot enter Firmeware Upgrade mode!" });
}

TEST_F (EnterOutcomes, ASilentUnitStaysAsItIs)
{
    check ({ SimulatedSurface::EnterAnswer::silent, 0, "Device cannot enter Firmeware Upgrade mode!" });
}

TEST_F (EnterOutcomes, ALateAnswerStillCounts)
{
    check ({ SimulatedSurface::EnterAnswer::accept, 100, nullptr });   // after the first look, within the polls
}

TEST_F (UnitUpgrade, EnterWithoutAPortOrWithAnOccupiedOne)
{
    upgraderState().automaticStepping = false;
    Wizard w (2056, {}, unitUpdates());
    upgraderState().automaticStepping = false;

    w->targetPortName = surface->getOutputName (4);
    // An output that fails to open is reported as occupied; once the unit is unplugged there is no
    // target, and no enter message is ever sent.
    ports.setOpenFails (surface->getOutputName (4));
    dialogs.answerBox (0);
    w->stepEnter();
    EXPECT_EQ (dialogs.getMessages().joinIntoString ("|"), "Target device is occupied!");
    EXPECT_EQ (w->getStep(), 0);

    surface->unplug();
    dialogs.answerBox (0);
    w->stepEnter();
    EXPECT_EQ (dialogs.getMessages()[1], "No target!");
    EXPECT_EQ (surface->getNumEnterMessages(), 0);
}

TEST_F (UnitUpgrade, StartBringsBackAUnitLeftInItsBootloader)
{
    // A unit still in its bootloader from an earlier run shows no ports.
    surface->enterBootloader();
    ASSERT_FALSE (surface->isPluggedIn());

    Wizard w (2056, {}, unitUpdates());
    upgraderState().automaticStepping = false;
    choosers.pick = surface->getOutputName (4);

    // The tool probes and resets the unit; then its ports return, the chooser picks port 4, and
    // the last pause requested is 235 ms.
    w->stepStart();

    // Probe, reset: the unit comes back with its ports and is chosen.
    EXPECT_EQ (toolVerbs(), juce::StringArray ({ "get-property", "reset" }));
    EXPECT_TRUE (surface->isPluggedIn());
    EXPECT_FALSE (upgraderState().bootloaderActive);
    EXPECT_EQ (w->targetPortName, surface->getOutputName (4));
    EXPECT_EQ (w->getStep(), 0);
    EXPECT_TRUE (dialogs.getRequests().empty());
    EXPECT_EQ (w.pauses.getLast(), 235);
}

TEST_F (UnitUpgrade, StartWithoutTheToolSaysSo)
{
    upgraderState().automaticStepping = false;
    Wizard w (2056, {}, unitUpdates());
    upgraderState().automaticStepping = false;
    // The tool path is changed after the wizard set its own, so it points at a file that does not
    // exist.
    upgraderState().toolPath = (toolFolder / "no-tool.exe").getFullPathName();

    choosers.confirm = false;
    dialogs.answerBox (0);
    // The chooser is still shown and the missing-tool box follows its cancellation; the tool never
    // runs and the wizard is left at step -1.
    w->stepStart();

    EXPECT_EQ (choosers.titles, juce::StringArray ({ "Choose Your Vorlix Device" }));
    EXPECT_EQ (dialogs.getMessages(), juce::StringArray ({ "Lacked of upgrade tool!" }));
    EXPECT_EQ (w->getStep(), -1);
    EXPECT_TRUE (toolRuns().isEmpty());
}

TEST_F (UnitUpgrade, StartWithNoUnitAnywhere)
{
    upgraderState().automaticStepping = false;
    surface->unplug();
    setUnitState ("running");

    Wizard w (2056, {}, unitUpdates());
    upgraderState().automaticStepping = false;
    choosers.confirm = false;
    dialogs.answerBox (0);
    // With nothing plugged in and the unit state set to running, the tool is asked only one
    // get-property, and a 1000 ms pause is among those requested before the not-found box.
    w->stepStart();

    EXPECT_EQ (dialogs.getMessages(), juce::StringArray ({ "The target device of \"Z9-X\" is not found!" }));
    EXPECT_EQ (toolVerbs(), juce::StringArray ({ "get-property" }));
    EXPECT_TRUE (w.pauses.contains (1000));
}

TEST_F (UnitUpgrade, StartLetsTheUserChooseWithoutAutomaticStepping)
{
    upgraderState().automaticStepping = false;
    Wizard w (2056, {}, unitUpdates());
    upgraderState().automaticStepping = false;
    choosers.pick = surface->getOutputName (4);

    // Without automatic stepping, the chooser's selection becomes the target port, and the window
    // title gains the unit's name.
    w->stepStart();

    ASSERT_EQ (choosers.chosen.size(), 1);
    EXPECT_EQ (w->targetPortName, choosers.chosen[0]);
    EXPECT_EQ (w->getStep(), 0);
    EXPECT_EQ (w.title(), "Firmware Upgrade: Z9-X");
    EXPECT_TRUE (dialogs.getRequests().empty());
}

//==============================================================================
TEST_F (UnitUpgrade, InItsDialogTheWizardKeepsItsSize)
{
    Wizard w (2056, {});
    // The dialog keeps the component at 514 by 450 and shows that same component as its content.
    EXPECT_EQ (w->getWidth(), 514);
    EXPECT_EQ (w->getHeight(), 450);
    EXPECT_EQ (w.window->getContentComponent(), w.component);
}

//==============================================================================
/** A unit of the MIDI bootloader's kind (a Pad16), with its ports named as
    the maker names them. */
class MidiFamilyUnit : public z9test::FakeBlhostFixture
{
protected:
    // Adds an output and an input of the same name, which is how one unit shows its ports.
    void plugInPad (const juce::String& name = "VORLIX Pad16")
    {
        ports.addOutput (name);
        ports.addInput (name);
    }

    ChooserAnswers choosers;
};

TEST_F (MidiFamilyUnit, StartOnAnAmdProcessorWarnsAndKeepsTheUnit)
{
    plugInPad();
    Wizard w (z9test::midiBootloaderProduct, {});
    // This works after construction because programSteps points at the steps the component owns;
    // the warning box leaves the chosen port in place at step 0.
    w.programSteps->processorIsAmd = [] { return true; };
    choosers.pick = "VORLIX Pad16";

    dialogs.answerBox (0);
    w->stepStart();

    ASSERT_EQ (dialogs.getRequests().size(), 1u);
    EXPECT_EQ (dialogs.getRequests()[0].box.icon, NsZ9m::Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.getRequests()[0].box.message,
               "Cannot upgrade firmware!\n \nSince Ostrik is not compatible with your computer with AMD chip.");
    EXPECT_EQ (w->targetPortName, "VORLIX Pad16");
    EXPECT_EQ (w->getStep(), 0);
}

TEST_F (MidiFamilyUnit, StartWaitsForAPortAndCountsTheSeconds)
{
    Wizard w (z9test::midiBootloaderProduct, {});
    choosers.confirm = false;
    dialogs.answerBox (0);
    w->stepStart();

    // Three attempts of five polls, one second apart, then the chooser;
    // cancelled with no error, an empty box.
    EXPECT_EQ (w.pauses.size(), 15);
    EXPECT_TRUE (w.pauses.contains (1000));
    EXPECT_EQ (choosers.titles.size(), 1);
    EXPECT_EQ (dialogs.getMessages(), juce::StringArray (juce::String()));
}

TEST_F (MidiFamilyUnit, UnitsAlreadyInUpgradeModeAreReleasedOnRequest)
{
    plugInPad ("Vorlix firmware upgrade 1.0");
    plugInPad ("VORLIX Pad16");
    Wizard w (z9test::midiBootloaderProduct, {});
    choosers.pick = "VORLIX Pad16";

    // "Yes": the reset command goes to the unit in upgrade mode, which stays
    // there, so the user is told to power it off.
    dialogs.answerBox (0).answerBox (0);
    w->stepStart();

    const auto messages = dialogs.getMessages();
    ASSERT_EQ (messages.size(), 2);
    EXPECT_TRUE (messages[0].startsWith ("It looks like some of your units are already in firmware upgrade mode."));
    EXPECT_TRUE (messages[1].startsWith ("It looks like your device is still in firmware upgrade mode."));

    const auto sent = ports.getReceived ("Vorlix firmware upgrade 1.0");
    ASSERT_EQ (sent.size(), 18u);   // the filler and the 17 bytes of the reset command
    EXPECT_EQ (hex (sent[0]), "EF 7F 7F");
    EXPECT_EQ (hex (sent[1]), "9F 05 05");
    EXPECT_EQ (hex (sent[15]), "9F 00 02");
    EXPECT_EQ (hex (sent[17]), "9F 0B 0D");
    // The unit that is not in upgrade mode receives nothing.
    EXPECT_EQ (ports.getNumReceived ("VORLIX Pad16"), 0);
}

TEST_F (MidiFamilyUnit, ActivateConnectsToTheUnitInUpgradeMode)
{
    plugInPad ("Vorlix firmware upgrade 1.0");
    Wizard w (z9test::midiBootloaderProduct, {});
    w->setStep (1);

    // With only an upgrade-mode port present, activation opens the handler on it, moves to step 2
    // and disables the first step button.
    w->stepActivate();

    EXPECT_EQ (choosers.titles, juce::StringArray ({ "Choose Your Vorlix Device" }));
    EXPECT_EQ (w->upgradePortName, "Vorlix firmware upgrade 1.0");
    ASSERT_NE (w->midiHandler, nullptr);
    EXPECT_TRUE (w->midiHandler->arePortsOpen());
    EXPECT_EQ (w->getStep(), 2);
    EXPECT_FALSE (w->getStepButton (0).isEnabled());
    EXPECT_TRUE (dialogs.getRequests().empty());

    // A normal port is not a unit in upgrade mode.
    plugInPad ("VORLIX Pad16");
    choosers.pick = "VORLIX Pad16";
    choosers.confirm = true;
    dialogs.answerBox (0);
    // Picking a normal port instead brings a box titled "Step 3", moves the wizard to step 1 and
    // enables the step button again.
    w->stepActivate();

    EXPECT_EQ (dialogs.getMessages(), juce::StringArray ({ "Please select the unit \"Vorlix firmware upgrade\"" }));
    EXPECT_EQ (dialogs.getRequests()[0].box.title, "Step 3");
    EXPECT_EQ (w->getStep(), 1);
    EXPECT_TRUE (w->getStepButton (0).isEnabled());
}

TEST_F (UnitUpgrade, StartFailureTexts)
{
    upgraderState().automaticStepping = false;

    {
        // In its bootloader, but the reset does not answer.
        surface->enterBootloader();
        // The reset fault makes the unit, already in its bootloader, fail to answer, and the
        // bootloader flag is still cleared afterwards.
        setFaults ("reset fail");
        Wizard w (2056, {}, unitUpdates());
        upgraderState().automaticStepping = false;
        choosers.confirm = false;
        dialogs.answerBox (0);
        w->stepStart();
        EXPECT_EQ (dialogs.getMessages().joinIntoString ("|"), "Cannot get product model!");
        EXPECT_FALSE (upgraderState().bootloaderActive);
    }

    surface->leaveBootloader();
    setFaults ({});
    // Choosing this port, which belongs to no unit, is refused and leaves the wizard at step -1.
    ports.addOutput ("Some Synth Out");

    const struct { const char* pick; const char* message; } cases[] =
    {
        { "Some Synth Out", "\"Some Synth Out\"\nThis device may be not able to be upgraded by this software." },
    };

    for (auto& c : cases)
    {
        Wizard w (2056, {}, unitUpdates());
        upgraderState().automaticStepping = false;
        choosers.confirm = true;
        choosers.pick = c.pick;
        // The dialog log keeps earlier messages, so each case reads only the one it caused,
        // starting from before.
        const auto before = dialogs.getMessages().size();
        dialogs.answerBox (0);
        w->stepStart();
        EXPECT_EQ (dialogs.getMessages()[before], c.message) ;
        EXPECT_EQ (w->getStep(), -1);
    }
}

TEST_F (UnitUpgrade, StartCountsUnitsNotTheirPorts)
{
    // The unit shows "Z9-X1" and "MIDIOUT2 (Z9-X1)" to "MIDIOUT4 (Z9-X1)". A
    // second one of that name shows "2- Z9-X1" and "MIDIOUT2 (2- Z9-X1)" ...
    // where the system numbers it (Windows), and the same names again where
    // it does not (Linux).
    const struct { const char* secondUnit; const char* pick; bool refused; } cases[] =
    {
        { nullptr,    "Z9-X1",               false },
        { nullptr,    "MIDIOUT4 (Z9-X1)",    false },
        { nullptr,    "MIDIOUT2 (Z9-X1)",    false },
        { "2- Z9-X1", "Z9-X1",               true },
        { "2- Z9-X1", "MIDIOUT4 (Z9-X1)",    true },
        { "2- Z9-X1", "2- Z9-X1",            true },
        { "2- Z9-X1", "MIDIOUT3 (2- Z9-X1)", true },
        { "Z9-X1",    "Z9-X1",               true },
        { "Z9-X1",    "MIDIOUT4 (Z9-X1)",    true },
        { "Z9-X1",    "MIDIOUT2 (Z9-X1)",    true },
    };

    // Alone, any of the unit's ports is accepted at step 0. Next to a second unit, under either
    // naming, every pick is refused with the one-unit message and step -1.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pick) + (c.secondUnit != nullptr ? " beside a second unit named " + juce::String (c.secondUnit) : " alone"));
        std::unique_ptr<SimulatedSurface> second;

        if (c.secondUnit != nullptr)
            second = std::make_unique<SimulatedSurface> (ports, 2056, 4, true, c.secondUnit);

        Wizard w (2056, {}, unitUpdates());
        upgraderState().automaticStepping = false;
        choosers.confirm = true;
        choosers.pick = c.pick;
        const auto before = dialogs.getMessages().size();

        if (c.refused)
            dialogs.answerBox (0);

        // A box answer was queued above only for the refused cases.
        w->stepStart();

        // Even when the pick is refused, the chosen name still becomes the target port.
        ASSERT_EQ (choosers.chosen.strings.getLast(), c.pick);
        EXPECT_EQ (w->targetPortName, c.pick);

        if (c.refused)
        {
            EXPECT_EQ (dialogs.getMessages().size(), before + 1);
            EXPECT_EQ (dialogs.getMessages()[before], "Connect ONLY the device you want to update.");
            EXPECT_EQ (w->getStep(), -1);
        }
        else
        {
            EXPECT_EQ (dialogs.getMessages().size(), before);
            EXPECT_EQ (w->getStep(), 0);
            EXPECT_EQ (w.title(), "Firmware Upgrade: Z9-X");
        }
    }
}
