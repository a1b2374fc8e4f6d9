/*
 * Builds and lays out the mixer panel: slot buttons with colour toggles, eight knob and eight
 * fader strips each with a button row, a grid of 32 controls, two pedals, and a chooser for the
 * eighth fader strip. Control buttons are created with fixed control ids and take their text from
 * the current slot's store nodes. refresh updates the current slot button's DAW text and every
 * control button's tooltip and text. A slot click selects that slot in the store and rebuilds the
 * main component, and a colour click toggles a stored slot colour bit. The chooser swaps the
 * eighth fader strip's ids.
 */
#include "editor/MixerSection.h"
#include "editor/EditorAssets.h"
#include "editor/EditorCaptions.h"
#include "core/model/ControlNumbers.h"
#include "core/model/DawId.h"
#include "editor/EditorForwarders.h"
#include "editor/PanelLayout.h"
#include "core/sync/Host.h"
#include "core/sync/StoreEdits.h"
#include "core/sync/SyncTimer.h"
#include "core/base/PlatformHelpers.h"
#include "core/sync/ProcessState.h"
#include "core/model/Products.h"

namespace NsZ9m
{

// While this is true, refresh rewrites the current slot button's DAW text even if its stored code
// is unchanged, then resets it to false.
bool dawChooserPressed = false;

namespace
{
    void setBothColours (juce::Button& b, juce::Colour c)
    {
        // Off and on get the same colour, so a toggled slot or colour button keeps its fill.
        b.setColour (juce::TextButton::buttonColourId, c);
        b.setColour (juce::TextButton::buttonOnColourId, c);
    }

    std::unique_ptr<juce::Label> makeStripLabel (const juce::String& name)
    {
        auto l = std::make_unique<juce::Label> (name, juce::String());
        // The text colour has zero alpha, so the label's text is not visibly drawn.
        l->setColour (juce::Label::textColourId, juce::Colour (0x00000000));
        l->setJustificationType (juce::Justification::centred);
        return l;
    }

