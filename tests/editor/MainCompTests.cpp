/*
 * Drives the editor's main page through EditorFixture and checks several areas: the model chooser
 * and the outer tabs it adds or removes, the fixed layout and pictures, the LOCK button's column
 * linking, the inner tabs that follow the selected control, and what a slot without a DAW or a
 * model change does to the selection. It also covers SAVE FILE and LOAD FILE with their choosers,
 * messages, file names and failures. Most tests call showPage, then act through clicks or direct
 * handler calls, and read the result back from host()'s store, the slotDirty flags and
 * currentButton. ScriptedDialogs answers each chooser, box, menu or alert in the order they were
 * queued and records each request, so a test can check both what was asked and that every answer
 * was used.
 */
#include "tests/editor/EditorFixture.h"
#include "editor/EditorState.h"
#include "editor/KeyEntryWindow.h"
#include "editor/MappableButton.h"
#include "core/model/ControlNumbers.h"
#include "core/model/DawId.h"
#include "core/sync/SyncTimer.h"
#include "core/base/PlatformHelpers.h"
#include "core/files/KnownFileTypes.h"
#include "core/files/StrictXmlReader.h"
#include "tests/support/SimulatedSurface.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/ScopedVariable.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace NsZ9m;
using z9test::ScriptedDialogs;

namespace
{
    // Fixture helpers that build and select free-standing buttons and read back a control's lock
    // owner and an inner tab's colour.
    class MainCompTest : public z9test::EditorFixture
    {
    protected:
        /** A control button of a section, as the page's sections make them. */
        std::unique_ptr<MappableButton> controlButton (int controlId)
        {
            // The button belongs to no section, so the page knows it only by its role and control
            // id. The test owns it and must keep it alive as long as currentButton may still point
            // at it.
            auto b = std::make_unique<MappableButton>();
            b->setRole (MappableButton::controlRole);
            b->setControlId (controlId);
            return b;
        }

        // Calls the page's click handler directly rather than clicking the button, so the
        // selection logic runs at once and needs no message loop.
        void select (MappableButton& b)   { page->buttonClicked (&b); }

        /** Gives a control node a DAW function of that name, as the function page does. */
        static void setFunc (juce::ValueTree ctl, const juce::String& name)
        {
            // Both properties are set together; later tests read the name back through the mixer's
            // labels and tooltips.
            ctl.setProperty (Ids::valueType, "func", nullptr);
            ctl.setProperty (Ids::name, name, nullptr);
        }

        int lockByOf (int control)
        {
            // Reads from the store's current slot. A control that was never locked has no lockBy
            // property, so the default 0 stands for "not linked".
            return host().getStore().getControlOfCurrentSlot (control).getProperty (Ids::lockBy, 0);
        }

        juce::Colour innerTabColour (int index)
        {
            // The index counts the tabs the bar shows now, so once tabs are removed the same index
            // can name a different tab.
            return page->getInnerTabs().getTabbedButtonBar().getTabBackgroundColour (index);
        }
    };

    // Tab colours the page is expected to use: skyblue for the first outer tab and the current
    // inner tab, orange for BUTTON FUNCTIONS, and cadetblue for every inner tab that is not
    // current.
    const juce::Colour cadetblue (0xff5f9ea0), skyblue (0xff87ceeb), orange (0xffffa500);

    /** Makes a folder the process's working folder for as long as it lives. */
    class ScopedWorkingFolder
    {
    public:
        // The member initialiser of previous runs before this body, so the old working folder is
        // captured before it is changed.
        explicit ScopedWorkingFolder (const juce::File& folder)   { folder.setAsCurrentWorkingDirectory(); }
        // Runs even when an ASSERT ends the test early, so later tests never inherit the changed
        // folder.
        ~ScopedWorkingFolder()                                    { previous.setAsCurrentWorkingDirectory(); }

    private:
        juce::File previous { juce::File::getCurrentWorkingDirectory() };
    };
}

//==============================================================================
TEST_F (MainCompTest, TheModelChooserOffersTheEightModelsAndShowsTheCurrentOne)
{
    preferSourceAssets();
    auto& p = showPage();
    auto& combo = p.getModelCombo();

    // ASSERT rather than EXPECT, because the loop below reads items 0 to 7 by index.
    ASSERT_EQ (combo.getNumItems(), 8);
    const juce::StringArray expected { "Z9-M", "Z9-X", "Z9-X2", "Z9-X3", "Z9-X4", "Z9-X5", "Z9-X6", "Z9-X7" };

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (combo.getItemText (i), expected[i]);
        // Item ids are 1-based: index i carries id i + 1, so id 1 is the first model.
        EXPECT_EQ (combo.getItemId (i), i + 1);
    }

    EXPECT_EQ (combo.getSelectedId(), 1);
    // The host tree's Ids::current holds the same 1-based model number as the combo's selected id.
    EXPECT_EQ ((int) host().getTree().getProperty (Ids::current), 1);
    snapshot (*window);
}

TEST_F (MainCompTest, AnEarlierPagesModelSurvivesAndAnUnsupportedOneFallsBackToTheZ9M)
{
    // A product id left by an earlier page must be kept. productIndexOf gives a 0-based index,
    // hence the + 1 to compare with the combo id.
    currentProductId = 2069;
    showPage();
    EXPECT_EQ (page->getModelCombo().getSelectedId(), productIndexOf (2069) + 1);

    // Destroys the page, so the next showPage builds a fresh one that reads currentProductId
    // again.
    page.reset();
    currentProductId = productFurtherM;
    showPage();
    // An id the chooser does not offer is rewritten to productZ9M when the page is built, and the
    // combo selects id 1.
    EXPECT_EQ (currentProductId, productZ9M);
    EXPECT_EQ (page->getModelCombo().getSelectedId(), 1);
}

