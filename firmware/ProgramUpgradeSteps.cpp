/*
 * Runs the firmware wizard's steps against the one upgrader state that every step reads and
 * changes: Start finds the unit and settles its product and port, Enter sends the
 * enter-upgrade-mode message and waits for the bootloader tool or an upgrade-mode port to answer,
 * and Activate opens the MIDI ports of a unit in upgrade mode. With automatic stepping, Enter
 * calls Activate on success and Activate calls the firmware selection, so they run as one chain.
 * The flags toolFamily and bootloaderActive, set by the earlier steps, decide what releaseUnits
 * and endWithoutMessageLoop later reset. Every wait goes through pause, so the message loop keeps
 * running during the polling loops.
 */
#include "firmware/ProgramUpgradeSteps.h"
#include "firmware/DeviceSelectComponent.h"
#include "firmware/FirmwareProducts.h"
#include "firmware/FirmwareUpgradeComponent.h"
#include "firmware/UpgraderMidiHandler.h"
#include "firmware/UpgraderPorts.h"
#include "firmware/UpgraderState.h"
#include "core/base/PlatformHelpers.h"
#include "core/link/PortNames.h"
#include "core/sync/PortLookup.h"
#include "gui/Dialogs.h"

namespace vorlix
{

using NsZ9m::Dialogs;

namespace
{
    const juce::String wizardTitle ("Firmware Upgrade");
    // stepStart compares the error with this string's text to decide whether the port name goes in
    // front of the message.
    const juce::String notUpgradableText ("This device may be not able to be upgraded by this software.");
    const juce::String connectOnlyText ("Connect ONLY the device you want to update.");
    const juce::String releaseQuestion ("It looks like some of your units are already in firmware upgrade mode. \n Do you want to let them leave firmware upgrade mode?");

    /** Whole seconds, rounded up. */
    juce::String secondsOf (int ms)   { return juce::String ((ms + 999) / 1000); }

    // Sets both products, so the unit being upgraded and the target chosen cannot disagree
    // afterwards.
    void setCurrentProduct (FirmwareUpgradeComponent& w, int productId)
    {
        w.unitProduct = productId;
        w.targetProduct = productId;
    }

