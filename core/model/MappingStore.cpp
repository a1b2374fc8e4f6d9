/*
 * Navigates and builds the mapping tree. Numbered lookups find a model by its id, then a slot,
 * mode and control by child position, and a number of -1 means "use the stored current". buildTree
 * rebuilds the whole tree from one mode template per DAW, decoded once from the built-in tables
 * when asked. takeNodesFrom lays a loaded tree over this one level by level, using the Level table
 * and matching nodes by type and plain id. Free helpers clear, copy and swap a control's
 * properties, writing through shared handles so every MappingStore sees the change.
 */
#include "core/model/MappingStore.h"
#include "core/model/ControlNumbers.h"
#include "core/model/ControlKind.h"
#include "core/model/Products.h"
#include "core/model/ValueTypeKind.h"
#include "core/base/StoredNumber.h"
#include "core/base/ListHelpers.h"
#include "core/model/DawId.h"
#include <vector>

namespace NsZ9m
{

MappingStore::MappingStore (const StoreDefaults& defaults)
    : tree (Ids::store)
{
    buildTree (true, defaults);
}

MappingStore::MappingStore (const juce::ValueTree& existingTree)
    : tree (existingTree)
{
}

//==============================================================================
juce::ValueTree MappingStore::getModel (int modelNumber) const
{
    // getChildWithProperty returns the first model whose id equals the number. No model has id 0,
    // so a stored current of 0 yields an invalid model, and every lookup below it then finds
    // nothing.
    if (modelNumber == -1)
    {
        modelNumber = StoredNumber::read (tree, Ids::current, -1);

        if (modelNumber == -1)
            modelNumber = 1;
    }

    return tree.getChildWithProperty (Ids::id, modelNumber);
}

juce::ValueTree MappingStore::getSlot (int slotNumber, int modelNumber) const
{
    auto model = getModel (modelNumber);
    // Slot number -1 reads the model's current, 0 gives index -1, and n gives n - 1. Anything
    // below -1 gives -2, which getChild answers with an invalid tree: getSlot (3) is child 2,
    // getSlot (-5) finds nothing.
    auto index = slotNumber == -1 ? StoredNumber::read (model, Ids::current, -1)
                                  : (slotNumber >= 0 ? slotNumber - 1 : -2);
    if (index == -1)
        index = 0;

    return model.getChild (index);
}

int MappingStore::getCurrentSlotIndex() const
{
    return StoredNumber::read (getModel(), Ids::current);
}

DawId MappingStore::getSlotDawAt (int slotNumber, int productIndex) const
{
    // Unlike getModel, this finds the model by position (child productIndex - 1), not by its id.
    if (productIndex == -1)
        productIndex = StoredNumber::read (tree, Ids::current);

    // numbers from a file may be anything: nothing lies below 1
    if (productIndex < 1 || slotNumber < 1)
        return DawId (0);

    return DawId (StoredNumber::read (tree.getChild (productIndex - 1).getChild (slotNumber - 1), Ids::current));
}

juce::ValueTree MappingStore::getControl (int controlNumber, int slotNumber, int modelNumber) const
{
    auto slot = getSlot (slotNumber, modelNumber);
    // A slot whose current is 0 or missing reads and writes the first DAW's mode.
    auto daw = StoredNumber::read (slot, Ids::current);

    if (daw == 0)
        daw = 1;

    // a DAW or control number from a file may be anything: no child below 1
    if (daw < 1 || controlNumber < 1)
        return {};

    // The mode is child daw - 1 and the control is child controlNumber - 1: DAW 4, control 10
    // gives mode child 3, control child 9.
    return slot.getChild (daw - 1).getChild (controlNumber - 1);
}

juce::ValueTree MappingStore::getControlOfCurrentSlot (int controlNumber) const
{
    auto slotIndex = getCurrentSlotIndex();

    // Below -1 no slot matches either way; INT_MAX has no next number.
    if (slotIndex < -1 || slotIndex == std::numeric_limits<int>::max())
        return {};

    // The stored index is 0-based and getControl takes a slot number, so a current of 2 selects
    // slot 3. A current of -1 becomes slot number 0, which getSlot turns into index 0.
    return getControl (controlNumber, slotIndex + 1, -1);
}

DawId MappingStore::getCurrentDaw() const
{
    auto index = StoredNumber::read (getModel(), Ids::current, -1);

    // Only indices 0 to 2 are consulted: a missing current reads as -1 and gives DawId 0, as does
    // a stored DAW outside the valid ids.
    if (isInRange (index, 0, numSlots - 1))
    {
        auto daw = StoredNumber::read (getSlot (index + 1, -1), Ids::current);

        if (isValidDawId (daw))
            return DawId (daw);
    }

    return DawId (0);
}

DawId MappingStore::getSlotDaw (int slotNumber) const
{
    // The stored number is wrapped as read, without the isValidDawId test that getCurrentDaw
    // applies.
    return DawId (StoredNumber::read (getSlot (slotNumber, -1), Ids::current));
}

//==============================================================================
void MappingStore::buildDefaultTree (const StoreDefaults& defaults)
{
    buildTree (false, defaults);
}

void MappingStore::buildTree (bool withBuiltInDefaults, const StoreDefaults& defaults)
{
    // The root's properties are written first, then every child is dropped. No undo manager is
    // passed, so the rebuild cannot be undone.
    tree.setProperty (Ids::current, defaults.currentModel, nullptr);
    tree.setProperty (Ids::ver, storeVersion, nullptr);
    tree.removeAllChildren (nullptr);

    // One complete mode per DAW is built once; every slot of every model gets
    // a deep copy of it, which has exactly the same properties in the same order.
    juce::Array<juce::ValueTree> modeTemplates;

    // One template per DAW holds all 252 controls, with the kind taken from getControlKind and a
    // "nil" value type. Only name buttons 1 to 80 get lockBy.
    for (int d = 1; d <= numDaws; ++d)
    {
        juce::ValueTree mode (Ids::mode);
        mode.setProperty (Ids::id, d, nullptr);
        mode.setProperty (Ids::mode, getDawIdString (d), nullptr);
        mode.setProperty (Ids::protocol, dawProtocol (d), nullptr);

        for (int c = 1; c <= numControls; ++c)
        {
            juce::ValueTree ctl (Ids::ctl);
            ctl.setProperty (Ids::id, c, nullptr);
            ctl.setProperty (Ids::kind, getControlKindName (getControlKind (c)), nullptr);
            ctl.setProperty (Ids::valueType, "nil", nullptr);
            ctl.setProperty (Ids::value, 0, nullptr);
            ctl.setProperty (Ids::name, juce::String(), nullptr);

            if (isLabelledButton (c))
                ctl.setProperty (Ids::lockBy, 0, nullptr);

            // Inserting at index c - 1 makes a control's position its number minus 1, which
            // getControl relies on.
            mode.addChild (ctl, c - 1, nullptr);
        }

        modeTemplates.add (mode);
    }

    // Decoding runs once per DAW rather than once per slot. Without built-in defaults the plain
    // templates are used as they are.
    auto decodedModes = withBuiltInDefaults ? decodeBuiltInModes (modeTemplates) : juce::Array<juce::ValueTree>();

    for (int i = 0; i < numProducts; ++i)
    {
        // An unsupported product gets the plain templates and colour flags of 0 even when built-in
        // defaults are asked for.
        auto withProfiles = withBuiltInDefaults && isSupportedProduct (productList()[i]);
        auto& modes = withProfiles ? decodedModes : modeTemplates;

        juce::ValueTree model (Ids::model);
        model.setProperty (Ids::id, i + 1, nullptr);
        model.setProperty (Ids::current, 0, nullptr);
        model.setProperty (Ids::pid, productList()[i], nullptr);

        for (int j = 0; j < numSlots; ++j)
        {
            juce::ValueTree slot (Ids::slot);
            // Slot ids are 0-based (0 to 2), while models and modes count from 1, matching the
            // firstId values in the Level table.
            slot.setProperty (Ids::id, j, nullptr);
            slot.setProperty (Ids::current, 0, nullptr);
            // Row j of slotColours gives daw1 to daw3; with the default table, slot 0 gets 1, 0,
            // 0.
            slot.setProperty (Ids::daw1, withProfiles ? defaults.slotColours[j][0] : 0, nullptr);
            slot.setProperty (Ids::daw2, withProfiles ? defaults.slotColours[j][1] : 0, nullptr);
            slot.setProperty (Ids::daw3, withProfiles ? defaults.slotColours[j][2] : 0, nullptr);

            for (int d = 1; d <= numDaws; ++d)
                slot.addChild (modes.getReference (d - 1).createCopy(), d - 1, nullptr);

            model.addChild (slot, j, nullptr);
        }

        tree.addChild (model, i, nullptr);
    }
}

void MappingStore::resetToDefaults (const StoreDefaults& defaults)
{
    buildTree (true, defaults);
}

//==============================================================================
int MappingStore::plainIdOf (const juce::ValueTree& node)
{
    const auto& value = node.getProperty (Ids::id);

    // A store that the program built holds its ids as ints, a loaded one as text.
    if (value.isInt())
        return (int) value >= 0 ? (int) value : -1;

    if (! value.isString())
        return -1;

    const auto text = value.toString();
    const auto length = text.length();

    // At most nine digits keeps the result below 1,000,000,000, which fits in an int. "0" gives 0,
    // while "07", "" and "-3" give -1.
    if (length == 0 || length > 9 || (length > 1 && text[0] == '0'))
        return -1;

    int id = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            return -1;

        // "252" builds up as 2, 25, 252.
        id = id * 10 + (int) (c - '0');
    }

