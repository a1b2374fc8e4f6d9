/*
 * Checks the upgrader's port-name helpers against the fixture's in-memory MIDI ports and the
 * shared flags in upgraderState() (toolFamily, service, automaticStepping). Each test adds or
 * removes output and input names, sets flags, then calls the free functions that list, filter,
 * display, resolve, count or pick port names. The expectations therefore record which name shapes
 * each flag combination admits: one-word names, names with a second word, generic "MIDIOUTn
 * (name)" forms, upgrade-mode names and system names. The last test shows that every call reads
 * the current port list.
 */
#include "tests/firmware/FirmwareTestSupport.h"
#include "firmware/UpgraderPorts.h"

using namespace vorlix;
using z9test::midiBootloaderProduct;

class UpgraderPorts : public z9test::FirmwareFixture
{
protected:
    // Adds each name as an output in the given order, with no filtering, so repeats and empty
    // names reach the port list as written.
    void addOutputs (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            ports.addOutput (name);
    }
};

TEST_F (UpgraderPorts, TheSystemsOwnPortsAreNeverListed)
{
    // The two system names differ in case, so only a case-insensitive check covers both of them.
    addOutputs ({ "Microsoft GS Wavetable Synth", "MICROSOFT Midi Mapper", "Z9-M MIDI" });
    auto& state = upgraderState();

    // Covers all eight flag combinations, each crossed with every normal/plain pair of
    // listPortNames and both strict settings of listSelectablePortNames. The first argument true
    // selects outputs throughout.
    for (bool toolFamily : { false, true })
        for (bool service : { false, true })
            for (bool automatic : { false, true })
            {
                state.toolFamily = toolFamily;
                state.service = service;
                state.automaticStepping = automatic;

                for (bool normal : { false, true })
                    for (bool plain : { false, true })
                        for (auto& name : listPortNames (true, normal, plain))
                            EXPECT_FALSE (name.containsIgnoreCase ("Microsoft")) << name;

                for (bool strict : { false, true })
                    EXPECT_FALSE (listSelectablePortNames (true, strict).joinIntoString ("|").containsIgnoreCase ("microsoft"));
            }
}

TEST_F (UpgraderPorts, TheToolFamilyFlagChoosesBetweenGenericAndOneWordNames)
{
    addOutputs ({ "MIDIOUT2 (Z9-X1)", "Z9X1", "Z9-X1 MIDI", "Vorlix firmware upgrade (Pad16)" });
    auto& state = upgraderState();

    // With toolFamily set, the generic MIDIOUTn name is listed and the one-word "Z9X1" is dropped.
    // The two-word name stays, and the upgrade port is absent because normal is on.
    state.toolFamily = true;
    EXPECT_EQ (listPortNames (true, true, false), juce::StringArray ({ "MIDIOUT2 (Z9-X1)", "Z9-X1 MIDI" }));

    state.toolFamily = false;
    // Clearing toolFamily swaps which of the two shapes survives. The two-word name is listed
    // under both settings.
    EXPECT_EQ (listPortNames (true, true, false), juce::StringArray ({ "Z9X1", "Z9-X1 MIDI" }));

    // The plain filter keeps all of them; upgrade ports only without normal mode.
    EXPECT_EQ (listPortNames (true, true, true).size(), 4);
    // With normal off and plain off, only the upgrade-mode port remains.
    EXPECT_EQ (listPortNames (true, false, false), juce::StringArray ({ "Vorlix firmware upgrade (Pad16)" }));
}

TEST_F (UpgraderPorts, ListsDropDuplicatesAndEmptyNamesAndKeepTheSystemsOrder)
{
    addOutputs ({ "B Port", "A Port", "", "B Port", "b port" });
    // The empty name and the exact repeat of "B Port" are dropped, but "b port" is kept.
    // Duplicates are therefore judged with case, and the result keeps the order in which the ports
    // were added instead of sorting.
    EXPECT_EQ (listPortNames (true, true, true), juce::StringArray ({ "B Port", "A Port", "b port" }));

    ports.addInput ("In Port");
    // A first argument of false lists inputs, which are held apart from the outputs added above.
    EXPECT_EQ (listPortNames (false, true, true), juce::StringArray ({ "In Port" }));
}

