/*
 * Tests the store-editing functions: assigning functions, hotkeys and MIDI or HUI messages to
 * controls, naming them, linking columns, choosing slot DAWs and colours, and compiling a slot
 * image. Every edit reads and writes the fixture's ValueTree through a MappingStore. The edits
 * also keep shared globals in step with the tree: slotDawIds, slotDirty, currentSlotIndex,
 * slotFingerprints, slotColourTable and currentProductId, and most tests check those as well. A
 * case must call runDaw before it edits, because the fixture's profiles start empty and only
 * runDaw gives a slot a DAW and fills that DAW's profile with controls. The tests also check that
 * each refused edit leaves the tree unchanged and marks no slot dirty.
 */
#include "core/sync/StoreEdits.h"
#include "core/sync/CompiledSlots.h"
#include "core/link/DeviceImage.h"
#include "core/sync/ProcessState.h"
#include "core/model/BuiltInProfiles.h"
#include "core/model/KeyTables.h"
#include "core/model/Products.h"
#include "tests/support/CoreFixture.h"
#include <functional>

using namespace NsZ9m;

namespace
{
    /** A store of three models with every slot's 18 profiles, of which only
        the profiles the case uses hold their 252 controls: as much of the
        store as the edits reach. */
    class StoreEditsTest : public z9test::CoreFixture
    {
    protected:
        void SetUp() override
        {
            CoreFixture::SetUp();
            // The store's current property selects a model by id. Setting it to 2 makes the edits
            // read the second child, as the removal test shows.
            tree.setProperty (Ids::current, 1, nullptr);

            for (int m = 1; m <= 3; ++m)
            {
                juce::ValueTree model (Ids::model);
                model.setProperty (Ids::id, m, nullptr);
                // A model's current property is the selected slot index, counted from 0. The
                // marking test sets it to 2 and expects slotDirty[2].
                model.setProperty (Ids::current, 0, nullptr);

                for (int s = 0; s < numSlots; ++s)
                {
                    juce::ValueTree slot (Ids::slot);
                    // A slot's current property is the id of the DAW it runs, and 0 means none.
                    // chooseSlotDaw refuses 0, and removeCurrentSlotDaw writes 0 back.
                    slot.setProperty (Ids::current, 0, nullptr);

                    // Each slot gets one empty mode per DAW, in DAW order, so DAW d's profile is
                    // child d - 1. The profiles stay empty until runDaw fills the one a case uses.
                    for (int d = 1; d <= numDaws; ++d)
                        slot.appendChild (juce::ValueTree (Ids::mode), nullptr);

                    model.appendChild (slot, nullptr);
                }

                tree.appendChild (model, nullptr);
            }
        }

        /** Slot number n of every model runs DAW d, whose profile gets its controls. */
        void runDaw (int slotNumber, int daw)
        {
            // slotDawIds is indexed by slot index while slotNumber counts from 1. For example,
            // runDaw (2, cubase) writes slotDawIds[1] = 2 and sets child 1 of every model to run
            // DAW 2.
            slotDawIds[slotNumber - 1] = daw;

            for (auto model : tree)
            {
                auto slot = model.getChild (slotNumber - 1);
                slot.setProperty (Ids::current, daw, nullptr);
                auto mode = slot.getChild (daw - 1);

                // Only an empty profile is filled, so calling runDaw again for the same DAW keeps
                // earlier edits. The link test clears the profile first to get fresh controls.
                // Each control starts as "nil" and is named "own <id>", so a test can see which
                // node an edit touched or swapped.
                if (mode.getNumChildren() == 0)
                    for (int id = 1; id <= numControls; ++id)
                    {
                        juce::ValueTree ctl (Ids::ctl);
                        ctl.setProperty (Ids::id, id, nullptr);
                        ctl.setProperty (Ids::valueType, "nil", nullptr);
                        ctl.setProperty (Ids::name, "own " + juce::String (id), nullptr);
                        mode.appendChild (ctl, nullptr);
                    }
            }
        }

        // Reads through the store's current model, that model's current slot and the profile of
        // the DAW the slot runs, so the result depends on all three current properties.
        juce::ValueTree ctl (int id)    { return store.getControlOfCurrentSlot (id); }
        juce::String nameOf (int id)    { return ctl (id).getProperty (Ids::name).toString(); }
        juce::String kindOf (int id)    { return ctl (id).getProperty (Ids::valueType).toString(); }

        // Covers the three slot indices, one dirty flag each, which is every flag an edit in these
        // tests can set.
        bool anyDirty() const   { return slotDirty[0] || slotDirty[1] || slotDirty[2]; }

        // tree is declared before store because store is built from it, and members are
        // initialised in the order they are declared.
        juce::ValueTree tree { Ids::store };
        MappingStore store { tree };
    };

    // The DAW id that most cases give a slot as an ordinary, non-HUI DAW. Its profile is mode
    // child 1.
    constexpr int cubase = 2;
}

//==============================================================================
TEST_F (StoreEditsTest, AFunctionOnAKnobGoesToTheSameKnobInEveryBank)
{
    runDaw (1, cubase);
    // The expected name is the trimmed label that getAssignedFunctionLabel gives for this DAW and
    // function 5. It must not be empty, or the name comparisons below would prove nothing.
    const auto label = getAssignedFunctionLabel (cubase, 9, 5).trim();
    ASSERT_TRUE (label.isNotEmpty());

    // Control 118 is a knob. Its bank copies are 199 = 118 + 81, then 215, 231 and 247 in steps of
    // 16.
    ASSERT_TRUE (assignFunction (store, 118, 5));

    // Every copy must carry the same function fields while keeping its own id.
    for (int id : { 118, 199, 215, 231, 247 })
    {
        const auto node = ctl (id);
        EXPECT_EQ (node[Ids::valueType].toString(), "func") << id;
        EXPECT_EQ ((int) node[Ids::value], 5) << id;
        EXPECT_EQ ((int) node[Ids::msgValue], 5) << id;
        EXPECT_EQ (node[Ids::type].toString(), "note") << id;
        EXPECT_EQ ((int) node[Ids::chan], 0) << id;
        EXPECT_EQ ((int) node[Ids::diyNameQ], 0) << id;
        EXPECT_EQ (node[Ids::name].toString(), label) << id;
        EXPECT_EQ ((int) node[Ids::id], id);
    }

    // 117 and its first copy 198 stay as they were, so the edit reaches only 118's copies and not
    // their neighbours.
    EXPECT_EQ (kindOf (117), "nil");
    EXPECT_EQ (kindOf (198), "nil");
    // Only slot index 0, the one the current model selects, is marked dirty.
    EXPECT_TRUE (slotDirty[0]);
    EXPECT_FALSE (slotDirty[1] || slotDirty[2]);
}

