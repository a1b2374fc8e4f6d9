/*
 * Exercises KeyEntryWindow, the dialog that captures up to three key combinations, and the hotkey
 * page that opens it through Click To Change and writes the result into the selected control's
 * node. Tests either drive a window directly through keyPressed and buttonClicked, or queue an
 * answer with ScriptedDialogs that the page's modal window receives. They then read the node's
 * modifier, key and keyName fields (with suffixes 2 and 3 for later combinations) and the shared
 * slotDirty flag. Two tests press real keys through the display's XTEST extension, so they wait
 * for the window to be mapped and for every modifier to be released. The name-field tests check
 * the 16-character limit and the refusal of characters above 126.
 */
#include "tests/editor/EditorFixture.h"
#include "tests/editor/XTestKeyboard.h"
#include "editor/EditorState.h"
#include "editor/HotkeyPage.h"
#include "editor/KeyEntryWindow.h"
#include "editor/MappableButton.h"
#include "core/model/BuiltInProfiles.h"
#include "core/model/DawId.h"
#include <gtest/gtest.h>

using namespace NsZ9m;
using z9test::ScriptedDialogs;

namespace
{
    // Chooser id of Cubase, as in the function page tests.
    constexpr int cubase = 2;

    const juce::KeyPress ctrlA ('a', juce::ModifierKeys::ctrlModifier, 'a');
    const juce::KeyPress shiftF5 (juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress shiftPound (0xa3, juce::ModifierKeys::shiftModifier, 0xa3);   // a character on no US key

    // A key press with no modifiers and no typed character.
    juce::KeyPress plain (int keyCode)   { return juce::KeyPress (keyCode, juce::ModifierKeys(), 0); }

    // The window's first message; once the text differs from it, a key has arrived.
    const juce::String prompt ("Please press your key combinations now...");

    /** Shows the key-entry window (on the desktop from its start, as every
        alert window is) as its modal loop shows it, and returns its X window
        once the server has mapped it (in its own time); 0 when it has none. */
    juce::uint64 showOnDesktop (KeyEntryWindow& w, z9test::XTestKeyboard& keyboard)
    {
        w.setVisible (true);
        auto* peer = w.getPeer();

        if (peer == nullptr)
            return 0;

        // The peer's native handle is the X window id, widened to 64 bits for the keyboard helper.
        const auto window = (juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle();
        // Returns 0 when the server has not mapped the window within waitUntil's limit, which the
        // callers assert against.
        return z9test::waitUntil ([&] { return keyboard.isViewable (window); }) ? window : 0;
    }

    /** Until the framework has seen every key of a chord let go. */
    bool waitForTheModifiersLetGo()
    {
        // Reads the framework's own modifier state, so the next chord does not start while a
        // modifier is still reported as held.
        return z9test::waitUntil ([] { return ! juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown(); });
    }

    class HotkeyPageTest : public z9test::EditorFixture
    {
    protected:
        HotkeyPage& hotkeys()   { return page->getHotkeyPage(); }
        MappableButton& nameButton (int id)   { return page->getButtonSection().getButton (id); }
        void select (MappableButton& b)   { page->buttonClicked (&b); }
        juce::ValueTree ctl (int id)   { return host().getStore().getControlOfCurrentSlot (id); }

        /** Answers the next key-entry window with these key presses and then OK
            (or Cancel). */
        void answerKeyEntry (ScriptedDialogs& dialogs, std::vector<juce::KeyPress> presses, bool ok = true)
        {
            // The lambda copies presses and ok because it runs later, when the page opens its
            // window. A window of another type gets no presses and the result 0.
            dialogs.answerAlertWindow ([presses, ok] (juce::AlertWindow& w)
            {
                auto* window = dynamic_cast<KeyEntryWindow*> (&w);

                if (window == nullptr)
                    return 0;

                for (auto& k : presses)
                    window->keyPressed (k);

                // the window's own handling of the button, then the modal
                // loop's result
                window->buttonClicked (ok ? window->getOkButton() : window->getCancelButton());
                // The modal result: 1 for OK, 0 for Cancel.
                return ok ? 1 : 0;
            });
        }

        void setFunction (int id, int code)
        {
            auto node = ctl (id);
            node.setProperty (Ids::valueType, "func", nullptr);
            node.setProperty (Ids::value, code, nullptr);
            // The label comes from getAssignedFunctionLabel for Cubase, so findFunctionButton
            // finds the grid button by this name once it is trimmed.
            node.setProperty (Ids::name, getAssignedFunctionLabel (cubase, 9, code), nullptr);
        }

        void typeName (const juce::String& text)
        {
            // Synchronous notification makes the page handle the text before typeName returns.
            hotkeys().getNameField().setText (text, juce::sendNotificationSync);
        }
    };
}

//==============================================================================
TEST_F (HotkeyPageTest, TheWindowCapturesUpToThreeCombinationsAndEveryKey)
{
    KeyEntryWindow w;
    EXPECT_EQ (w.getName(), "New hotkey");
    EXPECT_EQ (w.getShownMessage(), "Please press your key combinations now...");
    ASSERT_NE (w.getOkButton(), nullptr);
    ASSERT_NE (w.getCancelButton(), nullptr);
    // A fresh window reports Func as its kind; the kind becomes Hotkey once a key is held.
    EXPECT_EQ (w.getValueKind(), ValueTypeKind (ValueTypeKind::Func));

    EXPECT_TRUE (w.keyPressed (ctrlA));
    EXPECT_TRUE (w.keyPressed (shiftF5));
    // Combinations are joined with ", " and keys within one with " + ".
    EXPECT_EQ (w.getShownMessage(), "CTRL + A, SHIFT + F5");
    EXPECT_EQ (w.getCount(), 2);
    EXPECT_EQ (w.getValueKind(), ValueTypeKind (ValueTypeKind::Hotkey));

    // Escape, Return and Tab are keys like the others, and a fourth starts again
    EXPECT_TRUE (w.keyPressed (plain (juce::KeyPress::escapeKey)));
    EXPECT_EQ (w.getShownMessage(), "CTRL + A, SHIFT + F5, ESCAPE");
    EXPECT_TRUE (w.keyPressed (plain (juce::KeyPress::returnKey)));
    // The fourth press drops the first three and starts again with RETURN alone, so keys[1] is
    // empty again.
    EXPECT_EQ (w.getShownMessage(), "RETURN");
    EXPECT_EQ (w.getCount(), 1);
    EXPECT_FALSE (w.getKeys()[1].isValid());
    EXPECT_TRUE (w.keyPressed (plain (juce::KeyPress::tabKey)));
    EXPECT_EQ (w.getShownMessage(), "RETURN, TAB");

    // a key the surface cannot send is refused, and the window says so
    EXPECT_TRUE (w.keyPressed (shiftPound));
    // The refused key is consumed (keyPressed returns true) but not stored: the count stays 2,
    // keys[2] stays empty and the message gets a second line after the kept list.
    EXPECT_EQ (w.getCount(), 2);
    EXPECT_TRUE (w.getShownMessage().startsWith ("RETURN, TAB\n")) << w.getShownMessage();
    EXPECT_TRUE (w.getShownMessage().contains (juce::CharPointer_UTF8 ("SHIFT + \xc2\xa3 cannot be sent")))
        << w.getShownMessage();
    EXPECT_EQ (w.getKeys()[2], juce::KeyPress());
}

TEST_F (HotkeyPageTest, FourPressesLeaveTheLastAndOkPublishesWhileCancelDoesNot)
{
    {
        // The window is destroyed at the end of this block, before the checks on what it
        // published.
        KeyEntryWindow w;

        for (int c : { 'A', 'B', 'C', 'D' })
            w.keyPressed (plain (c));

        // Of four presses only the last, "D", is kept.
        EXPECT_EQ (w.getShownMessage(), "D");
        w.buttonClicked (w.getCancelButton());
    }

    EXPECT_EQ (lastKeyEntryKind, ValueTypeKind (ValueTypeKind::Func));
    EXPECT_FALSE (capturedHotkeys[0].isValid());

    KeyEntryWindow w;
    w.keyPressed (ctrlA);
    w.buttonClicked (w.getOkButton());
    // OK publishes the kind and keys into lastKeyEntryKind and capturedHotkeys; the entries past
    // the count read as invalid.
    EXPECT_EQ (lastKeyEntryKind, ValueTypeKind (ValueTypeKind::Hotkey));
    EXPECT_EQ (capturedHotkeys[0], ctrlA);
    EXPECT_FALSE (capturedHotkeys[1].isValid());
    EXPECT_FALSE (capturedHotkeys[2].isValid());
}

//==============================================================================
TEST_F (HotkeyPageTest, ClickToChangeWritesTheCapturedHotkeyIntoTheSelectedControl)
{
    preferSourceAssets();
    setSlotDaw (1, cubase);
    showPage();
    page->getOuterTabs().setCurrentTabIndex (1);
    page->getInnerTabs().setCurrentTabIndex (1);
    select (nameButton (7));

    ScriptedDialogs dialogs;
    // The answer presses Ctrl+A and Shift+F5, then OK.
    answerKeyEntry (dialogs, { ctrlA, shiftF5 });
    hotkeys().getChangeButton().triggerClick();
    // triggerClick is asynchronous, so the test waits until the dialog has taken its answer.
    ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.allAnswersUsed(); }));

    const auto n = ctl (7);
    EXPECT_EQ (n[Ids::valueType].toString(), "hotkey");
    EXPECT_TRUE ((bool) n[Ids::ctrl]);
    // The first combination is stored as usage id 0x04 with caption "A"; the second uses the
    // fields with suffix 2, with 0x3E for F5. key3 stays 0 because no third combination was
    // pressed.
    EXPECT_EQ ((int) n[Ids::key], 0x04);
    EXPECT_EQ (n[Ids::keyName].toString(), "A");
    EXPECT_TRUE ((bool) n[Ids::shift2]);
    EXPECT_EQ ((int) n[Ids::key2], 0x3E);
    EXPECT_EQ ((int) n[Ids::key3], 0);
    EXPECT_FALSE ((bool) n[Ids::cmd] || (bool) n[Ids::cmd2] || (bool) n[Ids::cmd3]);
    EXPECT_TRUE (slotDirty[0]);

    // One combination per line, with "+" and no spaces, unlike the window's message.
    EXPECT_EQ (hotkeys().getKeysLabel().getText(), "CTRL+A\nSHIFT+F5\n");
    // The name field shows the same text as the button.
    EXPECT_EQ (nameButton (7).getButtonText(), hotkeys().getNameField().getText());
    EXPECT_TRUE (hotkeys().getNameField().isVisible());
    snapshot (*page);
}

