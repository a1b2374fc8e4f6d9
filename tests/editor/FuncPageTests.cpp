/*
 * Exercises the editor's function page end to end: the DAW chooser, the grid of function buttons
 * in FuncLayer, and how a clicked function reaches the store's control nodes, their copies in the
 * other banks and the simulated surface. Each test first gives slot 1 a DAW with setSlotDaw or the
 * chooser and shows the page. It then selects a control and clicks a grid button, and checks the
 * nodes read back through ctl, the shared slotDirty and slotDawIds arrays, and the bytes in
 * deviceImage or the SimulatedSurface. A tick, or a direct call to timerCallback on theSyncTimer,
 * is what sends a dirty slot to the surface, so every check of sent bytes follows one.
 */
#include "tests/editor/EditorFixture.h"
#include "editor/EditorState.h"
#include "editor/FuncPage.h"
#include "editor/MappableButton.h"
#include "core/link/DeviceImage.h"
#include "core/model/BuiltInProfiles.h"
#include "core/model/DawId.h"
#include "core/model/AssignmentTexts.h"
#include "core/model/NameLists.h"
#include "core/sync/CompiledSlots.h"
#include "tests/support/SimulatedSurface.h"
#include <gtest/gtest.h>

using namespace NsZ9m;

namespace
{
    // Chooser ids run from 1 in list order, so id 2 is the second entry, whose caption
    // TheButtonFunctionsCaptionNamesTheSlotsDaw shows as "Cubase".
    constexpr int cubase = 2;

    class FuncPageTest : public z9test::EditorFixture
    {
    protected:
        FuncPage& funcPage()    { return page->getFuncPage(); }
        FuncLayer& grid()       { return funcPage().getFuncLayer(); }

        /** The knob button of control 116 to 123 in the general settings. */
        MappableButton& knob (int controlId)   { return page->getMixerSection().getKnobButton (controlId - 116); }
        MappableButton& nameButton (int controlId)   { return page->getButtonSection().getButton (controlId); }

        // Calls the page's click handler directly rather than triggerClick, which is asynchronous,
        // so the selection has taken effect by the next line.
        void select (MappableButton& b)   { page->buttonClicked (&b); }

        /** Chooses a DAW in the function page as the user does. */
        void chooseDaw (int dawId)
        {
            // sendNotificationSync runs the chooser's listener before setSelectedId returns, so
            // the slot's DAW and the grid are already updated on the caller's next line.
            funcPage().getDawChooser().setSelectedId (dawId, juce::sendNotificationSync);
        }

        /** The grid's button that shows the function with this code. */
        MappableButton* functionButtonOf (int code)
        {
            // Only the first getNumFilled buttons hold functions. The result is nullptr when none
            // shows the code, including the -1 that freeFunctionCode returns when it finds
            // nothing, so the callers' ASSERT_NE catches both cases.
            for (int i = 0; i < grid().getNumFilled(); ++i)
                if (grid().getFunctionButton (i).getFunctionCode() == code)
                    return &grid().getFunctionButton (i);

            return nullptr;
        }

        int filledCount (int daw)
        {
            // Counts the non-blank labels over the range the grid uses: codes 0 to 127 for a DAW
            // other than HUI, 1 to 121 for HUI. Tests compare this with getNumFilled.
            int n = 0;
            const auto& table = functionLabelTable (daw);

            for (int v = isNotHuiDaw (daw) ? 0 : 1; v <= (isNotHuiDaw (daw) ? 127 : 121); ++v)
                if (table[v].trim().isNotEmpty())
                    ++n;

            return n;
        }

        // The node of this control id in the store's current slot; its properties show what the
        // page wrote.
        juce::ValueTree ctl (int id)   { return host().getStore().getControlOfCurrentSlot (id); }

