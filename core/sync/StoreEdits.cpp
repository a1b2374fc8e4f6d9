/*
 * Carries out the editor's changes to the mapping store: function, hotkey and MIDI or HUI
 * assignments, names, clears, swaps, column locks, each slot's DAW and its colour flags. Every
 * edit first checks that the current slot has a valid DAW and that the control exists and is not
 * kept by the HUI DAW. It then writes the node that getEditedNode picks, which for a linked column
 * is the column's source. Edits of the controls that have bank copies are passed on to those
 * copies. The functions share process-wide state with the send and the pages: slotDirty,
 * slotDawIds, slotColourTable, currentSlotIndex and slotFingerprints. An edit that changes a
 * slot's content marks that slot in slotDirty.
 */
#include "core/sync/StoreEdits.h"
#include "core/sync/CompiledSlots.h"
#include "core/sync/ProcessState.h"
#include "core/base/PlatformHelpers.h"
#include "core/base/StoredNumber.h"
#include "core/model/AssignmentTexts.h"
#include "core/model/BuiltInProfiles.h"
#include "core/model/MidiMessageKind.h"
#include "core/model/KeyTables.h"
#include "core/model/NameLists.h"
#include "core/model/Products.h"

namespace NsZ9m
{

namespace
{
    // Name buttons are numbered from 1 in five banks of sixteen, so a button's column is its
    // position inside its bank and is the same in every bank.
    constexpr int columnLength = 16;
    constexpr int numBanks = 5;

    /** The column position 0 to 15 of a name button. */
    int columnOf (int controlId)    { return (controlId - 1) % columnLength; }

    // Writes one of the three key combinations of a hotkey under the property names given for it,
    // so that the three calls in assignHotkey differ only in their identifiers.
    void writeCombination (juce::ValueTree& node, const HotkeyCombination& c,
                           const juce::Identifier& shift, const juce::Identifier& ctrl,
                           const juce::Identifier& alt, const juce::Identifier& cmd,
                           const juce::Identifier& key, const juce::Identifier& keyName)
    {
        node.setProperty (shift, c.shift, nullptr);
        node.setProperty (ctrl, c.ctrl, nullptr);
        node.setProperty (alt, c.alt, nullptr);
        // The command flag is stored as false for every combination; c.cmd is not read here.
        node.setProperty (cmd, false, nullptr);
        node.setProperty (key, c.key, nullptr);
        node.setProperty (keyName, c.keyName, nullptr);
    }

    bool isMouseWheelKey (const juce::String& keyName)
    {
        // The two names are compared without regard to case.
        return keyName.equalsIgnoreCase ("Wheel Up") || keyName.equalsIgnoreCase ("Wheel Down");
    }

    /** Gives the control's copies in the other banks (getBankCopies, or those
        of them that a clear takes) the node's assignment: every edit of a knob
        of 116 to 123 or a button of 189 to 196 (an assignment or a clear) goes
        through here, so the same knob or button in every bank does the same. */
    void copyToOtherBanks (const MappingStore& store, const juce::ValueTree& node, const juce::Array<int>& copies)
    {
        // A copy that the current slot does not hold is skipped without error.
        for (auto copy : copies)
            if (auto target = store.getControlOfCurrentSlot (copy); target.isValid())
                copyControlAssignment (node, target);
    }