TEST_F (HotkeyPageTest, ShiftWithADigitOrPunctuationKeyIsStoredAsTheUsKeyWithShift)
{
    setSlotDaw (1, cubase);
    showPage();
    select (nameButton (7));

    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier;

    // What Linux reports (the typed character; none with Ctrl held), what the
    // window shows, and the key stored: its usage id and caption, with the
    // modifiers held.
    struct Case { int keyCode, modifiers; juce::juce_wchar typed; const char* shown; int usage; const char* caption; };

    const Case cases[] = {
        { '!', shift, '!', "SHIFT + 1", 0x1E, "1" },
        { '@', shift, '@', "SHIFT + 2", 0x1F, "2" },
        { '#', shift, '#', "SHIFT + 3", 0x20, "3" },
        { '$', shift, '$', "SHIFT + 4", 0x21, "4" },
        { '%', shift, '%', "SHIFT + 5", 0x22, "5" },
        { '^', shift, '^', "SHIFT + 6", 0x23, "6" },
        { '&', shift, '&', "SHIFT + 7", 0x24, "7" },
        { '*', shift, '*', "SHIFT + 8", 0x25, "8" },
        { '(', shift, '(', "SHIFT + 9", 0x26, "9" },
        { ')', shift, ')', "SHIFT + 0", 0x27, "0" },
        { '_', shift, '_', "SHIFT + -", 0x2D, "-" },
        { '+', shift, '+', "SHIFT + =", 0x2E, "=" },
        { '{', shift, '{', "SHIFT + [", 0x2F, "[" },
        { '}', shift, '}', "SHIFT + ]", 0x30, "]" },
        { '|', shift, '|', "SHIFT + \\", 0x31, "\\" },
        { ':', shift, ':', "SHIFT + ;", 0x33, ";" },
        { '"', shift, '"', "SHIFT + '", 0x34, "'" },
        { '~', shift, '~', "SHIFT + `", 0x35, "`" },
        { '<', shift, '<', "SHIFT + ,", 0x36, "," },
        { '>', shift, '>', "SHIFT + .", 0x37, "." },
        { '?', shift, '?', "SHIFT + /", 0x38, "/" },
        { '@', ctrl | shift, 0, "CTRL + SHIFT + 2", 0x1F, "2" },
        { 'A', shift, 'A', "SHIFT + A", 0x04, "A" },       // a letter stays itself
    };

    // Each case runs a new capture on control 7, so the node holds only the latest one. For
    // example, '!' with Shift is shown as "SHIFT + 1" and stored as usage 0x1E with caption "1"
    // and shift set.
    for (const auto& c : cases)
    {
        const juce::KeyPress reported (c.keyCode, juce::ModifierKeys (c.modifiers), c.typed);
        juce::String shown;

        ScriptedDialogs dialogs;
        // Captures by reference because shown is read after the dialog returns.
        dialogs.answerAlertWindow ([&] (juce::AlertWindow& w)
        {
            auto& window = dynamic_cast<KeyEntryWindow&> (w);
            window.keyPressed (reported);
            shown = window.getShownMessage();
            window.buttonClicked (window.getOkButton());
            return 1;
        });

        hotkeys().getChangeButton().triggerClick();
        ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.allAnswersUsed(); })) << c.shown;

        const auto n = ctl (7);
        EXPECT_EQ (shown, c.shown);
        EXPECT_EQ ((int) n[Ids::key], c.usage) << c.shown;
        EXPECT_EQ (n[Ids::keyName].toString(), c.caption) << c.shown;
        EXPECT_TRUE ((bool) n[Ids::shift]) << c.shown;
        EXPECT_EQ ((bool) n[Ids::ctrl], (c.modifiers & ctrl) != 0) << c.shown;
        EXPECT_FALSE ((bool) n[Ids::alt]) << c.shown;
        // A single combination leaves key2 at 0.
        EXPECT_EQ ((int) n[Ids::key2], 0) << c.shown;
    }

    // The last case, Shift+A, is what remains on the control, so the label's first line reads
    // "SHIFT+A".
    EXPECT_EQ (hotkeys().getKeysLabel().getText().upToFirstOccurrenceOf ("\n", false, false), "SHIFT+A");
}