        /** A code of the DAW's table whose function is none of the transport's. */
        int freeFunctionCode (int daw, int after = 0)
        {
            // Scans codes after + 1 to 127 for the first non-blank label that is neither a
            // transport name (compared ignoring case) nor already in functionNameList. Returns -1
            // when none is left. Passing an earlier result as after yields a second, different
            // code.
            const auto& table = functionLabelTable (daw);

            for (int v = after + 1; v < 128; ++v)
                if (table[v].trim().isNotEmpty() && ! transportNames().contains (table[v].trim(), true)
                     && ! functionNameList.contains (table[v].trim()))
                    return v;

            return -1;
        }
    };
}

//==============================================================================
TEST_F (FuncPageTest, TheDawChooserOffersTheEighteenDawsAndChoosingOneGivesItToTheSlot)
{
    keepFirstModels (2);   // a second model shows that every model gets the DAW
    showPage();
    auto& chooser = funcPage().getDawChooser();

    // Exactly 18 items; the loop below checks that each id is its index + 1 and that no caption
    // spans two lines.
    ASSERT_EQ (chooser.getNumItems(), 18);
    EXPECT_EQ (chooser.getItemText (0), "1) Bitwig");
    EXPECT_EQ (chooser.getItemText (2), "3) Pro tools");
    EXPECT_EQ (chooser.getItemText (17), "18) luna");

    for (int i = 0; i < 18; ++i)
    {
        EXPECT_EQ (chooser.getItemId (i), i + 1);
        EXPECT_FALSE (chooser.getItemText (i).containsChar ('\n'));
    }

    EXPECT_EQ (chooser.getSelectedId(), 0);   // slot 1 runs no DAW

    // slot index 1 through its slot button, then "3) Pro tools"
    page->getMixerSection().getSlotButton (1).triggerClick();
    // triggerClick is asynchronous, so the test waits for currentSlotIndex to follow before
    // choosing a DAW.
    ASSERT_TRUE (z9test::waitUntil ([] { return currentSlotIndex == 1; }));
    chooseDaw (huiDawId);

    EXPECT_EQ (slotDawIds[1], huiDawId);

    // Every model under the host tree gets the DAW id in its slot node, not only the one shown; m
    // counts models from 1.
    for (int m = 1; m <= host().getTree().getNumChildren(); ++m)
        EXPECT_EQ ((int) host().getStore().getSlot (2, m).getProperty (Ids::current), huiDawId) << m;

    // Only the slot that changed is marked dirty; slot indices 0 and 2 stay clean.
    EXPECT_TRUE (slotDirty[1]);
    EXPECT_FALSE (slotDirty[0] || slotDirty[2]);
    EXPECT_EQ (page->getMixerSection().getSlotButton (1).getButtonText(), "Pro tools");
    EXPECT_EQ (page->getFuncSection().getDawCaption().getText(), "Pro tools");
    // HUI fills 121 buttons, its non-blank labels from code 1 to 121.
    EXPECT_EQ (grid().getNumFilled(), 121);

    // the same DAW again changes nothing
    slotDirty[1] = false;
    // Choosing the id that is already selected leaves slotDirty[1] false, so a repeated choice
    // writes nothing.
    chooseDaw (huiDawId);
    EXPECT_FALSE (slotDirty[1]);
}