TEST_F (MainCompTest, TabsHaveTheirNamesAndColours)
{
    showPage();

    EXPECT_EQ (outerTabNames(), (juce::StringArray { "GENERAL SETTINGS", "BUTTON FUNCTIONS" }));
    auto& outerBar = page->getOuterTabs().getTabbedButtonBar();
    EXPECT_EQ (outerBar.getTabBackgroundColour (0), skyblue);
    EXPECT_EQ (outerBar.getTabBackgroundColour (1), orange);
    EXPECT_EQ (outerBar.getCurrentTabIndex(), 0);
    // Both tab bars are 27 pixels deep.
    EXPECT_EQ (page->getOuterTabs().getTabBarDepth(), 27);

    EXPECT_EQ (innerTabNames(), (juce::StringArray { "FUNCTION", "HOTKEY", "MIDI" }));
    EXPECT_EQ (page->getInnerTabs().getTabBarDepth(), 27);

    // only the current inner tab is skyblue; the one before goes back to cadetblue
    EXPECT_EQ (page->getInnerTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (innerTabColour (0), skyblue);
    EXPECT_EQ (innerTabColour (1), cadetblue);
    EXPECT_EQ (innerTabColour (2), cadetblue);

    // Moving to tab 2 moves skyblue there and returns tab 0 to cadetblue, so exactly one of the
    // three inner tabs is skyblue at a time.
    page->getInnerTabs().setCurrentTabIndex (2);
    EXPECT_EQ (innerTabColour (0), cadetblue);
    EXPECT_EQ (innerTabColour (1), cadetblue);
    EXPECT_EQ (innerTabColour (2), skyblue);
    snapshot (*page);
}

TEST_F (MainCompTest, AnXModelKeepsOnlyGeneralSettingsAndTheZ9MGetsButtonFunctionsBack)
{
    showPage();
    auto& outer = page->getOuterTabs();

    // The second outer tab is made current first, to show that removing it moves the current index
    // to 0 instead of leaving it on a tab that is gone.
    outer.setCurrentTabIndex (1);
    chooseModel (2056);
    EXPECT_EQ (currentProductId, 2056);
    EXPECT_EQ (outerTabNames(), juce::StringArray { "GENERAL SETTINGS" });
    EXPECT_EQ (outer.getCurrentTabIndex(), 0);
    // Also compares the content components, so the visible content follows the index and not just
    // the bar.
    EXPECT_EQ (outer.getCurrentContentComponent(), outer.getTabContentComponent (0));
    // chooseModel (2056) gives Ids::current 2 and chooseModel (2072) gives 8, which are those
    // products' positions in the chooser.
    EXPECT_EQ ((int) host().getTree().getProperty (Ids::current), 2);
    snapshot (*page, "x");

    chooseModel (2072);
    EXPECT_EQ (outerTabNames(), juce::StringArray { "GENERAL SETTINGS" });
    EXPECT_EQ ((int) host().getTree().getProperty (Ids::current), 8);

    // Returning to productZ9M adds the second tab back, with its orange colour.
    chooseModel (productZ9M);
    EXPECT_EQ (outerTabNames(), (juce::StringArray { "GENERAL SETTINGS", "BUTTON FUNCTIONS" }));
    EXPECT_EQ (outer.getTabbedButtonBar().getTabBackgroundColour (1), orange);

    outer.setCurrentTabIndex (1);
    EXPECT_EQ (outer.getCurrentContentComponent(), outer.getTabContentComponent (1));
    // Tab 1's content is a component of its own, so the restored tab does not show the general
    // settings content.
    EXPECT_NE (outer.getTabContentComponent (1), outer.getTabContentComponent (0));
}

TEST_F (MainCompTest, ApplyModelSelectsTheModelWithoutAChangeNotification)
{
    showPage();
    // applyModel sends no change notification, yet it returns true here, moves the combo, sets
    // currentProductId and drops BUTTON FUNCTIONS, so the tab rebuild does not depend on the
    // combo's listener.
    EXPECT_TRUE (page->applyModel (2067));
    EXPECT_EQ (page->getModelCombo().getSelectedId(), productIndexOf (currentProductId) + 1);
    EXPECT_EQ (outerTabNames().size(), 1);
}

//==============================================================================
TEST_F (MainCompTest, TheWindowIsSizedAndTitledOnEveryLayout)
{
    auto& p = showPage();
    // The window is first given a different size, so the check shows that the page's layout
    // resizes the window to 850 by 720, not the other way round.
    window->setSize (1000, 500);
    p.setBounds (0, 0, 850, 720);
    p.resized();

    EXPECT_EQ (window->getWidth(), 850);
    EXPECT_EQ (window->getHeight(), 720);
    // The title is fixed text followed by getCpuModelTag; an empty tag still leaves the trailing
    // "- ".
    EXPECT_EQ (window->getName(), "Z9-M/X Ostrik V1.04 - " + getCpuModelTag());
    EXPECT_EQ (MainComp::getWindowTitle ("intel"), "Z9-M/X Ostrik V1.04 - intel");
    EXPECT_EQ (MainComp::getWindowTitle ({}), "Z9-M/X Ostrik V1.04 - ");
}

TEST_F (MainCompTest, TheLayoutOfAn850By720Page)
{
    auto& p = showPage();
    const auto pictureWidth = z9test::EditorFixture::readPicture (assets.getChildFile ("z9-m.png")).getWidth();
    // ASSERT because the numbers below assume the picture is 240 pixels wide.
    ASSERT_EQ (pictureWidth, 240);

    // the logo's piece is (850 - 200 - 240) / 2 + 8 = 213 wide; the logo takes 100 of it
    EXPECT_EQ (p.getVorlixLogo().getBounds(), juce::Rectangle<int> (8, 8, 100, 28));
    // Following the comment above, x = 8 + 213 = 221; the width is the picture's own 240 and the
    // height is 40.
    EXPECT_EQ (p.getProdLogo().getBounds(), juce::Rectangle<int> (221, 8, 240, 40));
    // 640 + 170 = 810, which leaves 40 pixels to the right edge.
    EXPECT_EQ (p.getModelCombo().getBounds(), juce::Rectangle<int> (640, 14, 170, 28));
    // The outer tabs run from x 10 to 610 and from y 52 to 679. The inner tabs start 4 pixels
    // later, at 614, and end at 840, 10 pixels from the right.
    EXPECT_EQ (p.getOuterTabs().getBounds(), juce::Rectangle<int> (10, 52, 600, 627));
    EXPECT_EQ (p.getInnerTabs().getBounds(), juce::Rectangle<int> (614, 52, 226, 627));

    // The bottom row starts at y 685, 6 below the tabs' bottom edge of 679. It ends at 708,
    // leaving 12 of the 720.
    EXPECT_EQ (p.getFirmwareButton().getBounds(), juce::Rectangle<int> (12, 685, 154, 23));
    // The three right-hand buttons are 100 wide with 8-pixel gaps: 522 + 108 = 630, and 630 + 108
    // = 738, which ends at 838.
    EXPECT_EQ (p.getLockButton().getBounds(), juce::Rectangle<int> (522, 685, 100, 23));
    EXPECT_EQ (p.getSaveFileButton().getBounds(), juce::Rectangle<int> (630, 685, 100, 23));
    EXPECT_EQ (p.getLoadFileButton().getBounds(), juce::Rectangle<int> (738, 685, 100, 23));

    // LOCK keeps its bounds but stays hidden until a name button is selected.
    EXPECT_FALSE (p.getLockButton().isVisible());
    EXPECT_TRUE (p.getSaveFileButton().isVisible());
    EXPECT_TRUE (p.getLoadFileButton().isVisible());
    EXPECT_EQ (p.getVorlixLogo().getTooltip(), "About..");
    snapshot (p);
}

TEST_F (MainCompTest, TheZ9MPictureIsScaledToHeight40AndAnXModelShowsItsOwnInTheSameBounds)
{
    // A 260 by 80 picture replaces the asset before the page is built, so the page loads it.
    z9test::writePng (z9test::drawTestPicture (260, 80, juce::Colours::darkgrey, "Z9-M"), assets.getChildFile ("z9-m.png"));
    showPage();
    const auto bounds = page->getProdLogo().getBounds();
    // The component's width is the file's pixel width of 260, while the image it shows is scaled
    // down to 40 high.
    EXPECT_EQ (bounds.getWidth(), 260);

    auto shown = page->getProdLogo().getImage();
    ASSERT_TRUE (shown.isValid());
    EXPECT_EQ (shown.getHeight(), 40);
    EXPECT_EQ (shown.getWidth(), 130);   // 260 * 40 / 80

    chooseModel (2056);
    shown = page->getProdLogo().getImage();
    ASSERT_TRUE (shown.isValid());
    // The other model's picture is shown at 120 by 40, but the component keeps the first model's
    // bounds, so switching models does not move the layout.
    EXPECT_EQ (shown.getBounds(), juce::Rectangle<int> (0, 0, 120, 40));
    EXPECT_EQ (page->getProdLogo().getBounds(), bounds);
}

TEST_F (MainCompTest, AMissingOrUndecodablePictureShowsNothingAndBreaksNothing)
{
    // undecodable model picture, no X picture, no logo
    assets.getChildFile ("z9-m.png").replaceWithText ("not a picture");
    assets.getChildFile ("z9-x.png").deleteFile();
    assets.getChildFile ("Vorlix Logo.png").deleteFile();

    auto& p = showPage();
    EXPECT_FALSE (p.getProdLogo().getImage().isValid());
    EXPECT_FALSE (p.getVorlixLogo().getImage().isValid());
    // An undecodable picture leaves the product logo 0 wide. The company logo keeps its fixed 100
    // by 28 bounds whether or not its image loads.
    EXPECT_EQ (p.getProdLogo().getBounds().getWidth(), 0);
    EXPECT_EQ (p.getVorlixLogo().getBounds(), juce::Rectangle<int> (8, 8, 100, 28));

    // Switching models and back with no usable pictures shows no image in either direction.
    chooseModel (2056);
    EXPECT_FALSE (p.getProdLogo().getImage().isValid());
    chooseModel (productZ9M);
    EXPECT_FALSE (p.getProdLogo().getImage().isValid());
    snapshot (p);
}

//==============================================================================
TEST_F (MainCompTest, LockIsShownOnlyWhileANameButtonIsSelected)
{
    // Slot 1 gets DAW id 2. Without a DAW, LOCK stays hidden, as a later test shows.
    setSlotDaw (1, 2);
    showPage();
    // By the expectations below, control 5 is a name button, which shows LOCK, and control 116 is
    // a knob, which does not.
    auto name = controlButton (5);
    auto knob = controlButton (116);

    EXPECT_FALSE (page->getLockButton().isVisible());

    select (*name);
    EXPECT_TRUE (page->getLockButton().isVisible());
    EXPECT_EQ (page->getLockButton().getButtonText(), "LOCK");
    // The selection is held in currentButton, and the selected button is toggled on.
    EXPECT_EQ (currentButton, name.get());
    EXPECT_TRUE (name->getToggleState());

    // Selecting another control toggles the previous one off and hides LOCK, because a knob cannot
    // be locked.
    select (*knob);
    EXPECT_FALSE (page->getLockButton().isVisible());
    EXPECT_FALSE (name->getToggleState());
    EXPECT_TRUE (knob->getToggleState());
}

TEST_F (MainCompTest, LockLinksTheColumnAndUnlockFromAnyMemberUnlinksIt)
{
    setSlotDaw (1, 2);
    showPage();
    auto five = controlButton (5);
    auto thirtySeven = controlButton (37);

    select (*five);
    page->getLockButton().triggerClick();
    // triggerClick is asynchronous in JUCE, so the message loop is drained before the store is
    // read.
    z9test::drainMessageLoop();

    // Locking control 5 links its whole column, in steps of 16: 5, 21, 37, 53 and 69. Each gets
    // lockBy 5, the id of the control that was locked.
    for (int id : { 5, 21, 37, 53, 69 })
        EXPECT_EQ (lockByOf (id), 5) << id;

    // Control 6 lies in the next column and stays unlinked.
    EXPECT_EQ (lockByOf (6), 0);
    EXPECT_EQ (page->getLockButton().getButtonText(), "UNLOCK");
    // slotDirty is 0-based, so index 0 is slot 1. The flag is set so the change is sent out, as
    // the sync test at the end shows.
    EXPECT_TRUE (slotDirty[0]);

    // Cleared so that marking by the unlock can be seen separately.
    slotDirty[0] = false;
    select (*thirtySeven);
    // Selecting another member of the locked column already shows UNLOCK, so the text follows the
    // selected control's lockBy and not which button was locked.
    EXPECT_EQ (page->getLockButton().getButtonText(), "UNLOCK");
    // Called through the handler directly, so it runs synchronously and needs no drain.
    page->buttonClicked (&page->getLockButton());

    for (int id : { 5, 21, 37, 53, 69 })
        EXPECT_EQ (lockByOf (id), 0) << id;

    EXPECT_EQ (page->getLockButton().getButtonText(), "LOCK");
    EXPECT_TRUE (slotDirty[0]);
}

TEST_F (MainCompTest, LockNeverTouchesTheHuiReservedControls)
{
    setSlotDaw (1, huiDawId);
    showPage();

    auto two = controlButton (2);
    select (*two);
    // With huiDawId, locking control 2 changes nothing. Its column member 18 stays unlinked and
    // the slot is not marked.
    page->buttonClicked (&page->getLockButton());
    EXPECT_EQ (lockByOf (2), 0);
    EXPECT_EQ (lockByOf (18), 0);
    EXPECT_FALSE (slotDirty[0]);

    auto twentySeven = controlButton (27);   // column of 11
    select (*twentySeven);
    page->buttonClicked (&page->getLockButton());

    // The column below 27 is linked with lockBy 27, the selected id.
    for (int id : { 27, 43, 59, 75 })
        EXPECT_EQ (lockByOf (id), 27) << id;

    // Control 11, at the top of that column, is left out. Lock skips the reserved member instead
    // of refusing the whole column.
    EXPECT_EQ (lockByOf (11), 0);
}

TEST_F (MainCompTest, LockWithoutASelectionDoesNothing)
{
    setSlotDaw (1, 2);
    showPage();
    page->buttonClicked (&page->getLockButton());

    // ASSERT inside the loop stops at the first linked id instead of reporting up to 80 failures.
    for (int id = 1; id <= 80; ++id)
        ASSERT_EQ (lockByOf (id), 0);

    EXPECT_FALSE (slotDirty[0]);
}

TEST_F (MainCompTest, TheSelectionSetsTheInnerTabsForTheControlKind)
{
    setSlotDaw (1, 2);
    showPage();
    auto knob = controlButton (116);
    auto fader = controlButton (136);
    auto name = controlButton (80);

    auto& inner = page->getInnerTabs();
    // Pointers to the hotkey and MIDI pages are taken while all three tabs exist, so the test can
    // check later that the same components come back.
    auto* hotkeyPage = inner.getTabContentComponent (1);
    auto* midiPage = inner.getTabContentComponent (2);

    select (*knob);
    // A knob has no HOTKEY tab, so the MIDI page moves up to index 1.
    EXPECT_EQ (innerTabNames(), (juce::StringArray { "FUNCTION", "MIDI" }));
    EXPECT_EQ (inner.getTabContentComponent (1), midiPage);
    select (*fader);
    EXPECT_EQ (innerTabNames(), (juce::StringArray { "FUNCTION", "MIDI" }));

    // back and forth many times: each tab shows its own page, and the tab
    // component keeps no more pages than tabs
    for (int i = 0; i < 5; ++i)
    {
        select (*knob);
        select (*name);
    }

    EXPECT_EQ (innerTabNames(), (juce::StringArray { "FUNCTION", "HOTKEY", "MIDI" }));
    EXPECT_EQ (inner.getTabContentComponent (1), hotkeyPage);
    EXPECT_EQ (inner.getTabContentComponent (2), midiPage);
    // No fourth tab is left over after the repeated switches, so removed pages are not added
    // twice.
    EXPECT_EQ (inner.getTabContentComponent (3), nullptr);
    // The re-added third tab is not current, so it is cadetblue.
    EXPECT_EQ (inner.getTabbedButtonBar().getTabBackgroundColour (2), cadetblue);

    // updateEditorTabs returns false for ids 0 and 253 and leaves the three tabs as they were.
    EXPECT_FALSE (page->updateEditorTabs (0));
    EXPECT_FALSE (page->updateEditorTabs (253));
    EXPECT_EQ (innerTabNames().size(), 3);
}

TEST_F (MainCompTest, ASelectionWithoutADawOnlyMovesTheSelectionAndTheTabs)
{
    // DAW id 0 means slot 1 has no DAW.
    setSlotDaw (1, 0);
    showPage();
    auto name = controlButton (5);

    select (*name);
    EXPECT_EQ (currentButton, name.get());
    // A name button is selected, but LOCK stays hidden because the slot has no DAW.
    EXPECT_FALSE (page->getLockButton().isVisible());

    // Id 300 belongs to no section, yet it still becomes currentButton and deselects the previous
    // control.
    auto outside = controlButton (300);
    select (*outside);
    EXPECT_EQ (currentButton, outside.get());
    EXPECT_FALSE (name->getToggleState());
}

TEST_F (MainCompTest, WithoutADawThePagesEditorsAreDisabledAndNoEditLandsInAnyProfile)
{
    constexpr int cubase = 2;
    // setSlotDaw counts slots from 1, while currentSlotIndex and slotDawIds below count from 0, so
    // slot 2 is index 1.
    setSlotDaw (2, cubase);
    showPage();

    // slot 2, name button 1 selected, as the user gets there
    page->getMixerSection().getSlotButton (1).triggerClick();
    // The slot button's click is asynchronous, so the test waits until the page has switched slot.
    ASSERT_TRUE (z9test::waitUntil ([] { return currentSlotIndex == 1; }));
    // The button section lives on the second outer tab.
    page->getOuterTabs().setCurrentTabIndex (1);
    auto& one = page->getButtonSection().getButton (1);
    one.triggerClick();
    ASSERT_TRUE (z9test::waitUntil ([&] { return currentButton == &one; }));

    auto& hotkey = page->getHotkeyPage();
    auto& midi = page->getMidiPage();
    auto& grid = page->getFuncPage().getFuncLayer();
    ScriptedDialogs dialogs;

    // Answering the menu with 0 closes it without choosing anything. The last request then shows
    // whether item 2 is "Clear current button" and whether it is enabled.
    auto clearItemOffered = [&]
    {
        dialogs.answerMenu (0);
        page->showContextMenu();
        const auto& menu = dialogs.getRequests().back();
        return menu.box.buttons[2] == "Clear current button" && menu.itemsEnabled[2];
    };

    // Every road to an edit of the selected control: whether the page offers
    // it, and the edit itself, taken through its handler even where the page
    // offers nothing (a disabled button takes no click).
    struct Road { const char* what; std::function<bool()> offered; std::function<void()> take; };
    // Each road pairs a check of whether the page offers the edit with a call that makes the edit
    // anyway, through its handler. This is so a disabled control cannot hide an edit that would
    // still land.
    const Road roads[] = {
        { "Click To Change", [&] { return hotkey.getChangeButton().isEnabled(); },
                             [&] { hotkey.buttonClicked (&hotkey.getChangeButton()); } },
        { "hotkey name",     [&] { return hotkey.getNameField().isEnabled(); },
                             [&] { hotkey.getNameField().setText ("Mine", juce::sendNotificationSync); } },
        { "MIDI choosers",   [&] { return midi.getKindBox().isEnabled() && midi.getChannelBox().isEnabled()
                                          && midi.getValueBox().isEnabled(); },
                             [&] { midi.getKindBox().setSelectedItemIndex (1, juce::sendNotificationSync); } },
        { "MIDI name",       [&] { return midi.getNameField().isEnabled(); },
                             [&] { midi.getNameField().setText ("Mine", juce::sendNotificationSync); } },
        { "function grid",   [&] { return grid.getFunctionButton (0).isVisible(); },
                             [&] { grid.buttonClicked (&grid.getFunctionButton (0)); } },
        { "Clear current button", clearItemOffered,
                             [&] { page->performContextMenuItem (MainComp::clearCurrentButtonItem); } },
        { "LOCK",            [&] { return page->getLockButton().isVisible() && page->getLockButton().isEnabled(); },
                             [&] { page->buttonClicked (&page->getLockButton()); } },
    };

    // with Cubase in the slot the page offers them all
    for (auto& r : roads)
        EXPECT_TRUE (r.offered()) << r.what;

    // The context menu's remove item clears the slot's DAW, and the button loses its label.
    dialogs.answerMenu (MainComp::removeThisDawItem);
    page->showContextMenu();
    ASSERT_EQ (slotDawIds[1], 0);
    ASSERT_EQ (one.getButtonText(), "");

    auto store = host().getStore();
    // createCopy takes a deep copy, so the store's later changes cannot alter the copy compared
    // against.
    const auto slotBefore = store.getSlot (2, 1).createCopy();
    // All three flags are cleared, so any marking by a road shows.
    slotDirty[0] = slotDirty[1] = slotDirty[2] = false;

    for (auto& r : roads)
    {
        EXPECT_FALSE (r.offered()) << r.what;
        r.take();
        // Drained so that asynchronous results of a road land before the checks.
        z9test::drainMessageLoop();
        EXPECT_TRUE (store.getSlot (2, 1).isEquivalentTo (slotBefore)) << r.what;
        EXPECT_FALSE (slotDirty[0] || slotDirty[1] || slotDirty[2]) << r.what;

        // the page shows no assignment, as the button does
        EXPECT_EQ (one.getButtonText(), "") << r.what;
        EXPECT_EQ (hotkey.getNameField().getText() + hotkey.getKeysLabel().getText(), "") << r.what;
        EXPECT_EQ (midi.getKindBox().getSelectedItemIndex(), -1) << r.what;
        EXPECT_EQ (midi.getNameField().getText(), "") << r.what;
    }

    // Every queued answer was taken, so each showContextMenu call did open its menu.
    EXPECT_TRUE (dialogs.allAnswersUsed());
    page->getInnerTabs().setCurrentTabIndex (1);
    snapshot (*page, "HOTKEY");
    page->getInnerTabs().setCurrentTabIndex (2);
    snapshot (*page, "MIDI");

    // a DAW for the slot brings the editors back
    page->getFuncPage().getDawChooser().setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (slotDawIds[1], 1);

    for (auto& r : roads)
        EXPECT_TRUE (r.offered()) << r.what;
}

//==============================================================================
TEST_F (MainCompTest, AModelWhosePageDoesNotShowTheSelectedControlDropsTheSelection)
{
    // z9x2 is a product id, and z9x2Model is its 1-based model number in the store. Keeping the
    // first three models makes model 3 exist.
    constexpr int z9x2 = 2067, z9x2Model = 3;
    keepFirstModels (z9x2Model);
    setSlotDaw (1, 2);
    showPage();

    // Button 5 of the button section, which is on the second outer tab.
    auto& five = page->getButtonSection().getButton (5);
    page->getOuterTabs().setCurrentTabIndex (1);
    five.triggerClick();
    z9test::drainMessageLoop();
    ASSERT_EQ (currentButton, &five);
    page->getInnerTabs().setCurrentTabIndex (1);
    ASSERT_TRUE (page->getLockButton().isVisible());

    // The new model's page has no BUTTON FUNCTIONS tab, so control 5 is no longer shown and the
    // selection must go.
    chooseModel (z9x2);
    z9test::drainMessageLoop();

    // no selection, the tabs and LOCK as a new page shows them, and pages
    // that show no control
    EXPECT_EQ (currentButton, nullptr);
    EXPECT_FALSE (five.getToggleState());
    EXPECT_FALSE (page->getLockButton().isVisible());
    EXPECT_EQ (innerTabNames(), (juce::StringArray { "FUNCTION", "HOTKEY", "MIDI" }));
    EXPECT_EQ (page->getHotkeyPage().getNameField().getText(), "");
    EXPECT_EQ (page->getHotkeyPage().getKeysLabel().getText(), "");
    auto& midi = page->getMidiPage();
    EXPECT_EQ (midi.getKindBox().getSelectedItemIndex(), -1);
    // With no control, the MIDI channel and value boxes have no items at all.
    EXPECT_EQ (midi.getChannelBox().getNumItems(), 0);
    EXPECT_EQ (midi.getValueBox().getNumItems(), 0);
    EXPECT_EQ (midi.getNameField().getText(), "");
    snapshot (*page);

    auto store = host().getStore();
    // Copies column 5 in slot 1 of a model. The ids go 5, 21, 37, 53 and 69; the next step, 85,
    // passes 80 and stops the loop.
    auto column = [&] (int model)
    {
        juce::Array<juce::ValueTree> nodes;

        for (int id = 5; id <= 80; id += 16)
            nodes.add (store.getControl (id, 1, model).createCopy());

        return nodes;
    };

    // Both the new model and the first model are copied, to show that no road's edit lands on
    // either.
    const auto x2Before = column (z9x2Model), z9mBefore = column (1);

    // every road to an edit of the selected control, as the user takes it
    ScriptedDialogs dialogs;
    // The alert script presses ctrl+a in the key entry window and clicks OK, so a key would be
    // assigned if the page took it.
    dialogs.answerAlertWindow ([] (juce::AlertWindow& w)
    {
        auto& window = dynamic_cast<KeyEntryWindow&> (w);
        window.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'));
        window.buttonClicked (window.getOkButton());
        return 1;
    });
    page->getHotkeyPage().getChangeButton().triggerClick();
    // The Change button's click is asynchronous, so the test waits until the alert has been
    // answered.
    ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.allAnswersUsed(); }));
    page->getHotkeyPage().getNameField().setText ("Hotkey name", juce::sendNotificationSync);

    for (auto* box : { &midi.getKindBox(), &midi.getChannelBox(), &midi.getValueBox(), &midi.getRotationBox() })
        box->setSelectedItemIndex (1, juce::sendNotificationSync);

    midi.getNameField().setText ("Midi name", juce::sendNotificationSync);

    auto& grid = page->getFuncPage().getFuncLayer();
    MappableButton* function = nullptr;

    // Stops at the first visible, enabled function button with a label, so a click on it would
    // assign a function.
    for (int i = 0; i < FuncLayer::functionButtonCount && function == nullptr; ++i)
        if (auto& f = grid.getFunctionButton (i); f.isVisible() && f.isEnabled() && f.getButtonText().isNotEmpty())
            function = &f;

    ASSERT_NE (function, nullptr);
    function->triggerClick();

    dialogs.answerMenu (MainComp::clearCurrentButtonItem);
    page->showContextMenu();
    page->buttonClicked (&page->getLockButton());
    z9test::drainMessageLoop();
    EXPECT_TRUE (dialogs.allAnswersUsed());

    const auto x2After = column (z9x2Model), z9mAfter = column (1);

    // k maps back to control id 5 + 16k for the failure message.
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_TRUE (x2After[k].isEquivalentTo (x2Before[k])) << 5 + 16 * k;
        EXPECT_TRUE (z9mAfter[k].isEquivalentTo (z9mBefore[k])) << 5 + 16 * k;
    }

    EXPECT_FALSE (slotDirty[0] || slotDirty[1] || slotDirty[2]);
}

