/*
 * Lists, filters and counts the MIDI ports for the upgrader. It reads the port names from the
 * system, filters them according to the mode and the upgrader state, and maps upgrade-mode ports
 * to one display name and back. The counting helpers let the steps tell whether a unit, its
 * upgrade-mode port or several units of one name are present. Most lists are built fresh on each
 * call, so they reflect the ports as they are at that moment.
 */
#include "firmware/UpgraderPorts.h"
#include "firmware/UpgraderState.h"
#include "core/link/MidiPortSystem.h"
#include "core/sync/PortLookup.h"
#include <map>

namespace vorlix
{

namespace
{
    juce::StringArray rawPortNames (bool outputs)
    {
        auto& ports = NsZ9m::midiPorts();
        return outputs ? ports.getOutputNames() : ports.getInputNames();
    }

    bool isGenericWindowsName (const juce::String& name, NsZ9m::PortNameCase nameCase)
    {
        return NsZ9m::matchesOutputPortPattern (name, nameCase) || NsZ9m::matchesInputPortPattern (name, nameCase);
    }

    /** The name a unit goes by: its device's name without the number the
        system puts in front of a further unit of one name ("2- Z9-X1"). */
    juce::String unitNameOf (const juce::String& deviceName)
    {
        const auto number = deviceName.initialSectionContainingOnly ("0123456789");

        if (number.isNotEmpty() && deviceName.substring (number.length()).startsWith ("- "))
            return deviceName.substring (number.length() + 2);

        return deviceName;
    }

