/*
 * Classifies the 252 control numbers by inclusive ranges: knob, fader or button, name button able
 * to carry a lock link, and the row each control takes in the device image. Every range test goes
 * through within, so both ends of a range belong to it.
 */
#include "core/model/ControlNumbers.h"

namespace NsZ9m
{

static bool within (int x, int lo, int hi) noexcept   { return x >= lo && x <= hi; }

bool isValidControlNumber (int c) noexcept   { return within (c, 1, numControls); }

bool isKnobControl (int c) noexcept
{
    return within (c, 116, 123) || within (c, 197, 204) || within (c, 213, 220)
        || within (c, 229, 236) || within (c, 245, 252);
}

bool isFaderControl (int c) noexcept         { return within (c, 136, 144); }
// Any number that is neither a knob nor a fader counts as a button, out-of-range numbers such as 0
// or 300 included, and getControlKind likewise returns Button for them.
bool isButtonControl (int c) noexcept        { return ! isKnobControl (c) && ! isFaderControl (c); }
bool isLabelledButton (int c) noexcept       { return within (c, 1, numLabelledButtons); }
bool isControl116To123 (int c) noexcept      { return within (c, 116, 123); }
bool isControl189To196 (int c) noexcept      { return within (c, 189, 196); }
bool isControl124 (int c) noexcept           { return c == 124; }

int linkedLockOf (int c, int lockBy) noexcept
{
    // Both numbers must be name buttons: linkedLockOf (5, 12) gives 12, while linkedLockOf (5,
    // 118) and linkedLockOf (100, 12) give 0.
    return isLabelledButton (c) && isLabelledButton (lockBy) ? lockBy : 0;
}

int linkSourceOf (int c, int lockBy) noexcept
{
    const auto link = linkedLockOf (c, lockBy);
    return link != 0 ? link : c;
}

int getControlKind (int c) noexcept
{
    if (isKnobControl (c))   return ControlKind::Knob;
    if (isFaderControl (c))  return ControlKind::Fader;
    return ControlKind::Button;
}

int controlRowOf (int c) noexcept
{
    // Control 1 takes row 0 and control 252 takes row 251. Controls 81 to 92, 107 to 115 and 145
    // to 164 fall through to -1.
    if (within (c, 1, 80) || within (c, 93, 106) || within (c, 116, 144)
         || within (c, 165, 188) || within (c, 197, 252))
        return c - 1;

    // Controls 189 to 196 move down by 83 and take rows 106 to 113.
    if (within (c, 189, 196))
        return c - 83;

    return -1;
}

bool isValidSlotNumber (int n) noexcept      { return within (n, 1, numSlots); }
bool isSlotIndexForLeds (int i) noexcept     { return within (i, 0, 3); }

} // namespace NsZ9m