TEST_F (StoreEditsTest, BankCopiesOfButtonsAndNoneForOtherControls)
{
    // The copies of 116 to 123 start 81 higher and step by 16, for example 123 gives 204, 220, 236
    // and 252. 190 has three copies, starting 16 higher.
    EXPECT_EQ (getBankCopies (116), (juce::Array<int> { 197, 213, 229, 245 }));
    EXPECT_EQ (getBankCopies (123), (juce::Array<int> { 204, 220, 236, 252 }));
    EXPECT_EQ (getBankCopies (190), (juce::Array<int> { 206, 222, 238 }));
    // Controls 20 and 124 have no copies, and 124 lies just past the 116 to 123 range.
    EXPECT_TRUE (getBankCopies (20).isEmpty());
    EXPECT_TRUE (getBankCopies (124).isEmpty());

    runDaw (1, cubase);
    // Because 20 has no copies, the assignment stays on 20 alone, and 36, which is 16 higher,
    // keeps "nil".
    ASSERT_TRUE (assignFunction (store, 20, 7));
    EXPECT_EQ (kindOf (20), "func");
    EXPECT_EQ (kindOf (36), "nil");
}

TEST_F (StoreEditsTest, AFunctionOnALinkedControlGoesToItsColumnsSource)
{
    runDaw (1, cubase);
    // A lockBy of 5 puts 21 into the column whose source is name button 5.
    ctl (21).setProperty (Ids::lockBy, 5, nullptr);

    // The edit is written to the source, not to the control that was edited, and getEditedControl
    // reports that source.
    ASSERT_TRUE (assignFunction (store, 21, 5));
    EXPECT_EQ (kindOf (5), "func");
    EXPECT_EQ (kindOf (21), "nil");
    EXPECT_EQ (getEditedControl (store, 21), 5);

    // a lockBy that names no name button is no column
    ctl (22).setProperty (Ids::lockBy, 300, nullptr);
    EXPECT_EQ (getEditedControl (store, 22), 22);
}

TEST_F (StoreEditsTest, ALinkJoinsOnlyNameButtonsForTheEditsAndTheImageAlike)
{
    // untouched: the node that the edit must leave alone (0: none)
    struct Case { int control, lockBy, source; bool linked; int untouched; };
    // Each case sets lockBy on a control and gives the control the edit must land on, whether
    // getColumnLink reports the link, and a node that must stay the same. Only a lockBy that names
    // a name button links anything, and only when the control itself can be linked. So 5 and 80
    // link, but 0, -1, 81, 118 and 300 do not, and a knob linked to 5 does not either.
    const Case cases[] = {
        { 21, 5, 5, true, 21 },     // a linked column's member: its source
        { 5, 5, 5, true, 0 },       // the source itself
        { 5, 80, 80, true, 5 },
        { 5, 0, 5, false, 0 },      // the cases below link nothing
        { 5, 118, 5, false, 118 },  // a knob is no name button
        { 5, 81, 5, false, 81 },
        { 5, 300, 5, false, 0 },
        { 5, -1, 5, false, 0 },
        { 118, 5, 118, false, 5 },  // nor is a knob linked to one
    };

    // The three colours passed to compileSlotImage. They are the same in both image tests.
    const int colours[3] { 1, 0, 0 };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + " lockBy " + juce::String (c.lockBy));
        // Empties DAW cubase's profile in slot index 0 of the first model, so runDaw refills it.
        // Each case then starts from fresh "nil" controls, without the previous case's lockBy or
        // function.
        tree.getChild (0).getChild (0).getChild (cubase - 1).removeAllChildren (nullptr);
        runDaw (1, cubase);
        ctl (c.control).setProperty (Ids::lockBy, c.lockBy, nullptr);

        EXPECT_EQ (getEditedControl (store, c.control), c.source);
        // getColumnLink returns the lockBy value only when the link holds, and 0 otherwise.
        EXPECT_EQ (getColumnLink (store, c.control), c.linked ? c.lockBy : 0);

        // the edit goes into the source's node only ...
        const auto untouched = ctl (c.untouched).createCopy();
        ASSERT_TRUE (assignFunction (store, c.control, 5));
        EXPECT_EQ (kindOf (c.source), "func");
        EXPECT_TRUE (ctl (c.untouched).isEquivalentTo (untouched));

        // ... and the image sends it on the control's row
        ControlRecordBytes image[numControls] {};
        std::vector<juce::uint8> wire ((size_t) wireImageSize);
        // Compiles the slot into image rows and wire bytes. The image is checked at the control's
        // own row, even when the edit went to another node.
        compileSlotImage (store, 1, 0, colours, image, wire.data(), nullptr);
        const auto* row = image[controlRowOf (c.control)];
        // Bytes 1 and 2 must be the same in every case. This shows the image resolves a linked
        // control through the same source rule as the edit.
        EXPECT_EQ (row[1], 0x90);
        EXPECT_EQ (row[2], 5);
    }
}

TEST_F (StoreEditsTest, NoFunctionWithoutADawOnAReservedHuiKeyOrOutsideTheTable)
{
    runDaw (1, cubase);
    // Both the global and the tree's slot must lose the DAW for the slot to count as running none.
    slotDawIds[0] = 0;
    tree.getChild (0).getChild (0).setProperty (Ids::current, 0, nullptr);
    EXPECT_FALSE (assignFunction (store, 5, 5));

    runDaw (1, huiDawId);

    // Every reserved HUI control refuses a function.
    for (int id : huiReservedControls())
        EXPECT_FALSE (assignFunction (store, id, 4)) << id;

    // Functions 128 and -1 are refused, and so is control 253, which is past the 252 controls.
    EXPECT_FALSE (assignFunction (store, 5, 128));
    EXPECT_FALSE (assignFunction (store, 5, -1));
    EXPECT_FALSE (assignFunction (store, 253, 4));
    // None of these refusals may mark a slot dirty.
    EXPECT_FALSE (anyDirty());

    // the HUI DAW labels a button's function from its own table
    ASSERT_TRUE (assignFunction (store, 5, 1));
    // Under the HUI DAW the name comes from huiButtonLabels, indexed by the function number.
    EXPECT_EQ (nameOf (5), huiButtonLabels()[1].trim());
}