TEST_F (HotkeyPageTest, CtrlWithTheEightKeyOfTheDisplaysKeyboardIsThe8Key)
{
    // X reports Ctrl+8 as DEL; Ctrl+7 comes as its key, Ctrl+Shift+8 as '*'
    // with Shift, and the Delete key as the framework's Delete key code.
    z9test::XTestKeyboard keyboard;
    // Fails rather than skips when the display offers no XTEST.
    ASSERT_TRUE (keyboard.isAvailable()) << "The test's display offers no XTEST extension";

    constexpr int ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier,
                  shift = juce::ModifierKeys::shiftModifier;

    struct Case { juce::StringArray keys; const char* shown; int keyCode, modifiers; const char* snapshot; };
    const Case cases[] = {
        { { "Control_L", "8" },               "CTRL + 8",          '8',                        ctrl,          "ctrl-8" },
        { { "Control_L", "Alt_L", "8" },      "CTRL + ALT + 8",    '8',                        ctrl | alt,    "ctrl-alt-8" },
        { { "Control_L", "7" },               "CTRL + 7",          '7',                        ctrl,          "ctrl-7" },
        { { "Shift_L", "Control_L", "8" },    "CTRL + SHIFT + 8",  '8',                        ctrl | shift,  "ctrl-shift-8" },
        { { "Control_L", "Delete" },          "CTRL + DELETE",     juce::KeyPress::deleteKey,  ctrl,          "ctrl-delete" },
    };

    // A new window for each case, so the count starts again at 0 and a chord is never a fourth one
    // that would restart the list.
    for (const auto& c : cases)
    {
        KeyEntryWindow window;
        const auto xWindow = showOnDesktop (window, keyboard);
        ASSERT_NE (xWindow, 0u) << c.shown;
        ASSERT_TRUE (keyboard.pressChord (xWindow, c.keys)) << c.shown;
        // Key events come through the X server in their own time, so the test waits for the
        // message to leave the prompt.
        ASSERT_TRUE (z9test::waitUntil ([&] { return window.getShownMessage() != prompt; })) << c.shown;

        EXPECT_EQ (window.getShownMessage(), juce::String (c.shown));
        ASSERT_EQ (window.getCount(), 1) << c.shown;
        EXPECT_EQ (window.getKeys()[0].getKeyCode(), c.keyCode) << c.shown;
        EXPECT_EQ (window.getKeys()[0].getModifiers(), juce::ModifierKeys (c.modifiers)) << c.shown;
        snapshot (window, c.snapshot);

        // Waits until the chord is released before hiding the window, so the next case does not
        // begin with a modifier reported as held.
        ASSERT_TRUE (waitForTheModifiersLetGo()) << c.shown;
        window.setVisible (false);
    }
}

