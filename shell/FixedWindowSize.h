#pragma once

#include "shell/ShellIncludes.h"

/*  What a window manager is told of a window whose size the program fixes.

    A window that the framework does not make resizable gets no resize or
    maximise function in its Motif hints, but on X11 the framework rewrites
    the window's size hints (WM_NORMAL_HINTS) without a minimum and maximum
    whenever it moves or sizes the window itself. A window manager that goes
    by those hints alone would still offer to maximise it.
*/

/** Sets the window's X11 size hints to a minimum and a maximum of its
    present size, keeping the hints' other fields; the framework's next own
    move or resize of the window drops them again, so the window calls this
    after each. Nothing happens for a window that is not on the desktop, or
    without an X11 display. Message thread only. */
void holdWindowSizeForWindowManager (juce::Component& topLevelWindow);