TEST_F (StoreEditsTest, WithoutADawNoEditOfAnAssignmentLandsInTheProfileTheSlotReadsThrough)
{
    runDaw (1, 1);    // Bitwig's profile, through which a slot without a DAW reads
    ctl (21).setProperty (Ids::lockBy, 5, nullptr);
    // Marks 118 as a function in DAW 1's profile, so the read check at the end has a value to find
    // through that profile.
    ctl (118).setProperty (Ids::valueType, "func", nullptr);
    slotDawIds[0] = 0;
    tree.getChild (0).getChild (0).setProperty (Ids::current, 0, nullptr);
    // With the DAW cleared in both the global and the tree, the store must report that no
    // assignment can be edited.
    ASSERT_FALSE (canEditAssignments (store));
    // A copy of the whole tree, so a single comparison proves that no edit below touched any node.
    const auto before = tree.createCopy();

    // Each edit reports success through its own field (marked, edited or done), so each one is
    // wrapped into a bool.
    struct Edit { const char* what; std::function<bool()> done; };
    const Edit edits[] = {
        { "function",    [&] { return assignFunction (store, 5, 3); } },
        { "hotkey",      [&] { return assignHotkey (store, 21, {}); } },
        { "hotkey name", [&] { return setHotkeyName (store, 5, "Mine").marked; } },
        { "MIDI choice", [&] { return chooseOnMidiPage (store, 118, MidiPageChooser::kind, MidiPageSelection { 1, 0, 0 }).edited; } },
        { "MIDI name",   [&] { return setMidiPageName (store, 5, "Mine", MidiPageSelection { 1, 0, 0 }).marked; } },
        { "clear",       [&] { return clearAssignment (store, 118); } },
        { "swap",        [&] { return swapAssignments (store, 5, 6); } },
        { "lock",        [&] { return toggleColumnLock (store, 21).done; } },
    };

    for (auto& e : edits)
        EXPECT_FALSE (e.done()) << e.what;

    EXPECT_TRUE (tree.isEquivalentTo (before));
    EXPECT_FALSE (anyDirty());

    // reading goes on through that profile
    EXPECT_EQ (getEditedControl (store, 21), 5);
    EXPECT_EQ (kindOf (118), "func");
}

//==============================================================================
TEST_F (StoreEditsTest, KeyDescriptionsBecomeStoreValuesAndUnsendableKeysAreKnown)
{
    // Each case gives a description, the key code and key name it should produce, and whether
    // canSendKeyDescription accepts it. -1 means the key is not known, and an empty description
    // gives key 0.
    struct Case { const char* description; int key; const char* keyName; bool sendable; };
    const Case cases[] = {
        { "ctrl + A",          0x04, "A",     true },
        { "shift + F5",        0x3E, "F5",    true },
        { "ctrl + shift + 7",  0x24, "7",     true },
        { "return",            0x28, "Enter", true },
        { "numpad 1",          0x59, "Num1",  true },
        { "",                  0,    "",      true },
        { "shift + !",         -1,   "",      false },   // a shifted digit, as Linux reports it
        { "shift + #",         -1,   "",      false },
        { "a",                 -1,   "",      false },   // case counts
    };

    for (auto& c : cases)
    {
        // The modifier flags come from the arguments, not from the text. That is why "shift + F5"
        // still produces no shift here. The three flags are, in order, ctrl, shift and alt, as the
        // hotkey test's combinations show.
        const auto combo = makeHotkeyCombination (c.description, true, false, true);
        EXPECT_EQ (combo.key, c.key) << c.description;
        EXPECT_EQ (combo.keyName, c.keyName) << c.description;
        EXPECT_TRUE (combo.ctrl && combo.alt && ! combo.shift && ! combo.cmd);
        EXPECT_EQ (canSendKeyDescription (c.description), c.sendable) << c.description;
    }
}

TEST_F (StoreEditsTest, AHotkeyWritesAllThreeCombinationsAndClearsOnlyAnAutomaticName)
{
    runDaw (1, cubase);
    const std::array<HotkeyCombination, 3> combos { makeHotkeyCombination ("ctrl + A", true, false, false),
                                                    makeHotkeyCombination ("shift + F5", false, true, false),
                                                    HotkeyCombination() };
    // cmd and key3 are set beforehand, so the test shows that all three combinations are
    // overwritten. The empty third combination clears both.
    ctl (7).setProperty (Ids::cmd, true, nullptr);
    ctl (7).setProperty (Ids::key3, 9, nullptr);

    ASSERT_TRUE (assignHotkey (store, 7, combos));
    const auto n = ctl (7);
    EXPECT_EQ (n[Ids::valueType].toString(), "hotkey");
    EXPECT_TRUE ((bool) n[Ids::ctrl]);
    EXPECT_FALSE ((bool) n[Ids::shift] || (bool) n[Ids::alt] || (bool) n[Ids::cmd]);
    EXPECT_EQ ((int) n[Ids::key], 4);
    EXPECT_EQ (n[Ids::keyName].toString(), "A");
    EXPECT_TRUE ((bool) n[Ids::shift2]);
    EXPECT_EQ ((int) n[Ids::key2], 0x3E);
    EXPECT_EQ (n[Ids::keyName2].toString(), "F5");
    EXPECT_EQ ((int) n[Ids::key3], 0);
    EXPECT_EQ (n[Ids::keyName3].toString(), "");
    EXPECT_FALSE ((bool) n[Ids::ctrl3] || (bool) n[Ids::shift3] || (bool) n[Ids::alt3] || (bool) n[Ids::cmd3]);
    // The old name is cleared because the control carries no diyNameQ, so its name was automatic.
    EXPECT_EQ (nameOf (7), "");
    EXPECT_TRUE (slotDirty[0]);

    // a typed name stays
    ctl (8).setProperty (Ids::diyNameQ, 1, nullptr);
    ASSERT_TRUE (assignHotkey (store, 8, combos));
    EXPECT_EQ (nameOf (8), "own 8");

    // a linked control writes its column's source
    ctl (21).setProperty (Ids::lockBy, 5, nullptr);
    // Like a function, a hotkey on a linked control is written to the column's source, and 21
    // stays "nil".
    ASSERT_TRUE (assignHotkey (store, 21, combos));
    EXPECT_EQ (kindOf (5), "hotkey");
    EXPECT_EQ (kindOf (21), "nil");
}