TEST_F (MainCompTest, AControlThatEveryModelShowsStaysSelectedAndEditsTheNewModel)
{
    constexpr int z9x2 = 2067, z9x2Model = 3;
    keepFirstModels (z9x2Model);
    setSlotDaw (1, 2);
    showPage();

    // Every model shows the first knob of the mixer section, so the selection survives the change.
    auto& knob = page->getMixerSection().getKnobButton (0);   // control 116
    knob.triggerClick();
    z9test::drainMessageLoop();
    ASSERT_EQ (currentButton, &knob);

    chooseModel (z9x2);
    z9test::drainMessageLoop();
    EXPECT_EQ (currentButton, &knob);
    EXPECT_TRUE (knob.getToggleState());
    EXPECT_EQ (innerTabNames(), (juce::StringArray { "FUNCTION", "MIDI" }));

    auto store = host().getStore();
    const auto z9mBefore = store.getControl (116, 1, 1).createCopy();
    // Precondition: the new model's control 116 in slot 1 is "cc", so the change to "note" can be
    // seen.
    ASSERT_EQ (store.getControl (116, 1, z9x2Model).getProperty (Ids::type).toString(), "cc");
    page->getMidiPage().getKindBox().setSelectedItemIndex (0, juce::sendNotificationSync);   // "Note"

    EXPECT_EQ (store.getControl (116, 1, z9x2Model).getProperty (Ids::type).toString(), "note");
    // The first model's control is unchanged, so the edit went to the current model only.
    EXPECT_TRUE (store.getControl (116, 1, 1).isEquivalentTo (z9mBefore));
    EXPECT_TRUE (slotDirty[0]);

    // back on the Z9-M it is still the selected control
    chooseModel (productZ9M);
    EXPECT_EQ (currentButton, &knob);
}