TEST_F (FuncPageTest, TheGridOffersTheDawsFunctionsInTableOrderAndForgetsAnEarlierDaws)
{
    setSlotDaw (1, huiDawId);
    showPage();

    // the HUI DAW: 121 functions, "Stop" first, never "(blank)" nor "(custom)"
    ASSERT_EQ (grid().getNumFilled(), 121);
    EXPECT_EQ (grid().getFunctionButton (0).getButtonText(), "Stop");
    EXPECT_EQ (grid().getFunctionButton (0).getFunctionCode(), 1);
    EXPECT_EQ (grid().getFunctionButton (120).getFunctionCode(), 121);
    EXPECT_EQ (grid().findFunctionButton ("(blank)"), nullptr);
    EXPECT_EQ (grid().findFunctionButton ("(custom)"), nullptr);

    for (int i = 0; i < 121; ++i)
        ASSERT_TRUE (grid().getFunctionButton (i).isVisible()) << i;

    // a DAW with fewer functions: the buttons after its last one are emptied
    chooseDaw (cubase);
    // n is Cubase's count of non-blank labels. It must be under 121 so that buttons left over from
    // HUI exist and can be checked as emptied.
    const auto n = filledCount (cubase);
    ASSERT_LT (n, 121);
    EXPECT_EQ (grid().getNumFilled(), n);

    // v walks the label table while i walks the buttons, skipping blank labels, so button i holds
    // the i-th non-blank label and its code v. For example, with a blank label at code 0, button 0
    // would hold code 1.
    for (int i = 0, v = 0; i < n; ++i, ++v)
    {
        while (functionLabelTable (cubase)[v].trim().isEmpty())
            ++v;

        ASSERT_EQ (grid().getFunctionButton (i).getFunctionCode(), v) << i;
        ASSERT_EQ (grid().getFunctionButton (i).getButtonText(), functionLabelTable (cubase)[v].trim());
    }

    // Every button past n is reset to empty text and code 0 and hidden, so no HUI function
    // survives the change of DAW.
    for (int i = n; i < FuncLayer::functionButtonCount; ++i)
    {
        ASSERT_EQ (grid().getFunctionButton (i).getButtonText(), "") << i;
        ASSERT_EQ (grid().getFunctionButton (i).getFunctionCode(), 0) << i;
        ASSERT_FALSE (grid().getFunctionButton (i).isVisible()) << i;
    }

    // ... so selecting a button control shows only this DAW's functions
    select (nameButton (5));
    // With a button control selected, exactly the n filled buttons are visible.
    int visible = 0;

    for (int i = 0; i < FuncLayer::functionButtonCount; ++i)
        visible += grid().getFunctionButton (i).isVisible() ? 1 : 0;

    EXPECT_EQ (visible, n);

    // a knob shows none until the next rebuild
    select (knob (116));
    EXPECT_FALSE (grid().getFunctionButton (0).isVisible());
    // The rebuild shows the grid's first button again, even though the knob is still the selected
    // control.
    page->rebuildFromStore();
    EXPECT_TRUE (grid().getFunctionButton (0).isVisible());

    // no DAW: an empty grid
    page->performContextMenuItem (MainComp::removeThisDawItem);
    // Once the context menu has removed the slot's DAW, no button is filled and the first is
    // hidden.
    EXPECT_EQ (grid().getNumFilled(), 0);
    EXPECT_FALSE (grid().getFunctionButton (0).isVisible());
}

TEST_F (FuncPageTest, AFunctionOnAKnobGoesToTheSameKnobInTheFourOtherBanks)
{
    setSlotDaw (1, cubase);
    showPage();
    // Knob 118 is index 2 of the knob buttons (118 - 116), the same index whose label is read at
    // the end.
    select (knob (118));

    const auto code = freeFunctionCode (cubase);
    auto* f = functionButtonOf (code);
    ASSERT_NE (f, nullptr);
    ASSERT_TRUE (f->isEnabled());
    // grid().buttonClicked runs the grid's handler at once, unlike triggerClick.
    grid().buttonClicked (f);

    // After 118 come 199 and then steps of 16 (215, 231, 247), the knob's places in the four other
    // banks. Each gets type "func", the code and the button's text.
    for (int id : { 118, 199, 215, 231, 247 })
    {
        EXPECT_EQ (ctl (id)[Ids::valueType].toString(), "func") << id;
        EXPECT_EQ ((int) ctl (id)[Ids::value], code) << id;
        EXPECT_EQ (ctl (id)[Ids::name].toString(), f->getButtonText()) << id;
    }

    EXPECT_TRUE (slotDirty[0]);
    // The chosen button stays toggled and becomes disabled, so no other control can take it, and
    // it is the grid's selected button.
    EXPECT_TRUE (f->getToggleState());
    EXPECT_FALSE (f->isEnabled());
    EXPECT_EQ (grid().getSelectedFunctionButton(), f);
    EXPECT_EQ (page->getMixerSection().getKnobLabel (2).getText(), f->getButtonText());

    // another function for the same knob frees the first one
    const auto other = freeFunctionCode (cubase, code);
    auto* g = functionButtonOf (other);
    ASSERT_NE (g, nullptr);
    grid().buttonClicked (g);
    // A second function for the same knob re-enables and untoggles the first one and disables the
    // new one. The last bank copy, 247, holds the new code, so the copies follow the change.
    EXPECT_TRUE (f->isEnabled());
    EXPECT_FALSE (f->getToggleState());
    EXPECT_FALSE (g->isEnabled());
    EXPECT_EQ ((int) ctl (247)[Ids::value], other);
    snapshot (*page);
}