    return id;
}

namespace
{
    /*  The store's layout below the root: for each level the node type, the
        ids its nodes have (the node at child index i has the id i + firstId)
        and the properties that a mapping sets on it. A control's properties
        are its assignment and are taken whole. */
    struct Level
    {
        juce::Identifier type;
        int firstId, lastId;
        juce::Array<juce::Identifier> mappingProperties;
    };

    constexpr int modelLevel = 0, slotLevel = 1, modeLevel = 2, controlLevel = 3;

    const Level& levelAt (int depth)
    {
        // A slot carries the only mapping properties besides a model's current. A mode has none,
        // so matching it just leads down to its controls.
        static const Level levels[] = {
            { Ids::model, 1, numProducts, { Ids::current } },
            { Ids::slot, 0, numSlots - 1, { Ids::current, Ids::daw1, Ids::daw2, Ids::daw3 } },
            { Ids::mode, 1, numDaws, {} },
            { Ids::ctl, 1, numControls, {} },
        };

        return levels[depth];
    }

    /*  A node of the layout as the program names it, before anything else is
        set on it. */
    juce::ValueTree makeNamedNode (int depth, int id)
    {
        juce::ValueTree node (levelAt (depth).type);
        node.setProperty (Ids::id, id, nullptr);

        if (depth == modelLevel)
        {
            // Model ids run from 1, so id - 1 picks the product.
            node.setProperty (Ids::pid, productList()[id - 1], nullptr);
        }
        else if (depth == modeLevel)
        {
            node.setProperty (Ids::mode, getDawIdString (id), nullptr);
            node.setProperty (Ids::protocol, dawProtocol (id), nullptr);
        }

        return node;
    }