//==============================================================================
TEST_F (MainCompTest, SaveFileWritesTheChosenFileAndSaysSo)
{
    showPage();
    ScriptedDialogs dialogs;
    const auto file = folder / "mine.ostrik";
    // Two answers: the file for the chooser, then 0 for the success box.
    dialogs.answerFile (file).answerBox (0);

    page->getSaveFileButton().triggerClick();
    z9test::drainMessageLoop();

    ASSERT_EQ (dialogs.getRequests().size(), 2u);
    const auto& chooser = dialogs.getRequests()[0].file;
    EXPECT_TRUE (chooser.forSaving);
    EXPECT_EQ (chooser.title, "Save Mapping");
    EXPECT_EQ (chooser.patterns, "*.ostrik");
    // The chooser does not warn about overwriting, and a later test shows that the added extension
    // asks nothing either.
    EXPECT_FALSE (chooser.warnAboutOverwriting);

    const auto& box = dialogs.getRequests()[1].box;
    EXPECT_EQ (box.message, "SAVE FILE successfully!");
    // The success box has an empty title and no icon.
    EXPECT_EQ (box.title, juce::String());
    EXPECT_EQ (box.icon, Dialogs::Icon::none);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (dialogs.allAnswersUsed());
}

TEST_F (MainCompTest, SaveFileReportsAFailureAndACancelDoesNothing)
{
    showPage();
    ScriptedDialogs dialogs;
    const auto blocker = folder / "blocker";
    // A plain file named blocker stands where a folder is needed, so a path under it cannot be
    // created and the write fails.
    blocker.replaceWithText ("a file where a folder should be");
    // The third answer is an empty file, which cancels the second chooser.
    dialogs.answerFile (blocker.getChildFile ("mine.ostrik")).answerBox (0).answerFile ({});

    page->buttonClicked (&page->getSaveFileButton());
    ASSERT_EQ (dialogs.getMessages().size(), 1);
    // "Error: " is 7 characters, so a length above 7 means a reason follows it.
    EXPECT_TRUE (dialogs.getMessages()[0].startsWith ("Error: ")) << dialogs.getMessages()[0];
    EXPECT_GT (dialogs.getMessages()[0].length(), 7);

    page->buttonClicked (&page->getSaveFileButton());
    // Three requests: the chooser, the error box and the cancelled chooser. A cancel brings up no
    // box.
    EXPECT_EQ (dialogs.getRequests().size(), 3u);
    EXPECT_TRUE (dialogs.allAnswersUsed());
}