    /** The control's copies in the other banks that hold what its node holds,
        as its last assignment left them. A copy that holds something else
        (that bank's own built-in function, which differs from bank to bank
        for the buttons of 189 to 196) was not written by it. */
    juce::Array<int> copiesHoldingAssignment (const MappingStore& store, int controlId, const juce::ValueTree& node)
    {
        // Only controls with bank copies, which are 116 to 123 and 189 to 196, can yield anything;
        // for any other control getBankCopies is empty and so is the result.
        juce::Array<int> holding;

        for (auto copy : getBankCopies (controlId))
        {
            // The copy is a detached clone, so giving it the source's id below leaves the store
            // untouched. With the ids made equal, the equivalence test compares only the
            // assignment properties.
            auto same = store.getControlOfCurrentSlot (copy).createCopy();

            if (same.isValid() && same.setProperty (Ids::id, node[Ids::id], nullptr).isEquivalentTo (node))
                holding.add (copy);
        }

        return holding;
    }
}

//==============================================================================
void markSlotDirty (int slotIndex)
{
    // Indices outside 0 to numSlots - 1 are ignored, so the callers need not check them first.
    if (juce::isPositiveAndBelow (slotIndex, numSlots))
        slotDirty[slotIndex] = true;
}

void markCurrentSlotDirty (const MappingStore& store)
{
    markSlotDirty (store.getCurrentSlotIndex());
}

bool canEditAssignments (const MappingStore& store)
{
    // Assignments can be edited only while the current slot runs a valid DAW; every edit below
    // checks this first.
    return isValidDawId (store.getCurrentDaw().get());
}

int getLockBy (const MappingStore& store, int controlId)
{
    // The lockBy of the control in the current slot; it tells whether and how the control's column
    // is linked.
    return StoredNumber::read (store.getControlOfCurrentSlot (controlId), Ids::lockBy);
}

int getColumnLink (const MappingStore& store, int controlId)
{
    // Greater than 0 when the control belongs to a linked column, as linkedLockOf reads it from
    // the control's lockBy.
    return linkedLockOf (controlId, getLockBy (store, controlId));
}

int getEditedControl (const MappingStore& store, int controlId)
{
    // The control whose node an edit writes: the control itself, or the source of its linked
    // column as linkSourceOf gives it.
    return linkSourceOf (controlId, getLockBy (store, controlId));
}

juce::ValueTree getEditedNode (const MappingStore& store, int controlId)
{
    return store.getControlOfCurrentSlot (getEditedControl (store, controlId));
}

juce::Array<int> getLockableColumnMembers (const MappingStore& store, int controlId)
{
    // The buttons in the same column of the other four banks, leaving out the HUI DAW's reserved
    // controls. For example, for control 20 the column is (20 - 1) % 16 = 3, so the candidates are
    // 4, 20, 36, 52 and 68, and the result is 4, 36, 52 and 68.
    juce::Array<int> members;

    // Only labelled buttons have lockable columns; any other control gets an empty list.
    if (! isLabelledButton (controlId))
        return members;

    for (int k = 0; k < numBanks; ++k)
    {
        const auto member = columnOf (controlId) + columnLength * k + 1;

        if (member != controlId && ! isHuiReservedControl (store, member))
            members.add (member);
    }

    return members;
}

juce::Array<int> getBankCopies (int controlId)
{
    // For 189 the offset is 0, giving 189, 205, 221 and 237; 189 itself is dropped, so three
    // copies remain. For 116 the offset is 81, giving four copies: 197, 213, 229 and 245. Any
    // other control, including 205, has offset -1 and no copies.
    juce::Array<int> copies;
    const auto offset = isControl189To196 (controlId) ? 0 : isControl116To123 (controlId) ? 81 : -1;

    if (offset < 0)
        return copies;

    for (int j = 0; j < 4; ++j)
        if (const auto copy = controlId + offset + 16 * j; copy != controlId)
            copies.add (copy);

    return copies;
}

//==============================================================================
bool assignFunction (const MappingStore& store, int controlId, int functionCode)
{
    // Function codes must be 0 to 127. Reserved controls of the HUI DAW and slots without a valid
    // DAW refuse the edit and return false.
    const auto daw = store.getCurrentDaw().get();

    if (! canEditAssignments (store) || ! isValidControlNumber (controlId)
         || ! juce::isPositiveAndBelow (functionCode, 128)
         || isHuiReservedControl (store, controlId))
        return false;

    // A DAW other than HUI looks up its label with kind 9; the HUI DAW uses the control's own
    // kind.
    const auto label = getAssignedFunctionLabel (daw, isNotHuiDaw (daw) ? 9 : getControlKind (controlId),
                                                 functionCode).trim();

    auto target = getEditedNode (store, controlId);
    // The edited node is cleared first so that nothing from its old assignment is left. It is then
    // written as a note on channel 0 whose value and msgValue are both the code, named with the
    // trimmed label and marked as not typed by the user.
    clearControlAssignment (target);
    target.setProperty (Ids::type, "note", nullptr);
    target.setProperty (Ids::chan, 0, nullptr);
    target.setProperty (Ids::value, functionCode, nullptr);
    target.setProperty (Ids::msgValue, functionCode, nullptr);
    target.setProperty (Ids::name, label, nullptr);
    target.setProperty (Ids::diyNameQ, 0, nullptr);
    target.setProperty (Ids::valueType, "func", nullptr);

    // The bank copies take the assignment from the node of controlId as the store now holds it.
    copyToOtherBanks (store, store.getControlOfCurrentSlot (controlId), getBankCopies (controlId));
    markCurrentSlotDirty (store);
    return true;
}

//==============================================================================
bool HotkeyCombination::operator== (const HotkeyCombination& other) const
{
    // Two combinations are equal only when all four modifiers, the key index and the key name
    // match.
    return ctrl == other.ctrl && shift == other.shift && alt == other.alt && cmd == other.cmd
        && key == other.key && keyName == other.keyName;
}

namespace
{
    // The key is the last piece of a description such as "Ctrl + Shift + A", which gives "A". A
    // description that splits into nothing gives an empty string.
    juce::String keyTextOf (const juce::String& description)
    {
        const auto pieces = splitString (description, " + ");
        return pieces.isEmpty() ? juce::String() : pieces[pieces.size() - 1];
    }
}

HotkeyCombination makeHotkeyCombination (const juce::String& description, bool ctrl, bool shift, bool alt)
{
    HotkeyCombination c;
    c.ctrl = ctrl;
    c.shift = shift;
    c.alt = alt;
    // The key is the position of the key text in keyDescriptions, or -1 when the text is not
    // there. hidUsageCaptions is read at that same position, and keyName stays empty for -1.
    c.key = keyDescriptions().indexOf (keyTextOf (description));
    c.keyName = c.key >= 0 ? hidUsageCaptions()[c.key] : juce::String();
    return c;
}

bool canSendKeyDescription (const juce::String& description)
{
    // True only when the last piece of the description is one of the known key descriptions, which
    // is the same lookup that makeHotkeyCombination does.
    return keyDescriptions().contains (keyTextOf (description));
}

bool assignHotkey (const MappingStore& store, int controlId, const std::array<HotkeyCombination, 3>& combinations)
{
    if (! canEditAssignments (store) || ! isValidControlNumber (controlId)
         || isHuiReservedControl (store, controlId))
        return false;

    // All three combinations are written, even those the user left unused. Bank copies are not
    // updated by this edit.
    auto node = getEditedNode (store, controlId);
    node.setProperty (Ids::valueType, "hotkey", nullptr);
    writeCombination (node, combinations[0], Ids::shift,  Ids::ctrl,  Ids::alt,  Ids::cmd,  Ids::key,  Ids::keyName);
    writeCombination (node, combinations[1], Ids::shift2, Ids::ctrl2, Ids::alt2, Ids::cmd2, Ids::key2, Ids::keyName2);
    writeCombination (node, combinations[2], Ids::shift3, Ids::ctrl3, Ids::alt3, Ids::cmd3, Ids::key3, Ids::keyName3);

    // A name the user typed stays; an automatic one would name the old keys.
    if (StoredNumber::read (node, Ids::diyNameQ) == 0)
        node.setProperty (Ids::name, juce::String(), nullptr);

    markCurrentSlotDirty (store);
    return true;
}

// Returns which parts of the edit happened. A result still at its defaults means the edit was
// refused before anything was read.
NameEdit setHotkeyName (const MappingStore& store, int controlId, const juce::String& typedName)
{
    NameEdit result;

    if (! canEditAssignments (store) || ! isValidControlNumber (controlId)
         || isHuiReservedControl (store, controlId))
        return result;

    // Names are cut to maxNameLength characters before anything is checked.
    const auto name = typedName.substring (0, maxNameLength);
    auto node = getEditedNode (store, controlId);
    result.previousKind = ValueTypeKind::fromStoredText (node.getProperty (Ids::valueType).toString().trim())
                              .value_or (ValueTypeKind (ValueTypeKind::Null));

    // A name with any non-ASCII character writes nothing, yet the slot is still marked dirty and
    // `marked` is set.
    if (! containsNonAscii (name))
    {
        // A mouse-wheel assignment keeps its kind and only gets a name.
        if (! isMouseWheelKey (node.getProperty (Ids::keyName).toString()))
        {
            // kindChanged is set when the stored type was anything other than "hotkey", an empty
            // type included. A blank name leaves diyNameQ as it was, so it neither sets nor clears
            // the flag.
            result.kindChanged = node.getProperty (Ids::valueType).toString().trim() != "hotkey";
            node.setProperty (Ids::valueType, "hotkey", nullptr);

            if (name.trim().isNotEmpty())
                node.setProperty (Ids::diyNameQ, 1, nullptr);
        }

        node.setProperty (Ids::name, name, nullptr);
        result.written = true;
    }

    markCurrentSlotDirty (store);
    result.marked = true;
    return result;
}

//==============================================================================
bool chooseSlotDaw (const MappingStore& store, int dawId)
{
    // Returns false and writes nothing for an invalid DAW id, or when the current slot of the
    // current product already runs that DAW.
    if (! isValidDawId (dawId))
        return false;

    const auto current = store.getSlotDawAt (store.getCurrentSlotIndex() + 1, productIndexOf (currentProductId) + 1).get();

    if (current == dawId)
        return false;

    // A store read from a file may lack the current model or some of the
    // others: only the slots it holds take the DAW.
    if (auto slot = store.getSlot (-1, -1); slot.isValid())
        slot.setProperty (Ids::current, dawId, nullptr);

    // The process-wide currentSlotIndex, which selectSlot keeps equal to the stored slot index,
    // decides which entry of slotDawIds and which slot of each model take the DAW.
    if (juce::isPositiveAndBelow (currentSlotIndex, numSlots))
    {
        slotDawIds[currentSlotIndex] = dawId;

        // Every model runs each slot's DAW.
        for (int m = 1; m <= numProducts; ++m)
            if (auto slot = store.getSlot (currentSlotIndex + 1, m); slot.isValid())
                slot.setProperty (Ids::current, dawId, nullptr);
    }

    markSlotDirty (currentSlotIndex);
    return true;
}

int removeCurrentSlotDaw (const MappingStore& store)
{
    // Returns the index of the slot that was cleared, or -1 when the store's current slot index is
    // outside 0 to numSlots - 1, in which case nothing changes.
    const auto s = store.getCurrentSlotIndex();

    if (! juce::isPositiveAndBelow (s, numSlots))
        return -1;

    // The current slot's DAW is set to 0 in the stored tree.
    store.getSlot (-1, -1).setProperty (Ids::current, 0, nullptr);

    // The stored fingerprint of this slot for the current product is set to 0.
    if (const auto p = productIndexOf (currentProductId); p >= 0)
        slotFingerprints[p][s] = 0;

    // The Z9-M's slot loses its DAW in every model; an X model's slot keeps a
    // DAW that slotDawIds still names, and only its fingerprint is cleared.
    if (currentProductId == productZ9M || slotDawIds[s] <= 0)
        slotDawIds[s] = 0;

    // The slot is left not dirty once its DAW is removed.
    slotDirty[s] = false;
    return s;
}

void resetStoreToDefaults (MappingStore& store)
{
    // The store is rebuilt with its defaults, and then every slot in every model is given back the
    // DAW that slotDawIds holds. A reset therefore keeps each slot's DAW choice.
    store.resetToDefaults();

    for (int s = 0; s < numSlots; ++s)
    {
        for (int m = 1; m <= numProducts; ++m)
            store.getSlot (s + 1, m).setProperty (Ids::current, slotDawIds[s], nullptr);

        // Every slot's image changes, not only the current one's.
        if (isValidDawId (slotDawIds[s]))
            slotDirty[s] = true;
    }
}

bool clearAssignment (const MappingStore& store, int controlId)
{
    // The control and its column's source are both checked against the HUI DAW's reserved
    // controls, because a linked column can point to a reserved source.
    if (! canEditAssignments (store) || ! isValidControlNumber (controlId)
         || isHuiReservedControl (store, controlId))
        return false;

    // A control of a linked column shows and sends its column's source: that
    // is the assignment to clear.
    const auto source = getEditedControl (store, controlId);

    if (isHuiReservedControl (store, source))
        return false;

    auto node = store.getControlOfCurrentSlot (source);
    // What the assignment wrote into the other banks goes with it; a bank's
    // own function that it never replaced stays.
    const auto written = copiesHoldingAssignment (store, source, node);
    // The copies are found before the clear, since only then does the node still hold the
    // assignment they are compared with.
    clearControlAssignment (node);
    copyToOtherBanks (store, node, written);
    markCurrentSlotDirty (store);
    return true;
}

bool swapAssignments (const MappingStore& store, int controlA, int controlB)
{
    // Returns false for the same control twice, an invalid number, a member of a linked column, or
    // a reserved control. Bank copies are not updated by a swap.
    if (! canEditAssignments (store) || controlA == controlB
         || ! isValidControlNumber (controlA) || ! isValidControlNumber (controlB))
        return false;

    // Linked columns and the HUI DAW's own keys keep their assignments.
    if (getColumnLink (store, controlA) > 0 || getColumnLink (store, controlB) > 0
         || isHuiReservedControl (store, controlA) || isHuiReservedControl (store, controlB))
        return false;

    swapControlAssignments (store, controlA, controlB);
    markCurrentSlotDirty (store);
    return true;
}

LockChange toggleColumnLock (const MappingStore& store, int controlId)
{
    LockChange change;

    // A store read from a file may name a slot or DAW it does not hold: a
    // control it lacks has no lock to change.
    auto control = store.getControlOfCurrentSlot (controlId);

    if (! canEditAssignments (store) || ! isLabelledButton (controlId) || isHuiReservedControl (store, controlId)
         || ! control.isValid())
        return change;

    // The lock toggles. In a linked column every member gets lockBy 0; otherwise the control and
    // its lockable column members get the control's own number. For example, locking 20 writes
    // lockBy 20 into 4, 20, 36, 52 and 68.
    change.wasLinked = getColumnLink (store, controlId) > 0;
    change.newLock = change.wasLinked ? 0 : controlId;
    change.done = true;

    control.setProperty (Ids::lockBy, change.newLock, nullptr);

    // Members that the current slot does not hold are skipped.
    for (auto member : getLockableColumnMembers (store, controlId))
        if (auto m = store.getControlOfCurrentSlot (member); m.isValid())
            m.setProperty (Ids::lockBy, change.newLock, nullptr);

    markCurrentSlotDirty (store);
    return change;
}

void selectSlot (const MappingStore& store, int slotIndex)
{
    if (! juce::isPositiveAndBelow (slotIndex, numSlots))
        return;

    // Both the process-wide index and the stored `current` of model -1 are set here, so that
    // chooseSlotDaw and toggleSlotColour, which read currentSlotIndex, agree with the store.
    currentSlotIndex = slotIndex;
    store.getModel (-1).setProperty (Ids::current, slotIndex, nullptr);
}

int toggleSlotColour (const MappingStore& store, int column)
{
    // c is the current slot and column is one of the three colour flags; a slot's flag for its own
    // index is never toggled.
    const auto c = currentSlotIndex;

    // Each slot keeps its own colour bit; only the three rows exist.
    if (column == c || ! juce::isPositiveAndBelow (c, numSlots) || ! juce::isPositiveAndBelow (column, 3))
        return -1;

    // A flag of 0 becomes 1, and any other value becomes 0. The new bit goes into the table and
    // into every model, and it is also the return value; -1 means nothing changed.
    const auto bit = slotColourTable[c][column] == 0 ? 1 : 0;
    slotColourTable[c][column] = bit;
    store.setSlotColourOfEveryModel (c, column, bit);

    // Only a slot whose DAW id is in range is marked dirty by a colour change.
    if (isDawIdInRange (store.getSlotDaw (c + 1).get()))
        slotDirty[c] = true;

    return bit;
}

void takeSlotColoursFromModel (const MappingStore& store, int modelNumber)
{
    static const juce::Identifier* flags[] = { &Ids::daw1, &Ids::daw2, &Ids::daw3 };

    for (int s = 0; s < numSlots; ++s)
    {
        // A flag that the model's slot lacks keeps the value the table already had. Any nonzero
        // stored value counts as 1.
        const auto slot = store.getSlot (s + 1, modelNumber);

        for (int c = 0; c < 3; ++c)
        {
            if (slot.hasProperty (*flags[c]))
                slotColourTable[s][c] = StoredNumber::read (slot, *flags[c]) != 0 ? 1 : 0;

            // Every model is written from the table, so all models end up with the same colour
            // flags as the table.
            store.setSlotColourOfEveryModel (s, c, slotColourTable[s][c]);
        }
    }
}

//==============================================================================
const juce::Array<int>& huiPortList()
{
    // The eleven port values that the HUI choosers offer, in this order. A MidiPageSelection value
    // in HUI mode is an index into this list.
    static const juce::Array<int> ports { 0x00, 0x01, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48 };
    return ports;
}

int huiPortIndexOf (int port)
{
    // -1 for a port that is not in the list.
    return huiPortList().indexOf (port);
}

namespace
{
    // Display names for the 128 values of each MIDI message kind: note names, controller names and
    // a placeholder for every other kind.
    struct MidiValueNames
    {
        juce::StringArray notes, controllers, others;