TEST_F (FuncPageTest, ClearingAKnobOrABankButtonClearsTheCopiesItsAssignmentWroteIntoTheOtherBanks)
{
    // The simulated surface on the test's ports records the images the editor sends for each slot.
    z9test::SimulatedSurface unit (ports, productZ9M);
    setSlotDaw (1, cubase);
    showPage();
    auto& midi = page->getMidiPage();
    auto& mixer = page->getMixerSection();

    // how the control got its assignment: a function from the grid, a MIDI
    // message on the MIDI tab, or none (the DAW's own, which differs from
    // bank to bank for the buttons under the knobs)
    enum class Route { function, midi, builtIn };

    // Each case gives a control, its button, how it gets its assignment and the ids of its copies:
    // knob 118's four, and three ids 16 apart for knob-row buttons 190 and 191.
    struct Case { int control; MappableButton& button; Route route; juce::Array<int> copies; };
    const Case cases[] = {
        { 118, knob (118), Route::function, { 199, 215, 231, 247 } },
        { 190, mixer.getKnobRowButton (1), Route::midi, { 206, 222, 238 } },
        { 191, mixer.getKnobRowButton (2), Route::builtIn, { 207, 223, 239 } },
    };

    // Returns as hex the first 7 bytes of the control's row in the last image received for slot
    // index 0, or an empty string when no full-size image has arrived. The ASSERT on sentBefore
    // fails on that empty string.
    auto sentRecord = [&] (int id)
    {
        const auto image = unit.getImage (0);
        return image.getSize() == (size_t) wireImageSize
                 ? juce::String::toHexString (static_cast<const char*> (image.getData()) + controlRowOf (id) * wireRecordSize, 7)
                 : juce::String();
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        c.button.triggerClick();
        // The click is asynchronous; waiting for currentButton makes sure the later steps act on
        // this control.
        ASSERT_TRUE (z9test::waitUntil ([&] { return currentButton == &c.button; }));

        MappableButton* f = nullptr;

        if (c.route == Route::function)
        {
            f = functionButtonOf (freeFunctionCode (cubase));
            ASSERT_NE (f, nullptr);
            f->triggerClick();
            // The function button turning disabled shows the grid has handled the assignment.
            ASSERT_TRUE (z9test::waitUntil ([&] { return ! f->isEnabled(); }));
        }
        else if (c.route == Route::midi)
        {
            // Inner tab 1 holds the MIDI page; setting its kind and value boxes synchronously
            // assigns the control there and then.
            page->getInnerTabs().setCurrentTabIndex (1);
            midi.getKindBox().setSelectedItemIndex (1, juce::sendNotificationSync);    // CC
            midi.getValueBox().setSelectedItemIndex (20, juce::sendNotificationSync);
        }

        // written is true when the editor itself assigned the control. In the built-in case each
        // bank keeps its own function, so the copies must not match the control.
        const auto written = c.route != Route::builtIn;
        juce::Array<juce::ValueTree> before;

        for (int id : c.copies)
        {
            before.add (ctl (id).createCopy());
            // A copy counts as written when it equals the control with only Ids::id changed to the
            // copy's own id.
            ASSERT_EQ (ctl (id).isEquivalentTo (ctl (c.control).createCopy().setProperty (Ids::id, id, nullptr)), written) << id;
        }

        // Marking the slot dirty makes tick send an image even in the built-in case, where nothing
        // was edited, so there is a record for each copy to compare against later.
        slotDirty[0] = true;
        tick();
        juce::StringArray sentBefore;

        for (int id : c.copies)
        {
            sentBefore.add (sentRecord (id));
            ASSERT_TRUE (sentBefore.strings.getLast().isNotEmpty()) << id;
        }

        // Clearing the recorded images makes sentRecord read only what the clear sends.
        unit.clearRecords();

        // "Clear current button" from the context menu
        z9test::ScriptedDialogs dialogs;
        // The scripted answer picks the clear item when showContextMenu opens the menu;
        // allAnswersUsed shows the menu was really shown.
        dialogs.answerMenu (MainComp::clearCurrentButtonItem);
        page->showContextMenu();
        EXPECT_TRUE (dialogs.allAnswersUsed());
        // A cleared control's valueType reads "null".
        EXPECT_EQ (ctl (c.control)[Ids::valueType].toString().toStdString(), "null");
        EXPECT_TRUE (slotDirty[0]);
        tick();

        for (int k = 0; k < c.copies.size(); ++k)
        {
            const auto id = c.copies[k];

            if (written)
            {
                // the copies go with it: the surface gets the empty record of
                // slot 1 on every bank's row (the last byte is the DAW's own)
                EXPECT_TRUE (ctl (id).isEquivalentTo (ctl (c.control).createCopy().setProperty (Ids::id, id, nullptr))) << id;
                // Seven zero bytes, in the hex form that sentRecord returns.
                EXPECT_EQ (sentRecord (id).toStdString(), "00 00 00 00 00 00 00") << id;
            }
            else
            {
                // another bank's own function stays, and is sent as it was
                EXPECT_TRUE (ctl (id).isEquivalentTo (before[k])) << id;
                // The record sent after the clear matches the one sent before it byte for byte.
                EXPECT_EQ (sentRecord (id), sentBefore[k]) << id;
            }
        }

        // nothing of the function is left in use: the grid offers it again
        if (f != nullptr)
        {
            EXPECT_TRUE (f->isEnabled());
            EXPECT_FALSE (functionNameList.contains (f->getButtonText()));
        }
    }

    snapshot (*page);
}

