#include "shell/InterruptWatcher.h"
#include <atomic>
#include <csignal>
#include <iterator>

namespace
{
    std::atomic<bool> interrupted { false };
    static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free flag");

    constexpr int quitSignals[] = { SIGINT, SIGTERM, SIGHUP };
    struct sigaction previousActions[std::size (quitSignals)] {};
    struct sigaction previousPipeAction {};

    extern "C" void onQuitSignal (int)
    {
        interrupted.store (true);
    }
}

InterruptWatcher::InterruptWatcher (std::function<void()> onInterruptToUse)
    : onInterrupt (std::move (onInterruptToUse))
{
    interrupted.store (false);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        const auto signal = quitSignals[i];
        sigaction (signal, nullptr, &previousActions[i]);

        // Whoever started the program and ignored SIGTERM or SIGHUP for it
        // (nohup, so that it outlives its terminal) meant it to go on: they
        // stay ignored. SIGINT's disposition from the start is gone by now,
        // since the framework put its own handler in its place.
        if (signal != SIGINT && previousActions[i].sa_handler == SIG_IGN)
            continue;

        sigaction (signal, &action, nullptr);
    }

    // A terminal or pipe that has gone (SIGHUP's usual cause) must not end
    // the program when the quit writes its line there: the write just fails.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    sigaction (SIGPIPE, &ignore, &previousPipeAction);

    startTimer (pollIntervalMs);
}

InterruptWatcher::~InterruptWatcher()
{
    stopTimer();

    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &previousActions[i], nullptr);

    sigaction (SIGPIPE, &previousPipeAction, nullptr);
    interrupted.store (false);
}

void InterruptWatcher::timerCallback()
{
    if (interrupted.exchange (false) && onInterrupt != nullptr)
        onInterrupt();
}