TEST_F (MainCompTest, SaveFileGivesANameWithoutAKnownFileTypeTheMappingExtensionSoLoadFileListsIt)
{
    // the system's database, as far as these names go
    const z9test::TempFolder database;
    // This globs2 file stands for the system database and lists .txt, .xml and .123 as known
    // types.
    const auto globs = database / "globs2";
    ASSERT_TRUE (globs.replaceWithText ("50:text/plain:*.txt\n50:application/xml:*.xml\n"
                                        "50:application/vnd.lotus-1-2-3:*.123\n"));
    const KnownFileTypes::ScopedRedirect redirect (juce::Array<juce::File> { database.get() });

    showPage();
    // Control 7 is named "Saved" before each save, so a load can be recognised by that name.
    host().getStore().getControl (7).setProperty (Ids::name, "Saved", nullptr);

    // what the user typed, and the file written
    const std::pair<const char*, const char*> cases[] = {
        { "mymap",          "mymap.ostrik" },
        { "mymap.",         "mymap.ostrik" },
        { ".mymap",         ".mymap.ostrik" },
        { "Set 1.2",        "Set 1.2.ostrik" },
        { "Live 2024.03",   "Live 2024.03.ostrik" },
        { "sheet.123",      "sheet.123.ostrik" },
        { "mix.v2",         "mix.v2.ostrik" },
        { "my.map",         "my.map.ostrik" },
        { "mine.ostrik",    "mine.ostrik" },
        { "mine.OSTRIK",    "mine.OSTRIK" },
        { "notes.txt",      "notes.txt" },
        { "mapping.xml",    "mapping.xml" },
    };

    for (const auto& [typed, written] : cases)
    {
        const z9test::TempFolder target;
        ScriptedDialogs dialogs;
        // The third answer picks the written file in LOAD FILE's chooser.
        dialogs.answerFile (target / typed).answerBox (0).answerFile (target / written);
        page->getSaveFileButton().triggerClick();
        // Waits for the chooser and the success box.
        ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.getRequests().size() == 2; })) << typed;

        EXPECT_EQ (dialogs.getMessages(), juce::StringArray { "SAVE FILE successfully!" }) << typed;

        // the one file written is the mapping, under its full name
        const auto all = target.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        ASSERT_EQ (all.size(), 1) << typed;
        EXPECT_EQ (all[0].getFileName(), juce::String (written)) << typed;

        // LOAD FILE's chooser, with its pattern, lists the file when it ends
        // in ".ostrik"; chosen, it is loaded
        host().getStore().getControl (7).setProperty (Ids::name, "Changed", nullptr);
        page->getLoadFileButton().triggerClick();
        ASSERT_TRUE (z9test::waitUntil ([&] { return dialogs.allAnswersUsed(); })) << typed;

        const auto patterns = dialogs.getRequests()[2].file.patterns;
        EXPECT_EQ (patterns, "*.ostrik");
        // The wildcard filter lists a file only when its name ends in ".ostrik", ignoring case.
        // notes.txt is therefore not listed, but it still loads below, because the scripted answer
        // picks it directly.
        EXPECT_EQ (juce::WildcardFileFilter (patterns, "*", {}).isFileSuitable (all[0]),
                   juce::String (written).endsWithIgnoreCase (".ostrik")) << typed;
        EXPECT_EQ (host().getStore().getControl (7).getProperty (Ids::name).toString(), "Saved") << typed;
    }
}

