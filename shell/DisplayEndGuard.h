#pragma once

#include "shell/ShellIncludes.h"
#include <functional>

/**
    Keeps the user's edits when the X display ends under the program, as it
    does at the end of many desktop sessions.

    Xlib reports a lost connection to its I/O error handler and ends the
    process as soon as that handler returns; the framework's own handler only
    asks the message loop to stop, which never gets to run, so nothing would
    be saved. While this object lives its handler takes the framework's place:
    it calls endWork, which ends what must not be left half done (a firmware
    write) and returns what the terminal should be told of it, then
    saveSettings, which returns whether the settings are on disk; both must
    need no display, no timer and no message loop. It writes endWork's lines
    to stderr, says once that the display has gone and whether the settings
    were saved, and ends the process (exit code 1). It touches no window and no
    other X resource, which all went with the display, and runs no
    destructor of the program's windows.

    The handler runs inside whatever X call found the connection gone, deep
    in the message loop: the code that turned that loop (a tool run, a
    pause) stays suspended below it and never goes on.

    Made by the application in its windowed start, once the framework's
    display is open; one at a time. The previous handler comes back when it
    goes. Message thread only (the handler runs on the thread whose X call
    found the connection gone, which is the message thread's).
*/
class DisplayEndGuard final
{
public:
    DisplayEndGuard (std::function<juce::StringArray()> endWork, std::function<bool()> saveSettings);
    ~DisplayEndGuard();

    /** The line written to stderr as the program ends for lack of a display,
        when the settings were saved. */
    static constexpr const char* endLine = "The display has gone: the settings were saved, the program ends.";

    /** The same when no file could take the settings (the settings store has
        said why just before). */
    static constexpr const char* notSavedEndLine = "The display has gone: the settings were not saved, the program ends.";

    /** The exit code of that end. */
    static constexpr int exitCode = 1;

private:
    JUCE_DECLARE_NON_COPYABLE (DisplayEndGuard)
};