        MidiValueNames()
        {
            static const char* pitches[] = { " C", "C#", " D", "D#", " E", " F", "F#", " G", "G#", " A", "A#", " B" };

            for (int n = 0; n < 128; ++n)
            {
                // Octave numbers start at -1, so note 0 is " C-1" and note 60 is " C4"; the
                // natural notes carry a leading space so that all names are the same width.
                notes.add (juce::String (pitches[n % 12]) + juce::String (n / 12 - 1));
                controllers.add ("--");
                others.add ("---");
            }

            struct Named { int value; const char* name; };
            static const Named named[] =
            {
                { 0, "Bank MSB*(GS)" }, { 1, "Modulation(GM)" }, { 2, "Breath" }, { 4, "Foot Pedal" },
                { 5, "Portamento Time(GM)" }, { 6, "Data Entry MSB(GM)" }, { 7, "Volume*(GM)" },
                { 8, "Balance(GM)" }, { 10, "Pan(GM)" }, { 11, "Expression*(GM)" },
                { 38, "Data Entry LSB" }, { 64, "Hold Pedal #1*(GM)" }, { 65, "Portamento(Gs)" },
                { 66, "Sostenuto(Gs)" }, { 67, "Soft Pedal(Gs)" }, { 68, "Legato Pedal" }, { 69, "Hold Pedal #2" },
                { 70, "Sound Variation" }, { 71, "Sound Timbre" }, { 72, "Sound Release Time" },
                { 73, "Sound Attack Time" }, { 74, "Sound Brightness" }, { 84, "Portamento Control(GS)" },
                { 91, "Reverb Level(GS)" }, { 92, "Tremolo Depth" }, { 93, "Chorus Level(GS)" },
                { 94, "Celeste Depth" }, { 95, "Phaser Depth" }, { 96, "Data Increment" }, { 97, "Data Decrement" },
                { 98, "Non-RPN*Param LSB(GS)" }, { 99, "Non-RPN*Param MSB(GS)" }, { 100, "RPN*Parameter LSB(GM)" },
                { 101, "RPN*Parameter MSB(GM)" }, { 120, "All Sound Off*(GS)" }, { 121, "Reset All Contorllers(GM)" },
                { 122, "Local On/Off" }, { 123, "All Notes Off*(GM)" }, { 124, "Omni Mode Off" },
                { 125, "Omni Mode On" }, { 126, "Mono Mode On" }, { 127, "Poly Mode On" }
            };

            // Controllers without a name keep "--".
            for (auto& n : named)
                controllers.set (n.value, n.name);

            for (int i = 0; i < 4; ++i)
            {
                // The general-purpose controllers are 16 to 19 and 80 to 83, numbered 1 to 4 and 5
                // to 8.
                controllers.set (16 + i, "Gp Control #" + juce::String (i + 1));
                controllers.set (80 + i, "GP Control #" + juce::String (i + 5));
            }

            // Controllers 75 to 79 become Sound Control #6 to #10.
            for (int i = 0; i < 5; ++i)
                controllers.set (75 + i, "Sound Control #" + juce::String (i + 6));
        }
    };