TEST_F (HotkeyPageTest, ClickToChangeStoresCtrl8FromTheDisplaysKeyboardAsThe8KeyWithCtrl)
{
    z9test::XTestKeyboard keyboard;
    ASSERT_TRUE (keyboard.isAvailable()) << "The test's display offers no XTEST extension";

    setSlotDaw (1, cubase);
    showPage();
    page->getOuterTabs().setCurrentTabIndex (1);
    page->getInnerTabs().setCurrentTabIndex (1);
    select (nameButton (7));

    // The window that Click To Change opens, shown as its modal loop shows
    // it, takes Ctrl+8 from the display's keyboard, then OK.
    bool shownOnDesktop = false, pressed = false;
    juce::String shown;
    ScriptedDialogs dialogs;
    // Runs inside the modal loop: it shows the window so that it can get real key events and
    // always clicks OK. The flags record how far it got, for the asserts after the loop.
    dialogs.answerAlertWindow ([&] (juce::AlertWindow& w)
    {
        auto& window = dynamic_cast<KeyEntryWindow&> (w);
        const auto xWindow = showOnDesktop (window, keyboard);
        shownOnDesktop = xWindow != 0;
        pressed = shownOnDesktop && keyboard.pressChord (xWindow, { "Control_L", "8" })
                   && z9test::waitUntil ([&] { return window.getShownMessage() != prompt; })
                   && waitForTheModifiersLetGo();
        shown = window.getShownMessage();
        window.setVisible (false);
        window.buttonClicked (window.getOkButton());
        return 1;
    });

    hotkeys().getChangeButton().triggerClick();
    ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.allAnswersUsed(); }));
    ASSERT_TRUE (shownOnDesktop);
    ASSERT_TRUE (pressed);
    EXPECT_EQ (shown, "CTRL + 8");

    const auto n = ctl (7);
    EXPECT_EQ (n[Ids::valueType].toString(), "hotkey");
    // Stored as usage 0x25 with caption "8", the same key as the '*' row of the Shift table, with
    // only ctrl set.
    EXPECT_EQ ((int) n[Ids::key], 0x25);
    EXPECT_EQ (n[Ids::keyName].toString(), "8");
    EXPECT_TRUE ((bool) n[Ids::ctrl]);
    EXPECT_FALSE ((bool) n[Ids::shift] || (bool) n[Ids::alt] || (bool) n[Ids::cmd]);
    EXPECT_EQ ((int) n[Ids::key2], 0);
    EXPECT_EQ (hotkeys().getKeysLabel().getText().upToFirstOccurrenceOf ("\n", false, false), "CTRL+8");
    // The button's text is built from the capture as "Ctrl 8".
    EXPECT_EQ (nameButton (7).getButtonText(), "Ctrl 8");
    snapshot (*page);
}

