/*
 * Drives the firmware upgrade wizard against a local HTTP server holding a catalogue and image, a
 * simulated bootloader unit on in-memory MIDI ports, and scripted dialogs. The wizard runs either
 * fake steps, whose selection and write hooks call the real seams selectFirmwareForWizard and
 * writeOverMidiForWizard, or its own steps with an UpgraderMidiHandler. Each test first puts the
 * wizard where activation leaves it: target product, port name and step 2. It then clicks a step
 * button and waits on the message loop for the resulting box. The checks cover dialog text, the
 * unit's conversation and flash, and the downloaded file's lifetime. They also check that step
 * buttons stay inert while the catalogue is fetched.
 */
#include "tests/firmware/FirmwareTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SimulatedBootloaderUnit.h"
#include "tests/support/TempFolder.h"
#include "firmware/FirmwareCatalogue.h"
#include "firmware/WizardFirmwareSeams.h"
#include "firmware/UpgraderMidiHandler.h"
#include "core/base/PlatformHelpers.h"

using namespace vorlix;

namespace
{
    constexpr int pad16 = z9test::midiBootloaderProduct;

    /** The unit's ports as the upgrader's MIDI handler holds them: its
        output, and its input recording the answers into the upgrader's
        acknowledgement flags. */
    struct HandlerPorts final : juce::MidiInputCallback
    {
        // The ports are opened by the name's index in each list, so the simulated unit must exist
        // before this handler is built.
        HandlerPorts (z9test::InMemoryMidiPorts& ports, const juce::String& name)
        {
            output = ports.openOutput (ports.getOutputNames().indexOf (name));
            input = ports.openInput (ports.getInputNames().indexOf (name), this);
            input->start();
        }

        // Stops the input first, so that no callback reaches this object while it is being
        // destroyed.
        ~HandlerPorts() override   { input->stop(); }

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            // Every message from the unit goes into the shared acknowledgement flags, which the
            // write later reads from upgraderState().
            upgraderState().acknowledgements.record (m);
        }

        std::unique_ptr<NsZ9m::MidiOutputPort> output;
        std::unique_ptr<NsZ9m::MidiInputPort> input;
        // Filled by the image reader during selection, then written to the unit and compared with
        // its flash.
        std::vector<juce::uint8> image;
    };
}

class WizardFirmwareSeams : public z9test::FirmwareFixture
{
protected:
    z9test::LocalHttpServer server;
    // Declared after server, so the local address exists when the firmware base is pointed at it
    // for the fixture's lifetime.
    FirmwareServer::ScopedBaseAddress base { server.getBaseAddress() };
    z9test::TempFolder folder;
    z9test::ScriptedDialogRunner runner;   // the firmware chooser: OK
    z9test::StepLog log;
};

