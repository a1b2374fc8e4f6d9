#pragma once

#include "shell/ShellIncludes.h"
#include <functional>

/**
    The quit signals, taken on the message thread: Ctrl+C in the terminal
    (SIGINT), the system's quit at a logout, a shutdown or a `kill` (SIGTERM),
    and the end of the terminal the program started from (SIGHUP).

    Left to themselves, SIGTERM and SIGHUP end the process at once, and the
    framework's SIGINT handler makes the message loop quit at the next message
    it dispatches, whatever the program is doing, even in the middle of a
    firmware write. While this object lives, each of them only sets a flag; a
    timer on the message thread finds it and calls onInterrupt, which quits
    the way the program's other quits do. SIGTERM or SIGHUP that the program
    was started with ignored (as nohup starts it) stay ignored. The previous
    handlers come back when it goes. SIGPIPE is ignored meanwhile: a line
    written to a terminal or pipe that has gone (what usually comes with
    SIGHUP) fails instead of ending the program.

    Made by the application in its windowed start; one at a time. The
    handler may run on any thread; everything else is message thread only.
*/
class InterruptWatcher final : private juce::Timer
{
public:
    explicit InterruptWatcher (std::function<void()> onInterrupt);
    ~InterruptWatcher() override;

    /** How often the flag is looked at. */
    static constexpr int pollIntervalMs = 50;

private:
    void timerCallback() override;

    std::function<void()> onInterrupt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterruptWatcher)
};