TEST_F (UpgraderPorts, GenericMakerPortsCountAsUpgradePortsOnlyInServiceModeWithoutAutomaticStepping)
{
    auto& state = upgraderState();
    // The fixed upgrade name is recognised in any case with no flag set, while a generic maker
    // name is not.
    EXPECT_TRUE (isUpgradePort ("VORLIX FIRMWARE UPGRADE"));
    EXPECT_FALSE (isUpgradePort (" VORLIX Pad Midi 1 "));

    state.service = true;
    // Service mode alone makes the maker name count, even with blanks around it.
    EXPECT_TRUE (isUpgradePort (" VORLIX Pad Midi 1 "));

    state.automaticStepping = true;
    // automaticStepping overrides service mode, so the same name stops counting again.
    EXPECT_FALSE (isUpgradePort (" VORLIX Pad Midi 1 "));
}

TEST_F (UpgraderPorts, ThePortFilter)
{
    // Each row gives the three switches passed to isListedPortName and the expected verdict.
    // Microsoft names never pass. With normal off, only upgrade names pass. Upgrade names pass
    // under normal only when plain is on. MIDIOUTn/MIDIINn names need generic in any case.
    // Two-word names always pass under normal, and one-word names pass only with generic clear.
    struct Case { const char* name; bool normal, plain, generic, listed; };

    const Case cases[] =
    {
        { "Vorlix firmware upgrade 1",  false, false, false, true },
        { "Z9-M MIDI",                  false, true,  true,  false },
        { "Z9-M MIDI",                  true,  true,  false, true },
        { "Microsoft Z9",               true,  true,  false, false },
        { "Vorlix firmware upgrade 1",  true,  true,  false, true },    // the plain filter keeps it
        { "Vorlix firmware upgrade 1",  true,  false, false, false },
        { "MIDIOUT4 (Z9-X1)",           true,  false, true,  true },
        { "MIDIOUT4 (Z9-X1)",           true,  false, false, false },
        { "midiout4 (Z9-X1)",           true,  false, false, false },   // the generic test ignores case
        { "midiout4 (Z9-X1)",           true,  false, true,  true },
        { "MidiIn3 (Z9-X1)",            true,  false, false, false },
        { "MIDIIN3 (Z9-X1)",            true,  false, true,  true },
        { "Z9-M MIDI",                  true,  false, true,  true },    // two words: always
        { "Z9M",                        true,  false, true,  false },
        { "Z9M",                        true,  false, false, true },
        { "Z9M ",                       true,  false, true,  false },   // a trailing blank is no second word
    };

    // The streamed switches identify the failing row, since all rows share one assertion.
    for (auto& c : cases)
        EXPECT_EQ (isListedPortName (c.name, c.normal, c.plain, c.generic), c.listed)
            << c.name << " normal " << c.normal << " plain " << c.plain << " generic " << c.generic;
}

TEST_F (UpgraderPorts, UpgradeModePortsAreShownAsTheManagerAndResolvedBack)
{
    addOutputs ({ "Z9-M MIDI", "Vorlix Firmware Upgrade (Pad16)" });

    // An upgrade-mode port, matched despite its different capitalisation, is shown under the
    // single manager label. Any other name is shown as it is.
    EXPECT_EQ (listPortDisplayNames (true, true, true),
               juce::StringArray ({ "Z9-M MIDI", "Vorlix firmware upgrade manager" }));
    EXPECT_EQ (portDisplayName ("Z9-M MIDI"), "Z9-M MIDI");

    // Resolution maps the manager label back to the real upgrade port's name and passes unknown
    // names through unchanged.
    EXPECT_EQ (resolvePortDisplayName ("Vorlix firmware upgrade manager"), "Vorlix Firmware Upgrade (Pad16)");
    EXPECT_EQ (resolvePortDisplayName ("Z9-M MIDI"), "Z9-M MIDI");
    EXPECT_EQ (resolvePortDisplayName ("Anything else"), "Anything else");
    EXPECT_EQ (resolvePortDisplayName ("VORLIX FIRMWARE UPGRADE MANAGER"), juce::String());   // compared with case

    ports.removeOutput ("Vorlix Firmware Upgrade (Pad16)");
    // Once no upgrade port exists, the label resolves to an empty string rather than to itself.
    EXPECT_EQ (resolvePortDisplayName ("Vorlix firmware upgrade manager"), juce::String());
}