TEST_F (StoreEditsTest, AReservedHuiKeyGetsNoHotkeyAndNoName)
{
    runDaw (1, huiDawId);
    // Control 11 is reserved under the HUI DAW. Neither the hotkey nor the name reaches it, and no
    // slot is marked.
    EXPECT_FALSE (assignHotkey (store, 11, {}));
    EXPECT_FALSE (setHotkeyName (store, 11, "Mine").marked);
    EXPECT_EQ (kindOf (11), "nil");
    EXPECT_FALSE (anyDirty());
}

TEST_F (StoreEditsTest, ANameKeepsSixteenCharactersAndRefusesCharactersAbove126)
{
    runDaw (1, cubase);

    // A 20-character name is cut to its first 16 characters. Naming also turns the control into a
    // hotkey and sets diyNameQ to 1.
    auto edit = setHotkeyName (store, 3, "Twenty characters!!!");
    EXPECT_TRUE (edit.written);
    EXPECT_EQ (nameOf (3), "Twenty character");
    EXPECT_EQ (kindOf (3), "hotkey");
    EXPECT_EQ ((int) ctl (3)[Ids::diyNameQ], 1);
    EXPECT_TRUE (slotDirty[0]);

    // spaces only: stored, but not taken as a typed name
    edit = setHotkeyName (store, 4, "   ");
    EXPECT_TRUE (edit.written);
    EXPECT_EQ (nameOf (4), "   ");
    EXPECT_FALSE (ctl (4).hasProperty (Ids::diyNameQ));

    // above 126: not stored, but the slot is still marked
    slotDirty[0] = false;
    // A character above 126 stops the whole write: the old name and kind remain. The slot is still
    // marked dirty, as edit.marked reports.
    edit = setHotkeyName (store, 6, juce::String::fromUTF8 ("Caf\xc3\xa9"));
    EXPECT_FALSE (edit.written);
    EXPECT_TRUE (edit.marked);
    EXPECT_EQ (nameOf (6), "own 6");
    EXPECT_EQ (kindOf (6), "nil");
    EXPECT_TRUE (slotDirty[0]);
    // Character 126 is the highest one accepted.
    EXPECT_TRUE (setHotkeyName (store, 6, "~").written);   // 126 itself is fine
}

TEST_F (StoreEditsTest, ANameEditSaysWhichAssignmentItReplaced)
{
    runDaw (1, cubase);
    // Gives control 9 a function first, so the name edit has a different kind to replace.
    ASSERT_TRUE (assignFunction (store, 9, 5));

    auto edit = setHotkeyName (store, 9, "Mine");
    // Naming a function control turns it into a hotkey, and the edit reports Func as the kind it
    // replaced.
    EXPECT_TRUE (edit.kindChanged);
    EXPECT_EQ (edit.previousKind, ValueTypeKind (ValueTypeKind::Func));
    EXPECT_EQ (kindOf (9), "hotkey");

    // renaming a hotkey changes no kind
    edit = setHotkeyName (store, 9, "Again");
    EXPECT_FALSE (edit.kindChanged);

    // a mouse wheel keeps its kind
    ctl (10).setProperty (Ids::valueType, "mouse", nullptr);
    ctl (10).setProperty (Ids::keyName, "wheel up", nullptr);
    edit = setHotkeyName (store, 10, "Scroll");
    EXPECT_FALSE (edit.kindChanged);
    EXPECT_EQ (kindOf (10), "mouse");
    EXPECT_EQ (nameOf (10), "Scroll");
}

//==============================================================================
TEST_F (StoreEditsTest, ChoosingADawGivesItToTheSlotOfEveryModelOnce)
{
    runDaw (2, cubase);
    // Selects slot index 1 in both the global and the first model, because chooseSlotDaw reads the
    // current slot.
    currentSlotIndex = 1;
    tree.getChild (0).setProperty (Ids::current, 1, nullptr);

    // The DAW goes to slot index 1 of all three models. Slot index 0 stays without one, and only
    // slotDirty[1] is set.
    ASSERT_TRUE (chooseSlotDaw (store, huiDawId));
    EXPECT_EQ (slotDawIds[1], huiDawId);

    for (auto model : tree)
        EXPECT_EQ ((int) model.getChild (1).getProperty (Ids::current), huiDawId);

    EXPECT_EQ ((int) tree.getChild (0).getChild (0).getProperty (Ids::current), 0);
    EXPECT_TRUE (slotDirty[1]);
    EXPECT_FALSE (slotDirty[0] || slotDirty[2]);

    // the DAW the slot runs already, or none at all, changes nothing
    slotDirty[1] = false;
    // Choosing the DAW the slot already runs, 0 or 19 returns false and changes nothing.
    EXPECT_FALSE (chooseSlotDaw (store, huiDawId));
    EXPECT_FALSE (chooseSlotDaw (store, 0));
    EXPECT_FALSE (chooseSlotDaw (store, 19));
    EXPECT_FALSE (anyDirty());
    EXPECT_EQ (slotDawIds[1], huiDawId);
}

TEST_F (StoreEditsTest, RemovingADawClearsTheSlotItsFingerprintAndItsDirtyFlag)
{
    runDaw (1, cubase);
    // A fingerprint and a dirty flag are set beforehand, so the test can see that removing the DAW
    // resets both for slot index 0.
    slotFingerprints[0][0] = 1234;
    slotDirty[0] = true;

    EXPECT_EQ (removeCurrentSlotDaw (store), 0);
    EXPECT_EQ ((int) tree.getChild (0).getChild (0).getProperty (Ids::current), 0);
    EXPECT_EQ (slotFingerprints[0][0], 0);
    EXPECT_EQ (slotDawIds[0], 0);
    EXPECT_FALSE (slotDirty[0]);

    // an X model keeps the DAW that slotDawIds names
    runDaw (1, cubase);
    // With this product id and the second model current, the tree's DAW is removed but slotDawIds
    // keeps cubase.
    currentProductId = 2056;
    tree.setProperty (Ids::current, 2, nullptr);
    EXPECT_EQ (removeCurrentSlotDaw (store), 0);
    EXPECT_EQ (slotDawIds[0], cubase);

    // When the current model's selected slot index is 7, removal returns -1.
    tree.getChild (1).setProperty (Ids::current, 7, nullptr);
    EXPECT_EQ (removeCurrentSlotDaw (store), -1);
}