    void takeChildren (juce::ValueTree target, const juce::ValueTree& loaded, int depth)
    {
        const auto& level = levelAt (depth);

        // The target's nodes of this level by id (the first of each id), and
        // the highest id among them: a node with a higher one is appended.
        std::vector<juce::ValueTree> byId ((size_t) (level.lastId - level.firstId + 1));
        auto highest = level.firstId - 1;

        for (const auto& child : target)
        {
            const auto id = MappingStore::plainIdOf (child);

            // When the target holds two nodes of the same id, the first one is matched and the
            // later ones are ignored.
            if (child.hasType (level.type) && isInRange (id, level.firstId, level.lastId)
                 && ! byId[(size_t) (id - level.firstId)].isValid())
            {
                byId[(size_t) (id - level.firstId)] = child;
                highest = juce::jmax (highest, id);
            }
        }

        for (const auto& from : loaded)
        {
            const auto id = MappingStore::plainIdOf (from);

            if (! from.hasType (level.type) || ! isInRange (id, level.firstId, level.lastId))
                continue;

            auto& to = byId[(size_t) (id - level.firstId)];

            if (! to.isValid())
            {
                to = makeNamedNode (depth, id);
                // A new node goes before the nearest higher id already present, or at the end
                // (-1). For a target holding modes 1, 2 and 5, a loaded mode 3 finds no mode 4 and
                // goes before mode 5.
                auto index = -1;

                for (auto next = id + 1; next <= highest && index < 0; ++next)
                    if (const auto& sibling = byId[(size_t) (next - level.firstId)]; sibling.isValid())
                        index = target.indexOf (sibling);

                target.addChild (to, index, nullptr);
                // highest grows so that a later, lower id finds this node as its next sibling.
                // byId was already updated through the reference to.
                highest = juce::jmax (highest, id);
            }

            if (depth == controlLevel)
            {
                // A control takes every loaded property and keeps its id; its children are never
                // visited.
                copyControlAssignment (from, to);
                continue;
            }

            // Only the level's mapping properties are copied, so id, pid, mode and protocol stay
            // as this store names them.
            for (const auto& name : level.mappingProperties)
                if (from.hasProperty (name))
                    to.setProperty (name, from.getProperty (name), nullptr);

            // to is a handle on the store's own node, so the recursion writes straight into this
            // tree.
            takeChildren (to, from, depth + 1);
        }
    }
}