    // Pedal x positions: r 0 gives 138.24 + 12 = 150.24, and r 1 gives 311.04 + 24.6 = 335.64.
    float pedalX (int r)        { return (float) ((r + 0.8) * 172.8 + 6 * (2.1 * r + 2.0)); }
}

//==============================================================================
MixerSection::MixerSection()
{
    // 1. to 3. the core: the Host with its saved state, the one sync timer
    const auto firstSection = startSyncCore();

    windowsVersionIndex = getWindowsVersionIndex();

    // Only the section that started the core loads slot colours from the store.
    if (firstSection)
        loadSlotColoursFromStore();

    // 4. the store
    auto store = theHost->getStore();
    // The shared slot index is clamped so it can index slotButtons and slotColourTable.
    const auto slotIndex = juce::jlimit (0, numSlots - 1, currentSlotIndex);

    // 5. the "DAW" caption
    dawCaption = std::make_unique<juce::Label> (juce::String(), juce::String());
    addAndMakeVisible (*dawCaption);
    dawCaption->setText (NsZ9m::dawCaption(), juce::dontSendNotification);
    dawCaption->setJustificationType (juce::Justification::centred);

    // 6. and 7. slot and colour buttons
    slotLook.setCornerSize (7.0f);
    slotLook.setOutlineThickness (2.0f);
    colourLook.setCornerSize (7.0f);
    colourLook.setOutlineThickness (2.0f);
    colourLook.setHighlightFill (true);
    colourLook.setHighlightColour (juce::Colour (0xffff0000));

    for (int i = 0; i < numSlots; ++i)
    {
        auto& s = slotButtons[(size_t) i];
        s = std::make_unique<MappableButton> (juce::String (i + 1));
        addAndMakeVisible (*s);
        setBothColours (*s, juce::Colour (pageColour));
        s->setRole (MappableButton::slotRole);
        // Slot and colour buttons carry one-based slot numbers as control ids; the click handlers
        // subtract 1 to get the store's slot index.
        s->setControlId (i + 1);
        s->getFunctionCodeValue() = slotDawIds[i];
        s->setLookAndFeel (&slotLook);
        s->addListener (this);

        auto& c = colourButtons[(size_t) i];
        c = std::make_unique<MappableButton> (juce::String());
        addAndMakeVisible (*c);
        setBothColours (*c, juce::Colour (pageColour));
        c->setRole (MappableButton::colourRole);
        c->setControlId (i + 1);
        c->setLookAndFeel (&colourLook);
        c->addListener (this);
        // Colour button i starts on when entry i in the current slot's row of slotColourTable is
        // nonzero.
        c->setToggleState (slotColourTable[slotIndex][i] != 0, juce::dontSendNotification);
    }

    // 8. the current slot
    currentSlotButton = slotButtons[(size_t) slotIndex].get();
    currentSlotButton->setToggleState (true, juce::dontSendNotification);

    // 9. the knob and fader hot spots show only a frame while active
    knobLook.setOutlineColour (juce::Colour (0x00ffffff));
    faderLook.setOutlineColour (juce::Colour (0x00ffffff));

    const juce::Colour invisible (0x00484848);

    auto makeControl = [&] (std::unique_ptr<MappableButton>& b, int controlId, OstrikLookAndFeel& look,
                            juce::Colour colour, juce::Label* label)
    {
        b = std::make_unique<MappableButton> (juce::String());
        addAndMakeVisible (*b);
        setBothColours (*b, colour);
        b->setLookAndFeel (&look);
        b->setLabel (label);
        b->setControlId (controlId);
        b->setRole (MappableButton::controlRole);

        // A store without the node (no model selected) keeps the id given here.
        if (auto node = store.getControlOfCurrentSlot (controlId); node.isValid())
            b->setControl (node);
        else
            b->refreshText();
    };

    // 10. knobs and the row under them
    for (int k = 0; k < 8; ++k)
    {
        knobLabels[(size_t) k] = makeStripLabel (juce::String (k + 1));
        addAndMakeVisible (*knobLabels[(size_t) k]);
        // Knob k gets control 116 + k and its row button gets 189 + k, so knobs use 116 to 123 and
        // their row uses 189 to 196.
        makeControl (knobButtons[(size_t) k], 116 + k, knobLook, invisible, knobLabels[(size_t) k].get());
        makeControl (knobRowButtons[(size_t) k], 189 + k, rowLook, juce::Colour (panelColour), nullptr);
    }

    // 11. the grid: controls 99 to 106, then 165 to 188
    gridLook.setOutlineColour (juce::Colour (0xff000000));

    for (int j = 0; j < 32; ++j)
        makeControl (gridButtons[(size_t) j], j < 8 ? 99 + j : 165 + (j - 8), gridLook, juce::Colour (pageColour), nullptr);

    // 12. faders and the row under them
    for (int p = 0; p < 8; ++p)
    {
        faderLabels[(size_t) p] = makeStripLabel (juce::String (p + 1));
        addAndMakeVisible (*faderLabels[(size_t) p]);
        // Faders use ids 136 to 143 and their row uses 127 to 134. The eighth strip's pair, 143
        // and 134, is what the chooser's first item restores.
        makeControl (faderButtons[(size_t) p], 136 + p, faderLook, invisible, faderLabels[(size_t) p].get());
        makeControl (faderRowButtons[(size_t) p], 127 + p, rowLook, juce::Colour (panelColour), nullptr);
    }

    // 13. pedals; their labels only name them
    for (int r = 0; r < 2; ++r)
    {
        pedalLabels[(size_t) r] = makeStripLabel ({});
        addAndMakeVisible (*pedalLabels[(size_t) r]);
        pedalLabels[(size_t) r]->setText (juce::String ("PEDAL ") + (r == 0 ? "A" : "B"), juce::dontSendNotification);
        makeControl (pedalButtons[(size_t) r], 125 + r, rowLook, invisible, nullptr);
    }

    // 14. the eighth fader strip's chooser
    faderModeChooser = std::make_unique<juce::ComboBox> (juce::String());
    addAndMakeVisible (*faderModeChooser);
    faderModeChooser->addListener (this);
    faderModeChooser->addItem ("Fader8", 1);
    faderModeChooser->addItem ("Master", 2);
    // Fader8 starts selected, which matches the ids the eighth strip was built with.
    faderModeChooser->setSelectedId (1, juce::dontSendNotification);

    // The device image buffers are the core's, sized from start: nothing to
    // prepare here, and nothing a later section could clear.
}

MixerSection::~MixerSection()
{
    // Everything that draws with the section's looks goes before them.
    for (auto* group : { &slotButtons, &colourButtons })
        for (auto& b : *group)
            b.reset();

    for (auto* group : { &faderButtons, &faderRowButtons, &knobButtons, &knobRowButtons })
        for (auto& b : *group)
            b.reset();

    for (auto& b : gridButtons)   b.reset();
    for (auto& b : pedalButtons)  b.reset();
    for (auto& l : faderLabels)   l.reset();
    for (auto& l : knobLabels)    l.reset();
    for (auto& l : pedalLabels)   l.reset();

    faderModeChooser.reset();
    dawCaption.reset();
    currentSlotButton = nullptr;
}

juce::Array<MappableButton*> MixerSection::getControlButtons() const
{
    juce::Array<MappableButton*> result;

    // Only children with the control role are collected, so slot and colour buttons are left out.
    // The order follows the child list.
    for (auto* c : getChildren())
        if (auto* b = dynamic_cast<MappableButton*> (c))
            if (b->getRole() == MappableButton::controlRole)
                result.add (b);

    return result;
}

void MixerSection::loadSlotColoursFromStore()
{
    const auto modelNumber = productIndexOf (currentProductId) + 1;
    // A product index below 0 gives a model number of 0 or less, which is passed on as -1.
    takeSlotColoursFromModel (Host::getInstance()->getStore(), modelNumber > 0 ? modelNumber : -1);
}

//==============================================================================
void MixerSection::refresh()
{
    if (currentSlotButton != nullptr)
    {
        const auto i = currentSlotButton->getControlId() - 1;

        // The slot button's control id is one-based, so id 1 reads slotDawIds[0].
        if (juce::isPositiveAndBelow (i, numSlots))
        {
            const auto d = slotDawIds[i];

            // A DAW code below 1 leaves the slot button as it is.
            if (d >= 1 && (currentSlotButton->getFunctionCode() != d || dawChooserPressed))
            {
                currentSlotButton->getFunctionCodeValue() = d;
                // Newlines in the display name are removed for the button's text.
                currentSlotButton->setButtonText (getDawDisplayName (d).removeCharacters ("\n"));
                dawChooserPressed = false;
            }
        }
    }

    for (auto* b : getControlButtons())
    {
        // Each control button gets its tooltip from the current slot's mode and its text from the
        // store.
        updateControlButton (*b);
        b->refreshText();
    }
}

//==============================================================================
void MixerSection::buttonClicked (juce::Button* button)
{
    if (auto* b = dynamic_cast<MappableButton*> (button))
    {
        if (b->getRole() == MappableButton::slotRole)
            slotClicked (*b);
        else if (b->getRole() == MappableButton::colourRole)
            colourClicked (*b);
    }
}

void MixerSection::slotClicked (MappableButton& b)
{
    // Only one slot button is on at a time: the previous one is switched off first.
    if (currentSlotButton != nullptr)
        currentSlotButton->setToggleState (false, juce::dontSendNotification);

    b.setToggleState (true, juce::dontSendNotification);

    currentSlotButton = &b;
    // The store is given the zero-based slot before the main component is rebuilt.
    selectSlot (Host::getInstance()->getStore(), b.getControlId() - 1);

    rebuildMainCompFromMixer();
    refreshMainComp();
}

void MixerSection::colourClicked (MappableButton& b)
{
    const auto bit = toggleSlotColour (Host::getInstance()->getStore(), b.getControlId() - 1);

    // A negative result leaves the toggle unchanged; otherwise the toggle follows the returned
    // bit.
    if (bit >= 0)
        b.setToggleState (bit != 0, juce::dontSendNotification);
}

void MixerSection::comboBoxChanged (juce::ComboBox* box)
{
    if (box != faderModeChooser.get())
        return;

    // Item 0, Fader8, gives m 0 and ids 143 and 134. Item 1, Master, gives m 1 and ids 144 and
    // 135.
    const auto m = faderModeChooser->getSelectedItemIndex() % 2;
    faderButtons[7]->setControlId (143 + m);
    faderRowButtons[7]->setControlId (134 + m);

    refreshMainComp();
}

//==============================================================================
void MixerSection::mouseDown (const juce::MouseEvent& e)
{
    // Only a popup-menu click, such as a right click, opens the main context menu.
    if (e.mods.isPopupMenu())
        showMainContextMenu();
}

void MixerSection::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (panelColour));

    const auto background = EditorAssets::load (EditorAssets::panelBackground);

    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // This fixed dark rectangle is drawn after the background, so it always covers it.
    g.setColour (juce::Colour (0xff232323));
    g.fillRect (522, 315, 57, 194);
}

