/*
 * Implements the MIDI tab's handlers. The constructor fills the kind chooser and wires the four
 * choosers and the name field to this page. Each choice or typed name goes to the store through
 * chooseOnMidiPage or setMidiPageName, for the control held in the shared currentButton. After an
 * edit the page re-selects the returned indices, asks the main component to redisplay, and
 * refreshes the button's text. When the control is in a linked column, it also refreshes the texts
 * of the other name buttons in that column.
 */
#include "editor/MidiPage.h"
#include "editor/EditorColours.h"
#include "editor/EditorForwarders.h"
#include "editor/EditorState.h"
#include "editor/MappableButton.h"
#include "core/model/ControlNumbers.h"
#include "core/model/DawId.h"
#include "core/model/KeyTables.h"
#include "core/model/MidiMessageKind.h"
#include "core/sync/EditorLink.h"
#include "core/sync/Host.h"

namespace NsZ9m
{

namespace
{
    void refreshColumnOf (int controlId)
    {
        // Controls run in columns of 16. Id 20 gives column 3 and members 4, 20, 36, 52 and 68,
        // and every member except 20 is refreshed. nameButtons is indexed from 0, hence member -
        // 1.
        const auto column = (controlId - 1) % 16;

        for (int k = 0; k < 5; ++k)
        {
            const auto member = column + 16 * k + 1;

            if (member != controlId)
                if (auto* b = nameButtons[(size_t) (member - 1)])
                    b->refreshText();
        }
    }

    void selectIndex (juce::ComboBox& box, int index)
    {
        // An index outside the list, such as -1 for no selection, clears the box instead. Neither
        // branch notifies listeners, so comboBoxChanged is not re-entered.
        if (juce::isPositiveAndBelow (index, box.getNumItems()))
            box.setSelectedItemIndex (index, juce::dontSendNotification);
        else
            box.setSelectedId (0, juce::dontSendNotification);
    }
}

//==============================================================================
MidiPage::MidiPage()
{
    // Item ids start at 1 because a ComboBox treats id 0 as no selection.
    for (int i = 0; i < 5; ++i)
        kindBox.addItem (getMidiKindDisplayName (i), i + 1);

    kindCaption.setText ("Message Type", juce::dontSendNotification);
    channelCaption.setText ("Channel", juce::dontSendNotification);
    valueCaption.setText ("Message Value", juce::dontSendNotification);
    rotationCaption.setText ("Rotation Pattern", juce::dontSendNotification);
    nameCaption.setText ("Name", juce::dontSendNotification);

    for (auto* l : { &kindCaption, &channelCaption, &valueCaption, &rotationCaption, &nameCaption, &nameField })
        l->setJustificationType (juce::Justification::centred);

    // The field edits on a single click and keeps the typed text when focus is lost.
    nameField.setEditable (true, false, false);
    nameField.setColour (juce::Label::outlineColourId, juce::Colour (0xffd3d3d3));
    // Input restrictions can only be set once the text editor exists, so they are applied each
    // time it is shown.
    nameField.onEditorShow = [this] { restrictMidiNameEditor(); };
    nameField.onTextChange = [this] { applyMidiNameEdit(); };

    for (auto* b : { &kindBox, &channelBox, &valueBox, &rotationBox })
        b->addListener (this);

    for (auto* c : std::initializer_list<juce::Component*> { &kindBox, &kindCaption, &channelBox, &channelCaption,
                                                             &valueCaption, &valueBox, &rotationBox, &rotationCaption,
                                                             &nameCaption, &nameField })
        addAndMakeVisible (c);
}

MidiPage::~MidiPage()
{
    for (auto* b : { &kindBox, &channelBox, &valueBox, &rotationBox })
        b->removeListener (this);
}

void MidiPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Colours::pageColour));
}

void MidiPage::resized()
{
    const auto W = (float) getWidth();
    const auto w = W * 0.8f;
    // The rows take the middle 80 percent of the width: a width of 500 gives x 50 and width 400.
    const auto x = (int) ((W - w) / 2.0f);
    const auto width = (int) w;

    auto place = [x, width] (juce::Component& c, int y) { c.setBounds (x, y, width, 28); };

    place (kindCaption, 33);
    place (kindBox, 61);
    place (channelCaption, 123);
    place (channelBox, 151);
    place (valueCaption, 212);
    place (valueBox, 240);

    const auto id = currentButton != nullptr ? currentButton->getControlId() : 0;
    const auto daw = Host::getInstance()->getStore().getCurrentDaw().get();

    // The rotation row is placed only for a knob on a DAW other than HUI. Otherwise the name row
    // moves up into the rotation row's place at 302.
    if (currentButton != nullptr && isNotHuiDaw (daw) && isKnobControl (id))
    {
        place (rotationCaption, 302);
        place (rotationBox, 330);
        place (nameCaption, 392);
        place (nameField, 420);
    }
    else
    {
        place (nameCaption, 302);
        place (nameField, 330);
    }
}

//==============================================================================
MidiPageSelection MidiPage::getSelection() const
{
    return { kindBox.getSelectedItemIndex(), channelBox.getSelectedItemIndex(),
             valueBox.getSelectedItemIndex(), rotationBox.getSelectedItemIndex() };
}