TEST_F (UpgraderPorts, SelectablePortsNeverIncludeGenericNames)
{
    ports.addInput ("MIDIIN2 (Z9-X1)");
    ports.addInput ("Z9X1");
    ports.addInput ("Vorlix firmware upgrade (Pad16)");
    upgraderState().toolFamily = true;

    // Strict mode keeps only the one-word name, even under toolFamily. The generic MIDIIN2 name
    // and the upgrade port are both left out.
    EXPECT_EQ (listSelectablePortNames (false, true), juce::StringArray ({ "Z9X1" }));
    // Without strict, all three inputs are selectable.
    EXPECT_EQ (listSelectablePortNames (false, false).size(), 3);
}

TEST_F (UpgraderPorts, CountingTheTargetsPorts)
{
    addOutputs ({ "MIDIOUT2 (Z9-X1)", "MIDIOUT4 (Z9-X1)", "Z9-X1 MIDI", "Z9-X1 Ctrl", "Z9-M MIDI" });

    // For 2056, the two Z9-X1 names with a second word count. For 2055, only "Z9-M MIDI" counts,
    // and for 2069 nothing does.
    EXPECT_EQ (countTargetPorts (2056), 2);   // generic names do not count
    EXPECT_EQ (countTargetPorts (2055), 1);
    EXPECT_EQ (countTargetPorts (2069), 0);
}

TEST_F (UpgraderPorts, GenericNamesInAnyCase)
{
    // The lists and the target's port number read generic names ignoring
    // case; the count of the target's ports reads them with case.
    struct Case { const char* name; bool generic; bool counted; int port; };

    // port is the number findTargetPortName should read from the name. Each case is paired below
    // with "MIDIOUT2 (Z9-X1)", so only a number above 2 wins. The malformed "midioutx" (-1) and
    // the plain name (1) both leave MIDIOUT2 as the target.
    const Case cases[] =
    {
        { "MIDIOUT4 (Z9-X1)",  true,  false, 4 },
        { "midiout4 (Z9-X1)",  true,  true,  4 },
        { "MidiOut3 (Z9-X1)",  true,  true,  3 },
        { "midiin2 (Z9-X1)",   true,  true,  2 },
        { "MIDIin4 (z9-x1)",   true,  true,  4 },
        { "midioutx (Z9-X1)",  true,  true, -1 },
        { "Z9-X1",             false, true,  1 },
    };

    auto& state = upgraderState();

    // Each name is added as both output and input and removed again at the end, so no case sees
    // another case's port.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ports.addOutput (c.name);
        ports.addInput (c.name);

        for (bool toolFamily : { false, true })
        {
            state.toolFamily = toolFamily;
            // A generic name is listed exactly when toolFamily is on, and a non-generic one
            // exactly when it is off.
            EXPECT_EQ (listPortNames (true, true, false).contains (c.name), c.generic == toolFamily);
        }

        // In strict mode, a generic name is never selectable, whatever its case.
        EXPECT_EQ (listSelectablePortNames (false, true).contains (c.name), ! c.generic);
        EXPECT_EQ (countTargetPorts (2056), c.counted ? 1 : 0);

        const juce::StringArray names { "MIDIOUT2 (Z9-X1)", c.name };
        EXPECT_EQ (findTargetPortName (names, 2056, false), c.port > 2 ? juce::String (c.name) : "MIDIOUT2 (Z9-X1)");

        ports.removeOutput (c.name);
        ports.removeInput (c.name);
    }
}