TEST_F (HotkeyPageTest, ACharacterOnNoUsKeyIsRefusedAsBefore)
{
    // Without Shift a character is not moved onto a shifted key (a layout
    // where '!' has a key of its own); a character that no US key types
    // stays refused.
    const juce::KeyPress refused[] = { shiftPound,
                                       juce::KeyPress ('!', juce::ModifierKeys(), '!'),
                                       juce::KeyPress (0xc9, juce::ModifierKeys::shiftModifier, 0xc9) };

    for (const auto& key : refused)
    {
        KeyEntryWindow w;
        w.keyPressed (ctrlA);
        // keyPressed still returns true for a refused key. The earlier Ctrl+A stays the only
        // combination, and the message adds the key's upper-cased description and the refusal.
        EXPECT_TRUE (w.keyPressed (key));
        EXPECT_EQ (w.getCount(), 1) << key.getTextDescription();
        EXPECT_EQ (w.getShownMessage(), "CTRL + A\n" + key.getTextDescription().toUpperCase()
                                        + " cannot be sent by the surface. Please press another key.");
    }
}

TEST_F (HotkeyPageTest, OkWithoutAKeyOnlyMarksTheSlotAndCancelDoesNothing)
{
    setSlotDaw (1, cubase);
    showPage();
    select (nameButton (7));
    const auto before = ctl (7).createCopy();

    ScriptedDialogs dialogs;
    // Two answers are used in order: OK with no keys, then Ctrl+A with Cancel.
    answerKeyEntry (dialogs, {}, true);
    answerKeyEntry (dialogs, { ctrlA }, false);

    // buttonClicked runs the page's handler directly, and the checks follow it with no wait.
    hotkeys().buttonClicked (&hotkeys().getChangeButton());
    EXPECT_TRUE (ctl (7).isEquivalentTo (before));
    // OK with no key leaves the node as it was but still marks slot 0 dirty.
    EXPECT_TRUE (slotDirty[0]);

    slotDirty[0] = false;
    hotkeys().buttonClicked (&hotkeys().getChangeButton());
    EXPECT_TRUE (ctl (7).isEquivalentTo (before));
    // Cancel changes nothing and leaves the slot clean, even with a key pressed.
    EXPECT_FALSE (slotDirty[0]);
    EXPECT_TRUE (dialogs.allAnswersUsed());
}

