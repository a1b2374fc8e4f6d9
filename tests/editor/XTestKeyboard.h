#pragma once

#include "core/base/JuceIncludes.h"

namespace z9test
{

/**
    Real key presses on the test's X display (DISPLAY), made through the XTEST
    extension on an X connection of the test's own: they reach the program as
    a keyboard's would, through the X server to the window that has the input
    focus, and through the framework's reading of X key events.

    Other test processes may show windows on the same display and take its
    focus at any moment, so a chord gives its window the focus and is pressed
    while the server serves no other client.

    The X headers stay in the .cpp: their macros (KeyPress, None, Status...)
    would clash with the framework's names. Lives on a test's stack; message
    thread.
*/
class XTestKeyboard
{
public:
    /** Opens the connection; isAvailable() says whether it worked. */
    XTestKeyboard();
    ~XTestKeyboard();

    /** Whether the display could be opened and offers the XTEST extension. */
    bool isAvailable() const noexcept;

    /** Whether the X window is mapped and all its parents too, so that it can
        have the focus. */
    bool isViewable (juce::uint64 window) const;

    /** Gives the (viewable) X window the input focus, presses the keys of
        these keysym names ("Control_L", "8") in order and releases them in the
        reverse order, all while the server serves no other client; returns
        once the server has taken all of it. False, and nothing done, when a
        name is no keysym or no key of the display's keyboard types it. */
    bool pressChord (juce::uint64 window, const juce::StringArray& keysymNames);

private:
    void* display = nullptr;   // the connection's Display
    bool hasXTest = false;

    JUCE_DECLARE_NON_COPYABLE (XTestKeyboard)
};

} // namespace z9test