void MappingStore::takeNodesFrom (const juce::ValueTree& loaded)
{
    if (tree.isValid())
        takeChildren (tree, loaded, modelLevel);
}

void MappingStore::setSlotColourOfEveryModel (int slotIndex, int column, int flag) const
{
    static const juce::Identifier* flags[] = { &Ids::daw1, &Ids::daw2, &Ids::daw3 };

    // isPositiveAndBelow accepts 0 up to one below the limit, so slot indices 0 to 2 and columns 0
    // to 2.
    if (! juce::isPositiveAndBelow (slotIndex, numSlots) || ! juce::isPositiveAndBelow (column, 3))
        return;

    // as the editor's rebuild gives every model each slot's DAW
    for (int m = 1; m <= numProducts; ++m)
        if (auto slot = getSlot (slotIndex + 1, m); slot.isValid())
            slot.setProperty (*flags[column], flag, nullptr);
}

//==============================================================================
void clearControlAssignment (juce::ValueTree ctl)
{
    auto kind = ValueTypeKind (ctl.getProperty (Ids::valueType).toString()).get();

    // A name survives only for "midi" and "null" assignments; any other kind loses it.
    if (kind != ValueTypeKind::Midi && kind != ValueTypeKind::Null)
        ctl.setProperty (Ids::name, juce::String(), nullptr);

    // A cleared control holds "null", while a freshly built one holds "nil".
    ctl.setProperty (Ids::valueType, "null", nullptr);
    ctl.setProperty (Ids::value, 0, nullptr);
    ctl.setProperty (Ids::ctrl, 0, nullptr);
    ctl.setProperty (Ids::shift, 0, nullptr);
    ctl.setProperty (Ids::alt, 0, nullptr);
    ctl.setProperty (Ids::cmd, 0, nullptr);
    ctl.setProperty (Ids::key, 0, nullptr);
    ctl.setProperty (Ids::keyName, juce::String(), nullptr);
    ctl.setProperty (Ids::type, "nil", nullptr);
    ctl.setProperty (Ids::chan, 0, nullptr);
    ctl.setProperty (Ids::msgValue, 0, nullptr);
    ctl.setProperty (Ids::rotate, 0, nullptr);
    ctl.setProperty (Ids::val1, -1, nullptr);
    ctl.setProperty (Ids::val2, -1, nullptr);
}

void copyControlAssignment (const juce::ValueTree& source, juce::ValueTree target)
{
    // copyPropertiesFrom replaces every property, id included, and removes those the source lacks,
    // so the id is saved first and written back.
    auto id = target.getProperty (Ids::id);
    target.copyPropertiesFrom (source, nullptr);
    target.setProperty (Ids::id, id, nullptr);
}

void swapControlAssignments (const MappingStore& store, int controlA, int controlB)
{
    auto a = store.getControlOfCurrentSlot (controlA);
    auto b = store.getControlOfCurrentSlot (controlB);
    // A copy of a is taken before a is overwritten; without it, b would get back its own
    // properties. After each copy the control number is written back.
    auto copyOfA = a.createCopy();

    a.copyPropertiesFrom (b, nullptr);
    a.setProperty (Ids::id, controlA, nullptr);
    b.copyPropertiesFrom (copyOfA, nullptr);
    b.setProperty (Ids::id, controlB, nullptr);
}

} // namespace NsZ9m