TEST_F (HotkeyPageTest, ACaptureOnALinkedControlWritesTheLeaderAndFreesTheOwnFunction)
{
    setSlotDaw (1, cubase);
    setFunction (5, 5);
    showPage();

    select (nameButton (5));
    // Lock with 5 selected links control 21 to leader 5, so selecting 21 edits through 5.
    page->buttonClicked (&page->getLockButton());
    select (nameButton (21));

    // f is the grid button of control 5's function, disabled because the function is in use.
    auto* f = page->getFuncPage().getFuncLayer().findFunctionButton (ctl (5)[Ids::name].toString().trim());
    ASSERT_NE (f, nullptr);
    ASSERT_FALSE (f->isEnabled());

    // control 21's own node holds a function too: that one is what gets freed
    setFunction (21, 6);
    ScriptedDialogs dialogs;
    answerKeyEntry (dialogs, { ctrlA });
    hotkeys().buttonClicked (&hotkeys().getChangeButton());

    // The hotkey goes into leader 5, control 21 keeps its own function node, and f is enabled
    // again.
    EXPECT_EQ (ctl (5)[Ids::valueType].toString(), "hotkey");
    EXPECT_EQ (ctl (21)[Ids::valueType].toString(), "func");
    EXPECT_TRUE (f->isEnabled());
    EXPECT_EQ (nameButton (5).getButtonText(), "Ctrl A");
    // Button 37, further down the same column, shows the leader's text too.
    EXPECT_EQ (nameButton (37).getButtonText(), "Ctrl A");
}

TEST_F (HotkeyPageTest, AReservedHuiKeyIsNeverChanged)
{
    setSlotDaw (1, huiDawId);
    showPage();
    select (nameButton (12));
    const auto before = ctl (12).createCopy();

    ScriptedDialogs dialogs;
    answerKeyEntry (dialogs, { ctrlA });
    hotkeys().buttonClicked (&hotkeys().getChangeButton());
    // Neither the capture nor a typed name changes name button 12 under HUI, and the slot stays
    // clean.
    typeName ("Mine");

    EXPECT_TRUE (ctl (12).isEquivalentTo (before));
    EXPECT_FALSE (slotDirty[0]);
}