TEST_F (MainCompTest, WithTheSystemsMimeDatabaseANameKeepsOnlyAKnownFileType)
{
    // The system's places, with a home of the test's own: only the shared
    // database that shared-mime-info installs (scripts/setup.sh) is read.
    const z9test::TempFolder home;
    // HOME points at an empty folder and both XDG variables are unset, so only the system's shared
    // folders supply the database.
    const z9test::ScopedVariable homeVariable ("HOME", home.get().getFullPathName().toRawUTF8());
    const z9test::ScopedVariable dataHome ("XDG_DATA_HOME", nullptr);
    const z9test::ScopedVariable dataFolders ("XDG_DATA_DIRS", nullptr);
    ASSERT_TRUE (juce::File ("/usr/share/mime/globs2").existsAsFile()) << "shared-mime-info is not installed";

    const KnownFileTypes::ScopedRedirect redirect (KnownFileTypes::getSystemPlaces());
    ASSERT_TRUE (KnownFileTypes::ofSystem().hasDatabase());

    const std::pair<const char*, const char*> cases[] = {
        { "Set 1.2",          "Set 1.2.ostrik" },
        { "Live 2024.03",     "Live 2024.03.ostrik" },
        { "my.OSTRIK",        "my.OSTRIK" },
        { "notes.txt",        "notes.txt" },
        { "backup.tar.gz",    "backup.tar.gz" },
    };

    // withMappingExtension works on the path alone, with no page. "backup.tar.gz" is kept whole
    // and "my.OSTRIK" keeps its case.
    for (const auto& [typed, written] : cases)
        EXPECT_EQ (MainComp::withMappingExtension (home / typed), home / written) << typed;
}

TEST_F (MainCompTest, SaveFileWritesOverAnExistingFileOfTheFullNameWithoutAsking)
{
    // The chooser asks nothing about a file that exists; neither does the
    // extension that is added to its answer.
    showPage();
    const auto existing = folder / "mymap.ostrik";
    existing.replaceWithText ("an older file");
    host().getStore().getControl (7).setProperty (Ids::name, "Newer", nullptr);

    ScriptedDialogs dialogs;
    // The user typed "mymap". Adding the extension gives the existing mymap.ostrik, which is
    // written without a second box.
    dialogs.answerFile (folder / "mymap").answerBox (0);
    page->buttonClicked (&page->getSaveFileButton());

    EXPECT_EQ (dialogs.getMessages(), juce::StringArray { "SAVE FILE successfully!" });
    // Nothing is written under the typed name itself.
    EXPECT_FALSE ((folder / "mymap").exists());

    host().getStore().getControl (7).setProperty (Ids::name, "Changed", nullptr);
    // Loading the existing file brings back "Newer", which shows it was overwritten.
    ASSERT_TRUE (host().loadMappingFile (existing).wasOk());
    EXPECT_EQ (host().getStore().getControl (7).getProperty (Ids::name).toString(), "Newer");
}

TEST_F (MainCompTest, TheChoosersStartInTheHomeFolderThenWhereTheLastMappingWasSavedOrLoaded)
{
    const z9test::TempFolder home, work;
    const z9test::ScopedVariable homeVariable ("HOME", home.get().getFullPathName().toRawUTF8());
    // The working folder is moved to another temporary folder, so a start there can be told apart
    // from home.
    const ScopedWorkingFolder workingFolder (work.get());

    const auto first = folder / "first", second = folder / "second", third = folder / "third";

    for (auto& f : { first, second, third })
        ASSERT_TRUE (f.createDirectory().wasOk());

    showPage();
    ScriptedDialogs dialogs;

    enum Command { save, load };

    // Clicks the command on the page shown now; the start of its chooser.
    auto startOfNextChooser = [&] (Command command, const juce::File& answer, int boxes)
    {
        const auto before = dialogs.getRequests().size();
        dialogs.answerFile (answer);

        for (int i = 0; i < boxes; ++i)
            dialogs.answerBox (0);

        page->buttonClicked (command == save ? &page->getSaveFileButton() : &page->getLoadFileButton());
        EXPECT_TRUE (dialogs.allAnswersUsed());
        return dialogs.getRequests().at (before).file.initialFileOrFolder;
    };

    // before any mapping: the home folder, for both, and a cancel changes nothing
    EXPECT_EQ (startOfNextChooser (load, {}, 0), home.get());
    // The save needs its success box. Its chooser still started at home, because the move happens
    // only after a save.
    EXPECT_EQ (startOfNextChooser (save, first.getChildFile ("mine"), 1), home.get());

    // the folder of the mapping saved
    EXPECT_EQ (startOfNextChooser (load, {}, 0), first);
    EXPECT_EQ (startOfNextChooser (save, {}, 0), first);

    // a file that was not loaded or saved leaves the start where it was
    second.getChildFile ("broken.ostrik").replaceWithText ("<notAStore/>");
    second.getChildFile ("blocker").replaceWithText ("a file where a folder should be");
    // A refused load shows one error box and leaves the start in first.
    EXPECT_EQ (startOfNextChooser (load, second.getChildFile ("broken.ostrik"), 1), first);
    EXPECT_EQ (startOfNextChooser (save, second.getChildFile ("blocker").getChildFile ("mine.ostrik"), 1), first);
    EXPECT_EQ (startOfNextChooser (save, {}, 0), first);

    // the folder of the mapping loaded
    ASSERT_TRUE (host().saveMappingFile (third.getChildFile ("theirs.ostrik")).wasOk());
    // A successful load shows no box, and it moves the start to the loaded file's folder.
    startOfNextChooser (load, third.getChildFile ("theirs.ostrik"), 0);
    EXPECT_EQ (startOfNextChooser (save, {}, 0), third);

    // ... for the rest of the run: a new page starts there too
    page.reset();
    showPage();
    EXPECT_EQ (startOfNextChooser (load, {}, 0), third);

    // a folder that has gone since: the home folder again
    ASSERT_TRUE (third.deleteRecursively());
    EXPECT_EQ (startOfNextChooser (save, {}, 0), home.get());
}