TEST_F (UpgraderPorts, OneUnitCountsOnceHoweverManyPortsItShowsAndTwoUnitsOfOneNameAreTwo)
{
    // units is how many devices share the asked port's base name. A unit's own name and its
    // "MIDIOUTn (name)" ports count once together, and a "2- " or "3- " prefix marks another unit.
    // Exact repeats of the names add units, and "MIDI 1"/"MIDI 2" names belong to one unit. Names
    // that merely contain it, differ only in case, or lack the exact "n- " prefix do not count.
    struct Case { std::initializer_list<const char*> outputs; const char* port; int units; };

    const Case cases[] =
    {
        { { "Z9-X1", "MIDIOUT2 (Z9-X1)", "MIDIOUT3 (Z9-X1)", "MIDIOUT4 (Z9-X1)" },         "Z9-X1",               1 },
        { { "Z9-X1", "MIDIOUT2 (Z9-X1)", "MIDIOUT3 (Z9-X1)", "MIDIOUT4 (Z9-X1)" },         "MIDIOUT4 (Z9-X1)",    1 },
        { { "Z9-X1" },                                                                      "Z9-X1",               1 },
        { { "MIDIOUT2 (Z9-X1)", "MIDIOUT4 (Z9-X1)", "Z9-X2", "MIDIOUT2 (Z9-X2)" },         "MIDIOUT4 (Z9-X1)",    1 },
        { { "Z9-X1", "MIDIOUT4 (Z9-X1)", "2- Z9-X1", "MIDIOUT4 (2- Z9-X1)" },              "Z9-X1",               2 },
        { { "Z9-X1", "MIDIOUT4 (Z9-X1)", "2- Z9-X1", "MIDIOUT4 (2- Z9-X1)" },              "MIDIOUT4 (2- Z9-X1)", 2 },
        { { "Z9-X1", "MIDIOUT4 (Z9-X1)", "2- Z9-X1", "MIDIOUT4 (2- Z9-X1)" },              "2- Z9-X1",            2 },
        { { "MIDIOUT4 (Z9-X1)", "MIDIOUT4 (2- Z9-X1)", "MIDIOUT4 (3- Z9-X1)" },            "MIDIOUT4 (Z9-X1)",    3 },
        { { "VORLIX Pad16", "2- VORLIX Pad16" },                                            "VORLIX Pad16",        2 },
        { { "Z9-X1", "MIDIOUT4 (Z9-X1)", "Z9-X1", "MIDIOUT4 (Z9-X1)" },                    "Z9-X1",               2 },   // the same names again
        { { "Z9-X1", "MIDIOUT4 (Z9-X1)", "Z9-X1", "MIDIOUT4 (Z9-X1)" },                    "MIDIOUT4 (Z9-X1)",    2 },
        { { "Z9-X1", "Z9-X1", "Z9-X1", "MIDIOUT4 (Z9-X1)" },                                "MIDIOUT4 (Z9-X1)",    3 },
        { { "Z9-X1", "MIDIOUT4 (Z9-X1)", "Z9-X1", "2- Z9-X1", "2- Z9-X1" },                 "2- Z9-X1",            4 },   // both at once
        { { "Z9-X1 MIDI 1", "Z9-X1 MIDI 2" },                                               "Z9-X1 MIDI 1",        1 },
        { { "Z9-X1 MIDI 1", "Z9-X1 MIDI 2", "Z9-X1 MIDI 1", "Z9-X1 MIDI 2" },               "Z9-X1 MIDI 2",        2 },
        { { "Z9-X1", "Z9-X1 MIDI", "MIDIOUT4 (Z9-X12)" },                                   "Z9-X1",               1 },   // other names that contain it
        { { "Z9-X1", "z9-x1" },                                                             "Z9-X1",               1 },   // names compared with case
        { { "Z9-X1", "2-Z9-X1", "2 Z9-X1" },                                                "Z9-X1",               1 },   // not the system's numbering
        { { "Z9-X1" },                                                                      "Z9-X2",               0 },
    };

    for (auto& c : cases)
    {
        // The previous row's outputs are cleared first, because the fixture's ports outlive each
        // iteration.
        for (auto& name : ports.getOutputNames())
            ports.removeOutput (name);

        juce::StringArray outputs;

        for (auto* name : c.outputs)
        {
            ports.addOutput (name);
            outputs.add (name);
        }

        EXPECT_EQ (countUnitsNamedLike (c.port), c.units) << c.port << " among " << outputs.joinIntoString (", ");
    }
}

