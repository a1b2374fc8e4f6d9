/*
 * Pins an X11 window's size hints to its current size over a private display connection. It reads
 * the existing WM_NORMAL_HINTS first, so their other fields survive. X errors are ignored
 * throughout, since the window may vanish meanwhile.
 */
#include "shell/FixedWindowSize.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>

namespace
{
    int ignoreXErrors (Display*, XErrorEvent*)   { return 0; }
}
#endif

void holdWindowSizeForWindowManager (juce::Component& topLevelWindow)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = topLevelWindow.getPeer();

    if (peer == nullptr || ! topLevelWindow.isOnDesktop())
        return;

    // A connection of our own: the framework keeps its display to itself.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // Hints are in device pixels: an 850 x 600 window at scale 1.5 asks for 1275 x 900.
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto scale = peer->getPlatformScaleFactor();
    const auto width = juce::roundToInt (topLevelWindow.getWidth() * scale);
    const auto height = juce::roundToInt (topLevelWindow.getHeight() * scale);

    // The window may go under us (it belongs to the framework's connection).
    const auto previousHandler = XSetErrorHandler (ignoreXErrors);

    if (auto* hints = XAllocSizeHints())
    {
        long supplied = 0;

        // No hints could be read: start from no flags so stale fields count for nothing.
        if (XGetWMNormalHints (display, window, hints, &supplied) == 0)
            hints->flags = 0;

        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = juce::jmax (1, width);
        hints->min_height = hints->max_height = juce::jmax (1, height);
        XSetWMNormalHints (display, window, hints);
        XFree (hints);
    }

    // The requests reach the server, and any error comes back, while the ignoring handler is still
    // installed.
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
   #else
    juce::ignoreUnused (topLevelWindow);
   #endif
}
