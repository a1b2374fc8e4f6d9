/*
 * Builds the bytes a device receives for one slot of a mapping store. compileSlotImage starts from
 * the built-in image of the slot's DAW and moves each built-in record into this slot. It then
 * rewrites each control's row from its assignment through writeRecord and writeHuiBytes, and adds
 * colour bits and button labels. Last, makeWireRecord turns every record into wire form.
 * slotFingerprintOf then reduces that wire buffer, the labels and the DAW id to one number, so it
 * reads what compileSlotImage wrote.
 */
#include "core/link/DeviceImage.h"
#include "core/model/AssignmentTexts.h"
#include "core/model/BuiltInProfiles.h"
#include "core/base/Checksums.h"
#include "core/base/ListHelpers.h"
#include "core/model/MidiMessageKind.h"
#include "core/model/ValueTypeKind.h"
#include "core/base/StoredNumber.h"

namespace NsZ9m
{

// The label is fittedTextLength spaces, passed through makeDeviceLabel like any other label text.
juce::String unassignedDeviceLabel()
{
    return makeDeviceLabel (juce::String::repeatedString (" ", fittedTextLength));
}

// The wire record is one byte longer than the stored one. Byte 1 is split into its high and low
// nibbles, and every later byte moves up one place. For example r[1] = 0x93 gives w[1] = 0x09 and
// w[2] = 0x03, and r[2] lands in w[3].
void makeWireRecord (const juce::uint8* r, juce::uint8* w) noexcept
{
    w[0] = r[0];
    w[1] = (juce::uint8) (r[1] >> 4);
    w[2] = (juce::uint8) (r[1] & 0x0F);

    for (int i = 2; i < controlRecordSize; ++i)
        w[i + 1] = r[i];
}

namespace
{
    // Everything in a record but byte 0's kind nibble and byte 1 (which the
    // wire form splits) travels as a 7-bit data byte: values from a loaded
    // file are masked so that they cannot reach into a status byte.
    inline juce::uint8 data7 (int v) noexcept      { return (juce::uint8) (v & 0x7F); }

    int intProperty (const juce::ValueTree& node, const juce::Identifier& id)
    {
        return StoredNumber::read (node, id);
    }

    // Each modifier is a flag, read as the hotkey's caption reads it.
    int modifierNibble (const juce::ValueTree& node, const juce::Identifier& ctrl, const juce::Identifier& shift,
                        const juce::Identifier& alt, const juce::Identifier& cmd)
    {
        // The bits are ctrl 1, shift 2, alt 4 and cmd 8, so ctrl with alt gives 5.
        return (StoredNumber::readFlag (node, ctrl) ? 1 : 0) | (StoredNumber::readFlag (node, shift) ? 2 : 0)
             | (StoredNumber::readFlag (node, alt) ? 4 : 0)  | (StoredNumber::readFlag (node, cmd) ? 8 : 0);
    }

    // Channel 1 to 16 as the low nibble 0 to 15; any other number from a
    // file wraps into the nibble the same way, without signed overflow.
    int channelNibble (int chan) noexcept
    {
        // Channel 3 gives 2. Channel 0 wraps to 15 and channel 17 wraps to 0.
        return (int) (((juce::uint32) chan - 1u) & 0x0Fu);
    }

    void writeHuiBytes (juce::uint8* r, const juce::ValueTree& src, ControlKind kind, int value)
    {
        // A negative value leaves bytes 2 to 5 as they were, which are the built-in bytes.
        if (value < 0)
            return;

        if (kind == ControlKind::Button)
        {
            int zone = -1, port = -1;

            if (value == huiCustomFunction)
            {
                // the user's own zone and port
                auto v1 = intProperty (src, Ids::val1), v2 = intProperty (src, Ids::val2);

                // The custom zone and port are used only when both are in 0 to 127. Otherwise zone
                // stays -1 and the record is left alone.
                if (isInRange (v1, 0, 127) && isInRange (v2, 0, 127))
                    zone = v1, port = v2;
            }
            else if (value < huiFunctionTableSize)
            {
                zone = huiAddressTable()[value].zone;
                port = huiAddressTable()[value].port;
            }

            if (zone == -1 || port == -1)
                return;

            r[2] = 0x0F;
            r[3] = data7 (zone);
            r[4] = 0x2F;
            r[5] = data7 (port);
        }
        else if (kind == ControlKind::Fader)
        {
            // A fader value of 3 gives r[2] = 0x03 and r[4] = 0x23.
            r[2] = data7 (value);
            r[3] = 0;
            r[4] = data7 (0x20 | value);
            r[5] = 0;
        }
        else if (kind == ControlKind::Knob)
        {
            // A knob value of 5 gives r[2] = 0x45 with r[3] fixed at 0x40.
            r[2] = data7 (0x40 | value);
            r[3] = 0x40;
            r[4] = 0;
            r[5] = 0;
        }
    }

