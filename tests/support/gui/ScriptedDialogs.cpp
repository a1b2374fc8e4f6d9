/*
 * Implements the scripted dialog handler: the answer methods queue answers by kind, and each
 * override records the request, then takes the oldest queued answer of its kind. When the box
 * queue is empty, boxes fall back to the answer set by answerEveryBox. Any other request with no
 * queued answer is reported as a GoogleTest failure and gets a cancel-like result. Afterwards,
 * tests read getRequests and getMessages, and allAnswersUsed tells whether every scripted answer
 * was taken.
 */
#include "tests/support/gui/ScriptedDialogs.h"
#include <gtest/gtest.h>

namespace z9test
{

// Members are destroyed in reverse order, so the ScopedHandler member, declared last, is destroyed
// before the queues and records.
ScriptedDialogs::~ScriptedDialogs() = default;

// Answers are used in the order they were queued: answerBox (1).answerBox (0) answers the first
// box with button 1 and the second with 0.
ScriptedDialogs& ScriptedDialogs::answerBox (int buttonIndex)
{
    boxAnswers.push_back (buttonIndex);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerAlertWindow (std::function<int (juce::AlertWindow&)> answer)
{
    alertAnswers.push_back (std::move (answer));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile (const juce::File& file)
{
    fileAnswers.push_back (file);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerMenu (int itemId)
{
    menuAnswers.push_back (itemId);
    return *this;
}

// Leaves boxAnswers as they are: queued answers still come first, and only after they run out does
// each further box get buttonIndex.
ScriptedDialogs& ScriptedDialogs::answerEveryBox (int buttonIndex)
{
    everyBoxAnswered = true;
    everyBoxAnswer = buttonIndex;
    return *this;
}

juce::StringArray ScriptedDialogs::getMessages() const
{
    juce::StringArray messages;

    for (auto& r : requests)
        if (r.kind == Request::Kind::box)
            messages.add (r.box.message);

    return messages;
}

// everyBoxAnswer plays no part here, since it is never used up.
bool ScriptedDialogs::allAnswersUsed() const noexcept
{
    return boxAnswers.empty() && alertAnswers.empty() && fileAnswers.empty() && menuAnswers.empty();
}

// The request is recorded even when it is unexpected, so getMessages also lists boxes that failed
// the test.
int ScriptedDialogs::showBox (const NsZ9m::Dialogs::Box& box)
{
    requests.push_back ({ Request::Kind::box, box, {} });

    if (! boxAnswers.empty())
    {
        const auto answer = boxAnswers.front();
        boxAnswers.erase (boxAnswers.begin());
        return answer;
    }

    if (everyBoxAnswered)
        return everyBoxAnswer;

    // -1 is the same answer as a box dismissed without a button.
    ADD_FAILURE() << "Unexpected box: \"" << box.title << "\" / \"" << box.message << "\"";
    return -1;
}

int ScriptedDialogs::runAlertWindow (juce::AlertWindow& window)
{
    NsZ9m::Dialogs::Box box;
    box.title = window.getName();

    // The window keeps its message to itself; the answer function sees the window.
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            box.buttons.add (b->getButtonText());

    // The button texts were copied before the answer function runs, so the record keeps them as
    // shown even if the function changes the window.
    requests.push_back ({ Request::Kind::alertWindow, box, {} });

    if (! alertAnswers.empty())
    {
        auto answer = std::move (alertAnswers.front());
        alertAnswers.erase (alertAnswers.begin());
        return answer (window);
    }

    // In this failure text the message part is always empty, because only the title and buttons
    // were copied.
    ADD_FAILURE() << "Unexpected alert window: \"" << box.title << "\" / \"" << box.message << "\"";
    return 0;
}

juce::File ScriptedDialogs::chooseFile (const NsZ9m::Dialogs::FileRequest& request)
{
    requests.push_back ({ Request::Kind::file, {}, request });

    if (! fileAnswers.empty())
    {
        const auto answer = fileAnswers.front();
        fileAnswers.erase (fileAnswers.begin());
        return answer;
    }

    ADD_FAILURE() << "Unexpected file chooser: \"" << request.title << "\"";
    return {};
}

// MenuItemIterator with its default setting walks only the top level. Each item's text becomes a
// button, and its enabled flag goes into itemsEnabled at the same index, so a test can check that
// an item was offered but greyed out.
int ScriptedDialogs::showMenu (const juce::PopupMenu& menu)
{
    NsZ9m::Dialogs::Box box;
    juce::Array<bool> enabled;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        box.buttons.add (it.getItem().text);
        enabled.add (it.getItem().isEnabled);
    }

    requests.push_back ({ Request::Kind::menu, box, {}, enabled });

    if (! menuAnswers.empty())
    {
        const auto answer = menuAnswers.front();
        menuAnswers.erase (menuAnswers.begin());
        return answer;
    }

    ADD_FAILURE() << "Unexpected pop-up menu: " << box.buttons.joinIntoString (", ");
    return 0;
}

} // namespace z9test