TEST_F (FuncPageTest, AFunctionOnALinkedControlGoesToItsLeaderAndTheColumnShowsIt)
{
    setSlotDaw (1, cubase);
    showPage();
    page->getOuterTabs().setCurrentTabIndex (1);

    select (nameButton (5));
    // Pressing Lock while name button 5 is selected gives control 21 a lockBy of 5, the link the
    // next line checks.
    page->buttonClicked (&page->getLockButton());
    ASSERT_EQ ((int) ctl (21)[Ids::lockBy], 5);

    select (nameButton (21));
    const auto own = ctl (21).createCopy();
    const auto code = freeFunctionCode (cubase);
    auto* f = functionButtonOf (code);
    ASSERT_NE (f, nullptr);
    // A function picked while linked control 21 is selected is written into its leader 5, and 21's
    // own node stays equal to the copy taken before.
    grid().buttonClicked (f);

    EXPECT_EQ (ctl (5)[Ids::valueType].toString(), "func");
    EXPECT_EQ ((int) ctl (5)[Ids::value], code);
    EXPECT_TRUE (ctl (21).isEquivalentTo (own));

    // The whole column 5, 21, 37, 53, 69 (steps of 16) shows the leader's function text.
    for (int id : { 5, 21, 37, 53, 69 })
        EXPECT_EQ (nameButton (id).getButtonText(), f->getButtonText()) << id;
}