//==============================================================================
TEST_F (HotkeyPageTest, TheNameFieldStoresSixteenCharactersAndRefusesCharactersAbove126)
{
    setSlotDaw (1, cubase);
    showPage();
    select (nameButton (9));

    // 22 characters are typed and the first 16 kept: "A name of twenty".
    typeName ("A name of twenty chars");
    EXPECT_EQ (ctl (9)[Ids::name].toString(), "A name of twenty");
    EXPECT_EQ (ctl (9)[Ids::valueType].toString(), "hotkey");
    // A typed name turns the control into a hotkey and sets diyNameQ to 1.
    EXPECT_EQ ((int) ctl (9)[Ids::diyNameQ], 1);
    EXPECT_EQ (nameButton (9).getButtonText(), "A name of twenty");
    EXPECT_EQ (hotkeys().getNameField().getText(), "A name of twenty");
    EXPECT_TRUE (slotDirty[0]);

    slotDirty[0] = false;
    // A name with a character above 126 is refused as a whole: the stored name and the field keep
    // the old text, though slot 0 is still marked dirty.
    typeName (juce::String::fromUTF8 ("Na\xc3\xafve"));
    EXPECT_EQ (ctl (9)[Ids::name].toString(), "A name of twenty");
    EXPECT_TRUE (slotDirty[0]);
    EXPECT_EQ (hotkeys().getNameField().getText(), "A name of twenty");

    // the field's editor holds to the same rules; it takes the keyboard
    // focus, which only a component on the screen can have
    window->addToDesktop (0);
    window->setVisible (true);
    page->getOuterTabs().setCurrentTabIndex (1);
    page->getInnerTabs().setCurrentTabIndex (1);
    hotkeys().getNameField().showEditor();
    auto* editor = hotkeys().getNameField().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ({});
    // The editor drops the accented character and stops at 16 characters: "abc" plus "
    // defghijklmno" is 3 + 13 = 16.
    editor->insertTextAtCaret (juce::String::fromUTF8 ("abc\xc3\xa9 defghijklmnopqrstu"));
    EXPECT_EQ (editor->getText(), "abc defghijklmno");
    hotkeys().getNameField().hideEditor (true);

    // the name row exists only for controls 1 to 80
    select (page->getMixerSection().getGridButton (0));
    EXPECT_FALSE (hotkeys().getNameField().isVisible());
    EXPECT_FALSE (hotkeys().getNameCaption().isVisible());
}

TEST_F (HotkeyPageTest, ANameOnAFunctionMakesAHotkeyAndFreesTheFunction)
{
    setSlotDaw (1, cubase);
    setFunction (9, 5);
    showPage();
    auto* f = page->getFuncPage().getFuncLayer().findFunctionButton (ctl (9)[Ids::name].toString().trim());
    ASSERT_NE (f, nullptr);
    ASSERT_FALSE (f->isEnabled());

    select (nameButton (9));
    // A control holding a function shows an empty name field, not the function's label.
    EXPECT_EQ (hotkeys().getNameField().getText(), "");
    typeName ("Mine");

    EXPECT_EQ (ctl (9)[Ids::valueType].toString(), "hotkey");
    EXPECT_EQ (ctl (9)[Ids::name].toString(), "Mine");
    // Typing a name frees the function: its grid button is enabled again.
    EXPECT_TRUE (f->isEnabled());
    EXPECT_EQ (nameButton (9).getButtonText(), "Mine");
}

TEST_F (HotkeyPageTest, TheLayoutOfTheHotkeyPage)
{
    showPage();
    auto& h = hotkeys();
    h.setSize (220, 600);

    // w = 176, y0 = 120, x = 22
    EXPECT_EQ (h.getNameCaption().getBounds(), juce::Rectangle<int> (22, 87, 176, 28));
    EXPECT_EQ (h.getNameField().getBounds(), juce::Rectangle<int> (22, 120, 176, 28));
    EXPECT_EQ (h.getHotkeyCaption().getBounds(), juce::Rectangle<int> (22, 162, 176, 28));
    EXPECT_EQ (h.getKeysLabel().getBounds(), juce::Rectangle<int> (4, 195, 211, 56));
    EXPECT_EQ (h.getChangeButton().getBounds(), juce::Rectangle<int> (22, 265, 176, 28));
    EXPECT_EQ (h.getChangeButton().getButtonText(), "Click To Change");
}