TEST_F (StoreEditsTest, ClearingAndSwappingRespectLinkedColumnsAndReservedKeys)
{
    runDaw (1, cubase);
    // Gives 5 a function and then links 21 to it, so clearing 21 has something to clear on the
    // source.
    ASSERT_TRUE (assignFunction (store, 5, 5));
    ctl (21).setProperty (Ids::lockBy, 5, nullptr);

    // clearing a linked control clears its source
    ASSERT_TRUE (clearAssignment (store, 21));
    // A cleared control holds "null", which is different from the "nil" that runDaw writes.
    EXPECT_EQ (kindOf (5), "null");
    EXPECT_TRUE (slotDirty[0]);

    slotDirty[0] = false;
    // A swap that involves a linked control, or a swap of a control with itself, is refused
    // without marking a slot.
    EXPECT_FALSE (swapAssignments (store, 21, 6));
    EXPECT_FALSE (swapAssignments (store, 6, 6));
    EXPECT_FALSE (anyDirty());

    // A swap exchanges the controls' contents but each node keeps its own id: 6 now carries the
    // name "own 7" and still has id 6.
    ASSERT_TRUE (swapAssignments (store, 6, 7));
    EXPECT_EQ (nameOf (6), "own 7");
    EXPECT_EQ ((int) ctl (6)[Ids::id], 6);
    EXPECT_TRUE (slotDirty[0]);

    runDaw (1, huiDawId);
    slotDirty[0] = false;
    // Under the HUI DAW, clearing reserved control 2 or swapping 12 with 13 is refused. Clearing
    // 18 is refused too once 18 is linked to 2.
    EXPECT_FALSE (clearAssignment (store, 2));
    EXPECT_FALSE (swapAssignments (store, 12, 13));
    ctl (18).setProperty (Ids::lockBy, 2, nullptr);
    EXPECT_FALSE (clearAssignment (store, 18));
    EXPECT_FALSE (anyDirty());
}

TEST_F (StoreEditsTest, LockLinksTheColumnWithoutTheReservedKeysAndUnlockFreesIt)
{
    runDaw (1, huiDawId);

    // Column 27 adds members 16 apart: 43, 59 and 75. Control 81 has no lockable members.
    EXPECT_EQ (getLockableColumnMembers (store, 27), (juce::Array<int> { 43, 59, 75 }));
    EXPECT_TRUE (getLockableColumnMembers (store, 81).isEmpty());
    // Locking is refused on reserved control 11 and on 116.
    EXPECT_FALSE (toggleColumnLock (store, 11).done);
    EXPECT_FALSE (toggleColumnLock (store, 116).done);
    EXPECT_FALSE (anyDirty());

    // The first toggle links the column. Every member gets lockBy 27, while reserved control 11 is
    // left with 0.
    auto change = toggleColumnLock (store, 27);
    EXPECT_TRUE (change.done && ! change.wasLinked);
    EXPECT_EQ (change.newLock, 27);

    for (int id : { 27, 43, 59, 75 })
        EXPECT_EQ (getLockBy (store, id), 27) << id;

    EXPECT_EQ (getLockBy (store, 11), 0);
    EXPECT_TRUE (slotDirty[0]);

    // Toggling any member, here 59, unlinks the whole column and sets every lockBy back to 0.
    change = toggleColumnLock (store, 59);
    EXPECT_TRUE (change.wasLinked);
    EXPECT_EQ (change.newLock, 0);

    for (int id : { 27, 43, 59, 75 })
        EXPECT_EQ (getLockBy (store, id), 0) << id;
}

TEST_F (StoreEditsTest, SlotsAndSlotColours)
{
    runDaw (2, cubase);
    // selectSlot sets both the global currentSlotIndex and the first model's current property. An
    // index of 3 is ignored.
    selectSlot (store, 1);
    EXPECT_EQ (currentSlotIndex, 1);
    EXPECT_EQ ((int) tree.getChild (0).getProperty (Ids::current), 1);

    selectSlot (store, 3);
    EXPECT_EQ (currentSlotIndex, 1);

    // slot index 1's own bit stays; another one toggles and marks a slot running a DAW
    EXPECT_EQ (toggleSlotColour (store, 1), -1);
    // Toggling bit 2 of slot index 1 sets slotColourTable[1][2] to 1 and writes daw3 on that slot.
    // The slot is marked dirty because it runs a DAW.
    EXPECT_EQ (toggleSlotColour (store, 2), 1);
    EXPECT_EQ (slotColourTable[1][2], 1);
    EXPECT_EQ ((int) tree.getChild (0).getChild (1).getProperty (Ids::daw3), 1);
    EXPECT_TRUE (slotDirty[1]);

    slotDirty[1] = false;
    selectSlot (store, 2);
    // Slot index 2 runs no DAW, so the toggle still returns 1 but marks nothing. Bit 3 is out of
    // range and returns -1.
    EXPECT_EQ (toggleSlotColour (store, 0), 1);
    EXPECT_FALSE (anyDirty());   // slot index 2 runs no DAW
    EXPECT_EQ (toggleSlotColour (store, 3), -1);
}

TEST_F (StoreEditsTest, ResetToDefaultsKeepsTheSlotsDawsAndMarksTheSlotsThatRunOne)
{
    runDaw (1, cubase);
    runDaw (3, huiDawId);
    // A separate store, unrelated to the fixture tree, so the DAWs it keeps after the reset must
    // come from the global slotDawIds.
    MappingStore full;
    resetStoreToDefaults (full);

    for (int m = 1; m <= numProducts; ++m)
    {
        // getSlot takes the slot number counted from 1 and then the model. Every model of every
        // product gets slot 1's and slot 3's DAWs back.
        EXPECT_EQ ((int) full.getSlot (1, m).getProperty (Ids::current), cubase);
        EXPECT_EQ ((int) full.getSlot (2, m).getProperty (Ids::current), 0);
        EXPECT_EQ ((int) full.getSlot (3, m).getProperty (Ids::current), huiDawId);
    }

    // Only slot indices 0 and 2, which run a DAW, are marked dirty.
    EXPECT_TRUE (slotDirty[0] && slotDirty[2]);
    EXPECT_FALSE (slotDirty[1]);
}