TEST_F (FuncPageTest, ALoadedLinkToAKnobLinksNothingOnThePageInTheEditsOrOnTheSurface)
{
    z9test::SimulatedSurface unit (ports, productZ9M);
    showPage();
    page->getOuterTabs().setCurrentTabIndex (1);

    // A small mapping file: slot 1 runs Bitwig, name button 5 holds a function
    // of its own and a link to knob 118, which sends CC 18.
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<store current=\"1\" ver=\"0.32\">\n"
                       "<model id=\"1\" current=\"0\" pid=\"2055\">\n"
                       "<slot id=\"0\" current=\"1\" daw1=\"1\" daw2=\"0\" daw3=\"0\">\n"
                       "<mode id=\"1\" mode=\"bitwig\" protocol=\"0\">\n");

    // Writes nodes for ids 1 to 118, each with its kind's name. Only ids up to 80 carry lockBy,
    // and control 5's lockBy names knob 118 instead of a button.
    for (int id = 1; id <= 118; ++id)
    {
        text << "<ctl id=\"" << id << "\" kind=\"" << getControlKindName (getControlKind (id)) << "\" ";

        if (id == 5)
            text << "valueType=\"func\" value=\"7\" name=\"Own five\" lockBy=\"118\"/>\n";
        else if (id == 118)
            text << "valueType=\"midi\" value=\"18\" name=\"\" type=\"cc\" chan=\"1\" msgValue=\"18\"/>\n";
        else
            text << "valueType=\"nil\" value=\"0\" name=\"\"" << (id <= 80 ? " lockBy=\"0\"" : "") << "/>\n";
    }

    text << "</mode>\n</slot>\n</model>\n</store>\n";
    const auto file = folder.get().getChildFile ("link.ostrik");
    ASSERT_TRUE (file.replaceWithText (text));

    z9test::ScriptedDialogs dialogs;
    // The scripted dialog supplies this file when the load button asks for one; slotDawIds[0]
    // becoming 1 shows the file was read.
    dialogs.answerFile (file);
    page->buttonClicked (&page->getLoadFileButton());
    ASSERT_TRUE (dialogs.allAnswersUsed());
    ASSERT_EQ (slotDawIds[0], 1);

    // name button 5 shows its own assignment, and its column is not linked
    auto& five = nameButton (5);
    EXPECT_EQ (five.getButtonText(), "Own five");
    five.triggerClick();
    ASSERT_TRUE (z9test::waitUntil ([&] { return currentButton == &five; }));
    // The lock button reads "LOCK", so the loaded link to the knob was not applied to the column.
    EXPECT_EQ (page->getLockButton().getButtonText(), "LOCK");

    // a function given to it goes into its own node, and the button shows it
    const auto knob = ctl (118).createCopy();
    auto* f = functionButtonOf (freeFunctionCode (1));
    ASSERT_NE (f, nullptr);
    f->triggerClick();
    ASSERT_TRUE (z9test::waitUntil ([&] { return ! f->isEnabled(); }));
    EXPECT_EQ ((int) ctl (5)[Ids::value], f->getFunctionCode());
    EXPECT_TRUE (ctl (118).isEquivalentTo (knob));
    EXPECT_EQ (five.getButtonText(), f->getButtonText());

    // ... and the surface gets it on button 5's row, with its label
    tick();
    // row is control 5's place in slot 0's device image. Byte 2 of its record holds the function
    // code and byte 1 the value the test expects, and the label row is built from the node the
    // same way the editor does it.
    const auto row = controlRowOf (5);
    const auto* record = deviceImage[0][0][row];
    EXPECT_EQ (record[1], 0x90);
    EXPECT_EQ (record[2], f->getFunctionCode());
    EXPECT_EQ (slotLabels[0][row], makeDeviceLabel (formatDeviceLabelText (ctl (5))));

    juce::uint8 wire[wireRecordSize];
    // makeWireRecord turns the stored record into its sent form, which must equal the bytes at the
    // same row of the image the surface received.
    makeWireRecord (record, wire);
    const auto sent = unit.getImage (0);
    ASSERT_EQ ((int) sent.getSize(), wireImageSize);
    EXPECT_EQ (0, std::memcmp (wire, static_cast<const char*> (sent.getData()) + row * wireRecordSize, wireRecordSize));
    snapshot (*page);
}