    // control: the row's own control; source: the control whose assignment
    // it takes (itself, or the one it is locked to) and srcNode its node.
    void writeRecord (juce::uint8* r, int slotIndex, int control, int source, int daw, const juce::ValueTree& src)
    {
        // Only three bits of the slot index survive. Index 2 gives 0x20, and index 9 also lands in
        // 0x10.
        auto slotBits = (juce::uint8) ((slotIndex << 4) & 0x70);
        const ControlKind kind (getControlKind (source));
        auto storedType = ValueTypeKind::fromStoredText (src.getProperty (Ids::valueType, "nil").toString());

        // anything else ("nil" of a control nobody assigned) keeps the built-in record
        if (! storedType.has_value())
            return;

        auto vt = storedType->get();
        auto value = intProperty (src, Ids::value);

        // On a DAW other than HUI, a function is sent as a 0x90 message whose r[2] is the value
        // and r[3] is 0x7F.
        if (vt == ValueTypeKind::Func && daw != huiDawId)
        {
            r[0] = slotBits | 9;
            r[1] = 0x90;
            r[2] = data7 (value);
            r[3] = 0x7F;
            r[4] = 0;
            r[5] = 0;
        }
        else if (vt == ValueTypeKind::Func || vt == ValueTypeKind::Hui)
        {
            r[0] = slotBits | 0x0B;
            r[1] = 0xB0;
            // If writeHuiBytes returns early, bytes 0 and 1 are already rewritten while bytes 2 to
            // 5 keep their built-in values.
            writeHuiBytes (r, src, kind, value);
        }
        else if (vt == ValueTypeKind::Midi)
        {
            auto t = MidiMessageKind (src.getProperty (Ids::type).toString()).getStatusNibble();
            auto chan = intProperty (src, Ids::chan);
            // A knob-like control puts 0x40 in r[3], and any other control puts 0x7F.
            auto isKnobLike = ControlKind (src.getProperty (Ids::kind).toString()) == ControlKind::Knob
                               || isControl124 (control);

            r[0] = (juce::uint8) (slotBits | t);
            // A status nibble of 0xB with channel 3 gives r[1] = 0xB2.
            r[1] = (juce::uint8) ((t << 4) | channelNibble (chan));
            r[2] = data7 (intProperty (src, Ids::msgValue));
            r[3] = isKnobLike ? 0x40 : 0x7F;
            r[4] = 0;
            r[5] = 0;
            // Only this branch writes byte 6; the others leave its built-in value.
            r[6] = intProperty (src, Ids::rotate) == 2 ? 0x10 : 0;
        }
        else if (vt == ValueTypeKind::Hotkey)
        {
            // A hotkey's byte 0 holds 0x40 and its first modifier nibble in place of the slot
            // bits.
            r[0] = (juce::uint8) (0x40 | modifierNibble (src, Ids::ctrl, Ids::shift, Ids::alt, Ids::cmd));
            r[1] = data7 (intProperty (src, Ids::key));
            r[2] = (juce::uint8) modifierNibble (src, Ids::ctrl2, Ids::shift2, Ids::alt2, Ids::cmd2);
            r[3] = data7 (intProperty (src, Ids::key2));
            r[4] = (juce::uint8) modifierNibble (src, Ids::ctrl3, Ids::shift3, Ids::alt3, Ids::cmd3);
            r[5] = data7 (intProperty (src, Ids::key3));
        }
        else if (vt == ValueTypeKind::Mouse)
        {
            r[0] = 0x50;
            r[1] = 0;
            r[2] = 0;
            r[3] = (juce::uint8) mouseActionCode (src.getProperty (Ids::keyName).toString());
            r[4] = 0;
            r[5] = 0;
        }
        else if (vt == ValueTypeKind::Null)
        {
            // A Null assignment clears bytes 1 to 5 but keeps byte 6.
            r[0] = slotBits;

            for (int i = 1; i < 6; ++i)
                r[i] = 0;
        }
    }

}

void compileSlotImage (const MappingStore& store, int productIndex, int slotIndex,
                       const int (&slotColours)[3], ControlRecordBytes* image,
                       juce::uint8* wire, juce::StringArray* labels)
{
    auto slotNumber = slotIndex + 1;
    // The store counts slots from 1, while slotIndex counts from 0.
    auto daw = store.getSlotDawAt (slotNumber, productIndex).get();

    // With an invalid DAW the image is not touched, and the caller's contents are only converted
    // to wire form below.
    if (isValidDawId (daw))
    {
        std::memcpy (image, builtInImage (daw), sizeof (ControlRecordBytes) * numControls);

        for (int k = 0; k < numControls; ++k)
        {
            auto& r = image[k];

            // Only records whose bits 4 to 6 hold 0 to 3 take this slot's bits. For example, in
            // slot index 1 the byte 0x2B becomes 0x1B, while 0x45 stays as it is.
            if ((r[0] & 0x70) <= 0x30)
                r[0] = (juce::uint8) (((slotIndex << 4) & 0x70) | (r[0] & 0x0F));
        }

        for (int c = 1; c <= numControls; ++c)
        {
            auto row = controlRowOf (c);

            if (row < 0)
                continue;

            // A linked column's members send their source's record.
            auto src = linkSourceOf (c, intProperty (store.getControl (c, slotNumber, productIndex), Ids::lockBy));
            auto srcNode = store.getControl (src, slotNumber, productIndex);
            auto* r = image[row];

            writeRecord (r, slotIndex, c, src, daw, srcNode);

            // Rows 92 to 97 take the three colour bits in byte 6, replacing any rotate flag.
            // Colours {1, 0, 1} give 5.
            if (row >= 92 && row <= 97)
                r[6] = (juce::uint8) ((slotColours[0] & 1)
                                       | (slotColours[1] & 1) << 1
                                       | (slotColours[2] & 1) << 2);

            // Labels are indexed by row, and the text comes from the source control's node.
            if (labels != nullptr && isLabelledButton (src))
                labels->set (row, makeDeviceLabel (formatDeviceLabelText (srcNode)));
        }
    }

    // Each record k goes to offset k * wireRecordSize.
    for (int k = 0; k < numControls; ++k)
        makeWireRecord (image[k], wire + k * wireRecordSize);
}

int slotFingerprintOf (const juce::uint8* wire, const juce::StringArray* labels, int dawId)
{
    // A null labels array adds 0 to the checksum in its place.
    return intsChecksum ({ bytesChecksum (wire, (size_t) wireImageSize),
                           labels != nullptr ? labelsChecksum (*labels) : 0,
                           dawId });
}

} // namespace NsZ9m