TEST_F (StoreEditsTest, MarkingIgnoresSlotIndicesOutsideTheThree)
{
    // Indices -1 and 3 are outside the three slots, so no flag changes.
    markSlotDirty (-1);
    markSlotDirty (3);
    EXPECT_FALSE (anyDirty());

    // markCurrentSlotDirty finds the slot through the current model's current property, so setting
    // it to 2 marks slotDirty[2].
    tree.getChild (0).setProperty (Ids::current, 2, nullptr);
    markCurrentSlotDirty (store);
    EXPECT_TRUE (slotDirty[2]);
}

//==============================================================================
namespace
{
    using Sel = MidiPageSelection;
    constexpr auto kindChooser = MidiPageChooser::kind;
    constexpr auto channelChooser = MidiPageChooser::channel;
    constexpr auto valueChooser = MidiPageChooser::value;

    /** The function of the HUI button table at this address. */
    int huiFunctionAt (int zone, int port)
    {
        // A linear search of the HUI address table. The function number is the row index, and -1
        // means no row holds this zone and port.
        for (int i = 0; i < huiFunctionTableSize; ++i)
            if (huiAddressTable()[i].zone == zone && huiAddressTable()[i].port == port)
                return i;

        return -1;
    }
}

TEST_F (StoreEditsTest, TheMidiPagesValueNamesAndPorts)
{
    // For kind 0 the value is a note name. Names without a sharp get a leading space, so " C4" and
    // "C#4" are the same width.
    EXPECT_EQ (midiValueName (0, 0), " C-1");
    EXPECT_EQ (midiValueName (0, 60), " C4");
    EXPECT_EQ (midiValueName (0, 61), "C#4");
    EXPECT_EQ (midiValueName (0, 127), " G9");
    EXPECT_EQ (midiValueName (1, 0), "Bank MSB*(GS)");
    // A controller number without a name shows "--". Kinds 2 to 4 show "---" whatever the value.
    EXPECT_EQ (midiValueName (1, 3), "--");
    EXPECT_EQ (midiValueName (1, 19), "Gp Control #4");
    EXPECT_EQ (midiValueName (1, 79), "Sound Control #10");
    EXPECT_EQ (midiValueName (1, 83), "GP Control #8");
    EXPECT_EQ (midiValueName (1, 127), "Poly Mode On");

    for (int k = 2; k <= 4; ++k)
        EXPECT_EQ (midiValueName (k, 5), "---");

    int named = 0;

    for (int v = 0; v < 128; ++v)
    {
        named += midiValueName (1, v) != "--" ? 1 : 0;
        EXPECT_LE (midiValueName (1, v).length(), 39);
    }

    // Out of the 128 controller numbers, 73 show "--", which leaves 55 with names, each at most 39
    // characters long.
    EXPECT_EQ (named, 128 - 73);

    // labels beyond their tables are empty, not read
    for (auto [k, v] : { std::pair { -1, 0 }, { 5, 0 }, { 0, -1 }, { 0, 128 } })
        EXPECT_EQ (midiValueName (k, v), "") << k << " " << v;

    // huiPortIndexOf returns a port's position in the 11-entry list, for example 0x43 gives 5. A
    // port that is not in the list gives -1.
    EXPECT_EQ (huiPortList().size(), 11);
    EXPECT_EQ (huiPortIndexOf (0x00), 0);
    EXPECT_EQ (huiPortIndexOf (0x01), 1);
    EXPECT_EQ (huiPortIndexOf (0x43), 5);
    EXPECT_EQ (huiPortIndexOf (0x48), 10);
    EXPECT_EQ (huiPortIndexOf (-1), -1);
    EXPECT_EQ (huiPortIndexOf (0x02), -1);
}

TEST_F (StoreEditsTest, EachMidiKindWithItsChannelAndValue)
{
    runDaw (1, cubase);

    struct Case { int kind; const char* type; const char* shown; };
    // Each case gives the chooser's kind index, the type string it stores and the text shown once
    // channel index 4 and value 60 are chosen. Pitch shows the channel instead of the value.
    const Case cases[] = { { 0, "note", "Note 60" }, { 1, "cc", "CC 60" },
                           { 2, "program", "PC 60" }, { 3, "pitch", "PB 5" } };

    for (auto& c : cases)
    {
        // Each kind uses its own control, 20 to 23, so the cases do not overwrite each other.
        const auto id = 20 + c.kind;

        // a fresh control: no channel, the value chooser at the stored 0
        auto e = chooseOnMidiPage (store, id, kindChooser, Sel { c.kind, -1, 0 });
        ASSERT_TRUE (e.edited);
        EXPECT_TRUE (e.complete) << c.type;
        // A channel of -1 comes back as 0 in the selection, and the value chooser stays at the
        // stored 0.
        EXPECT_EQ (e.selection, (Sel { c.kind, 0, 0 })) << c.type;

        e = chooseOnMidiPage (store, id, channelChooser, Sel { c.kind, 4, 0 });
        EXPECT_TRUE (e.complete);
        slotDirty[0] = false;
        e = chooseOnMidiPage (store, id, valueChooser, Sel { c.kind, 4, 60 });
        EXPECT_TRUE (e.complete);
        EXPECT_TRUE (slotDirty[0]);

        const auto n = ctl (id);
        EXPECT_EQ (n[Ids::valueType].toString(), "midi") << c.type;
        EXPECT_EQ (n[Ids::type].toString(), c.type);
        // The selection counts channels from 0 and the store counts from 1, so channel index 4 is
        // stored as chan 5.
        EXPECT_EQ ((int) n[Ids::chan], 5) << c.type;
        EXPECT_EQ ((int) n[Ids::msgValue], 60) << c.type;
        EXPECT_EQ ((int) n[Ids::value], 60) << c.type;
        EXPECT_EQ (n[Ids::name].toString(), c.shown);
        EXPECT_EQ (getMidiAssignmentText (store, id), c.shown);
    }

    // another value renames an automatic name
    chooseOnMidiPage (store, 20, valueChooser, Sel { 0, 4, 61 });
    EXPECT_EQ (nameOf (20), "Note 61");
}