TEST_F (MainCompTest, WithoutAUsableHomeTheChoosersStillNeverStartInTheWorkingFolder)
{
    const z9test::TempFolder work;
    ASSERT_TRUE ((work / "relative").createDirectory().wasOk());
    const ScopedWorkingFolder workingFolder (work.get());
    showPage();

    // HOME is unset, empty, relative in two spellings, and a path that does not exist. The
    // relative ones would resolve inside the working folder.
    const char* homes[] = { nullptr, "", "relative", "./relative", "/no/such/folder/anywhere" };

    for (auto* value : homes)
    {
        const z9test::ScopedVariable homeVariable ("HOME", value);
        ScriptedDialogs dialogs;
        dialogs.answerFile ({});
        page->buttonClicked (&page->getLoadFileButton());

        ASSERT_EQ (dialogs.getRequests().size(), 1u);
        const auto start = dialogs.getRequests()[0].file.initialFileOrFolder;
        const auto shown = juce::String (value != nullptr ? value : "(unset)");
        EXPECT_TRUE (start.isDirectory()) << shown << ": " << start.getFullPathName();
        // The start must exist and lie outside the working folder, even when a relative HOME names
        // a folder inside it.
        EXPECT_FALSE (start == work.get() || start.isAChildOf (work.get())) << shown << ": " << start.getFullPathName();
    }
}

TEST_F (MainCompTest, SaveFileOnAFullDiskSaysSoAndKeepsTheOldFile)
{
    // A 16 MiB tmpfs mount; the macro below skips the test where one cannot be made.
    z9test::ScopedTmpfs disk (folder / "disk", 16 * 1024 * 1024);
    Z9_SKIP_WITHOUT_TMPFS (disk);

    const auto file = folder / "disk/mine.ostrik";
    // A first save on the mount gives the old content to compare with later.
    ASSERT_TRUE (host().saveMappingFile (file).wasOk());
    const auto old = z9test::contentOf (file);

    showPage();
    host().getStore().getControl (7, 1, 1).setProperty (Ids::name, "Will not fit", nullptr);
    // The free space left is half the old file's size, so a new copy cannot fit.
    ASSERT_TRUE (disk.fillLeaving ((juce::int64) old.getSize() / 2));

    ScriptedDialogs dialogs;
    dialogs.answerFile (file).answerBox (0);
    page->getSaveFileButton().triggerClick();
    z9test::drainMessageLoop();

    ASSERT_EQ (dialogs.getMessages().size(), 1);
    EXPECT_EQ (dialogs.getMessages()[0], "Error: Failed to write mapping file");
    EXPECT_TRUE (dialogs.allAnswersUsed());

    // The old file is byte for byte the same, so the failed write did not truncate it.
    EXPECT_EQ (z9test::contentOf (file), old);
}