    const MidiValueNames& midiValueNames()
    {
        // Built once, on first use, and shared by every later call.
        static const MidiValueNames names;
        return names;
    }

    /** The HUI function labels of a control's kind: fader, knob, or button. */
    const juce::StringArray& huiLabelsFor (int controlId)
    {
        // Faders are tested first, then knobs; any other control takes the button labels.
        return isFaderControl (controlId) ? huiFaderLabels()
             : isKnobControl (controlId)  ? huiKnobLabels()
                                          : huiButtonLabels();
    }

    bool isMidiByte (int n) noexcept    { return juce::isPositiveAndBelow (n, 128); }
}

juce::String midiValueName (int kindIndex, int value)
{
    // An empty string for a value outside 0 to 127 or a kind index outside 0 to 4. Note and
    // controller kinds have their own tables, and the other three kinds share the placeholder
    // table.
    if (! juce::isPositiveAndBelow (value, 128) || ! juce::isPositiveAndBelow (kindIndex, 5))
        return {};

    const auto& names = midiValueNames();
    return (kindIndex == MidiMessageKind::Note ? names.notes
          : kindIndex == MidiMessageKind::Cc   ? names.controllers
                                               : names.others)[value];
}

juce::String getMidiAssignmentText (const MappingStore& store, int controlId)
{
    // The text is built from the edited node, so a linked column member shows its source's
    // assignment. Kinds other than MIDI and HUI give an empty string.
    const auto node = getEditedNode (store, controlId);
    const auto name = node.getProperty (Ids::name).toString();
    const ValueTypeKind kind (node.getProperty (Ids::valueType).toString());

    if (kind == ValueTypeKind (ValueTypeKind::Midi))
        return formatMidiText (MidiMessageKind (node.getProperty (Ids::type).toString()).getStatusNibble(),
                               StoredNumber::read (node, Ids::chan), StoredNumber::read (node, Ids::msgValue), name);

    if (kind != ValueTypeKind (ValueTypeKind::Hui))
        return {};

    // For HUI, a name the user typed is shown as it stands.
    if (StoredNumber::readFlag (node, Ids::diyNameQ))
        return name;

    const auto value = StoredNumber::read (node, Ids::value);

    // A pair of the user's own is named by its address.
    if (isButtonControl (controlId) && value == huiCustomFunction)
    {
        // A custom pair whose zone or port is missing or outside 0 to 127 falls through to the
        // plain function label.
        const auto zone = StoredNumber::read (node, Ids::val1, -1), port = StoredNumber::read (node, Ids::val2, -1);

        if (isMidiByte (zone) && isMidiByte (port))
            return formatHexPair (zone, port);
    }

    return getFunctionLabel (store.getCurrentDaw().get(), ControlKind (getControlKind (controlId)), value);
}

MidiPageEdit chooseOnMidiPage (const MappingStore& store, int controlId, MidiPageChooser chooser,
                               MidiPageSelection s)
{
    // The selection comes back as given unless a chooser changes it. `edited` is set once the
    // checks pass, even if nothing is then written.
    MidiPageEdit edit;
    edit.selection = s;

    if (! canEditAssignments (store) || ! isValidControlNumber (controlId)
         || isHuiReservedControl (store, controlId)
         || isHuiReservedControl (store, getEditedControl (store, controlId)))
        return edit;

    edit.edited = true;

    const auto hui = ! isNotHuiDaw (store.getCurrentDaw().get());
    const auto fader = isFaderControl (controlId), knob = isKnobControl (controlId);
    // The HUI DAW's faders and knobs need only a function, not a zone and port, so any choice
    // completes them.
    const auto continuous = hui && (fader || knob);
    const auto& ports = huiPortList();
    auto node = getEditedNode (store, controlId);
    bool blank = false, written = false;

    // Every write goes through `set`, so the slot is marked dirty only when something was written.
    auto set = [&node, &written] (const juce::Identifier& name, const juce::var& v)
    {
        node.setProperty (name, v, nullptr);
        written = true;
    };

    auto showName = [&edit] (const juce::String& text)
    {
        edit.showsName = true;
        edit.nameText = text;
    };

    // The function of a zone and port pair: its button function, or a pair of
    // the user's own named by its address.
    auto namePair = [&] (int zone, int port)
    {
        // A pair that matches no button function becomes huiCustomFunction and is named by its
        // address in hex.
        auto f = findHuiButtonIndex (zone, port);
        const auto text = juce::isPositiveAndBelow (f, huiFunctionTableSize) ? huiButtonLabels()[f]
                                                                               : formatHexPair (zone, port);
        if (! juce::isPositiveAndBelow (f, huiFunctionTableSize))
            f = huiCustomFunction;

        showName (text);
        set (Ids::val1, zone);
        set (Ids::val2, port);
        set (Ids::value, f);
        set (Ids::name, text);
        edit.selection.kind = f;
    };

    switch (chooser)
    {
        case MidiPageChooser::kind:
        {
            const auto i = s.kind;

            if (! hui)
            {
                // Outside the HUI DAW, a kind must be 0 to 4. The first kind chosen while no
                // channel is set also stores channel 1, which the selection shows as channel 0.
                if (! juce::isPositiveAndBelow (i, 5))
                    break;

                set (Ids::type, getMidiKindName (i));

                if (s.channel < 0)
                {
                    set (Ids::chan, 1);
                    edit.selection.channel = 0;
                }
            }
            else if (fader || knob)
            {
                const auto& labels = huiLabelsFor (controlId);

                if (! juce::isPositiveAndBelow (i, labels.size()))
                    break;

                // A HUI fader or knob stores the fixed val1 of its kind and the chosen function as
                // both val2 and value.
                set (Ids::val1, fader ? 32 : 64);
                set (Ids::val2, i);
                set (Ids::name, labels[i]);
                set (Ids::value, i);
            }
            else if (i == 0)
            {
                // Function 0 of a button blanks it: zone and port become -1 and the value becomes
                // 0. The edit counts as complete with no zone or port.
                edit.selection.channel = edit.selection.value = -1;
                edit.blankFunction = blank = true;
                set (Ids::val1, -1);
                set (Ids::val2, -1);
                set (Ids::value, 0);
            }
            else if (juce::isPositiveAndBelow (i, huiCustomFunction))
            {
                // The selection shows the function's zone, and its port as an index into
                // huiPortList.
                const auto address = huiAddressTable()[i];
                edit.selection.channel = address.zone;
                edit.selection.value = huiPortIndexOf (address.port);
                showName (huiButtonLabels()[i]);
                set (Ids::val1, (int) address.zone);
                set (Ids::val2, (int) address.port);
                set (Ids::value, i);
            }

            // "(custom)" itself writes nothing: its pair comes from the zone
            // and port choosers.
            break;
        }

        case MidiPageChooser::channel:
        {
            if (! hui)
            {
                // Channels are stored from 1, so a chosen channel 0 to 15 is written as 1 to 16;
                // no channel, or one out of range, is written as 0. For example, a chosen channel
                // of 9 is stored as 10.
                set (Ids::chan, juce::isPositiveAndBelow (s.channel, 16) ? s.channel + 1 : 0);
                break;
            }

            // For the HUI DAW the channel chooser picks the zone. With a port already chosen the
            // pair is named; without one the selection shows the custom function.
            const auto zone = juce::isPositiveAndBelow (s.channel, huiZoneCount) ? s.channel : -1;
            set (Ids::val1, zone);

            if (zone >= 0 && juce::isPositiveAndBelow (s.value, ports.size()))
                namePair (zone, ports[s.value]);
            else
                edit.selection.kind = huiCustomFunction;

            break;
        }

        case MidiPageChooser::value:
        {
            if (! hui)
            {
                // Outside the HUI DAW, a value byte is written as both msgValue and value;
                // anything outside 0 to 127 writes nothing.
                if (isMidiByte (s.value))
                {
                    set (Ids::msgValue, s.value);
                    set (Ids::value, s.value);
                }

                break;
            }

            // No port chosen (after the blank function) leaves no port.
            const auto port = juce::isPositiveAndBelow (s.value, ports.size()) ? ports[s.value] : -1;
            const auto zone = juce::isPositiveAndBelow (s.channel, huiZoneCount) ? s.channel : -1;
            set (Ids::val2, port);

            if (zone >= 0 && port >= 0)
                namePair (zone, port);
            else
                edit.selection.kind = huiCustomFunction;

            break;
        }

        case MidiPageChooser::rotation:
            // Rotation 0 or 1 is stored as 1 or 2, and anything else is stored as 0.
            set (Ids::rotate, juce::isPositiveAndBelow (s.rotation, 2) ? s.rotation + 1 : 0);
            break;
    }

    const auto& sel = edit.selection;
    // Complete means a blank function, a HUI fader or knob, or a selection with kind, channel and
    // value all set. For example, a MIDI kind 2 chosen with no channel sets the channel to 0 at
    // 1254, so the edit is complete once a value of 0 or more is chosen.
    edit.complete = blank || continuous || (sel.kind >= 0 && sel.channel >= 0 && sel.value >= 0);

    if (edit.complete)
    {
        // The type is written only once the edit is complete, so a half-made choice keeps the old
        // type.
        set (Ids::valueType, hui ? "hui" : "midi");

        // A name the user did not type names the message it was made for.
        if (! StoredNumber::readFlag (node, Ids::diyNameQ) && ! hui)
            set (Ids::name, juce::String());

        set (Ids::name, getMidiAssignmentText (store, controlId));

        // Bank copies are updated only for a complete edit, and they take the node as it is after
        // that edit.
        copyToOtherBanks (store, node, getBankCopies (controlId));
    }

    // A choice that wrote nothing, such as a refused kind index, leaves the slot not dirty.
    if (written)
        markCurrentSlotDirty (store);

    return edit;
}

NameEdit setMidiPageName (const MappingStore& store, int controlId, const juce::String& typedName,
                          MidiPageSelection s)
{
    NameEdit result;

    if (! canEditAssignments (store) || ! isValidControlNumber (controlId)
         || isHuiReservedControl (store, controlId)
         || isHuiReservedControl (store, getEditedControl (store, controlId)))
        return result;

    // A name cut to maxNameLength; an empty name clears diyNameQ in whatever this writes, so the
    // assignment goes back to an automatic name.
    const auto name = typedName.substring (0, maxNameLength);
    const auto typed = name.isNotEmpty();
    const auto hui = ! isNotHuiDaw (store.getCurrentDaw().get());
    auto node = getEditedNode (store, controlId);
    result.previousKind = ValueTypeKind::fromStoredText (node.getProperty (Ids::valueType).toString().trim())
                              .value_or (ValueTypeKind (ValueTypeKind::Null));

    if (! containsNonAscii (name))
    {
        // Outside the HUI DAW, the whole MIDI message is written with the name, and only when the
        // selection has a kind 0 to 4, a channel 0 to 15 and a value byte. With the HUI DAW, only
        // selection kind 0 takes the name.
        if (! hui && juce::isPositiveAndBelow (s.kind, 5) && juce::isPositiveAndBelow (s.channel, 16)
             && isMidiByte (s.value))
        {
            node.setProperty (Ids::valueType, "midi", nullptr);
            node.setProperty (Ids::name, name, nullptr);
            node.setProperty (Ids::type, getMidiKindName (s.kind), nullptr);
            node.setProperty (Ids::chan, s.channel + 1, nullptr);
            node.setProperty (Ids::msgValue, s.value, nullptr);
            node.setProperty (Ids::diyNameQ, typed ? 1 : 0, nullptr);
            result.written = true;
        }
        else if (hui && s.kind == 0)
        {
            node.setProperty (Ids::valueType, "hui", nullptr);
            node.setProperty (Ids::name, name, nullptr);
            node.setProperty (Ids::diyNameQ, typed ? 1 : 0, nullptr);
            result.written = true;
        }

        // kindChanged is true only when something was written and the node's previous kind differs
        // from the kind just stored.
        result.kindChanged = result.written && result.previousKind != ValueTypeKind (hui ? ValueTypeKind::Hui : ValueTypeKind::Midi);
    }

    // Even a refused name, non-ASCII or one with an incomplete selection, marks the slot dirty and
    // sets `marked`.
    markCurrentSlotDirty (store);
    result.marked = true;
    return result;
}

} // namespace NsZ9m