TEST_F (StoreEditsTest, TheFirstKindCompletesOnlyWithAValueChosen)
{
    runDaw (1, cubase);

    // "Note" on a control without a message: channel 1 and done at once
    auto e = chooseOnMidiPage (store, 30, kindChooser, Sel { 0, -1, 0 });
    // Note is the only kind that completes without a value. It stores chan 1 and no msgValue, and
    // is named "Note 0".
    EXPECT_TRUE (e.complete);
    EXPECT_EQ (e.selection.channel, 0);
    EXPECT_EQ (kindOf (30), "midi");
    EXPECT_EQ (ctl (30)[Ids::type].toString(), "note");
    EXPECT_EQ ((int) ctl (30)[Ids::chan], 1);
    EXPECT_FALSE (ctl (30).hasProperty (Ids::msgValue));
    EXPECT_EQ (nameOf (30), "Note 0");

    // without a value: the kind is kept, the assignment stays what it was
    e = chooseOnMidiPage (store, 31, kindChooser, Sel { 1, 2, -1 });
    EXPECT_FALSE (e.complete);
    EXPECT_EQ (ctl (31)[Ids::type].toString(), "cc");
    EXPECT_FALSE (ctl (31).hasProperty (Ids::chan));
    EXPECT_EQ (kindOf (31), "nil");
    EXPECT_EQ (nameOf (31), "own 31");
}

TEST_F (StoreEditsTest, AMidiMessageOnAKnobOrBankButtonGoesToEveryBankAndARotationWithIt)
{
    runDaw (1, cubase);

    chooseOnMidiPage (store, 118, kindChooser, Sel { 1, -1, 0 });
    // The fourth selection field sets the rotation: 1 stores rotate 2 on 118 and on all four
    // copies, and -1 later stores 0.
    chooseOnMidiPage (store, 118, MidiPageChooser::rotation, Sel { 1, 0, 0, 1 });

    for (int id : { 118, 199, 215, 231, 247 })
    {
        EXPECT_EQ (kindOf (id), "midi") << id;
        EXPECT_EQ (ctl (id)[Ids::type].toString(), "cc") << id;
        EXPECT_EQ ((int) ctl (id)[Ids::rotate], 2) << id;
        EXPECT_EQ ((int) ctl (id)[Ids::id], id);
    }

    chooseOnMidiPage (store, 118, MidiPageChooser::rotation, Sel { 1, 0, 0, -1 });
    EXPECT_EQ ((int) ctl (247)[Ids::rotate], 0);

    // Program on 190 reaches its three copies, 206, 222 and 238, while 174 and 117 stay "nil".
    chooseOnMidiPage (store, 190, kindChooser, Sel { 2, -1, 0 });

    for (int id : { 190, 206, 222, 238 })
        EXPECT_EQ (ctl (id)[Ids::type].toString(), "program") << id;

    EXPECT_EQ (kindOf (174), "nil");
    EXPECT_EQ (kindOf (117), "nil");
}

TEST_F (StoreEditsTest, ATypedNameStaysAndIsStoredOnlyWithACompleteMessage)
{
    runDaw (1, cubase);

    // incomplete choosers: nothing stored, the slot still marked
    auto n = setMidiPageName (store, 9, "Mine", Sel { 0, -1, 60 });
    EXPECT_FALSE (n.written);
    EXPECT_TRUE (n.marked && slotDirty[0]);
    EXPECT_EQ (nameOf (9), "own 9");

    // A complete message stores the name cut to 16 characters, together with the message itself.
    // Channel index 3 becomes chan 4.
    n = setMidiPageName (store, 9, "A name of twenty chars", Sel { 1, 3, 7 });
    EXPECT_TRUE (n.written);
    EXPECT_EQ (nameOf (9), "A name of twenty");
    EXPECT_EQ (kindOf (9), "midi");
    EXPECT_EQ (ctl (9)[Ids::type].toString(), "cc");
    EXPECT_EQ ((int) ctl (9)[Ids::chan], 4);
    EXPECT_EQ ((int) ctl (9)[Ids::msgValue], 7);
    EXPECT_EQ ((int) ctl (9)[Ids::diyNameQ], 1);

    // a typed name survives the next choice
    chooseOnMidiPage (store, 9, valueChooser, Sel { 1, 3, 8 });
    EXPECT_EQ (nameOf (9), "A name of twenty");

    // a character above 126 is refused
    n = setMidiPageName (store, 9, juce::String::fromUTF8 ("Na\xc3\xafve"), Sel { 1, 3, 8 });
    EXPECT_FALSE (n.written);
    EXPECT_EQ (nameOf (9), "A name of twenty");

    // an empty name gives the automatic one back
    setMidiPageName (store, 9, "", Sel { 1, 3, 8 });
    EXPECT_EQ ((int) ctl (9)[Ids::diyNameQ], 0);
    EXPECT_EQ (getMidiAssignmentText (store, 9), "CC 8");
}

TEST_F (StoreEditsTest, TheMidiPageEditsALinkedColumnsSource)
{
    runDaw (1, cubase);
    // Links the column whose source is 5. Its members include 21 and 37.
    toggleColumnLock (store, 5);
    const auto own = ctl (21).createCopy();

    chooseOnMidiPage (store, 21, kindChooser, Sel { 1, -1, 0 });
    chooseOnMidiPage (store, 21, valueChooser, Sel { 1, 0, 64 });
    setMidiPageName (store, 21, "Linked", Sel { 1, 0, 64 });

    EXPECT_EQ (kindOf (5), "midi");
    EXPECT_EQ ((int) ctl (5)[Ids::msgValue], 64);
    EXPECT_EQ (nameOf (5), "Linked");
    // Every MIDI edit made through 21 lands on 5, and 21's own node stays as it was.
    EXPECT_TRUE (ctl (21).isEquivalentTo (own));
    // Another member, 37, shows the source's name too.
    EXPECT_EQ (getMidiAssignmentText (store, 37), "Linked");
}