void MixerSection::resized()
{
    // 1. the slot row, centred
    const auto left = (getWidth() - 384) / 2;
    // The slot row is 384 wide. A width of 1000 gives left 308, with slot i at 308 + 136 i and its
    // colour box 115 further right, and the DAW caption at (int) 265.6 = 265.
    dawCaption->setBounds ((int) (left - 42.4), 2, 36, 26);

    for (int i = 0; i < numSlots; ++i)
    {
        slotButtons[(size_t) i]->setBounds (left + 136 * i, 2, 112, 24);
        colourButtons[(size_t) i]->setBounds (left + 136 * i + 115, 7, 13, 13);
    }

    // 2. knob strips
    for (int k = 0; k < PanelLayout::numStrips; ++k)
    {
        const auto x = PanelLayout::knobStripX (k);
        knobLabels[(size_t) k]->setBounds ((int) (x - 6), 32, 52, 25);
        knobButtons[(size_t) k]->setBounds (PanelLayout::knobBounds (k));
        knobRowButtons[(size_t) k]->setBounds ((int) (x - 6), 99, 52, 25);
    }

    // 3. the grid band under the knob band
    auto area = getLocalBounds();
    area.removeFromTop (PanelLayout::knobBand);
    area.removeFromTop (PanelLayout::knobRowBand);
    // The grid's top lies below the knob band and its row band. Removing the grid band leaves the
    // area starting at the fader slice.
    const auto gridTop = area.getY();
    area.removeFromTop (PanelLayout::gridBand);

    for (int j = 0; j < 32; ++j)
    {
        const auto c = j % 8, r = j / 8;
        // The grid runs eight per row. For example, j 10 is column 2, row 1, at x (int) 145.4 - 6
        // = 139 and y gridTop + 44.
        gridButtons[(size_t) j]->setBounds ((int) (15 + 65.2 * c) - 6, gridTop + 9 + 35 * r, 52, 32);
    }

    // 4. fader strips
    const auto faderTop = area.removeFromLeft (PanelLayout::faderSliceWidth)
                              .reduced (PanelLayout::faderSliceInset).getY() - PanelLayout::faderRaise;

    // faderTop is the inset top of the left slice left after the grid band, raised by faderRaise.
    // Labels sit 25 above it and the row buttons 82 below.
    for (int p = 0; p < PanelLayout::numStrips; ++p)
    {
        const auto x = PanelLayout::faderStripX (p);
        faderLabels[(size_t) p]->setBounds ((int) (x - 6), faderTop - 25, 52, 25);
        faderButtons[(size_t) p]->setBounds ((int) x, faderTop, PanelLayout::faderWidth, PanelLayout::faderHeight);
        faderRowButtons[(size_t) p]->setBounds ((int) (x - 6), faderTop + 82, 52, 25);
    }

    // 5. pedals
    for (int r = 0; r < 2; ++r)
    {
        const auto x = pedalX (r);
        // The label sits just left of its pedal, 3 px apart, at the same height.
        pedalLabels[(size_t) r]->setBounds ((int) (x - 3 - 54), 518, 54, 28);
        // The chooser placed next reads this first pedal's y and the eighth fader row button's x,
        // so both must be placed before it.
        pedalButtons[(size_t) r]->setBounds ((int) x, 518, 54, 28);
    }

    // 6. the chooser under the eighth fader strip
    faderModeChooser->setBounds (faderRowButtons[7]->getX(), pedalButtons[0]->getY(), 72, 28);
}

} // namespace NsZ9m
