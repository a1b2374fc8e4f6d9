/*
 * Tests the gate that holds work back while a firmware write runs. callWhenWriteEnds runs work at
 * once when no ScopedWrite is alive, and otherwise queues it until the outermost ScopedWrite ends,
 * through end() or its destructor. A write's end can carry a Result, which stays unread until
 * takeUnreadResult takes it once or resultRead drops it. The fixture test drives the wizard's
 * upgrade step with scripted steps. It checks that the gate is held during the write and opened,
 * with its result, before the report box is requested.
 */
#include "tests/firmware/FirmwareTestSupport.h"
#include "firmware/FirmwareWriteGate.h"

using namespace vorlix;

// Work queued under nested writes waits for the outermost one, then runs in queue order. "first"
// was queued under the outer write and "second" under the inner one, so ending the inner write
// leaves only "idle" done.
TEST (FirmwareWriteGate, WorkRunsAtOnceWithoutAWriteAndOnceTheOutermostWriteEnds)
{
    juce::StringArray done;
    EXPECT_FALSE (FirmwareWriteGate::isWriteRunning());

    FirmwareWriteGate::callWhenWriteEnds ([&] { done.add ("idle"); });
    EXPECT_EQ (done, juce::StringArray ({ "idle" }));

    {
        FirmwareWriteGate::ScopedWrite outer;
        FirmwareWriteGate::callWhenWriteEnds ([&] { done.add ("first"); });

        {
            FirmwareWriteGate::ScopedWrite inner;
            FirmwareWriteGate::callWhenWriteEnds ([&] { done.add ("second"); });
            // Ending the inner write lowers the nesting by one; a second end() on it must not
            // lower it again, or the outer write would count as ended.
            inner.end();
            inner.end();   // ended once only
            EXPECT_TRUE (FirmwareWriteGate::isWriteRunning());
        }

        EXPECT_EQ (done.size(), 1);
        // Only the outermost end releases the queue, and both waiting items run here in the order
        // they were queued.
        outer.end();
        EXPECT_FALSE (FirmwareWriteGate::isWriteRunning());
        EXPECT_EQ (done, juce::StringArray ({ "idle", "first", "second" }));
    }

    // The destructor of an ended write calls nothing again.
    EXPECT_EQ (done.size(), 3);
}

// Work run at a write's end may start a new write; anything it queues then waits for that new
// write instead of running at once, so the gate stays closed after the first write's scope.
TEST (FirmwareWriteGate, WorkThatStartsAWriteWaitsForThatOne)
{
    juce::StringArray done;
    std::unique_ptr<FirmwareWriteGate::ScopedWrite> next;

    {
        FirmwareWriteGate::ScopedWrite write;
        FirmwareWriteGate::callWhenWriteEnds ([&]
        {
            done.add ("first");
            next = std::make_unique<FirmwareWriteGate::ScopedWrite>();
            FirmwareWriteGate::callWhenWriteEnds ([&] { done.add ("after the next"); });
        });
    }

    EXPECT_EQ (done, juce::StringArray ({ "first" }));
    EXPECT_TRUE (FirmwareWriteGate::isWriteRunning());
    // Destroying the new write without end() opens the gate and runs what was queued under it.
    next.reset();
    EXPECT_EQ (done, juce::StringArray ({ "first", "after the next" }));
    EXPECT_FALSE (FirmwareWriteGate::isWriteRunning());
}

TEST (FirmwareWriteGate, AResultWaitsToBeReadFromTheWritesEndAndIsTakenOnce)
{
    const FirmwareWriteGate::Result failed { "Firmware Upgrade Failed", "Wrote wrong data!" };
    EXPECT_FALSE (FirmwareWriteGate::takeUnreadResult().has_value());

    {
        FirmwareWriteGate::ScopedWrite write;
        // A result is only offered once a write has ended with it.
        EXPECT_FALSE (FirmwareWriteGate::takeUnreadResult().has_value()) << "none while the write runs";
        write.end (failed);
    }

    const auto taken = FirmwareWriteGate::takeUnreadResult();
    ASSERT_TRUE (taken.has_value());
    EXPECT_EQ (taken->title, failed.title);
    EXPECT_EQ (taken->text, failed.text);
    EXPECT_FALSE (FirmwareWriteGate::takeUnreadResult().has_value());

    // Read by the user: nothing to tell.
    FirmwareWriteGate::ScopedWrite().end (failed);
    // resultRead marks the stored result as seen, so there is nothing left to take.
    FirmwareWriteGate::resultRead();
    EXPECT_FALSE (FirmwareWriteGate::takeUnreadResult().has_value());

    // A write that ended without a result leaves none, not the one before.
    FirmwareWriteGate::ScopedWrite().end (failed);
    // This temporary write ends through its destructor with no result, and that clears the failed
    // result left by the write before it.
    FirmwareWriteGate::ScopedWrite();
    EXPECT_FALSE (FirmwareWriteGate::takeUnreadResult().has_value());
}

