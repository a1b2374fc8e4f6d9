/*
 * Counts the firmware writes that are running, keeps the result of the last one that ended until
 * it is taken, and queues work until no write runs. ScopedWrite raises the count; its end lowers
 * it once and runs the queued work when the count reaches zero.
 */
#include "firmware/FirmwareWriteGate.h"
#include <utility>
#include <vector>

namespace vorlix
{

namespace
{
    int runningWrites = 0;
    std::optional<FirmwareWriteGate::Result> unreadResult;

    std::vector<std::function<void()>>& waitingWork()
    {
        static std::vector<std::function<void()>> work;
        return work;
    }
}

bool FirmwareWriteGate::isWriteRunning() noexcept
{
    return runningWrites > 0;
}

std::optional<FirmwareWriteGate::Result> FirmwareWriteGate::takeUnreadResult()
{
    // Returns the stored result at most once, since it is cleared as it is returned.
    return std::exchange (unreadResult, std::nullopt);
}

void FirmwareWriteGate::resultRead() noexcept
{
    unreadResult.reset();
}

void FirmwareWriteGate::callWhenWriteEnds (std::function<void()> work)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (work == nullptr)
        return;

    // With no write running, the work runs at once, before this returns.
    if (isWriteRunning())
        waitingWork().push_back (std::move (work));
    else
        work();
}

FirmwareWriteGate::ScopedWrite::ScopedWrite()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++runningWrites;
}

FirmwareWriteGate::ScopedWrite::~ScopedWrite()
{
    end();
}

void FirmwareWriteGate::ScopedWrite::end (Result result)
{
    if (! running)
        return;

    // Cleared first, so a second end (such as the destructor after an explicit end) changes
    // nothing.
    running = false;

    if (result.title.isNotEmpty())
        unreadResult = std::move (result);
    else
        unreadResult.reset();

    // With two nested writes, the first end only drops the count to 1; the queued work runs at the
    // last end.
    if (--runningWrites > 0)
        return;

    // Taken out first: a work may ask to wait again (for a write that it
    // starts itself), and that goes to the next end.
    auto work = std::move (waitingWork());
    waitingWork().clear();

    for (auto& w : work)
        w();
}

} // namespace vorlix
