/*
 * Turns a panel control's store entry into the text its button shows and the tooltip it carries. A
 * button keeps only a control id. Each refreshText call asks the Host's store for the current DAW
 * and the control's edited node, then formats that node by its value type. The result goes to an
 * attached label if there is one, otherwise to the button. The destructor clears the shared
 * currentButton and nameButtons pointers that the pages read, so readers must check those for
 * null.
 */
#include "editor/MappableButton.h"
#include "editor/EditorState.h"
#include "core/model/AssignmentTexts.h"
#include "core/model/BuiltInProfiles.h"
#include "core/base/StoredNumber.h"
#include "core/model/ControlKind.h"
#include "core/model/ControlNumbers.h"
#include "core/sync/Host.h"
#include "core/model/MidiMessageKind.h"
#include "core/sync/ProcessState.h"
#include "core/sync/StoreEdits.h"
#include "core/model/Products.h"
#include "core/model/ValueTypeKind.h"

namespace NsZ9m
{

MappableButton::MappableButton (const juce::String& text)
    : juce::TextButton (text)
{
}

MappableButton::~MappableButton()
{
    // Other pages reach buttons through these shared pointers. Clearing each one that still names
    // this button keeps them from pointing at a destroyed object.
    if (currentButton == this)
        currentButton = nullptr;

    for (auto& b : nameButtons)
        if (b == this)
            b = nullptr;
}

int MappableButton::getFunctionCode() const
{
    return StoredNumber::fromVar (functionCode.getValue());
}

void MappableButton::setControl (juce::ValueTree ctl)
{
    // The id comes from the node's own id property, so the node passed in decides the id even if
    // setControlId set another.
    controlId = StoredNumber::read (ctl, Ids::id);
    refreshText();
}

void MappableButton::refreshText()
{
    setDisplayText (getAssignmentText());
}

void MappableButton::setDisplayText (const juce::String& text)
{
    // With a label attached, the text goes to the label and the button's own text stays as it was.
    if (label != nullptr)
        label->setText (text, juce::dontSendNotification);
    else
        setButtonText (text);
}

namespace
{
    // A hotkey has three key combos, and this one reader builds any of them: the caller picks the
    // plain property set or the one suffixed 2 or 3.
    KeyCombo comboOf (const juce::ValueTree& ctl, const juce::Identifier& ctrl, const juce::Identifier& shift,
                      const juce::Identifier& alt, const juce::Identifier& cmd, const juce::Identifier& keyName)
    {
        KeyCombo c;
        c.ctrl  = StoredNumber::readFlag (ctl, ctrl);
        c.shift = StoredNumber::readFlag (ctl, shift);
        c.alt   = StoredNumber::readFlag (ctl, alt);
        c.cmd   = StoredNumber::readFlag (ctl, cmd);
        c.key   = ctl.getProperty (keyName).toString();
        return c;
    }
}

juce::String MappableButton::getAssignmentText()
{
    auto store = Host::getInstance()->getStore();
    const auto daw = store.getCurrentDaw().get();

    // A control of a linked column shows its source's assignment.
    const auto source = getEditedNode (store, controlId);

    // This check comes after the node lookup; a DAW out of range shows nothing, whatever the node
    // holds.
    if (! isDawIdInRange (daw))
        return {};

    const auto name = source.getProperty (Ids::name).toString();

    switch (ValueTypeKind (source.getProperty (Ids::valueType).toString()).get())
    {
        case ValueTypeKind::Func:
            return name;

        case ValueTypeKind::Hotkey:
            return formatHotkeyText (comboOf (source, Ids::ctrl, Ids::shift, Ids::alt, Ids::cmd, Ids::keyName),
                                     comboOf (source, Ids::ctrl2, Ids::shift2, Ids::alt2, Ids::cmd2, Ids::keyName2),
                                     comboOf (source, Ids::ctrl3, Ids::shift3, Ids::alt3, Ids::cmd3, Ids::keyName3),
                                     name, ValueTypeKind::Hotkey).trim();

        case ValueTypeKind::Midi:
            return formatMidiText (MidiMessageKind (source.getProperty (Ids::type).toString()).getStatusNibble(),
                                   StoredNumber::read (source, Ids::chan), StoredNumber::read (source, Ids::msgValue), name);

        case ValueTypeKind::Mouse:
        {
            const auto c = comboOf (source, Ids::ctrl, Ids::shift, Ids::alt, Ids::cmd, Ids::keyName);
            return formatKeyComboForButton (c.ctrl, c.shift, c.alt, c.cmd, c.key, name, ValueTypeKind::Mouse);
        }

        // Unlike the other cases, this one is looked up by control id rather than read from the
        // source node.
        case ValueTypeKind::Hui:
            // a typed name, the function's label, or a pair of the user's own by its address
            return getMidiAssignmentText (store, controlId);

        default:
            return {};
    }
}

void updateControlButton (MappableButton& button)
{
    // When isSlotIndexForLeds rejects the current slot index, the tooltip is left as it was.
    if (! isSlotIndexForLeds (currentSlotIndex))
        return;

    const auto model = Host::getInstance()->getTree().getChild (productIndexOf (currentProductId));
    const auto slot = model.getChild (currentSlotIndex);
    // The slot's DAW comes from a file: no child below the first.
    const auto daw = StoredNumber::read (slot, Ids::current, 1);
    // The current property is one-based. A value of 3 selects child 2, a missing property reads as
    // 1 and selects child 0, and a value of 0 gives an invalid tree.
    const auto mode = daw >= 1 ? slot.getChild (daw - 1) : juce::ValueTree();

    // An invalid mode clears the tooltip instead of showing the assignment. This includes a
    // current number past the last child, for which getChild returns an invalid tree.
    button.setTooltip (mode.isValid() ? button.getAssignmentText() : juce::String());
}

} // namespace NsZ9m
