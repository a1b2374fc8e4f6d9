/*
 * Holds the editor's shared selection and drag variables, with helpers that reset them for a new
 * page and switch the selected name button on.
 */
#include "editor/EditorState.h"
#include "editor/MappableButton.h"

namespace NsZ9m
{

MappableButton* currentButton = nullptr;
std::array<MappableButton*, numNameButtons> nameButtons {};
MappableDragButton* draggedButton = nullptr;
bool isDragging = false;
bool dropArmed = true;
juce::Point<int> dragStartPosition;
juce::Point<int> dropPosition;
juce::File lastMappingFolder;

void resetEditorState()
{
    currentButton = nullptr;
    draggedButton = nullptr;
    isDragging = false;
    dropArmed = true;
    dropPosition = {};
}

void untoggleCurrentButton()
{
    if (currentButton != nullptr)
        currentButton->setToggleState (false, juce::dontSendNotification);
}

void selectCurrentButton (MappableButton& button)
{
    // The previous current button stays on, so calling untoggleCurrentButton beforehand keeps a
    // single selection lit.
    button.setToggleState (true, juce::dontSendNotification);
    currentButton = &button;
}

} // namespace NsZ9m
