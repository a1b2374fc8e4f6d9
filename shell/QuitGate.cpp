#include "shell/QuitGate.h"
#include "shell/DemoRunnerApplication.h"
#include "firmware/FirmwareWriteGate.h"
#include "firmware/UpgraderDialogWindow.h"
#include "firmware/UpgraderState.h"
#include "core/sync/FirmwareHandOff.h"
#include "core/sync/Host.h"
#include "core/sync/ProcessState.h"
#include "core/sync/SyncTimer.h"
#include "gui/Dialogs.h"
#include "core/base/PlatformHelpers.h"
#include <cstdio>
#include <utility>

namespace
{
    /** How often a held quit looks again whether the wizard has gone. */
    constexpr int closeRetryMs = 50;

    bool quitWaiting = false;
    bool waitingSaid = false;
    bool savedWhileHeld = false;
    bool chooserSaid = false;
    int chooserLooks = 0;

    /** A line for the terminal that the program was started from. */
    void say (const juce::String& line)
    {
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
        std::fflush (stderr);
    }

    void sayOnce (bool& said, const juce::String& line)
    {
        if (! std::exchange (said, true))
            say (line);
    }

    /** A write has ended whose result box has not closed yet (the quit
        waited for the write, or came just after it): the result goes to the
        terminal, since the wizard, and the box with it, close before the
        user may have read it. */
    void sayUnreadWriteResult()
    {
        if (const auto result = vorlix::FirmwareWriteGate::takeUnreadResult())
            say (QuitGate::resultLine (result->title, result->text));
    }

    /** A file chooser that is still there a look after the boxes were
        dismissed is another program's window: the quit waits for the user's
        answer there, and says so once. */
    void sayWhatTheQuitWaitsFor()
    {
        if (! NsZ9m::Dialogs::isChooserWaiting())
        {
            chooserLooks = 0;
            return;
        }

        if (++chooserLooks > 1)
            sayOnce (chooserSaid, QuitGate::chooserLine (NsZ9m::Dialogs::getWaitingChooserTitle()));
    }

    /** The editor's firmware command is on the call stack: the wizard's
        dialog is open, or the command waits for a send to end first. */
    bool wizardOpen()
    {
        return NsZ9m::firmwareHandOffRunning;
    }

    /** The quit was delivered inside a pause that runs the message loop. */
    bool linkPauseRunning()
    {
        return NsZ9m::isWaitingWhileDispatching() || NsZ9m::isSyncTickRunning();
    }

    /** Dismisses every open box and menu, as Escape would, leaving the
        upgrader's own dialogs to closeWizard. A native file chooser is not
        ours to close: the quit waits for the user to answer it. */
    void dismissBoxes()
    {
        juce::PopupMenu::dismissAllActiveMenus();

        juce::Array<juce::Component::SafePointer<juce::Component>> boxes;
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* c = modal.getModalComponent (i); c != nullptr && dynamic_cast<vorlix::UpgraderDialogWindow*> (c) == nullptr)
                boxes.add (c);

        for (auto& box : boxes)
            if (box != nullptr)
                box->exitModalState (0);
    }

    /** Ends whatever the wizard waits for, as Escape and the close button
        would: the current wait, the repeat cycles, every box or chooser it
        shows, and its dialog. What runs on goes on without the user. */
    void closeWizard()
    {
        auto& state = vorlix::upgraderState();
        state.abort = true;
        state.repeat = false;

        if (NsZ9m::isFirmwareHandOffDeferred())
            NsZ9m::cancelDeferredFirmwareHandOff();

        dismissBoxes();

        // The upgrader's dialogs close as their close button closes them,
        // whatever the wizard would say about it: result 0, the top one first.
        juce::Array<juce::Component::SafePointer<vorlix::UpgraderDialogWindow>> dialogs;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<vorlix::UpgraderDialogWindow*> (desktop.getComponent (i)))
                dialogs.add (dialog);

        for (auto& dialog : dialogs)
            if (dialog != nullptr && dialog->isVisible())
                dialog->closeButtonPressed();
    }

    void continueQuit()
    {
        if (! quitWaiting)
            return;

        if (vorlix::FirmwareWriteGate::isWriteRunning())
        {
            // The write may outlast what the quit's sender waits for (a
            // logout's service manager kills at last): the edits are written
            // now. The upgrader is modal, so the store stays as it is until
            // the quit goes on, whose save then finds nothing new to write.
            if (! std::exchange (savedWhileHeld, true))
                if (auto* host = NsZ9m::Host::getInstanceWithoutCreating())
                    host->saveSettings();

            sayOnce (waitingSaid, QuitGate::waitingLine);

            // Called from the end of the write, inside the step: the rest
            // (the result's line first) from the message loop, which turns
            // before the step's result box can have closed.
            vorlix::FirmwareWriteGate::callWhenWriteEnds ([] { juce::MessageManager::callAsync (continueQuit); });
            return;
        }

        sayUnreadWriteResult();
        sayWhatTheQuitWaitsFor();

        if (wizardOpen())
        {
            closeWizard();
            juce::Timer::callAfterDelay (closeRetryMs, continueQuit);
            return;
        }

        // A box of the editor's waits for its answer: its caller goes on
        // once the box has gone, and only then may the page go.
        if (NsZ9m::Dialogs::isRequestRunning())
        {
            dismissBoxes();
            juce::Timer::callAfterDelay (closeRetryMs, continueQuit);
            return;
        }

        // A pause of the link is on the call stack (a tick opening the
        // surface's ports, a mapping send): the quit came from inside it, and
        // taking the window and the link down now would delete them under it.
        if (linkPauseRunning())
        {
            juce::Timer::callAfterDelay (closeRetryMs, continueQuit);
            return;
        }

        quitWaiting = false;
        waitingSaid = false;
        savedWhileHeld = false;
        chooserSaid = false;
        chooserLooks = 0;
        requestApplicationQuit();
    }
}

bool QuitGate::holdsQuit()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (quitWaiting)
        return true;

    if (! vorlix::FirmwareWriteGate::isWriteRunning() && ! wizardOpen() && ! linkPauseRunning()
         && ! NsZ9m::Dialogs::isRequestRunning())
        return false;

    quitWaiting = true;
    continueQuit();
    return true;
}

bool QuitGate::isQuitWaiting() noexcept
{
    return quitWaiting;
}

juce::String QuitGate::resultLine (const juce::String& title, const juce::String& text)
{
    return title + ": " + text;
}

juce::String QuitGate::chooserLine (const juce::String& chooserTitle)
{
    return "Quit requested: waiting for an answer in the file chooser \"" + chooserTitle + "\"...";
}