TEST_F (StoreEditsTest, HuiFadersKnobsAndButtonFunctions)
{
    runDaw (1, huiDawId);

    // a fader: "Volume 3" at once
    auto e = chooseOnMidiPage (store, 138, kindChooser, Sel { 2 });
    EXPECT_TRUE (e.complete);
    EXPECT_EQ ((int) ctl (138)[Ids::val1], 32);
    EXPECT_EQ ((int) ctl (138)[Ids::val2], 2);
    EXPECT_EQ ((int) ctl (138)[Ids::value], 2);
    EXPECT_EQ (nameOf (138), "Volume 3");
    EXPECT_EQ (kindOf (138), "hui");

    // a knob, and a function beyond its table writes nothing
    chooseOnMidiPage (store, 117, kindChooser, Sel { 1 });
    EXPECT_EQ ((int) ctl (117)[Ids::val1], 64);
    EXPECT_EQ (nameOf (117), "Pan 2");
    EXPECT_EQ (nameOf (198), "Pan 2");
    chooseOnMidiPage (store, 120, kindChooser, Sel { 8 });
    EXPECT_FALSE (ctl (120).hasProperty (Ids::val2));
    EXPECT_FALSE (ctl (120).hasProperty (Ids::value));

    // a button function selects its address, ports 0 and 1 included
    const auto stop = huiFunctionAt (0x0E, 0x43);
    e = chooseOnMidiPage (store, 20, kindChooser, Sel { stop, -1, -1 });
    EXPECT_EQ (e.selection, (Sel { stop, 0x0E, 5 }));
    EXPECT_TRUE (e.complete);
    EXPECT_EQ (e.nameText, "Stop");
    EXPECT_EQ (nameOf (20), "Stop");
    EXPECT_EQ ((int) ctl (20)[Ids::value], stop);

    // The test needs a function whose port is 0x01, to show that low ports resolve too. Its port
    // index is 1.
    const auto userB = huiFunctionAt (0x1D, 0x01);
    ASSERT_GT (userB, 0);
    e = chooseOnMidiPage (store, 21, kindChooser, Sel { userB });
    EXPECT_EQ (e.selection, (Sel { userB, 0x1D, 1 }));
    EXPECT_EQ ((int) ctl (21)[Ids::val2], 1);

    // zone then port naming a function
    e = chooseOnMidiPage (store, 22, channelChooser, Sel { -1, 0x0E, -1 });
    EXPECT_EQ (e.selection.kind, huiCustomFunction);
    EXPECT_FALSE (e.complete);
    // Once the port is chosen, the pair 0x0E with port index 5 resolves to the stop function and
    // completes.
    e = chooseOnMidiPage (store, 22, valueChooser, Sel { huiCustomFunction, 0x0E, 5 });
    EXPECT_EQ (e.selection.kind, stop);
    EXPECT_TRUE (e.complete);
    EXPECT_EQ (nameOf (22), "Stop");
    EXPECT_EQ (kindOf (22), "hui");

    // a pair of the user's own
    e = chooseOnMidiPage (store, 23, valueChooser, Sel { -1, 0x1D, huiPortIndexOf (0x47) });
    EXPECT_EQ (e.selection.kind, huiCustomFunction);
    EXPECT_EQ (e.nameText, "#1D47");
    EXPECT_EQ ((int) ctl (23)[Ids::value], huiCustomFunction);
    EXPECT_EQ (nameOf (23), "#1D47");
    EXPECT_EQ (getMidiAssignmentText (store, 23), "#1D47");

    // "(custom)" itself writes nothing
    slotDirty[0] = false;
    const auto fresh = ctl (24).createCopy();
    e = chooseOnMidiPage (store, 24, kindChooser, Sel { huiCustomFunction });
    EXPECT_FALSE (e.complete);
    EXPECT_TRUE (ctl (24).isEquivalentTo (fresh));
    EXPECT_FALSE (slotDirty[0]);

    // the blank function empties zone and port, and their handlers then find no port
    e = chooseOnMidiPage (store, 20, kindChooser, Sel { 0, 0x0E, 5 });
    EXPECT_TRUE (e.blankFunction && e.complete);
    EXPECT_EQ (e.selection, (Sel { 0, -1, -1 }));
    EXPECT_EQ ((int) ctl (20)[Ids::val1], -1);
    EXPECT_EQ ((int) ctl (20)[Ids::val2], -1);
    EXPECT_EQ ((int) ctl (20)[Ids::value], 0);
    // With zone -1, the channel and value choosers find no port. The kind becomes custom, while
    // val2 and value stay as the blank function left them.
    chooseOnMidiPage (store, 20, channelChooser, Sel { 0, -1, -1 });
    e = chooseOnMidiPage (store, 20, valueChooser, Sel { 0, -1, -1 });
    EXPECT_EQ (e.selection.kind, huiCustomFunction);
    EXPECT_EQ ((int) ctl (20)[Ids::val2], -1);
    EXPECT_EQ ((int) ctl (20)[Ids::value], 0);

    // the HUI DAW's own keys take nothing
    const auto reserved = ctl (12).createCopy();
    EXPECT_FALSE (chooseOnMidiPage (store, 12, kindChooser, Sel { stop }).edited);
    EXPECT_FALSE (setMidiPageName (store, 12, "Mine", Sel { 0 }).marked);
    EXPECT_TRUE (ctl (12).isEquivalentTo (reserved));
}

TEST_F (StoreEditsTest, AHuiPairOfTheUsersOwnReachesTheCompiledImage)
{
    runDaw (1, huiDawId);
    // Builds a custom pair on 23: zone 0x1D first, then port 0x47 through its list index.
    chooseOnMidiPage (store, 23, channelChooser, Sel { -1, 0x1D, -1 });
    chooseOnMidiPage (store, 23, valueChooser, Sel { huiCustomFunction, 0x1D, huiPortIndexOf (0x47) });
    chooseOnMidiPage (store, 138, kindChooser, Sel { 2 });

    ControlRecordBytes image[numControls] {};
    std::vector<juce::uint8> wire ((size_t) wireImageSize);
    const int colours[3] { 1, 0, 0 };
    compileSlotImage (store, 1, 0, colours, image, wire.data(), nullptr);

    // The button's row must carry the zone at byte 3 and the port at byte 5, so the pair reaches
    // the image exactly as chosen.
    const auto* button = image[controlRowOf (23)];
    EXPECT_EQ (button[1], 0xB0);
    EXPECT_EQ (button[2], 0x0F);
    EXPECT_EQ (button[3], 0x1D);
    EXPECT_EQ (button[4], 0x2F);
    EXPECT_EQ (button[5], 0x47);

    // The fader's row carries the chosen value 2 at byte 2.
    const auto* fader = image[controlRowOf (138)];
    EXPECT_EQ (fader[2], 2);
    EXPECT_EQ (fader[4], 0x22);
}