TEST_F (FuncPageTest, UsedFunctionsAreGreyedOutAfterARebuildAndAReservedHuiKeyTakesNone)
{
    setSlotDaw (1, cubase);
    showPage();

    const auto code = freeFunctionCode (cubase);
    auto* f = functionButtonOf (code);
    ASSERT_NE (f, nullptr);
    const auto name = f->getButtonText();

    // assigned behind the page's back: the next rebuild sees it in use
    auto node = ctl (40);
    node.setProperty (Ids::valueType, "func", nullptr);
    node.setProperty (Ids::value, code, nullptr);
    node.setProperty (Ids::name, " " + name + " ", nullptr);
    EXPECT_TRUE (f->isEnabled());
    page->rebuildFromStore();
    EXPECT_FALSE (f->isEnabled());

    // Transport functions are never offered: each of them present in the grid is disabled.
    for (auto& t : transportNames())
        if (auto* b = grid().findFunctionButton (t))
            EXPECT_FALSE (b->isEnabled()) << t;

    // the editor page enables and disables by text
    page->setFunctionButtonEnabled (name.toUpperCase(), true);
    // The upper-cased name still finds f, so this lookup ignores case.
    EXPECT_TRUE (f->isEnabled());

    // "Clear current button" frees it
    page->rebuildFromStore();
    select (nameButton (40));
    EXPECT_TRUE (f->getToggleState());
    page->performContextMenuItem (MainComp::clearCurrentButtonItem);
    EXPECT_TRUE (f->isEnabled());

    // the HUI DAW keeps its own keys
    chooseDaw (huiDawId);
    slotDirty[0] = false;
    select (nameButton (2));
    auto& stop = grid().getFunctionButton (0);
    const auto before = ctl (2).createCopy();
    // Giving code 1, "Stop", to name button 2 under HUI changes nothing: the node stays as copied,
    // the button stays untoggled and the slot stays clean.
    grid().buttonClicked (&stop);
    EXPECT_TRUE (ctl (2).isEquivalentTo (before));
    EXPECT_FALSE (stop.getToggleState());
    EXPECT_FALSE (slotDirty[0]);
}

TEST_F (FuncPageTest, TheButtonFunctionsCaptionNamesTheSlotsDaw)
{
    preferSourceAssets();
    showPage();
    page->getOuterTabs().setCurrentTabIndex (1);
    // With no DAW chosen, the caption reads "DAW".
    EXPECT_EQ (page->getFuncSection().getDawCaption().getText(), "DAW");

    chooseDaw (cubase);
    EXPECT_EQ (page->getFuncSection().getDawCaption().getText(), "Cubase");
    // A single page tab named after the DAW, with a tab bar depth of 0, so no bar takes space.
    EXPECT_EQ (page->getFuncSection().getPageTabs().getTabBarDepth(), 0);
    EXPECT_EQ (page->getFuncSection().getPageTabs().getTabNames(), juce::StringArray { "Cubase" });
    EXPECT_TRUE (page->getButtonSection().getWidth() >= 2 * ButtonSection::blockWidth);
    snapshot (*page);
}