void MidiPage::showAssignmentWith (juce::ComboBox& box)
{
    if (currentButton != nullptr)
        showAssignmentInMainComp (*currentButton, box);
}

void MidiPage::refresh()
{
    auto store = Host::getInstance()->getStore();

    // A slot without a DAW has no profile to edit: the page shows no message
    // and takes none, as the name buttons show nothing there.
    const auto editable = canEditAssignments (store);

    // The four choosers and the name field are enabled or disabled together, from the same check
    // that applyMidiNameEdit makes before writing.
    for (auto* c : std::initializer_list<juce::Component*> { &kindBox, &channelBox, &valueBox, &rotationBox, &nameField })
        c->setEnabled (editable);

    if (! editable)
    {
        clearChoices();
        return;
    }

    // On the HUI DAW the kind list is emptied before the choosers are shown from the selected
    // control.
    if (! isNotHuiDaw (store.getCurrentDaw().get()))
        kindBox.clear (juce::dontSendNotification);

    if (currentButton != nullptr)
        for (auto* b : { &kindBox, &channelBox, &valueBox, &rotationBox })
            showAssignmentInMainComp (*currentButton, *b);
}

void MidiPage::clearChoices()
{
    // The kind list keeps its five items and only loses its selection. The other three lists are
    // emptied.
    kindBox.setSelectedId (0, juce::dontSendNotification);

    for (auto* b : { &channelBox, &valueBox, &rotationBox })
        b->clear (juce::dontSendNotification);

    rotationBox.setVisible (false);
    rotationCaption.setVisible (false);
    nameField.setText ({}, juce::dontSendNotification);
    // The page is laid out again because the rotation row's visibility has just changed.
    resized();
}

void MidiPage::comboBoxChanged (juce::ComboBox* box)
{
    auto store = Host::getInstance()->getStore();

    if (currentButton != nullptr)
    {
        // Any box other than kind, channel or value is taken to be the rotation chooser.
        const auto chooser = box == &kindBox    ? MidiPageChooser::kind
                           : box == &channelBox ? MidiPageChooser::channel
                           : box == &valueBox   ? MidiPageChooser::value
                                                : MidiPageChooser::rotation;
        const auto id = currentButton->getControlId();
        // The column link is read before the store edit.
        const auto link = getColumnLink (store, id);

        // What the control showed before: a DAW function it held is free again.
        const auto oldText = currentButton->getAssignmentText();
        // The edit is computed from all four current selections, not only from the box that
        // changed.
        const auto edit = chooseOnMidiPage (store, id, chooser, getSelection());

        if (edit.edited)
        {
            selectIndex (kindBox, edit.selection.kind);

            if (edit.blankFunction)
            {
                // Zone and port are emptied; their own handlers follow once
                // the message loop turns.
                channelBox.setSelectedId (0, juce::sendNotificationAsync);
                valueBox.setSelectedId (0, juce::sendNotificationAsync);
            }
            else
            {
                selectIndex (channelBox, edit.selection.channel);
                selectIndex (valueBox, edit.selection.value);
            }

            if (edit.showsName)
                nameField.setText (edit.nameText, juce::dontSendNotification);

            // The kind box is redisplayed once at the end of every edit, so here only a different
            // changed box is redisplayed.
            if (box != &kindBox)
                showAssignmentWith (*box);

            if (edit.complete)
            {
                // Only a complete assignment frees the function named by the old text and rebuilds
                // the main component.
                setMainFunctionButtonEnabledFromMidi (oldText, true);
                rebuildMainComp();

                // currentButton is checked again because rebuildMainComp runs between the earlier
                // check and this use.
                if (currentButton != nullptr)
                    currentButton->refreshText();

                if (link > 0)
                    refreshColumnOf (id);
            }

            showAssignmentWith (kindBox);
        }
    }

    // This runs for every box change, even with no control selected or no edit made.
    refreshMainComp();
}

//==============================================================================
void MidiPage::restrictMidiNameEditor()
{
    if (auto* editor = nameField.getCurrentTextEditor())
    {
        // maxNameLength caps the length, and keyboardCharacters limits which characters can be
        // typed.
        editor->setInputRestrictions (maxNameLength, keyboardCharacters());
        editor->setJustification (juce::Justification::centredBottom);
    }
}

void MidiPage::applyMidiNameEdit()
{
    if (currentButton == nullptr)
        return;

    auto store = Host::getInstance()->getStore();

    // If the page has become uneditable, it clears itself instead of writing the name.
    if (! canEditAssignments (store))
    {
        clearChoices();
        return;
    }

    const auto id = currentButton->getControlId();
    const auto oldText = currentButton->getAssignmentText();
    const auto edit = setMidiPageName (store, id, nameField.getText(), getSelection());

    // An edit that is not marked leaves the button and column texts as they were.
    if (! edit.marked)
        return;

    // A DAW function that the name turned into a message is free again.
    if (edit.kindChanged && edit.previousKind == ValueTypeKind (ValueTypeKind::Func))
        setMainFunctionButtonEnabledFromMidi (oldText, true);

    currentButton->refreshText();

    // Unlike in comboBoxChanged, the link here is read after the store write.
    if (getColumnLink (store, id) > 0)
        refreshColumnOf (id);
}

} // namespace NsZ9m
