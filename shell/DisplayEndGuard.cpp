#include "shell/DisplayEndGuard.h"
#include <cstdio>
#include <utility>
#include <unistd.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

namespace
{
    std::function<bool()>& saveOnEnd()
    {
        static std::function<bool()> save;
        return save;
    }

    std::function<juce::StringArray()>& workToEnd()
    {
        static std::function<juce::StringArray()> work;
        return work;
    }

   #if JUCE_LINUX || JUCE_BSD
    XIOErrorHandler previousHandler = nullptr;

    int onDisplayLost (Display*)
    {
        // Once only: the work and the save may themselves run into a dead
        // connection somewhere.
        juce::StringArray lines;

        if (auto work = std::exchange (workToEnd(), nullptr))
            lines = work();

        auto saved = true;

        if (auto save = std::exchange (saveOnEnd(), nullptr))
            saved = save();

        for (auto& line : lines)
            std::fprintf (stderr, "%s\n", line.toRawUTF8());

        std::fprintf (stderr, "%s\n", saved ? DisplayEndGuard::endLine : DisplayEndGuard::notSavedEndLine);
        std::fflush (stdout);
        std::fflush (stderr);

        // The windows, the timers and the framework's singletons all lean on
        // the display that has gone: none of their destructors may run now.
        _exit (DisplayEndGuard::exitCode);
    }
   #endif
}

DisplayEndGuard::DisplayEndGuard (std::function<juce::StringArray()> endWork, std::function<bool()> saveSettings)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (saveOnEnd() == nullptr && workToEnd() == nullptr);   // Only one guard at a time: delete the old one first.

    workToEnd() = std::move (endWork);
    saveOnEnd() = std::move (saveSettings);

   #if JUCE_LINUX || JUCE_BSD
    previousHandler = XSetIOErrorHandler (onDisplayLost);
   #endif
}

DisplayEndGuard::~DisplayEndGuard()
{
    JUCE_ASSERT_MESSAGE_THREAD

   #if JUCE_LINUX || JUCE_BSD
    XSetIOErrorHandler (previousHandler);
    previousHandler = nullptr;
   #endif

    saveOnEnd() = nullptr;
    workToEnd() = nullptr;
}