    juce::StringArray filteredPortNames (bool outputs, bool normalMode, bool plainFilter, bool genericNames)
    {
        auto names = rawPortNames (outputs);
        // Duplicates and empty names are removed before filtering, so each name appears at most
        // once in the filtered lists.
        names.removeDuplicates (false);
        names.removeEmptyStrings (false);

        juce::StringArray listed;

        for (auto& name : names)
            if (isListedPortName (name, normalMode, plainFilter, genericNames))
                listed.add (name);

        return listed;
    }
}

bool isUpgradeModePortName (const juce::String& name)
{
    return name.containsIgnoreCase (upgradeModePortText);
}

bool isUpgradePort (juce::String name)
{
    if (isUpgradeModePortName (name))
        return true;

    const auto& state = upgraderState();
    // Only in service mode without automatic stepping does a port matching the maker pattern count
    // as an upgrade port.
    return state.service && ! state.automaticStepping
        && name.toLowerCase().trim().matchesWildcard ("VORLIX*Midi*", true);
}

bool isListedPortName (const juce::String& name, bool normalMode, bool plainFilter, bool genericNames)
{
    if (! normalMode)
        return isUpgradePort (name);

    if (plainFilter)
        return ! name.containsIgnoreCase ("Microsoft");

    // Outside upgrade mode the rules run in this order. "Microsoft" ports and upgrade-mode ports
    // are dropped. Generic Windows names are kept only when genericNames is set. Names with a
    // space followed by at least one character, such as "Foo Bar", are always kept. Any other
    // name, such as "FooBar", is kept only when genericNames is off.
    if (name.containsIgnoreCase ("Microsoft") || isUpgradeModePortName (name))
        return false;

    if (isGenericWindowsName (name, NsZ9m::PortNameCase::ignored))
        return genericNames;

    if (name.matchesWildcard ("* *?", true))
        return true;

    return ! genericNames;
}

juce::StringArray listPortNames (bool outputs, bool normalMode, bool plainFilter)
{
    return filteredPortNames (outputs, normalMode, plainFilter, upgraderState().toolFamily);
}

juce::String portDisplayName (const juce::String& name)
{
    return isUpgradeModePortName (name) ? juce::String (upgradeManagerDisplayName) : name;
}

juce::StringArray listPortDisplayNames (bool outputs, bool normalMode, bool plainFilter)
{
    auto names = listPortNames (outputs, normalMode, plainFilter);

    for (auto& name : names)
        name = portDisplayName (name);

    return names;
}

juce::String resolvePortDisplayName (const juce::String& displayName)
{
    if (! isUpgradeModePortName (displayName))
        return displayName;

    // Upgrade-mode ports share one display name, so the first upgrade-mode port in the plainly
    // filtered outputs is returned. Both lists are built from the same filter, so the indexes line
    // up. An unknown name gives an empty string.
    const auto index = listPortDisplayNames (true, true, true).indexOf (displayName, false);
    return index < 0 ? juce::String() : listPortNames (true, true, true)[index];
}

juce::StringArray listSelectablePortNames (bool outputs, bool strict)
{
    return filteredPortNames (outputs, true, ! strict, false);
}

int countTargetPorts (int productId)
{
    int count = 0;

    // Counts display names carrying the product, leaving out generic Windows names, which here are
    // matched with case respected.
    for (auto& name : listPortDisplayNames (true, true, true))
        if (NsZ9m::getProductIdFromPortName (name) == productId
             && ! isGenericWindowsName (name, NsZ9m::PortNameCase::respected))
            ++count;

    return count;
}

juce::String findTargetPortName (juce::StringArray names, int productId, bool fallbackToMakerPattern)
{
    juce::String bestName;
    int bestPort = -1;

    for (auto& name : names)
    {
        if (NsZ9m::getProductIdFromPortName (name) != productId)
            continue;

        const auto port = NsZ9m::portIndexFromName (name, NsZ9m::PortNameCase::ignored);

        // The strict comparison keeps the first of several names with the same port index. The
        // fallback to the maker pattern keeps the last matching name.
        if (port > bestPort)
        {
            bestPort = port;
            bestName = name;
        }
    }

    if (bestPort == -1 && fallbackToMakerPattern)
        for (auto& name : names)
            if (NsZ9m::matchesBrandPortPattern (name))
                bestName = name;

    return bestName;
}

int countPortsContaining (juce::StringRef text, bool outputs)
{
    int count = 0;

    // The raw names are used without removing duplicates, and the text is matched with case
    // respected.
    for (auto& name : rawPortNames (outputs))
        if (name.contains (text))
            ++count;

    return count;
}

int countUnitsNamedLike (const juce::String& portName)
{
    const auto unitName = unitNameOf (NsZ9m::deviceNameOfPort (portName));

    // Each device name of the unit's name, with the number of units that go
    // by it: the most times any one of its ports is listed. A unit lists each
    // of its ports once; units that the system does not number list the same
    // names again.
    std::map<juce::String, int> unitsOfDevice;
    std::map<juce::String, int> timesListed;

    for (auto& name : rawPortNames (true))
    {
        const auto device = NsZ9m::deviceNameOfPort (name);

        if (unitNameOf (device) == unitName)
        {
            auto& units = unitsOfDevice[device];
            // For example, if port P of device D is listed twice and device "2- D" lists its ports
            // once each, the count is 2 + 1 = 3.
            units = juce::jmax (units, ++timesListed[name]);
        }
    }

    int count = 0;

    for (auto& [device, units] : unitsOfDevice)
        count += units;

    return count;
}

int indexOfPortContaining (juce::StringRef text, bool outputs)
{
    // The returned index refers to the filtered output list, not to the system's raw list.
    const auto names = listPortNames (outputs, true, true);

    for (int i = 0; i < names.size(); ++i)
        if (names[i].contains (text))
            return i;

    return -1;
}

juce::String firstPortNameOfProduct (int productId, const juce::StringArray& names)
{
    for (auto& name : names)
        if (NsZ9m::getProductIdFromPortName (name) == productId)
            return name;

    return {};
}

int countUpgradeAndProductPorts (int productId, int weight)
{
    int upgradePorts = 0, productPorts = 0;

    for (auto& name : rawPortNames (true))
    {
        if (name.contains (upgradeModePortText))
            ++upgradePorts;

        if (NsZ9m::getProductIdFromPortName (name) == productId)
            ++productPorts;
    }

    // A port can count on both sides. For example, 1 upgrade port and 2 product ports with weight
    // 10 give 12.
    return upgradePorts * weight + productPorts;
}

} // namespace vorlix
