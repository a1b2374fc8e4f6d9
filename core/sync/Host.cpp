#include "core/sync/Host.h"
#include "core/model/ValueTypeKind.h"
#include "core/sync/ProcessState.h"
#include "core/model/BuiltInProfiles.h"
#include "core/model/Products.h"
#include "core/model/NameLists.h"
#include "core/sync/SurfaceMessages.h"
#include "core/sync/MidiInputHandler.h"
#include "core/base/PlatformHelpers.h"
#include "core/sync/PortLookup.h"
#include "core/base/StoredNumber.h"
#include "core/base/StagedFileWriter.h"
#include "core/files/StrictXmlReader.h"
#include "core/base/ListHelpers.h"
#include "core/sync/StoreEdits.h"

namespace NsZ9m
{

JUCE_IMPLEMENT_SINGLETON (Host)

juce::Array<juce::String> functionNameList;

Host::Host()
    : data (std::make_unique<HostData> (*this))
{
    data->loadState();
}

Host::~Host()
{
    input.reset();
    clearSingletonInstance();
}

juce::ValueTree Host::getTree() const      { return data->tree; }
MappingStore Host::getStore() const        { return MappingStore (data->tree); }

int Host::getCurrentSlotIndex() const
{
    auto modelNumber = StoredNumber::read (data->tree, Ids::current, 1);

    if (modelNumber < 1)
        return 0;

    return StoredNumber::read (data->tree.getChild (modelNumber - 1), Ids::current);
}

DawId Host::getSlotDaw (int slotNumber, int productIndex) const
{
    return getStore().getSlotDawAt (slotNumber, productIndex);
}

void Host::setCurrentSlot (int slotIndex, int productIndex)
{
    if (productIndex == -1)
        productIndex = StoredNumber::read (data->tree, Ids::current, 1);

    if (productIndex < 1)
        return;

    // A loaded mapping file may hold fewer models than the program knows.
    if (auto model = data->tree.getChild (productIndex - 1); model.isValid())
        model.setProperty (Ids::current, slotIndex, nullptr);
}

void Host::collectFunctionNames()
{
    auto slotIndex = getCurrentSlotIndex();

    if (slotIndex < 0 || slotIndex >= numSlots)
        return;

    auto slotNumber = slotIndex + 1;

    auto slot = data->getSlotOfCurrentProduct (slotNumber);
    auto daw = getSlotDaw (slotNumber, -1).get();

    if (! isValidDawId (daw))
        return;

    functionNameList.clearQuick();
    for (auto& name : transportNames())
        functionNameList.add (name);

    for (const auto& ctl : slot.getChild (daw - 1))
    {
        if (ValueTypeKind::fromStoredText (ctl.getProperty (Ids::valueType).toString()) != ValueTypeKind (ValueTypeKind::Func))
            continue;

        auto name = ctl.getProperty (Ids::name).toString().trim();

        if (name.isNotEmpty())
            functionNameList.add (name);
    }
}

juce::String Host::getOutputDeviceName() const          { return data->outputDeviceName; }
void Host::setOutputDeviceName (const juce::String& n)  { data->outputDeviceName = n; }

bool Host::saveSettings()
{
    return data->saveState();
}

bool Host::areSettingsSaved() const
{
    return ! data->settings.hasUnsavedChanges();
}

juce::Result Host::saveMappingFile (const juce::File& file)
{
    auto xml = data->tree.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("Could not save current mapping to disk");

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;

    // Made in memory and written staged: a failed write (a full disk, say)
    // leaves the file that was there byte for byte as it was.
    juce::MemoryOutputStream text;
    xml->writeTo (text, format);

    if (StagedFileWriter::write (file, text.getData(), text.getDataSize()).failed())
        return juce::Result::fail ("Failed to write mapping file");

    return juce::Result::ok();
}

namespace
{
    /*  The model of a loaded store whose slot settings (each slot's DAW and
        colour flags, which are one for all models) a load takes: the model
        being edited when the store holds it, since that is the one the page
        goes on showing, else the first model it holds. A file that this
        program wrote holds the same settings in every model; one of an older
        version or made by hand may not, and then the page shows after the
        load what the file holds for it, when it holds it at all. 0 when the
        store holds no model of the program. */
    int modelForSlotSettings (const juce::ValueTree& loaded, int modelBeingEdited)
    {
        auto first = 0;

        for (const auto& model : loaded)
        {
            const auto id = MappingStore::plainIdOf (model);

            if (! model.hasType (Ids::model) || ! isInRange (id, 1, numProducts))
                continue;

            if (id == modelBeingEdited)
                return id;

            if (first == 0)
                first = id;
        }

        return first;
    }
}

juce::Result Host::loadMappingFile (const juce::File& file)
{
    // A mapping file may come from anywhere: it is read strictly, and anything
    // but a store with a model of the program in it is refused. Either way we
    // keep what we have.
    juce::ValueTree loaded;

    if (StrictXmlReader().readFile (file, loaded).failed() || ! loaded.hasType (Ids::store))
        return juce::Result::fail ("Could not load mapping data");

    const auto settingsModel = modelForSlotSettings (loaded, StoredNumber::read (data->tree, Ids::current));

    if (settingsModel == 0)
        return juce::Result::fail ("Could not load mapping data");

    // The file replaces what it holds and nothing else: a file of one model
    // leaves the others as they were. It is laid over a copy, so the Host
    // gets a new tree and a handle taken before keeps the old one unchanged;
    // the root keeps the model being edited.
    auto merged = data->tree.createCopy();
    MappingStore (merged).takeNodesFrom (loaded);
    data->tree = merged;

    for (auto& dirty : slotDirty)
        dirty = true;

    // Each slot's DAW and colour flags come from that one model as the load
    // leaves it (what the file gives, else what the model held): the editor's
    // rebuild copies slotDawIds into every model, and the colour table goes
    // into every model here. The slot being edited stays the same.
    const auto store = getStore();

    for (int s = 0; s < numSlots; ++s)
        if (const auto slot = store.getSlot (s + 1, settingsModel); slot.hasProperty (Ids::current))
            slotDawIds[s] = StoredNumber::read (slot, Ids::current);

    takeSlotColoursFromModel (store, settingsModel);
    currentSlotIndex = juce::jlimit (0, numSlots - 1, currentSlotIndex);

    return juce::Result::ok();
}

bool isHuiReservedControl (int controlNumber)
{
    if (auto* host = Host::getInstanceWithoutCreating())
        return isHuiReservedControl (host->getStore(), controlNumber);

    return false;
}

//==============================================================================
juce::Result Host::sendMapping (int productId)
{
    return data->sendMapping (productId);
}

namespace
{
    // Sends the filler and then the message to port 4 of every unit whose
    // product passes the test, in the order of the output list, opening and
    // closing each port. Stops, returning false, at the first such unit met
    // while a send is running.
    bool sendToPortFours (const std::function<bool (int)>& productTest, const juce::MidiMessage& message)
    {
        auto& ports = midiPorts();
        auto names = ports.getOutputNames();
        const auto filler = makeFillerMessage();

        for (int i = 0; i < names.size(); ++i)
        {
            if (portIndexFromName (names[i]) != 4 || ! productTest (getProductIdFromPortName (names[i])))
                continue;

            if (sendInProgress)
                return false;

            if (auto port = ports.openOutput (i))
            {
                port->sendMessageNow (filler);
                port->sendMessageNow (message);
                waitWhileDispatching (1);
            }
        }

        return true;
    }
}

bool Host::sendToMatchingOutputs (std::function<bool (int)> productTest, juce::uint8 d1, juce::uint8 d2)
{
    return sendToPortFours (productTest, makeShortMessage (0xEC, d1, d2));
}

bool Host::sendToMatchingOutputs (std::function<bool (int)> productTest, const juce::MidiMessage& message)
{
    return sendToPortFours (productTest, message);
}

bool Host::relaySlotReport (int command)
{
    if (command == slotSelectCommand)
    {
        auto i = deviceReplyState.selectedSlotNumber.load() - 1;

        if (! juce::isPositiveAndBelow (i, numSlots))
            return true;

        return sendToPortFours (isXFamilyProduct, makeSlotSelectMessage (slotSelectValue (i, slotDawIds[i])));
    }

    if (command == slotStateCommand)
    {
        auto i = deviceReplyState.reportedSlotNumber.load() - 1;

        if (! juce::isPositiveAndBelow (i, numSlots))
            i = 0;

        return sendToPortFours (isXFamilyProduct,
                                makeSlotStateMessage (slotStateValue (i, deviceReplyState.slotHasDaw[i].load())));
    }

    return true;
}

} // namespace NsZ9m