TEST_F (WizardFirmwareSeams, SelectVersionThroughUpgradeAgainstTheServerAndTheUnit)
{
    // A varying byte pattern, so the flash comparison would catch bytes written out of place.
    juce::MemoryBlock image (1300);
    for (size_t i = 0; i < image.getSize(); ++i)
        image[i] = (char) (i * 7);

    server.serveText ("/firmware.xml", "<firmwares><firmware pid=\"2017\" name=\"Pad16\" version=\"1.06\" fw=\"pad/pad_fw_1.06.bin\"/></firmwares>");
    server.serveData ("/pad/pad_fw_1.06.bin", image.getData(), image.getSize());
    runner.drive = [] (UpgraderDialogWindow&) { return 1; };

    struct Case { const char* what; std::function<void (z9test::SimulatedBootloaderUnit&)> set; const char* title; const char* message; };
    const Case cases[] = {
        { "a unit that takes it", [] (auto&) {}, "Firmware Upgrade Succeeded", "Your firmware has been upgraded!" },
        { "a unit that refuses a block", [] (auto& u) { u.refuse = { 0x01 }; }, "Firmware Upgrade Failed", "Could not write new firmware" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh unit and handler per case keep one case's flash and refusals out of the next.
        z9test::SimulatedBootloaderUnit unit (ports);
        c.set (unit);
        HandlerPorts handler (ports, unit.portName);

        auto steps = std::make_unique<z9test::FakeUpgradeSteps> (log);
        // The pointer is taken before ownership moves to the wizard, so the test can still set the
        // fake's hooks.
        auto* fake = steps.get();
        FirmwareUpgradeComponent wizard (pad16, true, std::move (steps));
        upgraderState().automaticStepping = true;
        NsZ9m::windowsVersionIndex = 7;

        // Selection goes through the real seam. The reader loads the chosen file into
        // handler.image and reports success.
        fake->onSelect = [&] (FirmwareUpgradeComponent& w)
        {
            selectFirmwareForWizard (w, [&] (const juce::File& file)
            {
                return MidiBootloader::readImageFile (file, handler.image).wasOk();
            }, folder.get());
        };

        std::vector<double> progress;
        // The real MIDI write with a 1 ms poll. The progress is recorded once after it, which the
        // test later checks happened exactly once.
        fake->writeResult = [&]
        {
            MidiTransferTiming timing;
            timing.pollMs = 1;
            auto result = writeOverMidiForWizard (wizard, handler.output.get(), true, upgraderState().acknowledgements,
                                                  handler.image, pad16, timing);
            progress.push_back (wizard.getProgress());
            return result;
        };

        // As "Activate" leaves it: the unit in upgrade mode, its version in its name.
        wizard.targetProduct = pad16;
        wizard.targetPortName = "VORLIX Pad16 V1.05";
        wizard.setStep (2);

        const auto boxesBefore = dialogs.getRequests().size();
        // Button 0 of the coming message box is answered before the click that raises it.
        dialogs.answerBox (0);
        wizard.getStepButton (3).triggerClick();
        // The count taken before the click tells this case's box apart from boxes left by earlier
        // cases.
        ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.getRequests().size() > boxesBefore; }));

        const auto& box = dialogs.getRequests().back().box;
        EXPECT_EQ (box.title, c.title);
        EXPECT_EQ (box.message, c.message);
        // The wizard leaves its steps (-1) after both success and failure.
        EXPECT_EQ (wizard.getStep(), -1);
        EXPECT_EQ (wizard.getStatusLabelText(), "Firmware Upgrade");
        ASSERT_EQ (progress.size(), 1u);

        if (juce::String (c.title) == "Firmware Upgrade Succeeded")
        {
            EXPECT_DOUBLE_EQ (progress[0], 0.8 + 0.2 * 1300 / 1303.0);
            // The flash starts with exactly the image bytes the selection read.
            EXPECT_TRUE (std::equal (handler.image.begin(), handler.image.end(), unit.getFlash().begin()));
            EXPECT_EQ (handler.image.size(), image.getSize());
        }

        EXPECT_FALSE (unit.sawUnexpected());
        z9test::writeSnapshot (wizard, c.title);
        // The log is cleared so the next case records only its own calls.
        log = {};
    }

    // One version dialog per case.
    EXPECT_EQ (runner.titles, juce::StringArray ({ "Firmware Version", "Firmware Version" }));
}

//==============================================================================
TEST_F (WizardFirmwareSeams, TheProgramsStepsSelectDownloadAndWriteOverMidi)
{
    const std::string image (1300, '\x5a');
    server.serveText ("/firmware.xml", "<firmwares><firmware pid=\"2017\" name=\"Pad16\" version=\"1.06\" fw=\"pad/pad_fw_1.06.bin\"/></firmwares>");
    server.serveData ("/pad/pad_fw_1.06.bin", image.data(), image.size());
    runner.drive = [] (UpgraderDialogWindow&) { return 1; };

    z9test::SimulatedBootloaderUnit unit (ports);
    // A path left by an earlier wizard. Constructing a wizard clears it, as the next check shows.
    upgraderState().chosenFirmwarePath = "c:\\old\\pad_fw_0.9.bin";   // from an earlier wizard

    // Without a steps argument, the wizard uses its own steps.
    FirmwareUpgradeComponent wizard (pad16, true);   // the program's own steps
    EXPECT_TRUE (upgraderState().chosenFirmwarePath.isEmpty());

    upgraderState().automaticStepping = true;
    NsZ9m::windowsVersionIndex = NsZ9m::getWindowsVersionIndex();

    // As "Activate" leaves it: the handler on the unit's upgrade port.
    wizard.targetProduct = pad16;
    wizard.targetPortName = "VORLIX Pad16 V1.05";
    // A real handler opened on the unit's port. The write closes it when done.
    wizard.midiHandler = std::make_unique<UpgraderMidiHandler> (pad16);
    wizard.midiHandler->openPorts (unit.portName);
    ASSERT_TRUE (wizard.midiHandler->arePortsOpen());
    wizard.setStep (2);

    dialogs.answerBox (0);
    wizard.getStepButton (3).triggerClick();
    ASSERT_TRUE (z9test::waitUntil ([&] { return ! dialogs.getRequests().empty(); }));

    EXPECT_EQ (dialogs.getRequests()[0].box.title, "Firmware Upgrade Succeeded");
    EXPECT_EQ (dialogs.getMessages(), juce::StringArray ({ "Your firmware has been upgraded!" }));
    // The whole exchange in order: connect, one erase, three blocks for the 1300 bytes, then
    // reset, with filler between.
    EXPECT_EQ (unit.getConversation(),
               juce::StringArray ({ "filler", "connect", "filler", "erase 0x70", "block 0", "block 1", "block 2", "filler", "reset" }));
    EXPECT_TRUE (std::equal (image.begin(), image.end(), unit.getFlash().begin(),
                             [] (char a, juce::uint8 b) { return (juce::uint8) a == b; }));
    EXPECT_FALSE (wizard.midiHandler->arePortsOpen());   // closed after the write
    EXPECT_EQ (wizard.getStep(), -1);
    z9test::writeSnapshot (wizard);
}