TEST_F (FuncPageTest, TheLayoutOfTheFunctionPage)
{
    showPage();
    auto& p = funcPage();
    p.setSize (220, 595);

    // 0.8 of 220 = 176, centred
    EXPECT_EQ (p.getDawCaption().getBounds(), juce::Rectangle<int> (22, 5, 176, 28));
    EXPECT_EQ (p.getDawChooser().getBounds(), juce::Rectangle<int> (22, 33, 176, 28));
    EXPECT_EQ (p.getFunctionCaption().getBounds(), juce::Rectangle<int> (22, 67, 176, 28));
    // The tabs span the full width from y 95 to the bottom, 595 - 95 = 500 high.
    EXPECT_EQ (p.getPageTabs().getBounds(), juce::Rectangle<int> (0, 95, 220, 500));
    EXPECT_EQ (grid().getWidth(), 210);
    // The grid is 2.7234042 times the tabs' height: 500 × 2.7234042 = 1361.7, truncated to 1361.
    EXPECT_EQ (grid().getHeight(), (int) (500 * 2.7234042));
    // A grid 210 wide holds three columns of 70-wide buttons, so buttons 4 and 127 are both in the
    // middle column at x 71. Button 4 is in row 1 and button 127 in row 42, and with rows 30 apart
    // 33 + 41 × 30 = 1263.
    EXPECT_EQ (grid().getFunctionButton (4).getBounds(), juce::Rectangle<int> (71, 33, 70, 27));
    EXPECT_EQ (grid().getFunctionButton (127).getBounds(), juce::Rectangle<int> (71, 1263, 70, 27));
}

//==============================================================================
TEST_F (FuncPageTest, AFunctionChosenInTheEditorReachesTheSurfaceOnTheNextTick)
{
    preferSourceAssets();
    z9test::SimulatedSurface unit (ports, productZ9M);
    showPage();
    // The test drives the sync timer by hand, so it must exist.
    ASSERT_NE (theSyncTimer, nullptr);

    // the user chooses Cubase for slot 1 on the function page ...
    page->getInnerTabs().setCurrentTabIndex (0);
    auto& chooser = funcPage().getDawChooser();
    int cubaseItem = -1;

    // Finds Cubase by its caption's ending rather than by position.
    for (int i = 0; i < chooser.getNumItems(); ++i)
        if (chooser.getItemText (i).endsWith (") Cubase"))
            cubaseItem = i;

    ASSERT_GE (cubaseItem, 0);
    chooser.setSelectedItemIndex (cubaseItem, juce::sendNotificationSync);
    ASSERT_EQ (slotDawIds[0], cubase);

    // ... which goes out with the next tick
    theSyncTimer->timerCallback();
    EXPECT_EQ (unit.getImageDawId (0), cubase);
    unit.clearRecords();

    // then selects knob 118 and clicks a function
    knob (118).triggerClick();
    ASSERT_TRUE (z9test::waitUntil ([&] { return currentButton == &knob (118); }));
    const auto code = freeFunctionCode (cubase);
    auto* f = functionButtonOf (code);
    ASSERT_NE (f, nullptr);
    f->triggerClick();
    // The click is asynchronous, so the test waits for the assignment to mark slot 0 dirty before
    // ticking.
    ASSERT_TRUE (z9test::waitUntil ([] { return slotDirty[0]; }));

    theSyncTimer->timerCallback();
    // The tick sends the dirty slot and clears its flag.
    EXPECT_FALSE (slotDirty[0]);

    const auto image = unit.getImage (0);
    ASSERT_EQ ((int) image.getSize(), wireImageSize);

    for (int id : { 118, 199, 215, 231, 247 })
    {
        // Each bank copy's record holds the code in byte 2 and the expected values in bytes 1 and
        // 3, and its wire form equals the bytes the surface received at that row.
        const auto row = controlRowOf (id);
        const auto* record = deviceImage[0][0][row];
        EXPECT_EQ (record[1], 0x90) << id;
        EXPECT_EQ (record[2], code) << id;
        EXPECT_EQ (record[3], 0x7F) << id;

        juce::uint8 wire[wireRecordSize];
        makeWireRecord (record, wire);
        EXPECT_EQ (juce::MemoryBlock (wire, wireRecordSize),
                   juce::MemoryBlock (static_cast<const char*> (image.getData()) + row * wireRecordSize, wireRecordSize)) << id;
    }

    snapshot (*page);
}