class FirmwareWriteGateStep : public z9test::FirmwareFixture {};

// Each case runs the upgrade step once with automatic stepping off. The m2 case is refused before
// any write, so writeResult never runs and the recorded values keep their initial false and -1.
TEST_F (FirmwareWriteGateStep, TheUpgradeStepHoldsTheGateForTheWholeWriteAndOpensItBeforeItsReport)
{
    struct Case { const char* what; bool toolFamily; bool m2; const char* failure; const char* title; };
    const Case cases[] = {
        { "tool",         true,  false, nullptr,                 "Firmware Upgrade Succeeded" },
        { "tool failure", true,  false, "Wrote wrong data!",     "Firmware Upgrade Failed" },
        { "reset failed", true,  false, "OK. But reset failed!", "Firmware Upgrade Succeeded" },
        { "midi",         false, false, nullptr,                 "Firmware Upgrade Succeeded" },
        { "m2 refusal",   true,  true,  nullptr,                 nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        z9test::ScriptedDialogs caseDialogs;
        z9test::StepLog log;
        auto fake = std::make_unique<z9test::FakeUpgradeSteps> (log);
        auto* steps = fake.get();
        FirmwareUpgradeComponent wizard (c.toolFamily ? 2056 : z9test::midiBootloaderProduct, true, std::move (fake));

        upgraderState().automaticStepping = false;
        steps->m2 = c.m2;

        bool heldDuringTheWrite = false;
        int boxesWhenTheWriteEnded = -1;
        FirmwareWriteGate::Result resultWhenTheWriteEnded;
        // Runs in place of the write: it notes whether the gate is held, then queues work that
        // counts the boxes requested so far and takes the result once the gate opens.
        steps->writeResult = [&]
        {
            heldDuringTheWrite = FirmwareWriteGate::isWriteRunning();
            FirmwareWriteGate::callWhenWriteEnds ([&]
            {
                // A count of 0 here shows the gate opened before the report box was requested.
                boxesWhenTheWriteEnded = (int) caseDialogs.getRequests().size();
                if (auto result = FirmwareWriteGate::takeUnreadResult())
                    resultWhenTheWriteEnded = *result;
            });
            return c.failure == nullptr ? juce::Result::ok() : juce::Result::fail (c.failure);
        };

        // One scripted answer covers the single box each case shows, whether a report or a
        // refusal.
        caseDialogs.answerBox (0);
        wizard.stepUpgrade();

        EXPECT_EQ (heldDuringTheWrite, ! c.m2);
        EXPECT_EQ (boxesWhenTheWriteEnded, c.m2 ? -1 : 0);
        EXPECT_FALSE (FirmwareWriteGate::isWriteRunning());
        ASSERT_EQ (caseDialogs.getRequests().size(), 1u);
        // The wizard marks the result read once its box has closed, so nothing is left to take
        // afterwards.
        EXPECT_FALSE (FirmwareWriteGate::takeUnreadResult().has_value()) << "read once its box has closed";

        // The result that the work was told is the one the box then showed.
        const auto& box = caseDialogs.getRequests()[0].box;

        // The refusal case has no write result, so there is no title to compare.
        if (c.title != nullptr)
        {
            EXPECT_EQ (box.title, c.title);
            EXPECT_EQ (resultWhenTheWriteEnded.title, box.title);
            EXPECT_EQ (resultWhenTheWriteEnded.text, box.message);
        }
    }
}