//==============================================================================
namespace
{
    // A catalogue with one entry, for product 2056.
    const juce::String z9xCatalogue ("<firmwares><firmware pid=\"2056\" name=\"Z9-X\" version=\"1.06\" fw=\"z9x/z9_x_1.06.bin\"/></firmwares>");

    // Runs tick on the message thread at the timer's interval.
    struct Poll final : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override   { tick(); }
    };
}

TEST_F (WizardFirmwareSeams, WhileTheCatalogueIsFetchedNoClickStartsAStepAndOneUpgradeRuns)
{
    // The catalogue's answer is held until the test has acted on the wizard
    // that waits for it.
    const std::string image (4096, '\x3c');
    // A manual-reset event: once signalled, it stays signalled and releases every held request,
    // both the reachability check and the read.
    auto held = std::make_shared<juce::WaitableEvent> (true);
    z9test::LocalHttpServer::Reply reply;
    reply.body = z9xCatalogue.toStdString();
    reply.holdUntil = held;
    server.serve ("/firmware.xml", reply);
    server.serveData ("/z9x/z9_x_1.06.bin", image.data(), image.size());
    runner.drive = [] (UpgraderDialogWindow&) { return 1; };

    auto steps = std::make_unique<z9test::FakeUpgradeSteps> (log);
    auto* fake = steps.get();
    z9test::makeEveryStepSucceed (*fake, 2056);
    FirmwareUpgradeComponent wizard (2056, true, std::move (steps));
    ASSERT_TRUE (upgraderState().automaticStepping);   // a tool-family launch: one click runs every step

    // Start leaves the wizard idle with a target port and unit chosen, ready for the later steps.
    fake->onStart = [] (FirmwareUpgradeComponent& w)
    {
        w.setStep (-1);
        w.targetPortName = "Z9-X V1.05";
        w.selectTargetUnit (2056);
    };
    fake->onSelect = [&] (FirmwareUpgradeComponent& w)   { selectFirmwareForWizard (w, {}, folder.get()); };

    juce::Array<bool> enabledDuringFetch;
    bool actedDuringFetch = false;
    Poll poll;
    // The tick waits for the first catalogue request, which proves the fetch is under way, then
    // stops itself so the checks run only once.
    poll.tick = [&]
    {
        if (server.countRequests ("/firmware.xml") == 0)
            return;

        poll.stopTimer();

        for (int i = 0; i < FirmwareUpgradeComponent::numSteps; ++i)
            enabledDuringFetch.add (wizard.getStepButton (i).isEnabled());

        // Every step button clicked, and Return pressed on each.
        for (int i = 0; i < FirmwareUpgradeComponent::numSteps; ++i)
        {
            auto& button = wizard.getStepButton (i);
            button.triggerClick();
            static_cast<juce::Component&> (button).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

        // Deferred until the direct clicks have been handled. Each button and every parent up to
        // the wizard is forced enabled and clicked, so only the wizard's own running-step guard
        // can stop a second upgrade.
        juce::MessageManager::callAsync ([&]
        {
            // Forced: each button, and what holds it, enabled, then clicked.
            for (int i = 0; i < FirmwareUpgradeComponent::numSteps; ++i)
            {
                auto& button = wizard.getStepButton (i);

                for (juce::Component* c = &button; c != nullptr && c != &wizard; c = c->getParentComponent())
                    c->setEnabled (true);

                button.triggerClick();
            }

            // After every click above was handled: still in the fetch.
            juce::MessageManager::callAsync ([&]
            {
                actedDuringFetch = wizard.isStepRunning() && runner.titles.isEmpty();
                held->signal();
            });
        });
    };

    // Polls every 5 ms, while the single click below starts the whole chain of steps.
    poll.startTimer (5);
    dialogs.answerBox (0);
    wizard.getStepButton (0).triggerClick();

    // The box and the end of the step both mark completion. Draining then runs any callbacks still
    // queued.
    ASSERT_TRUE (z9test::waitUntil ([&] { return ! dialogs.getRequests().empty() && ! wizard.isStepRunning(); }));
    z9test::drainMessageLoop();

    EXPECT_TRUE (actedDuringFetch);
    EXPECT_EQ (enabledDuringFetch, juce::Array<bool> ({ false, false, false, false, false }));

    // The download: a file of its own in the folder, named after the image.
    ASSERT_EQ (log.calls.size(), 5);
    // The fifth logged call carries the downloaded file's path after "blhost ".
    const juce::File download (log.calls[4].fromFirstOccurrenceOf ("blhost ", false, false));
    EXPECT_TRUE (z9test::isOwnFileOf (download, folder.get(), "z9_x_1.06", ".bin")) << log.calls[4];
    // Removing that call leaves the ordered step names.
    log.calls.remove (4);
    EXPECT_EQ (log.calls, juce::StringArray ({ "start", "enter", "activate", "select" }));
    EXPECT_EQ (runner.titles, juce::StringArray ({ "Firmware Version" }));
    EXPECT_EQ (server.countRequests ("/firmware.xml"), 2);   // one fetch: its reachability check and its read
    EXPECT_EQ (server.countRequests ("/z9x/z9_x_1.06.bin"), 1);
    EXPECT_EQ (dialogs.getMessages(), juce::StringArray ({ "Your firmware has been upgraded!" }));
    EXPECT_FALSE (download.exists());   // the upgrade used it, and deleted it
    EXPECT_EQ (wizard.getStep(), -1);
    EXPECT_TRUE (wizard.getStepButton (0).isEnabled());
    z9test::writeSnapshot (wizard);
}

TEST_F (WizardFirmwareSeams, AnUnusedDownloadGoesWithTheWizardOrTheNextSelectionAndAPickedFileStays)
{
    const std::string image (4096, '\x3c');
    server.serveText ("/firmware.xml", z9xCatalogue);
    server.serveData ("/z9x/z9_x_1.06.bin", image.data(), image.size());
    runner.drive = [] (UpgraderDialogWindow&) { return 1; };

    // The folder selectFirmwareForWizard downloads into, kept apart from the user's picked file.
    const auto downloads = folder / "downloads";
    ASSERT_TRUE (downloads.createDirectory());
    const auto picked = (folder / "mine").getChildFile ("z9_x_1.06.bin");

    struct Case { const char* what; bool download; bool secondSelection; };
    const Case cases[] = {
        { "a download, then the wizard goes",             true,  false },
        { "a download, then a second selection",          true,  true },
        { "a file the user picked, then the wizard goes", false, false },
        { "a file the user picked, then a second selection", false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        picked.getParentDirectory().createDirectory();
        ASSERT_TRUE (picked.replaceWithData (image.data(), image.size()));

        auto steps = std::make_unique<z9test::FakeUpgradeSteps> (log);
        steps->onSelect = [&] (FirmwareUpgradeComponent& w)   { selectFirmwareForWizard (w, {}, downloads); };
        auto wizard = std::make_unique<FirmwareUpgradeComponent> (2056, true, std::move (steps));

        auto& state = upgraderState();
        state.automaticStepping = false;   // the image waits for "Upgrade", which never comes
        // online decides between downloading from the server and asking the file chooser, which is
        // answered only in the offline cases.
        state.online = c.download;
        wizard->targetPortName = "Z9-X V1.05";
        wizard->setStep (2);

        if (! c.download)
            dialogs.answerFile (picked);

        dialogs.answerBox (0);   // "OK": the image is ready
        // Selection alone is run. Without automatic stepping, the wizard stops at step 3 with the
        // image ready.
        wizard->stepSelectFirmware();

        const auto file = wizard->firmwareFile;
        ASSERT_EQ (wizard->getStep(), 3);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (file == picked, ! c.download);
        // Only a downloaded file is marked ready. A picked file is not.
        EXPECT_EQ (wizard->firmwareFileReady, c.download);

        if (c.secondSelection)
        {
            // Manual, the file chooser cancelled: nothing new comes.
            state.online = false;
            dialogs.answerFile (juce::File());
            // A cancelled second selection deletes an unused download but leaves a picked file
            // where it is.
            wizard->stepSelectFirmware();
            EXPECT_EQ (file.existsAsFile(), ! c.download);
        }

        wizard.reset();
        // Destroying the wizard deletes an unused download and never the user's file.
        EXPECT_EQ (file.existsAsFile(), ! c.download);
        EXPECT_TRUE (picked.existsAsFile());   // never touched
        // Every queued dialog answer was consumed, so no case left a prompt unanswered.
        EXPECT_TRUE (dialogs.allAnswersUsed());
        log = {};
    }
}