TEST_F (MainCompTest, SaveFileToAnotherUsersLinkInAFolderEveryoneMayWriteInSaysSoAndWritesNothing)
{
    // Giving a link another owner needs root, so the test skips otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user's is made with lchown, which needs root";

    // in a folder like /tmp, another user's link to the user's private file
    const auto secret = folder / "secret", shared = folder / "shared", link = shared.getChildFile ("x.ostrik");
    secret.replaceWithText ("private");
    ASSERT_EQ (::chmod (secret.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (shared.createDirectory());
    // Mode 01777 makes the folder writable by everyone, with the sticky bit set.
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
    ASSERT_EQ (::symlink (secret.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // The link is given an owner that is neither the process's nor the secret file's.
    ASSERT_EQ (::lchown (link.getFullPathName().toRawUTF8(), 4242, 4242), 0);

    showPage();
    ScriptedDialogs dialogs;
    dialogs.answerFile (link).answerBox (0);
    page->getSaveFileButton().triggerClick();
    z9test::drainMessageLoop();

    // The save reports failure. The secret is unchanged, the link still points at it, and the
    // folder holds only the link.
    EXPECT_EQ (dialogs.getMessages(), juce::StringArray ("Error: Failed to write mapping file"));
    EXPECT_TRUE (dialogs.allAnswersUsed());
    EXPECT_EQ (secret.loadFileAsString(), "private");
    EXPECT_EQ (link.getLinkedTarget(), secret);
    EXPECT_EQ (z9test::namesIn (shared), juce::StringArray ("x.ostrik"));
}

TEST_F (MainCompTest, LoadFileReplacesTheStoreMarksEverySlotAndRebuilds)
{
    keepFirstModels (2);   // a second model shows that every model gets the slot's DAW
    // Slot 2 gets DAW 5 before saving, so the file carries it.
    setSlotDaw (2, 5);
    const auto file = folder / "saved.ostrik";
    host().getStore().getControl (7, 2, 1).setProperty (Ids::name, "From the file", nullptr);
    ASSERT_TRUE (host().saveMappingFile (file).wasOk());

    showPage();
    // Both the DAW and the name are changed after saving, so the load must restore each of them.
    setSlotDaw (2, 0);
    host().getStore().getControl (7, 2, 1).setProperty (Ids::name, "Changed", nullptr);

    ScriptedDialogs dialogs;
    dialogs.answerFile (file);
    page->buttonClicked (&page->getLoadFileButton());

    ASSERT_EQ (dialogs.getRequests().size(), 1u);
    EXPECT_EQ (dialogs.getRequests()[0].file.title, "Load Mapping");
    EXPECT_FALSE (dialogs.getRequests()[0].file.forSaving);
    EXPECT_EQ (dialogs.getRequests()[0].file.patterns, "*.ostrik");

    EXPECT_EQ (host().getStore().getControl (7, 2, 1).getProperty (Ids::name).toString(), "From the file");
    // slotDawIds is 0-based, so index 1 is slot 2.
    EXPECT_EQ (slotDawIds[1], 5);

    ASSERT_EQ (host().getTree().getNumChildren(), 2);

    // Ids::current of slot 2 is 5 in both models, so the file's DAW reaches every model.
    for (int p = 1; p <= 2; ++p)
        EXPECT_EQ ((int) host().getStore().getSlot (2, p).getProperty (Ids::current), 5) << p;

    EXPECT_TRUE (slotDirty[0] && slotDirty[1] && slotDirty[2]);
}

TEST_F (MainCompTest, LoadFileOfOneModelKeepsTheOtherModelsAndTheirPages)
{
    // A file written for the Z9-M alone, by SAVE FILE of a store that holds
    // only that model; the store of the case holds the Z9-X and Z9-X2 too.
    keepFirstModels (3);
    // The store is cut down to its first model, so the file holds that model alone.
    keepFirstModels (1);
    setSlotDaw (1, 2);
    setFunc (host().getStore().getControl (116, 1, 1), "From the file");
    const auto file = folder / "z9m.ostrik";
    ASSERT_TRUE (host().saveMappingFile (file).wasOk());

    // Back to three models, so the store to load into holds models the file lacks.
    keepFirstModels (3);
    // Children of a model: child 0, then one child per DAW from index daw - 1, then controls from
    // index 0. DAW 2 is getChild (1), and control 116 is getChild (115).
    const auto x2Knob = [this] (int daw) { return host().getStore().getModel (3).getChild (0).getChild (daw - 1).getChild (115); };
    setFunc (x2Knob (2), "The X2's own");
    setFunc (host().getStore().getModel (2).getChild (0).getChild (1).getChild (115), "The X's own");

    showPage();
    ScriptedDialogs dialogs;
    dialogs.answerFile (file);
    page->getLoadFileButton().triggerClick();
    z9test::drainMessageLoop();
    // Loading the one-model file keeps all three models.
    ASSERT_EQ (host().getTree().getNumChildren(), 3);
    EXPECT_EQ (page->getMixerSection().getKnobLabel (0).getText(), "From the file");

    // the Z9-X2's page shows its controls, in the file's DAW, and its DAW
    // chooser gives the slot another DAW whose controls then show
    chooseModel (productZ9X2);
    auto& mixer = page->getMixerSection();
    auto& dawChooser = page->getFuncPage().getDawChooser();
    // The new model's chooser shows DAW 2, the slot's DAW from the file.
    EXPECT_EQ (dawChooser.getSelectedId(), 2);
    EXPECT_EQ (mixer.getKnobLabel (0).getText(), "The X2's own");
    EXPECT_EQ (mixer.getKnobButton (0).getTooltip(), "The X2's own");

    // The model's DAW 5 knob is named before the switch, so the label change can be seen.
    setFunc (x2Knob (5), "Live on the X2");
    dawChooser.setSelectedId (5, juce::sendNotificationSync);
    z9test::drainMessageLoop();
    // getSlotDaw takes the slot, then the model: slot 1 of model 3.
    EXPECT_EQ (host().getSlotDaw (1, 3).get(), 5);
    EXPECT_EQ (mixer.getSlotButton (0).getButtonText(), getDawDisplayName (5));
    EXPECT_EQ (mixer.getKnobLabel (0).getText(), "Live on the X2");
    snapshot (*page);

    // SAVE FILE writes every model, and so does the settings save at the end
    const auto all = folder / "all.ostrik";
    dialogs.answerFile (all).answerBox (0);
    page->getSaveFileButton().triggerClick();
    z9test::drainMessageLoop();
    juce::ValueTree saved;
    ASSERT_TRUE (StrictXmlReader().readFile (all, saved).wasOk());
    // The saved file holds all three models, including the one the load never touched.
    EXPECT_EQ (saved.getNumChildren(), 3);
    EXPECT_EQ (MappingStore (saved).getModel (2).getChild (0).getChild (1).getChild (115)[Ids::name].toString(), "The X's own");

    page.reset();
    stopSyncCore();
    // Stopping sync and restarting reads the store back from the settings saved when the page
    // went.
    restartProgram();
    ASSERT_EQ (host().getTree().getNumChildren(), 3);
    EXPECT_EQ (host().getStore().getModel (1).getChild (0).getChild (1).getChild (115)[Ids::name].toString(), "From the file");
    EXPECT_EQ (host().getStore().getModel (2).getChild (0).getChild (1).getChild (115)[Ids::name].toString(), "The X's own");
    EXPECT_EQ (x2Knob (2)[Ids::name].toString(), "The X2's own");
    EXPECT_EQ (x2Knob (5)[Ids::name].toString(), "Live on the X2");

    // After the restart, slot 1 has DAW 5 in every model.
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ (host().getSlotDaw (1, m).get(), 5) << m;
}

TEST_F (MainCompTest, LoadFileOfARefusedFileSaysWhyAndChangesNothing)
{
    showPage();
    const auto file = folder / "broken.ostrik";
    file.replaceWithText ("<notAStore/>");
    host().getStore().getControl (7).setProperty (Ids::name, "Kept", nullptr);

    ScriptedDialogs dialogs;
    // Three answers: the broken file, 0 for the error box, and an empty file that cancels the
    // second chooser.
    dialogs.answerFile (file).answerBox (0).answerFile ({});
    page->buttonClicked (&page->getLoadFileButton());

    EXPECT_EQ (dialogs.getMessages(), juce::StringArray { "Error: Could not load mapping data" });
    EXPECT_EQ (host().getStore().getControl (7).getProperty (Ids::name).toString(), "Kept");
    EXPECT_FALSE (slotDirty[0] || slotDirty[1] || slotDirty[2]);

    page->buttonClicked (&page->getLoadFileButton());   // cancelled
    // The cancelled chooser adds one request and no box.
    EXPECT_EQ (dialogs.getRequests().size(), 3u);
    EXPECT_TRUE (dialogs.allAnswersUsed());
}

//==============================================================================
TEST_F (MainCompTest, TheNewestPageKeepsTheEditorWhenAnOlderOneGoes)
{
    showPage();
    // The page is moved out, so the fixture does not destroy it, and it is still the registered
    // theMainComp.
    auto first = std::move (page);
    EXPECT_EQ (theMainComp, first.get());

    // The factory returns a raw pointer, which the unique_ptr takes over. The newer page becomes
    // theMainComp.
    auto second = std::unique_ptr<MainComp> (static_cast<MainComp*> (editorPageFactory()));
    EXPECT_EQ (theMainComp, second.get());

    // Destroying the older page leaves the newer one registered, leaves MIDI input on, and writes
    // a settings file.
    first.reset();
    EXPECT_EQ (theMainComp, second.get());
    EXPECT_TRUE (midiInputEnabled);
    EXPECT_TRUE (commonSettingsFile().existsAsFile() || userSettingsFile().existsAsFile());

    // Only the last page's destruction clears theMainComp and turns MIDI input off.
    second.reset();
    EXPECT_EQ (theMainComp, nullptr);
    EXPECT_FALSE (midiInputEnabled);
}

TEST_F (MainCompTest, AnEditReachesTheSurfaceAfterTheUserWentToAnotherPageAndBack)
{
    // The simulated unit sits on the fixture's ports as productZ9M, so it records what sync sends.
    z9test::SimulatedSurface unit (ports, productZ9M);
    setSlotDaw (1, 2);

    for (int round = 0; round < 2; ++round)
    {
        // the page list builds the new page before it lets the old one go
        auto previous = std::move (page);
        showPage();
        previous.reset();

        // ... and "Home" lets the page go with no page after it
        page.reset();
        EXPECT_FALSE (midiInputEnabled);
        showPage();
    }

    ASSERT_TRUE (midiInputEnabled);
    unit.clearRecords();
    // Changes control 5's name and marks slot 1 by hand, as an edit on the page would.
    host().getStore().getControlOfCurrentSlot (5).setProperty (Ids::name, "After", nullptr);
    slotDirty[0] = true;
    ASSERT_NE (theSyncTimer, nullptr);
    // A single timer tick is enough to send the change.
    tick();

    // The unit must have received image chunks 1 to 9 of index 0.
    for (int k = 1; k <= 9; ++k)
        EXPECT_TRUE (unit.hasImageChunk (0, k)) << k;

    // Sending clears slot 1's flag.
    EXPECT_FALSE (slotDirty[0]);
}

TEST_F (MainCompTest, ThePageFillsItselfLightGrey)
{
    auto& p = showPage();
    // A 4 by 4 snapshot of the top left corner. Pixel (1, 1) must be JUCE's lightgrey.
    const auto image = p.createComponentSnapshot ({ 0, 0, 4, 4 }, false);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xffd3d3d3));
}

TEST_F (MainCompTest, CreateMainCompMakesAZ9MPageThatTheCallerOwns)
{
    // Product id 0 is not a model, so createMainComp must fall back to productZ9M.
    currentProductId = 0;
    auto made = createMainComp();
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (theMainComp, made.get());
    EXPECT_EQ (currentProductId, productZ9M);
}

TEST_F (MainCompTest, AClickOnTheLogoOpensTheAboutBox)
{
    auto& logo = showPage().getVorlixLogo();
    ScriptedDialogs dialogs;
    // Answers 1 for a window with one button and 0 otherwise, so an unexpected extra button would
    // show in the request.
    dialogs.answerAlertWindow ([] (juce::AlertWindow& w) { return w.getNumButtons() == 1 ? 1 : 0; });

    const auto now = juce::Time::getCurrentTime();
    // Calling through a Component reference reaches the logo's override whatever its access in the
    // logo's class.
    juce::Component& target = logo;
    // A synthetic single click at (5, 5), with the logo as both the event and original component.
    target.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {},
                                        juce::MouseInputSource::defaultPressure, 0, 0, 0, 0,
                                        &logo, &logo, now, { 5.0f, 5.0f }, now, 1, false));

    ASSERT_EQ (dialogs.getRequests().size(), 1u);
    EXPECT_EQ (dialogs.getRequests()[0].kind, ScriptedDialogs::Request::Kind::alertWindow);
    EXPECT_EQ (dialogs.getRequests()[0].box.title, "Z9-M/X Ostrik V1.04");
    EXPECT_EQ (dialogs.getRequests()[0].box.buttons, juce::StringArray { "OK" });

    const auto message = VorlixLogo::getAboutMessage();
    // The message starts with the fixed build line the test names, followed by four line breaks.
    EXPECT_TRUE (message.startsWith ("Build 99C, Nov 2 2023\n\n\n\n")) << message;
    // The message's last line is a web address.
    EXPECT_TRUE (message.fromLastOccurrenceOf ("\n", false, false).startsWith ("https://"));
    EXPECT_TRUE (dialogs.allAnswersUsed());
}
