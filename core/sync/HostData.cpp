#include "core/sync/HostData.h"
#include "core/model/MappingStore.h"
#include "core/model/Products.h"
#include "core/sync/ProcessState.h"
#include "core/base/StoredNumber.h"
#include "core/files/StrictXmlReader.h"
#include "core/files/TreeXmlWriter.h"

namespace NsZ9m
{

static const char* const stateKey = "state";

HostData::HostData (Host& ownerToUse)
    : owner (ownerToUse)
{
    settings.setStoreCheck ([this] (const juce::String& text) { return checkStoredCopy (text); });
}

juce::String HostData::readStoredCopy (const juce::String& text, juce::ValueTree& stored)
{
    // The settings folder is shared by every user of the machine: the stored
    // copy is read as strictly as a mapping file.
    juce::ValueTree read;
    const auto result = StrictXmlReader().read (text.toRawUTF8(), text.getNumBytesAsUTF8(), read);

    if (result.failed())
    {
        const auto why = result.getErrorMessage();
        return "its store is not readable XML: " + why.substring (0, 1).toLowerCase() + why.substring (1);
    }

    // Only a store of this program's layout version replaces the default one.
    if (! read.hasType (Ids::store))
        return "it holds no mapping store";

    const auto version = read.getProperty (Ids::ver).toString();

    if (version != storeVersion)
        return version.isEmpty() ? juce::String ("its store has no version")
                                 : "its store is of another version (" + version + ")";

    stored = read;
    return {};
}

juce::String HostData::checkStoredCopy (const juce::String& text)
{
    juce::ValueTree stored;
    const auto why = readStoredCopy (text, stored);

    // loadState reads the copy that the settings take, which is, as a rule,
    // the last one that was found usable: it is not read twice.
    if (why.isEmpty())
    {
        checkedText = text;
        checkedStore = stored;
    }

    return why;
}

void HostData::takeSlotDawIdsFromTree()
{
    auto firstModel = tree.getChildWithProperty (Ids::id, 1);

    for (int s = 0; s < numSlots; ++s)
        slotDawIds[s] = StoredNumber::read (firstModel.getChildWithProperty (Ids::id, s), Ids::current);
}

void HostData::loadState()
{
    auto* props = settings.getCommonSettings (true);
    const auto text = props->getValue (stateKey);

    // Anything refused leaves the default store, as a missing copy does.
    juce::ValueTree stored;

    if (text.isNotEmpty() && text == checkedText)
        stored = checkedStore;
    else if (text.isNotEmpty())
        readStoredCopy (text, stored);

    checkedText = {};
    checkedStore = {};

    if (! stored.isValid())
    {
        if (! tree.isValid())
            tree = MappingStore().getTree();

        return;
    }

    tree = stored;

    auto currentModel = tree.getChildWithProperty (Ids::id, productIndexOf (currentProductId) + 1);

    for (int s = 0; s < numSlots; ++s)
        if (isValidDawId (StoredNumber::read (currentModel.getChildWithProperty (Ids::id, s), Ids::current)))
            slotDirty[s] = true;

    takeSlotDawIdsFromTree();
}

bool HostData::saveState()
{
    // a tree without XML form (an invalid one) is not stored
    if (! tree.isValid())
        return ! settings.hasUnsavedChanges();

    settings.getCommonSettings (true)->setValue (stateKey, TreeXmlWriter::toSingleLineText (tree));
    return settings.saveIfNeeded();
}

juce::ValueTree HostData::getSlotOfCurrentProduct (int slotNumber) const
{
    if (! isValidSlotNumber (slotNumber))
        return {};

    return tree.getChild (productIndexOf (currentProductId)).getChild (slotNumber - 1);
}

} // namespace NsZ9m
