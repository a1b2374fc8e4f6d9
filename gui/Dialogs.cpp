/*
 * Routes every modal request of the program to one handler: a test's installed handler when one is
 * set, else a built-in one that runs JUCE's synchronous alert windows, native choosers and pop-up
 * menus. Each static entry point holds a scoped counter for as long as its answer is awaited. File
 * choosers also push their title on a stack, so the quit can tell what still waits further down
 * the call stack.
 */
#include "gui/Dialogs.h"

namespace NsZ9m
{

namespace
{

// Icon::none, and any value outside the enum, falls through to NoIcon.
juce::MessageBoxIconType toJuceIcon (Dialogs::Icon icon)
{
    switch (icon)
    {
        case Dialogs::Icon::info:     return juce::MessageBoxIconType::InfoIcon;
        case Dialogs::Icon::warning:  return juce::MessageBoxIconType::WarningIcon;
        case Dialogs::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case Dialogs::Icon::none:     break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

/** JUCE's own synchronous boxes and native choosers. */
class RealDialogs final : public Dialogs::Handler
{
public:
    int showBox (const Dialogs::Box& box) override
    {
        juce::AlertWindow window (box.title, box.message, toJuceIcon (box.icon));

        // With no buttons given, the single OK button returns 1, so pressing it still yields index
        // 0.
        if (box.buttons.isEmpty())
            window.addButton (TRANS ("OK"), 1);
        else
            for (int i = 0; i < box.buttons.size(); ++i)
                window.addButton (box.buttons[i], i + 1);

        // A button's return value is its index plus one, so 0 means dismissed.
        return runAlertWindow (window) - 1;
    }

    // Without modal loops every request asserts and answers as dismissed: 0 here, which showBox
    // turns into -1.
    int runAlertWindow (juce::AlertWindow& window) override
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        return window.runModalLoop();
       #else
        jassertfalse;   // The program needs modal loops for its synchronous boxes.
        juce::ignoreUnused (window);
        return 0;
       #endif
    }

    juce::File chooseFile (const Dialogs::FileRequest& request) override
    {
        // The last argument asks for the platform's native dialog. A cancelled chooser gives a
        // default juce::File, which names no existing file.
        juce::FileChooser chooser (request.title, request.initialFileOrFolder, request.patterns, true);

       #if JUCE_MODAL_LOOPS_PERMITTED
        const bool chosen = request.forSaving ? chooser.browseForFileToSave (request.warnAboutOverwriting)
                                              : chooser.browseForFileToOpen();
        return chosen ? chooser.getResult() : juce::File();
       #else
        jassertfalse;
        return {};
       #endif
    }

    int showMenu (const juce::PopupMenu& menu) override
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        // show() runs on a copy because the menu arrives as a const reference.
        return juce::PopupMenu (menu).show();
       #else
        jassertfalse;
        juce::ignoreUnused (menu);
        return 0;
       #endif
    }
};

// Null selects the built-in handler; ScopedHandler sets this and restores the previous value.
Dialogs::Handler* installedHandler = nullptr;

// A depth rather than a flag, because a nested loop can start another request while one waits: a
// menu opened under a waiting box makes it 2.
int requestDepth = 0;

/** Counts a request for as long as its answer is awaited. */
struct RunningRequest
{
    RunningRequest()   { ++requestDepth; }
    ~RunningRequest()  { --requestDepth; }
};

/** The titles of the file choosers that wait, the innermost last. */
juce::StringArray waitingChoosers;

/** A file chooser's request, for as long as its answer is awaited. */
struct RunningChooser : RunningRequest
{
    explicit RunningChooser (const juce::String& title)   { waitingChoosers.add (title); }
    // Removes the innermost title, which is this chooser's own because scoped lifetimes end in
    // reverse order of their start.
    ~RunningChooser()                                      { waitingChoosers.remove (waitingChoosers.size() - 1); }
};

} // namespace

Dialogs::Handler& Dialogs::getHandler()
{
    JUCE_ASSERT_MESSAGE_THREAD

    static RealDialogs realDialogs;
    return installedHandler != nullptr ? *installedHandler : realDialogs;
}

bool Dialogs::isRequestRunning() noexcept
{
    return requestDepth > 0;
}

bool Dialogs::isChooserWaiting() noexcept
{
    return ! waitingChoosers.isEmpty();
}

juce::String Dialogs::getWaitingChooserTitle()
{
    return waitingChoosers.isEmpty() ? juce::String() : waitingChoosers[waitingChoosers.size() - 1];
}

Dialogs::ScopedHandler::ScopedHandler (Handler& handler)
    : ScopedOverride (installedHandler, &handler)
{
}

//==============================================================================
void Dialogs::showMessage (Icon icon, const juce::String& title, const juce::String& message)
{
    showBox ({ icon, title, message, {} });
}

bool Dialogs::showOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                            const juce::String& okText, const juce::String& cancelText)
{
    Box box { icon, title, message, {} };
    box.buttons.add (okText.isEmpty() ? TRANS ("OK") : okText);
    box.buttons.add (cancelText.isEmpty() ? TRANS ("Cancel") : cancelText);
    // Only index 0, the OK button, gives true; Cancel (1) and a dismissal (-1) both give false.
    return showBox (box) == 0;
}

int Dialogs::showBox (const Box& box)
{
    // The counter stays raised until the handler returns, so isRequestRunning stays true through
    // the whole nested loop.
    const RunningRequest running;
    return getHandler().showBox (box);
}

int Dialogs::runAlertWindow (juce::AlertWindow& window)
{
    const RunningRequest running;
    return getHandler().runAlertWindow (window);
}

juce::File Dialogs::chooseFileToOpen (const juce::String& title, const juce::File& initialFileOrFolder,
                                      const juce::String& patterns)
{
    // Through its base, the chooser also counts as a running request, so both isRequestRunning and
    // isChooserWaiting report it.
    const RunningChooser running (title);
    return getHandler().chooseFile ({ false, title, initialFileOrFolder, patterns, false });
}

juce::File Dialogs::chooseFileToSave (const juce::String& title, const juce::File& initialFileOrFolder,
                                      const juce::String& patterns, bool warnAboutOverwriting)
{
    const RunningChooser running (title);
    return getHandler().chooseFile ({ true, title, initialFileOrFolder, patterns, warnAboutOverwriting });
}

int Dialogs::showPopupMenu (const juce::PopupMenu& menu)
{
    const RunningRequest running;
    return getHandler().showMenu (menu);
}

} // namespace NsZ9m
