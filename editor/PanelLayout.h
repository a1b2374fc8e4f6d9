#pragma once

#include "gui/JuceGuiIncludes.h"

namespace NsZ9m
{

/**
    Where the general settings section puts the surface's knobs and faders,
    in section coordinates. MixerSection lays its hot spots out from these
    figures, and the asset generator draws the panel picture from the same
    figures, so each knob and fader of the picture lies under its hot spot.

    Header only, with nothing but the GUI base below it: the asset generator,
    a build tool that links only the GUI base, includes it too. Any thread.
*/
namespace PanelLayout
{
    /** Knob and fader strips on the panel. */
    inline constexpr int numStrips = 8;

    /** Left edge of knob strip k (0 to 7), computed as the panel's layout
        gives it and kept as a float (15, 80.2, 145.4, ...). */
    inline float knobStripX (int k)    { return (float) ((40 * k + 3) + 12 * (2.1 * k + 1.0)); }

    /** Left edge of fader strip p (0 to 7), as knobStripX one pixel further left. */
    inline float faderStripX (int p)   { return (float) ((40 * p + 2) + 12 * (2.1 * p + 1.0)); }

    /** The knob hot spots: a square on each knob strip. */
    inline constexpr int knobTop = 57, knobSize = 40;

    /** The bands the section takes from its top, in order: the knobs, the
        row of buttons under them, the four rows of buttons. */
    inline constexpr int knobBand = 96, knobRowBand = 25, gridBand = 196;

    /** Under the bands, the first fader slice: its width, and how far the
        fader's top lies inside it (the slice reduced by 12, then 3 up). */
    inline constexpr int faderSliceWidth = 64, faderSliceInset = 12, faderRaise = 3;

    /** The fader hot spots' top (326) in a section at least 317 pixels high,
        their width and height. */
    inline constexpr int faderTop = knobBand + knobRowBand + gridBand + faderSliceInset - faderRaise;
    inline constexpr int faderWidth = 40, faderHeight = 80;

    /** The hot spot of knob k (0 to 7). */
    inline juce::Rectangle<int> knobBounds (int k)
    {
        return { (int) knobStripX (k), knobTop, knobSize, knobSize };
    }

    /** The hot spot of fader p (0 to 7) in a section at least 317 pixels high. */
    inline juce::Rectangle<int> faderBounds (int p)
    {
        return { (int) faderStripX (p), faderTop, faderWidth, faderHeight };
    }

    /** The section's size in the editor page of an 850 x 720 window: the
        panel picture is drawn at this size, so that it covers the section
        pixel for pixel. */
    inline constexpr int sectionWidth = 594, sectionHeight = 595;
}

} // namespace NsZ9m