TEST_F (UpgraderPorts, TheTargetPortIsTheOneWithTheHighestPortNumber)
{
    const juce::StringArray names { "MIDIOUT2 (Z9-X1)", "MIDIOUT4 (Z9-X1)", "MIDIOUTx (Z9-X1)", "Z9-M MIDI" };
    // The highest MIDIOUTn number wins and the malformed "x" is skipped. With 2055, the Z9-M name
    // is the only candidate.
    EXPECT_EQ (findTargetPortName (names, 2056, false), "MIDIOUT4 (Z9-X1)");
    EXPECT_EQ (findTargetPortName (names, 2055, false), "Z9-M MIDI");
    // A name with text after the parenthesis does not displace the plain MIDIOUT2 name.
    EXPECT_EQ (findTargetPortName ({ "MIDIOUT2 (Z9-X1)", "MIDIOUT2 (Z9-X1) B" }, 2056, false), "MIDIOUT2 (Z9-X1)");
    EXPECT_EQ (findTargetPortName ({ "MIDIOUTx (Z9-X1)" }, 2056, false), juce::String());   // a malformed number never wins

    const juce::StringArray generic { "VORLIX A Midi", "Other", "vorlix B MIDI 2" };
    // With the last argument true, generic maker names qualify in any case and the one ending in 2
    // is chosen. With false, none qualifies and an empty string is returned.
    EXPECT_EQ (findTargetPortName (generic, 2056, true), "vorlix B MIDI 2");
    EXPECT_EQ (findTargetPortName (generic, 2056, false), juce::String());
}

TEST_F (UpgraderPorts, CountsAndFinders)
{
    // One upgrade name is prefixed with "Microsoft", one differs in case, and two match exactly.
    addOutputs ({ "Microsoft Vorlix firmware upgrade", "Z9-M MIDI", "Vorlix firmware upgrade 1", "Vorlix firmware upgrade 2",
                  "vorlix firmware upgrade 3", "VORLIX Pad16" });

    EXPECT_EQ (countPortsContaining ("Vorlix firmware upgrade", true), 3);   // the raw list, with case
    EXPECT_EQ (countPortsContaining ("Vorlix firmware upgrade", false), 0);
    // The Microsoft entry is not listed, which leaves "Z9-M MIDI" at 0 and the first exact match
    // at 1.
    EXPECT_EQ (indexOfPortContaining ("Vorlix firmware upgrade", true), 1);  // within the listed names
    EXPECT_EQ (indexOfPortContaining ("nothing", true), -1);

    const juce::StringArray names { "Other", "VORLIX Pad16 B", "VORLIX Pad16" };
    // The first name of the product in list order wins, even though a later entry matches it
    // exactly.
    EXPECT_EQ (firstPortNameOfProduct (midiBootloaderProduct, names), "VORLIX Pad16 B");
    EXPECT_EQ (firstPortNameOfProduct (2055, names), juce::String());

    EXPECT_EQ (countUpgradeAndProductPorts (2055, 16), 3 * 16 + 1);
    EXPECT_EQ (countUpgradeAndProductPorts (midiBootloaderProduct, 16), 3 * 16 + 1);
    EXPECT_EQ (countUpgradeAndProductPorts (2069, 1), 3);
}

TEST_F (UpgraderPorts, EveryCallReadsThePortsAfresh)
{
    // With no port present, the count is 0. Adding and removing the name changes the very next
    // result, so nothing is cached between calls.
    EXPECT_EQ (countTargetPorts (2055), 0);
    ports.addOutput ("Z9-M MIDI");
    EXPECT_EQ (countTargetPorts (2055), 1);
    ports.removeOutput ("Z9-M MIDI");
    EXPECT_EQ (countTargetPorts (2055), 0);
}