    // The second argument makes the match ignore case.
    bool matchesMakerPattern (const juce::String& name)
    {
        return name.matchesWildcard ("VORLIX*Midi*", true);
    }
}

juce::String notFoundMessage (int productId)
{
    return "The target device of \"" + getModelName (productId) + "\" is not found!";
}

// For example, "Port 1.2" has its first dot at index 6 and the digit '1' before it, giving 1. A
// name starting with '.' gives 0, because dot is 0 and nothing comes before it.
int digitBeforeFirstDot (const juce::String& name)
{
    const auto dot = name.indexOfChar ('.');

    if (dot <= 0)
        return 0;

    const auto c = name[dot - 1];
    return juce::CharacterFunctions::isDigit (c) ? (int) (c - '0') : 0;
}

std::array<juce::uint8, 17> makeBootloaderResetPacket()
{
    // Zero-initialised, so any byte not set below is 0.
    std::array<juce::uint8, 17> packet {};

    for (int i = 0; i < 10; ++i)
        packet[(size_t) i] = 0x55;

    packet[10] = 0x1d;
    packet[11] = 0x03;
    packet[12] = 0x00;
    packet[13] = 0x49;
    packet[14] = 0x02;
    packet[15] = 0x00;

    // The check byte is the low 8 bits of the sum of bytes 0 to 15. An int is wide enough to hold
    // that sum, since 16 bytes of at most 255 add up to at most 4080.
    int sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += packet[(size_t) i];

    packet[16] = (juce::uint8) (sum & 0xff);
    return packet;
}

//==============================================================================
ProgramUpgradeSteps::ProgramUpgradeSteps (Hooks h, std::unique_ptr<ToolRunner> runner)
    : processorIsAmd ([] { return NsZ9m::cpuIsAmd(); }),
      processorIsAppleM2 ([] { return NsZ9m::getCpuBrand().contains ("M2"); }),
      hooks (std::move (h)),
      tool (std::move (runner))
{
    // The tool's pauses are the steps' own, so that whoever replaces one
    // replaces both.
    tool.pause = [this] (int ms) { pause (ms); };
}

// Both run through the BlhostTool. stepStart counts only 1 as an answer from a probe, stepEnter
// counts 0 or 1, and stepStart treats -1 as no unit. resetTool succeeds on 1.
int ProgramUpgradeSteps::probeTool()   { return tool.runBlhost ("keep", juce::String (524288), {}); }
int ProgramUpgradeSteps::resetTool()   { return tool.runBlhost ("reset", juce::String (524288), {}); }

bool ProgramUpgradeSteps::cpuModelHasM2()
{
    // The test is replaceable and may have been set to null, so it is checked before the call.
    return processorIsAppleM2 != nullptr && processorIsAppleM2();
}

juce::Result ProgramUpgradeSteps::upgradeWithBlhost (const juce::String& imagePath)
{
    return tool.upgradeWithBlhost (imagePath);
}

void ProgramUpgradeSteps::stepSelectFirmware (FirmwareUpgradeComponent& w)
{
    if (hooks.selectFirmware)
    {
        hooks.selectFirmware (w);
        return;
    }

    Dialogs::showMessage (Dialogs::Icon::warning, wizardTitle,
                          "This step is not available in this version of the program.");
}

juce::Result ProgramUpgradeSteps::upgradeOverMidi (FirmwareUpgradeComponent& w)
{
    if (hooks.writeOverMidi)
    {
        // While the hook writes, this flag tells endWithoutMessageLoop that a MIDI transfer was
        // cut. The ScopeGuard clears it on every way out of the hook, including an exception.
        midiTransferUnderway = true;
        const juce::ScopeGuard done { [this] { midiTransferUnderway = false; } };
        return hooks.writeOverMidi (w);
    }

    // Without a writer, the step closes the handler's ports so that no open port is left behind by
    // the failed write.
    if (w.midiHandler != nullptr)
        w.midiHandler->closePorts();

    return juce::Result::fail ("This version of the program cannot write firmware over MIDI.");
}

//==============================================================================
void ProgramUpgradeSteps::stepStart (FirmwareUpgradeComponent& w)
{
    auto& state = upgraderState();

    // Step -1 and busy mark the search as running. The previous target name and any earlier abort
    // are cleared, so neither carries over into this run.
    w.setStep (-1);
    w.setBusy (true);
    w.targetPortName.clear();
    state.abort = false;

    bool chooseUnit = true, askRelease = false, found = false;
    juce::String error;
    int portCount = 0;

    if (state.toolFamily)
    {
        if (! blhostToolExists (state.toolPath))
        {
            error = "Lacked of upgrade tool!";
        }
        else
        {
            portCount = countTargetPorts (w.unitProduct);
            found = portCount > 0;

            // In service mode a unit without ports may already be in its bootloader. The tool is
            // asked up to 12 times, 500 ms apart, so the search gives up after about 5.5 s. The
            // status shows the time waited in whole seconds rounded up: at i = 3 that is 1500 ms,
            // shown as "2".
            if (! found && state.service)
            {
                // The unit may already run its bootloader: ask the tool.
                state.abort = false;

                for (int i = 1;; ++i)
                {
                    if (probeTool() == 1)
                    {
                        found = true;
                        state.bootloaderActive = true;
                        break;
                    }

                    if (i >= 12)
                    {
                        error = notFoundMessage (w.unitProduct);
                        break;
                    }

                    if (state.abort)
                    {
                        state.abort = false;
                        error = notFoundMessage (w.unitProduct);
                        break;
                    }

                    w.setStatusText ("Waiting for the target device..." + secondsOf (i * 500));
                    pause (500);
                }
            }
            else if (! found)
            {
                state.abort = false;

                for (int j = 1;; ++j)
                {
                    portCount = countTargetPorts (w.unitProduct);

                    if (portCount > 0)
                    {
                        found = true;
                        break;
                    }

                    if (j >= 5)
                        break;

                    if (state.abort)
                    {
                        state.abort = false;
                        break;
                    }

                    w.setStatusText ("Waiting for the target MIDI device..." + juce::String (j));
                    pause (1000);
                }
            }

            if (! found)
            {
                // No port: a unit left in its bootloader answers the tool, and
                // a reset brings it back with its ports.
                if (probeTool() == -1)
                {
                    error = notFoundMessage (w.unitProduct);
                }
                else
                {
                    // After a reset, the unit counts as back only if there are more target ports
                    // than before. Two checks are made, 235 ms apart.
                    if (resetTool() == 1)
                    {
                        for (int check = 0; check < 2 && ! found; ++check)
                        {
                            pause (235);
                            const auto count = countTargetPorts (w.unitProduct);

                            if (count > portCount)
                            {
                                portCount = count;
                                found = true;
                            }
                        }

                        if (! found)
                            error = notFoundMessage (w.unitProduct);
                    }
                    else
                    {
                        error = "Cannot get product model!";
                    }

                    // Whatever the reset did, the unit is no longer treated as sitting in its
                    // bootloader.
                    state.bootloaderActive = false;
                }
            }

            w.setStatusText ({});
            // The ports are counted again, because a reset or a wait may have changed them. With
            // automatic stepping the port is chosen without the dialog: findTargetPortName takes
            // the product's port with the highest port index, and the product is re-derived from
            // that name.
            portCount = countTargetPorts (w.unitProduct);

            if (portCount >= 1)
            {
                if (state.automaticStepping)
                {
                    w.targetPortName = findTargetPortName (listPortDisplayNames (true, true, false), w.unitProduct, true);
                    w.targetProduct = NsZ9m::getProductIdFromPortName (w.targetPortName);
                    w.unitProduct = w.targetProduct;
                    chooseUnit = false;
                }
            }
            else if (found)
            {
                if (state.service)
                {
                    setCurrentProduct (w, w.launchProduct);
                    chooseUnit = false;
                }
                else
                {
                    found = false;
                    error = notFoundMessage (w.unitProduct);
                }
            }
        }
    }
    else
    {
        // For other products the search only waits for a selectable port or an abort. It makes 3
        // rounds (4 with automatic stepping) of 5 polls, 1 s apart, and the status counts up from
        // (1) to at most (15) or (20).
        const int attempts = state.automaticStepping ? 4 : 3;
        bool done = false;

        for (int attempt = 0; attempt < attempts && ! done; ++attempt)
        {
            for (int poll = 0; poll < 5; ++poll)
            {
                if (! listSelectablePortNames (false, ! state.service).isEmpty() || state.abort)
                {
                    done = true;
                    break;
                }

                pause (1000);
                w.setStatusText (juce::String::formatted ("(%d)", attempt * 5 + poll + 1));
            }
        }
    }

    w.setStatusText ({});
    w.setBusy (false);
    w.setStep (-1);

    if (chooseUnit)
    {
        // Where the user chooses, the choice decides: a unit seen on the ports
        // before does not hide what is wrong with the one chosen.
        found = false;

        // The chooser's result decides every case here. A port name with no known product is
        // accepted only in service mode, and only when it is an upgrade-mode port with fewer than
        // two such ports present or it matches the maker pattern. Any port already in upgrade
        // mode, with a known product chosen, leads to the release question instead of an upgrade.
        const auto choice = DeviceSelectComponent::runChooserDialog (w.unitProduct, {}, &w);

        if (choice.confirmed)
        {
            w.targetPortName = choice.selectedName;
            w.targetProduct = NsZ9m::getProductIdFromPortName (w.targetPortName);
            w.unitProduct = w.targetProduct;
            state.toolFamily = isBlhostProduct (w.unitProduct);

            // When any product is allowed, the fallback is the product chosen before. Otherwise it
            // is the launch product.
            const auto fallbackProduct = state.anyProduct ? w.previousProduct : w.launchProduct;
            const auto upgradePorts = countPortsContaining (upgradeModePortText, true);

            if (w.targetProduct == productNone && isUpgradeModePortName (w.targetPortName))
            {
                if (state.service)
                {
                    if (upgradePorts >= 2)
                        error = connectOnlyText;
                    else
                        found = w.selectTargetUnit (fallbackProduct);
                }
                else
                {
                    error = releaseQuestion;
                    askRelease = true;
                }
            }
            else if (w.targetProduct == productNone && matchesMakerPattern (w.targetPortName))
            {
                if (state.service)
                    found = w.selectTargetUnit (fallbackProduct);
                else
                    error = notUpgradableText;
            }
            else if (w.targetProduct == productNone)
            {
                error = notUpgradableText;
            }
            else if (upgradePorts > 0)
            {
                error = releaseQuestion;
                askRelease = true;
            }
            else if (state.anyProduct || w.targetProduct == w.launchProduct)
            {
                // Two units answering to the same name cannot be told apart, so the user is asked
                // to connect only one of them.
                if (countUnitsNamedLike (w.targetPortName) > 1)
                    error = connectOnlyText;
                else
                    found = w.selectTargetUnit (state.anyProduct ? w.targetProduct : w.launchProduct);
            }
            else
            {
                error = notUpgradableText;
            }
        }
        else
        {
            w.setStatusText ({});
            w.setStep (-1);
        }
    }
    else
    {
        found = w.selectTargetUnit (w.unitProduct);
    }

    // This check comes after the selection and returns before any other outcome. Its warning
    // replaces a found unit's return, the release question and any error message.
    if (! state.toolFamily && processorIsAmd != nullptr && processorIsAmd())
    {
        Dialogs::showMessage (Dialogs::Icon::warning, wizardTitle,
                              "Cannot upgrade firmware!\n \nSince Ostrik is not compatible with your computer with AMD chip.");
        return;
    }

    if (found)
        return;

    if (askRelease)
    {
        // With automatic stepping the release happens without asking. The warning is shown only
        // when upgrade-mode ports still remain after the reset was sent.
        const bool release = state.automaticStepping
                          || Dialogs::showOkCancel (Dialogs::Icon::info, wizardTitle, error, "Yes", "No");

        if (release && ! releaseUpgradeModeUnits())
            Dialogs::showMessage (Dialogs::Icon::warning, wizardTitle,
                                  "It looks like your device is still in firmware upgrade mode. \nPlease turn off and turn on the device and try again.");
        return;
    }

    if (error == notUpgradableText)
        Dialogs::showMessage (Dialogs::Icon::info, wizardTitle, "\"" + w.targetPortName + "\"\n" + error);
    else
        Dialogs::showMessage (Dialogs::Icon::info, wizardTitle, error);
}

//==============================================================================
void ProgramUpgradeSteps::stepEnter (FirmwareUpgradeComponent& w)
{
    auto& state = upgraderState();

    w.setStep (0);
    const auto realName = resolvePortDisplayName (w.targetPortName);
    w.setBusy (true);
    state.toolFamily = isBlhostProduct (w.unitProduct);

    juce::String error ("Device cannot enter Firmware Upgrade mode!");
    bool ok = false;
    // Service mode polls at 333 ms instead of 500 ms, and the status text uses the same interval.
    const int interval = state.service ? 333 : 500;

    // An existing handler is reused here. stepActivate, in contrast, replaces it.
    if (w.midiHandler == nullptr)
        w.midiHandler = std::make_unique<UpgraderMidiHandler> (w.unitProduct);

    auto& handler = *w.midiHandler;

    if (state.toolFamily)
    {
        const auto portCount = countTargetPorts (w.unitProduct);

        if (portCount > 0)
        {
            // The port is opened under its paired name, which pairPortName builds from the target
            // name.
            if (w.targetPortName.isNotEmpty())
                handler.openPorts (NsZ9m::pairPortName (w.targetPortName, true));

            // The output goes through the handler: when it already holds the
            // unit's output, that one is used, never a second opening.
            bool openedHere = false;

            // openedHere reports whether useOutput opened the output itself. Only then is it
            // closed at the end, so an output the handler already held stays open.
            if (handler.useOutput (w.targetPortName, openedHere))
            {
                state.abort = false;

                for (int attempt = 0; attempt < 3; ++attempt)
                {
                    handler.sendNow (makeFillerMessage());
                    // The acknowledgements are cleared after the filler and before the enter
                    // message, so only an answer to this enter message ends the wait. That wait
                    // lasts at most 30 pauses of 3 ms.
                    state.acknowledgements.clear();
                    handler.sendNow (makeEnterUpgradeModeMessage (w.unitProduct, 9));

                    for (int i = 0; i < 30 && ! state.acknowledgements.upgradeMode.load(); ++i)
                        pause (3);

                    // After a fixed 235 ms pause, the tool is probed up to 5 times, one interval
                    // apart. An answer of 0 or 1 means the bootloader is running.
                    pause (235);

                    for (int j = 1;; ++j)
                    {
                        if (state.abort)
                            break;

                        const auto answer = probeTool();

                        if (answer == 0 || answer == 1)
                        {
                            ok = true;
                            state.bootloaderActive = true;
                            break;
                        }

                        if (j >= 5)
                        {
                            error = "Device cannot enter Firmeware Upgrade mode!";
                            break;
                        }

                        w.setStatusText ("Waiting to enter Firmware Upgrade mode..." + secondsOf (j * interval));
                        pause (interval);
                    }

                    w.setStatusText ({});
                }
            }
            else
            {
                error = "Target device is occupied!";
            }

            if (openedHere)
                handler.closeOutput();
        }
        else if (state.service)
        {
            if (probeTool() == 1)
            {
                pause (interval);
                state.bootloaderActive = true;
                ok = true;
            }
            else
            {
                error = notFoundMessage (w.unitProduct);
            }
        }
        else
        {
            error = "No target!";
        }
    }
    else
    {
        pause (interval);

        bool openedHere = false;

        // If the chosen port's name already contains the upgrade-mode text, the unit is in upgrade
        // mode and nothing is sent.
        if (handler.useOutput (realName, openedHere))
        {
            if (realName.containsIgnoreCase (upgradeModePortText))
            {
                ok = true;   // already in upgrade mode
            }
            else
            {
                for (int attempt = 0; attempt < 3 && ! ok && ! state.abort; ++attempt)
                {
                    pause (100);
                    handler.sendNow (makeFillerMessage());
                    // Some products take only the short form of the enter message (length 8 rather
                    // than 9). Others get the short form as well, after a 2 ms run of the dispatch
                    // loop.
                    handler.sendNow (makeEnterUpgradeModeMessage (w.unitProduct, usesShortEnterMessageOnly (w.unitProduct) ? 8 : 9));

                    if (addsShortEnterMessage (w.unitProduct))
                    {
                        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
                        handler.sendNow (makeFillerMessage());
                        handler.sendNow (makeEnterUpgradeModeMessage (w.unitProduct, 8));
                    }

                    // After each send there are up to 8 checks, 500 ms apart, each looking for any
                    // upgrade-mode output port. That gives up to about 4 s per attempt and about
                    // 12 s over all 3 attempts.
                    for (int check = 0; check < 8; ++check)
                    {
                        for (int p = 0; p < 5; ++p)
                            pause (100);

                        if (countPortsContaining (upgradeModePortText, true) >= 1)
                        {
                            ok = true;
                            break;
                        }

                        if (state.abort)
                            break;
                    }
                }
            }
        }
        else
        {
            // If the output cannot be used, the step still succeeds when an upgrade-mode port is
            // already present.
            ok = countPortsContaining (upgradeModePortText, true) > 0;
        }

        if (openedHere)
            handler.closeOutput();
    }

    w.setBusy (false);

    if (ok)
    {
        w.setStep (1);

        if (state.automaticStepping)
            w.stepActivate();
    }
    else if (state.service && matchesMakerPattern (w.targetPortName))
    {
        w.setStep (1);
    }
    else
    {
        w.setStep (0);

        if (! state.repeat)
            Dialogs::showMessage (Dialogs::Icon::warning, wizardTitle, error);
    }
}

//==============================================================================
void ProgramUpgradeSteps::stepActivate (FirmwareUpgradeComponent& w)
{
    auto& state = upgraderState();

    // Tool-family units are written by the tool over its own link, so step 2 is reached without
    // opening any port.
    if (state.toolFamily)
    {
        // The tool reaches the unit itself: nothing to connect.
        w.setStep (2);

        if (state.automaticStepping)
            w.stepSelectFirmware();

        return;
    }

    w.setStep (1);
    // Both earlier step buttons stay disabled while the chooser runs. Each failure path below
    // enables button 0 again.
    w.getStepButton (0).setEnabled (false);
    w.getStepButton (1).setEnabled (false);
    w.setBusy (true);
    pause (50);

    // A fresh handler replaces any handler that stepEnter left, before the upgrade-mode ports are
    // opened.
    w.midiHandler = std::make_unique<UpgraderMidiHandler> (w.unitProduct);

    const auto choice = DeviceSelectComponent::runChooserDialog (w.unitProduct, upgradeModePortText, &w);
    w.setBusy (false);
    w.setStep (1);

    if (choice.confirmed)
    {
        w.upgradePortName = resolvePortDisplayName (choice.selectedName);

        if (isUpgradePort (w.upgradePortName))
        {
            // For the two paired products, the product is switched by the digit in the upgrade
            // port's name, and the old product is kept in previousProduct. For example, "Upgrade
            // 1.x" selects the first product, and any other digit, or none, selects the second.
            if (w.unitProduct == pairedUpgradeProducts[0] || w.unitProduct == pairedUpgradeProducts[1])
            {
                w.previousProduct = w.unitProduct;
                setCurrentProduct (w, digitBeforeFirstDot (w.upgradePortName) == 1 ? pairedUpgradeProducts[0]
                                                                                    : pairedUpgradeProducts[1]);
            }

            pause (3);
            w.midiHandler->openPorts (w.upgradePortName);
            pause (10);

            if (w.midiHandler->arePortsOpen())
            {
                w.setStep (2);
                w.getStepButton (0).setEnabled (false);
            }
            else
            {
                Dialogs::showMessage (Dialogs::Icon::info, "Midi Device",
                                      "Could not open the selected MIDI input device: " + w.upgradePortName);
                w.setStep (1);
                w.getStepButton (0).setEnabled (true);
            }
        }
        else
        {
            Dialogs::showMessage (Dialogs::Icon::warning, "Step 3",
                                  "Please select the unit \"" + juce::String (upgradeModePortText) + "\"");
            w.setStep (1);
            w.getStepButton (0).setEnabled (true);
        }

        if (state.automaticStepping)
            w.stepSelectFirmware();
    }
    else
    {
        w.setStep (1);
        w.getStepButton (0).setEnabled (true);
    }
}

//==============================================================================
int ProgramUpgradeSteps::sendResetCommandsToUpgradePorts (const std::function<void (int)>& wait)
{
    auto& ports = NsZ9m::midiPorts();
    const auto packet = makeBootloaderResetPacket();
    int reached = 0;

    for (auto& name : ports.getOutputNames())
    {
        if (name.isEmpty() || ! isUpgradePort (name))
            continue;

        // Each name is looked up again to get the index that openOutput needs. A name that can no
        // longer be found is skipped.
        const auto index = ports.getOutputNames().indexOf (name, false);
        auto output = index >= 0 ? ports.openOutput (index) : nullptr;

        if (output == nullptr)
            continue;

        // A filler message goes first. Then each packet byte is sent as a note-on on MIDI channel
        // 16, with the high nibble as the note and the low nibble as the velocity, so that every
        // data byte stays below 0x80. The wait runs 1 ms after every message.
        output->sendMessageNow (makeFillerMessage());
        wait (1);

        for (auto byte : packet)
        {
            output->sendMessageNow (juce::MidiMessage (0x9f, byte >> 4, byte & 0x0f));
            wait (1);
        }

        ++reached;
    }

    return reached;
}

bool ProgramUpgradeSteps::releaseUpgradeModeUnits()
{
    sendResetCommandsToUpgradePorts ([this] (int ms) { pause (ms); });
    // The 50 ms pause gives the units time to drop their upgrade-mode ports before the ports are
    // counted.
    pause (50);
    return countPortsContaining (upgradeModePortText, true) < 1;
}

void ProgramUpgradeSteps::releaseUnits (FirmwareUpgradeComponent&)
{
    auto& state = upgraderState();

    // A tool-family unit is reset only if a step saw its bootloader running. Other units get the
    // MIDI reset on every upgrade port.
    if (state.toolFamily)
    {
        if (state.bootloaderActive)
            resetTool();

        return;
    }

    sendResetCommandsToUpgradePorts ([this] (int ms) { pause (ms); });
    pause (50);
}

juce::StringArray ProgramUpgradeSteps::endWithoutMessageLoop (FirmwareUpgradeComponent& w)
{
    // This runs when the message loop is gone, so pause cannot be used. The MIDI resets wait with
    // Thread::sleep instead, and the returned lines tell the user what happened.
    auto& state = upgraderState();
    juce::StringArray lines;

    // The tool first: a command of its under way ends (or is killed at its
    // time-out), a write ends as a failed write ends.
    if (const auto line = tool.endWithoutMessageLoop(); line.isNotEmpty())
        lines.add (line);

    // Once a MIDI transfer was cut, nothing else is sent, and the downloaded file is kept.
    if (midiTransferUnderway)
    {
        // Nothing more goes to a unit whose transfer was cut: it keeps
        // waiting in its bootloader, as after any failed transfer.
        lines.add ("The firmware transfer over MIDI was cut: the unit stays in its bootloader. Upgrade the unit again.");
        return lines;
    }

    // What the wizard's end would do, without its pauses' message loop.
    if (state.toolFamily)
    {
        if (state.bootloaderActive)
        {
            lines.add (resetTool() == 1 ? "The unit was taken out of its firmware upgrade mode."
                                        : "The unit could not be taken out of its firmware upgrade mode: power it off and on.");
            // The flag is cleared whether or not the reset worked, so the reset is not sent a
            // second time.
            state.bootloaderActive = false;
        }
    }
    else if (sendResetCommandsToUpgradePorts ([] (int ms) { juce::Thread::sleep (ms); }) > 0)
    {
        lines.add ("The units in firmware upgrade mode were sent back to normal operation.");
    }

    // A download that no upgrade used goes, as it would with the wizard.
    if (w.firmwareFileReady)
    {
        // Only a file marked ready is deleted, and the flag is cleared with it.
        w.firmwareFile.deleteFile();
        w.firmwareFileReady = false;
    }

    return lines;
}

} // namespace vorlix
