#include "tests/editor/XTestKeyboard.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <vector>

namespace z9test
{

namespace
{
    Display* asDisplay (void* display)   { return static_cast<Display*> (display); }
}

XTestKeyboard::XTestKeyboard()
    : display (XOpenDisplay (nullptr))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    hasXTest = display != nullptr
                && XTestQueryExtension (asDisplay (display), &eventBase, &errorBase, &major, &minor) != 0;
}

XTestKeyboard::~XTestKeyboard()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool XTestKeyboard::isAvailable() const noexcept
{
    return hasXTest;
}

bool XTestKeyboard::isViewable (juce::uint64 window) const
{
    XWindowAttributes attributes {};

    return display != nullptr && window != 0
            && XGetWindowAttributes (asDisplay (display), (Window) window, &attributes) != 0
            && attributes.map_state == IsViewable;
}

bool XTestKeyboard::pressChord (juce::uint64 window, const juce::StringArray& keysymNames)
{
    if (! hasXTest || window == 0)
        return false;

    auto* d = asDisplay (display);
    std::vector<KeyCode> keys;

    for (const auto& name : keysymNames)
    {
        const auto symbol = XStringToKeysym (name.toRawUTF8());
        const auto key = symbol != NoSymbol ? XKeysymToKeycode (d, symbol) : (KeyCode) 0;

        if (key == 0)
            return false;

        keys.push_back (key);
    }

    // The server hands each fake key to the window that has the focus while
    // it handles the request: with the server held, no other client moves the
    // focus between.
    XGrabServer (d);
    XSetInputFocus (d, (Window) window, RevertToParent, CurrentTime);

    for (auto key : keys)
        XTestFakeKeyEvent (d, key, True, CurrentTime);

    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        XTestFakeKeyEvent (d, *key, False, CurrentTime);

    XUngrabServer (d);
    XSync (d, False);
    return true;
}

} // namespace z9test
