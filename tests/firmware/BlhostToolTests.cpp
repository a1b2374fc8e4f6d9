/*
 * Tests the blhost firmware path. makeBlhostCommand turns an operation into an argument list and a
 * command line, readBlhostStatus and blhostOutputToText read the tool's output, and BlhostTool
 * runs the tool, bounds each run and carries out a whole upgrade: erase, write, read-back check,
 * reset, and an erase of the image's start when the check is not reached. The fixture's fake tool
 * keeps its state in files under toolFolder ("log", "flash", "go", "children", "pids"), so a case
 * deletes the ones it needs fresh, sets faults and unit state, runs, then checks the verbs the
 * tool saw, the flash and the working folder. Wrapping runners and a timer act while a run is
 * under way.
 */
#include "tests/firmware/FakeBlhostFixture.h"
#include "firmware/FirmwareWorkFolder.h"
#include "firmware/FirmwareWriteGate.h"
#include "firmware/ProgramUpgradeSteps.h"
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorlix;

namespace
{
    // A Windows path used only as text: the command tests build lines from it but never run it.
    const juce::String toolPath ("C:\\Program Files\\Vorlix\\resources\\Assets\\tools\\win\\blhost.exe");
    const juce::String q ("\"");

    /** A BlhostTool whose pauses are only recorded. */
    struct RecordingTool
    {
        // The lambda captures this, so a RecordingTool must stay where it was built: a copy's tool
        // would still record into the first object's pauses.
        RecordingTool()   { tool.pause = [this] (int ms) { pauses.add (ms); }; }

        BlhostTool tool;
        juce::Array<int> pauses;
    };

    /** Calls tick at every turn of its timer, from the message loop. */
    struct TickWatch final : juce::Timer
    {
        // Must be set before startTimer: an empty std::function throws std::bad_function_call when
        // called.
        std::function<void()> tick;
        void timerCallback() override   { tick(); }
    };
}

//==============================================================================
TEST (BlhostCommands, EachCommandLineByteForByte)
{
    // pause and toolTimeout are the command's expected pauseMs and toolTimeoutMs; a1 and a2 are
    // the operation's two arguments.
    struct Case { const char* op; juce::String a1, a2, line; int pause, toolTimeout; };
    // The erase rows show the pause as the byte count divided by 64 (204096 → 3189, 4096 → 64),
    // capped at 16448 as the 2000000 row shows. The "-t" value and the tool time-out equal that
    // pause but never drop below 5000. "keep" ignores its argument, and its name matches in either
    // case. Only the lines that carry a file start with an extra double quote, and their path gets
    // forward slashes and its own quotes.
    const Case cases[] =
    {
        { "keep",  "524288", "", q + toolPath + q + " -u -- get-property 1", 235, 5000 },
        { "KEEP",  "", "",       q + toolPath + q + " -u -- get-property 1", 235, 5000 },
        { "erase", "204096", "", q + toolPath + q + " -u -t 5000 -- flash-erase-region 0x60010000 204096", 3189, 5000 },
        { "erase", "404096", "", q + toolPath + q + " -u -t 6314 -- flash-erase-region 0x60010000 404096", 6314, 6314 },
        { "erase", "2000000", "", q + toolPath + q + " -u -t 16448 -- flash-erase-region 0x60010000 2000000", 16448, 16448 },
        { "erase", "4096", "",   q + toolPath + q + " -u -t 5000 -- flash-erase-region 0x60010000 4096", 64, 5000 },
        { "write", "c:\\ProgramData\\local/fw_.bin", "",
          q + q + toolPath + q + " -u -- write-memory 0x60010000 \"c:/ProgramData/local/fw_.bin\"", 3000, 5000 },
        { "write", "c:\\ProgramData\\local/z9_.bin", "",
          q + q + toolPath + q + " -u -- write-memory 0x60010000 \"c:/ProgramData/local/z9_.bin\"", 3000, 5000 },
        { "read",  "c:\\ProgramData\\local/fw.dat", "200000",
          q + q + toolPath + q + " -u -- read-memory 0x60010000 200000 \"c:/ProgramData/local/fw.dat\"", 235, 5000 },
        { "reset", "524288", "", q + toolPath + q + " -u  -- reset", 235, 5000 },
    };

    // Each failure is tagged with the operation (and size) so a bad row can be found among the
    // others.
    for (auto& c : cases)
    {
        const auto command = makeBlhostCommand (toolPath, c.op, c.a1, c.a2);
        EXPECT_TRUE (command.valid) << c.op;
        EXPECT_EQ (command.commandLine, c.line) << c.op;
        EXPECT_EQ (command.pauseMs, c.pause) << c.op << " " << c.a1;
        EXPECT_EQ (command.toolTimeoutMs, c.toolTimeout) << c.op << " " << c.a1;
    }
}

TEST (BlhostCommands, TheToolGetsAnArgumentListNotALine)
{
    // The same erase as in the line form, 204096 bytes giving "-t 5000", but as separate arguments
    // with the tool first.
    const auto erase = makeBlhostCommand ("/opt/tool/blhost", "erase", "204096", {});
    EXPECT_EQ (erase.arguments, juce::StringArray ({ "/opt/tool/blhost", "-u", "-t", "5000", "--",
                                                     "flash-erase-region", "0x60010000", "204096" }));

    // A blank, a "$(...)" or backticks in the file name stay in one argument.
    const auto write = makeBlhostCommand ("/opt/tool/blhost", "write", "/tmp/a b/$(rm -rf x)`y`.bin", {});
    // ASSERT stops here, because a refused command would make the argument check below
    // meaningless.
    ASSERT_TRUE (write.valid);
    EXPECT_EQ (write.arguments, juce::StringArray ({ "/opt/tool/blhost", "-u", "--", "write-memory", "0x60010000",
                                                     "/tmp/a b/$(rm -rf x)`y`.bin" }));

    // For a read the length comes before the file, the reverse of the order the two arguments are
    // passed in.
    const auto read = makeBlhostCommand ("/opt/tool/blhost", "read", "/tmp/fw.dat", "200000");
    EXPECT_EQ (read.arguments, juce::StringArray ({ "/opt/tool/blhost", "-u", "--", "read-memory", "0x60010000",
                                                    "200000", "/tmp/fw.dat" }));

    // The reset ignores its size argument, as "keep" does.
    EXPECT_EQ (makeBlhostCommand ("/opt/tool/blhost", "reset", "524288", {}).arguments,
               juce::StringArray ({ "/opt/tool/blhost", "-u", "--", "reset" }));
}

TEST (BlhostCommands, RefusesWhatTheLineCannotCarry)
{
    // An empty tool path, an unknown verb, an empty erase size, an erase size carrying more words,
    // and a read without a length are each refused.
    EXPECT_FALSE (makeBlhostCommand ({}, "keep", {}, {}).valid);
    EXPECT_FALSE (makeBlhostCommand (toolPath, "flash", {}, {}).valid);
    EXPECT_FALSE (makeBlhostCommand (toolPath, "erase", "", {}).valid);
    EXPECT_FALSE (makeBlhostCommand (toolPath, "erase", "4096 -- reset", {}).valid);
    EXPECT_FALSE (makeBlhostCommand (toolPath, "read", "/tmp/fw.dat", "").valid);

    // A double quote, a "%...%" and a line break in any quoted path would break the command line,
    // so each is refused in the write file, the read file and the tool path.
    for (auto bad : { "c:\\fw\\a\"b.bin", "c:\\fw\\%TEMP%.bin", "c:\\fw\\a\nb.bin", "c:\\fw\\a\rb.bin" })
    {
        EXPECT_FALSE (makeBlhostCommand (toolPath, "write", bad, {}).valid) << bad;
        EXPECT_FALSE (makeBlhostCommand (toolPath, "read", bad, "10").valid) << bad;
        EXPECT_FALSE (makeBlhostCommand (bad, "keep", {}, {}).valid) << bad;
    }
}

TEST (BlhostCommands, Markers)
{
    // 1 means "status = 0 (0x0) Success." was found, 0 a status line with another code, and -1 no
    // status line at all.
    EXPECT_EQ (readBlhostStatus ("Inject command 'get-property'\nResponse status = 0 (0x0) Success.\n"), 1);
    EXPECT_EQ (readBlhostStatus ("status = 0 (0x0) Success."), 1);
    EXPECT_EQ (readBlhostStatus ("Response status = 10004 (0x2714) Unknown command."), 0);
    // "Successful" on its own is not the marker: only the status code decides, here 105, so the
    // verdict is 0.
    EXPECT_EQ (readBlhostStatus ("Successful generic response\nstatus = 105 (0x69)"), 0);
    // "Success." with no "status =" line counts as no verdict.
    EXPECT_EQ (readBlhostStatus ("Error: cannot open USB HID device. Success."), -1);
    EXPECT_EQ (readBlhostStatus ({}), -1);
}

TEST (BlhostCommands, NoByteSequenceHidesAMarkerInTheOutput)
{
    // What a hostile or broken tool might print before its verdict. Each must
    // leave "status = 0 (0x0) Success." readable, and nothing else may turn
    // up in its place.
    struct Case { const char* what; std::string prefix; };
    // Each prefix is invalid or awkward UTF-8 placed right before the marker. A decoder that
    // merged it with the following bytes, or stopped at it, would hide or change the marker.
    const Case cases[] =
    {
        { "an overlong zero",          "s\xe0\x80\x80J" },
        { "a two-byte overlong zero",  "x\xc0\x80" },
        { "a zero byte",               std::string ("x\0y", 3) },
        { "a surrogate",               "\xed\xa0\x80" },
        { "a code point past U+10FFFF", "\xf4\x90\x80\x80" },
        { "a cut sequence",            "\xe8\x80" },
        { "a stray continuation byte", "\x9c" },
    };

    for (auto& c : cases)
    {
        // The prefix comes first so that any damage it causes would reach into the marker.
        const auto bytes = c.prefix + "Response status = 0 (0x0) Success.\n";
        const auto text = blhostOutputToText (bytes.data(), bytes.size());

        EXPECT_EQ (readBlhostStatus (text), 1) << c.what;
        EXPECT_TRUE (text.endsWith ("Response status = 0 (0x0) Success.\n")) << c.what;
        // Decoding may drop or replace bad bytes but never add characters, so the text is at most
        // as long as the raw bytes.
        EXPECT_LE ((size_t) text.length(), bytes.size()) << c.what;
    }

    // Valid multi-byte UTF-8 must come through unchanged, and a non-zero status still reads as 0.
    const std::string valid ("Gr\xc3\xb6\xc3\x9f" "e status = 1 (0x1)");
    EXPECT_EQ (blhostOutputToText (valid.data(), valid.size()), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xb6\xc3\x9f" "e status = 1 (0x1)")));
    EXPECT_EQ (readBlhostStatus (blhostOutputToText (valid.data(), valid.size())), 0);
}

//==============================================================================
class BlhostRuns : public z9test::FakeBlhostFixture {};

// The fake unit starts in its bootloader, and each fault changes what "keep" prints: "fail" a
// non-zero status, "nostatus" no status line, "garbage" unreadable output.
TEST_F (BlhostRuns, RunsTheToolAndReadsItsVerdict)
{
    RecordingTool t;

    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), 1);
    setFaults ("keep fail");
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), 0);
    setFaults ("keep nostatus");
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), -1);
    setFaults ("keep garbage");
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), -1);

    setFaults ({});
    // A unit that is not in its bootloader gives no verdict, -1, the same as a tool that printed
    // none.
    setUnitState ("running");   // no unit in its bootloader
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), -1);

    // All five runs reached the tool, each one followed by the keep command's 235 ms pause.
    EXPECT_EQ (toolVerbs(), juce::StringArray ({ "get-property", "get-property", "get-property", "get-property", "get-property" }));
    EXPECT_EQ (t.pauses, juce::Array<int> (235, 235, 235, 235, 235));
}

TEST_F (BlhostRuns, NothingRunsWithoutAToolOrForAnUnknownOperation)
{
    RecordingTool t;
    // An unknown operation is refused before any tool is looked for.
    EXPECT_EQ (t.tool.runBlhost ("flash", "1", {}), -1);

    upgraderState().toolPath = {};
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), -1);

    upgraderState().toolPath = (toolFolder / "no-such-tool").getFullPathName();
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), -1);

    // No tool process was started in any of the three cases.
    EXPECT_TRUE (toolRuns().isEmpty());
    EXPECT_FALSE (blhostToolExists (upgraderState().toolPath));
    EXPECT_TRUE (blhostToolExists (Z9_FAKE_BLHOST));
}

TEST_F (BlhostRuns, AHungToolIsKilledAtItsTimeOut)
{
    RecordingTool t;
    // A short time-out keeps the test quick. The upper bound below allows for slow machines while
    // still catching a run that waited for the hung tool.
    t.tool.runTimeoutMs = 1000;
    setFaults ("keep hang");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), -1);
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_GE (took, 1000.0);
    EXPECT_LT (took, 15000.0) << "the hung tool was not killed";

    // The next run works as before.
    t.tool.runTimeoutMs = BlhostTool::defaultRunTimeoutMs;
    setFaults ({});
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), 1);
}

TEST_F (BlhostRuns, AToolThatPrintsWithoutEndIsStoppedAtTheOutputCap)
{
    // The runner's argument is the output cap in bytes. The default time-out is long, so an end
    // well inside 15 s can only come from the cap.
    BlhostTool tool (ToolRunner::makeChildProcessRunner (64 * 1024));
    tool.pause = [] (int) {};
    setFaults ("keep endless");

    // Well before the (long) time-out: the cap ends it.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (tool.runBlhost ("keep", "524288", {}), -1);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 15000.0);
}

namespace
{
    /** Whether a process is gone: no such process, or one that has ended and
        waits only for its reaper. */
    bool processIsGone (int pid)
    {
        // kill with signal 0 only tests for the process. ESRCH means it is gone, and any other
        // error (such as EPERM) means it exists.
        if (::kill (pid, 0) != 0)
            return errno == ESRCH;

        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        // The state letter follows the last ')', because the command name in parentheses may
        // itself contain one. "Z" is a zombie that has ended.
        return stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");
    }
}

TEST_F (BlhostRuns, ARunIsBoundedWhenTheToolLeavesAChildHoldingItsOutput)
{
    // The child sleeps 130 s with the tool's output open: the run ends long
    // before, and takes it with it.
    struct Case { const char* faults; int verdict; };
    // In both cases the fake tool starts one child that keeps the tool's output open. A run
    // waiting for end-of-output would last as long as that child.
    const Case cases[] = {
        { "keep none child", 1 },    // the tool ends at once
        { "keep hang child", -1 },   // the tool hangs too
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.faults);
        (toolFolder / "children").deleteFile();
        setFaults (c.faults);

        RecordingTool t;
        t.tool.runTimeoutMs = 2000;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), c.verdict);
        // The bound is the time-out plus slack: far less than the child's sleep, so a run that
        // waited for the child fails here.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, t.tool.runTimeoutMs + 10000.0)
            << "the run waited for the child";

        const auto children = toolChildren();
        ASSERT_EQ (children.size(), 1);
        // The child has to end as well, and be gone or a zombie, once the run is over.
        EXPECT_TRUE (z9test::waitUntil ([&] { return processIsGone (children[0]); }))
            << "process " << children[0] << " was left behind";
    }

    setFaults ({});
    // A fresh tool with no faults still succeeds afterwards.
    RecordingTool t;
    EXPECT_EQ (t.tool.runBlhost ("keep", "524288", {}), 1);
}

//==============================================================================
class BlhostUpgrade : public z9test::FakeBlhostFixture {};

TEST_F (BlhostUpgrade, WritesReadsBackAndResets)
{
    RecordingTool t;
    // The image is 5000 bytes, so the erase covers 5000 + 4096 = 9096 bytes.
    const auto image = makeImage ("z9_x_106.bin", 5000);
    upgraderState().bootloaderActive = true;

    const auto result = t.tool.upgradeWithBlhost (image.getFullPathName());
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The working files: new files of the upgrader's own, in the working folder.
    const auto copy = toolFileOfRun (1);
    const auto readBack = toolFileOfRun (3);
    EXPECT_TRUE (z9test::isOwnFileOf (copy, workFolder.get(), "z9_x_106", "_.bin")) << copy.getFullPathName();
    EXPECT_TRUE (z9test::isOwnFileOf (readBack, workFolder.get(), "z9_x_106", ".dat")) << readBack.getFullPathName();

    juce::StringArray expectedRuns;
    expectedRuns.add ("-t 5000 -- flash-erase-region 0x60010000 9096");
    expectedRuns.add ("-- write-memory 0x60010000 " + copy.getFullPathName());
    expectedRuns.add ("-- get-property 1");
    expectedRuns.add ("-- read-memory 0x60010000 5000 " + readBack.getFullPathName());
    expectedRuns.add ("-- reset");
    EXPECT_EQ (toolRuns(), expectedRuns);

    // commandLines keeps the line form of each run, with the same quoting as the line for
    // write-memory in the first test.
    EXPECT_EQ (t.tool.commandLines[1], "\"\"" + juce::String (Z9_FAKE_BLHOST) + "\" -u -- write-memory 0x60010000 \""
                                           + copy.getFullPathName() + "\"");

    // The unit's flash holds the image; the erase went 4096 bytes further.
    juce::MemoryBlock imageBytes;
    image.loadFileAsData (imageBytes);
    // The first 5000 bytes equal the image, and byte 5000, inside the extra 4096 erased, reads as
    // erased flash (0xff).
    const auto f = flash();
    EXPECT_EQ (juce::MemoryBlock (f.getData(), 5000), imageBytes);
    EXPECT_EQ ((juce::uint8) f[5000], 0xff);

    // The first pause is 9096 / 64 = 142 for the erase, then 3000 for the write and 235 for each
    // short command, with 470 among them.
    EXPECT_EQ (t.pauses, juce::Array<int> (142, 3000, 235, 235, 235, 470, 235));
    // Both working files are gone, the bootloader flag is cleared and the reset left the unit
    // running.
    EXPECT_FALSE (copy.exists());
    EXPECT_FALSE (readBack.exists());
    EXPECT_FALSE (upgraderState().bootloaderActive);
    EXPECT_EQ (unitStateFile().loadFileAsString(), "running");
}

namespace
{
    // faults is the fault line for the fake tool, text the expected error (nullptr for success),
    // verbs the space-joined tool verbs.
    struct FailureCase { const char* faults; const char* text; const char* verbs; };
}

class BlhostFailures : public z9test::FakeBlhostFixture
{
protected:
    /** One upgrade per case, the tool showing the fault once. */
    void check (std::initializer_list<FailureCase> cases)
    {
        // One 3000-byte image serves every case, since no case changes it.
        const auto image = makeImage ("fw.bin", 3000);

        for (auto& c : cases)
        {
            RecordingTool t;
            const juce::String faults (c.faults);

            // A hanging step would otherwise wait the full default time-out.
            if (faults.endsWith ("hang"))
                t.tool.runTimeoutMs = 1000;

            (toolFolder / "log").deleteFile();
            setUnitState ("bootloader");
            setFaults (faults + " once");
            upgraderState().bootloaderActive = true;

            const auto result = t.tool.upgradeWithBlhost (image.getFullPathName());

            if (c.text == nullptr)
                EXPECT_TRUE (result.wasOk()) << c.faults << ": " << result.getErrorMessage();
            else
                EXPECT_EQ (result.getErrorMessage(), c.text) << c.faults;

            EXPECT_EQ (toolVerbs().joinIntoString (" "), c.verbs) << c.faults;
            // Neither the old fixed read-back name nor any other working file may be left behind.
            EXPECT_FALSE ((workFolder / "fw.dat").exists()) << c.faults;
            EXPECT_TRUE (workFolder.get().findChildFiles (juce::File::findFiles, true).isEmpty()) << c.faults;
            // Only the erase-fault cases leave bootloaderActive set; every case that got past the
            // erase clears it.
            EXPECT_EQ (upgraderState().bootloaderActive, faults.startsWith ("erase")) << c.faults;   // a failed erase leaves it as it was
        }
    }
};

TEST_F (BlhostFailures, EraseAndWrite)
{
    // A failed first erase runs the erase a second time. A failed write adds one erase after it,
    // the invalidation, and nothing is read back.
    check ({
        { "erase fail",      "Erase failed!",          "flash-erase-region flash-erase-region" },
        { "erase nostatus",  "Erase failed!",          "flash-erase-region flash-erase-region" },
        { "erase hang",      "Erase failed!",          "flash-erase-region flash-erase-region" },
        { "write nostatus",  "Write firmware failed!", "flash-erase-region write-memory flash-erase-region" },
    });
}

TEST_F (BlhostFailures, WrongDataAndTheCheck)
{
    // Once the write reports success the image is read back. Either side corrupting the data gives
    // "Wrote wrong data!", a read that fails gives "Check failed!", and both end with the
    // invalidating erase instead of a reset.
    check ({
        { "write fail",      "Wrote wrong data!",      "flash-erase-region write-memory get-property read-memory flash-erase-region" },
        { "write corrupt",   "Wrote wrong data!",      "flash-erase-region write-memory get-property read-memory flash-erase-region" },
        { "read corrupt",    "Wrote wrong data!",      "flash-erase-region write-memory get-property read-memory flash-erase-region" },
        { "read fail",       "Check failed!",          "flash-erase-region write-memory get-property read-memory flash-erase-region" },
    });
}

TEST_F (BlhostFailures, ReadBackAndReset)
{
    // A read that leaves no file gives the lower-case "check failed!". A failed reset is reported
    // after the image was verified, while a failed "keep" after the verify still lets the upgrade
    // succeed.
    check ({
        { "read garbage",    "Check failed!",          "flash-erase-region write-memory get-property read-memory flash-erase-region" },
        { "read nofile",     "check failed!",          "flash-erase-region write-memory get-property read-memory flash-erase-region" },
        { "reset fail",      "OK. But reset failed!",  "flash-erase-region write-memory get-property read-memory reset" },
        { "keep fail",       nullptr,                  "flash-erase-region write-memory get-property read-memory reset" },
    });
}

TEST_F (BlhostUpgrade, NoUnitMeansTheEraseFails)
{
    RecordingTool t;
    // With the unit not in its bootloader the first command, the erase, already fails.
    setUnitState ("running");
    EXPECT_EQ (t.tool.upgradeWithBlhost (makeImage ("fw.bin", 100).getFullPathName()).getErrorMessage(), "Erase failed!");
}

TEST_F (BlhostUpgrade, RefusesImagesThatCannotBeWritten)
{
    RecordingTool t;
    // Returns only the error text, so each refusal reads as a single line.
    auto fail = [&] (const juce::String& path) { return t.tool.upgradeWithBlhost (path).getErrorMessage(); };

    // A missing file, an empty path, a relative name and a folder are each reported as no firmware
    // file.
    EXPECT_EQ (fail ((imageFolder / "missing.bin").getFullPathName()), "No firmware file!");
    EXPECT_EQ (fail ({}), "No firmware file!");
    EXPECT_EQ (fail ("fw.bin"), "No firmware file!");
    EXPECT_EQ (fail (imageFolder.get().getFullPathName()), "No firmware file!");
    EXPECT_EQ (fail (makeImage ("empty.bin", 0).getFullPathName()), "The firmware file is empty!");
    // Exactly one byte over blhostMaxImageBytes is refused; TheLargestImageFits shows the limit
    // itself passes.
    EXPECT_EQ (fail (makeImage ("big.bin", blhostMaxImageBytes + 1).getFullPathName()), "The firmware file is too large for the unit!");
    // A quote or a "%" in the image's own name is refused because the working copy keeps that name
    // as its stem.
    EXPECT_TRUE (fail (makeImage ("z9_x_\"1.bin", 100).getFullPathName()).contains ("double quote"));
    EXPECT_TRUE (fail (makeImage ("z9_x_%PATH%.bin", 100).getFullPathName()).contains ("double quote"));

    // An Escape left from an earlier step is never an upgrade.
    upgraderState().abort = true;
    EXPECT_EQ (fail (makeImage ("fw.bin", 100).getFullPathName()), "Firmware upgrade aborted!");

    // None of the refusals started the tool or left any file or folder in the working folder.
    EXPECT_TRUE (toolRuns().isEmpty()) << toolRuns().joinIntoString ("\n");
    EXPECT_TRUE (workFolder.get().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST_F (BlhostUpgrade, TheLargestImageFits)
{
    RecordingTool t;
    const auto result = t.tool.upgradeWithBlhost (makeImage ("fw.bin", blhostMaxImageBytes).getFullPathName());
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    // The erase length is blhostMaxImageBytes plus 4096, and its time-out is the 16448 cap.
    EXPECT_EQ (toolRuns()[0], "-t 16448 -- flash-erase-region 0x60010000 1052672");
}

TEST_F (BlhostUpgrade, NoWorkingCopyNoWrite)
{
    RecordingTool t;
    // A plain file where the redirected folder's parent should be, so the folder, and with it the
    // working copy, cannot be created.
    auto blocker = workFolder / "blocker";
    blocker.replaceWithText ("a file where the folder should be");

    // The redirect holds until the end of the test, since it lives in this scope.
    const FirmwareWorkFolder::ScopedRedirect redirect (blocker.getChildFile ("local"));
    EXPECT_EQ (t.tool.upgradeWithBlhost (makeImage ("fw.bin", 100).getFullPathName()).getErrorMessage(),
               "Cannot create firmware file!");
    EXPECT_TRUE (toolRuns().isEmpty());
}

TEST_F (BlhostUpgrade, AReadBackLeftFromAnEarlierRunIsNeverCompared)
{
    RecordingTool t;
    const auto image = makeImage ("fw.bin", 100);
    // A file at the old fixed read-back name, identical to the image. A check that compared it
    // would pass even though the read made no file.
    image.copyFileTo (workFolder / "fw.dat");   // as if an earlier read had left it
    setFaults ("read nofile");

    EXPECT_EQ (t.tool.upgradeWithBlhost (image.getFullPathName()).getErrorMessage(), "check failed!");
}

//==============================================================================
namespace
{
    /** The program's runner, with the wizard's Escape key pressed (through
        the message loop) while the write runs. */
    struct EscapeDuringTheWrite final : ToolRunner
    {
        explicit EscapeDuringTheWrite (FirmwareUpgradeComponent& w) : wizard (&w) {}

        ToolRunResult run (const juce::StringArray& arguments, int timeoutMs) override
        {
            // Only the write run gets the Escape, and it is posted before the run starts, so it
            // lands while the message loop turns during the run.
            const bool write = arguments.contains ("write-memory");

            if (write)
            {
                // The SafePointer makes the posted call do nothing once the wizard is gone.
                // Setting wizard to null before the run turns the Escape off altogether.
                juce::MessageManager::callAsync ([w = wizard]
                {
                    if (w != nullptr)
                        w->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                });
            }

            auto result = inner->run (arguments, timeoutMs);

            // Read right after the write run: the abort flag being set here proves the Escape
            // landed during the write, not after it.
            if (write)
                landedDuringTheWrite = upgraderState().abort;

            return result;
        }

        juce::Component::SafePointer<FirmwareUpgradeComponent> wizard;
        std::unique_ptr<ToolRunner> inner = ToolRunner::makeChildProcessRunner();
        bool landedDuringTheWrite = false;
    };
}

class BlhostInvalidation : public z9test::FakeBlhostFixture
{
protected:
    z9test::StepLog log;
};

TEST_F (BlhostInvalidation, AnythingShortOfAVerifiedReadBackLeavesNoBootableImage)
{
    const juce::String aborted ("Firmware upgrade aborted!");
    const juce::String writePhase ("flash-erase-region write-memory flash-erase-region");
    const juce::String readPhase ("flash-erase-region write-memory get-property read-memory flash-erase-region");

    // The faults leave the image (or most of it) in the flash, as a unit
    // would hold it after the tool failed: only the erase makes it unbootable.
    struct Case { const char* faults; const char* text; bool failsAtTheCheck; };
    const Case cases[] = {
        { "write nostatus after", "Write firmware failed!", false },
        { "write garbage after",  "Write firmware failed!", false },
        { "write hang after",     "Write firmware failed!", false },   // killed at its time-out
        { "write endless after",  "Write firmware failed!", false },   // killed at the output cap
        { "write corrupt",        "Wrote wrong data!",      true },
        { "read fail",            "Check failed!",          true },
        { "read nostatus",        "Check failed!",          true },
        { "read hang",            "Check failed!",          true },
        { "read garbage",         "Check failed!",          true },
        { "read corrupt",         "Wrote wrong data!",      true },
        { "read nofile",          "check failed!",          true },
        { "",                     nullptr,                  true },    // a verified write: no invalidation
    };

    const auto image = makeImage ("fw.bin", 10000);
    juce::MemoryBlock imageBytes;
    image.loadFileAsData (imageBytes);

    // Every case runs twice, once plain and once with Escape pressed during the write.
    for (const bool escape : { false, true })
    {
        for (auto& c : cases)
        {
            const juce::String faults (c.faults);
            SCOPED_TRACE ((escape ? "Escape during the write, " : "") + faults);

            // The wizard is needed only as the Escape's target: the tool is driven directly below.
            FirmwareUpgradeComponent wizard (2069, true, std::make_unique<z9test::FakeUpgradeSteps> (log));
            upgraderState().toolPath = Z9_FAKE_BLHOST;
            auto runner = std::make_unique<EscapeDuringTheWrite> (wizard);
            auto* escapeRunner = runner.get();

            if (! escape)
                runner->wizard = nullptr;

            BlhostTool tool (std::move (runner));
            tool.pause = [] (int) {};
            // Hang cases use a 1000 ms time-out so that each killed run stays short.
            tool.runTimeoutMs = faults.contains ("hang") ? 1000 : BlhostTool::defaultRunTimeoutMs;

            // A slow write, so that the Escape lands while it runs.
            juce::String lines = faults.isEmpty() ? juce::String() : faults + " once";

            if (escape)
                lines = faults.startsWith ("write") ? lines + " slow" : "write none slow once\n" + lines;

            (toolFolder / "log").deleteFile();
            (toolFolder / "flash").deleteFile();
            setUnitState ("bootloader");
            setFaults (lines);
            upgraderState().bootloaderActive = true;

            const auto result = tool.upgradeWithBlhost (image.getFullPathName());
            const bool writeFailed = ! c.failsAtTheCheck;
            // With Escape, every case that would have failed at the check ends as aborted instead.
            // Write failures keep their own text because they end before the Escape is looked at.
            const auto* expectedText = escape && ! writeFailed ? aborted.toRawUTF8() : c.text;

            if (expectedText == nullptr)
            {
                EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
                EXPECT_TRUE (flashIsBootable());
                EXPECT_EQ (toolVerbs().joinIntoString (" "), "flash-erase-region write-memory get-property read-memory reset");
            }
            else
            {
                EXPECT_EQ (result.getErrorMessage(), expectedText);
                // Escape or a failed write stops before the read-back (writePhase). Otherwise the
                // read runs and fails (readPhase). Both end with the erase.
                EXPECT_EQ (toolVerbs().joinIntoString (" "), escape || writeFailed ? writePhase : readPhase);
                // The invalidation erases only the first 4096 bytes, which is enough to leave the
                // flash unbootable.
                EXPECT_EQ (toolRuns()[toolRuns().size() - 1], "-t 5000 -- flash-erase-region 0x60010000 4096");
                EXPECT_FALSE (flashIsBootable());

                // Only the start of the image was erased again.
                const auto f = flash();

                // Past the erased start the flash still holds the image. "write corrupt" is left
                // out because it changed the written bytes.
                if (faults != "write corrupt")
                    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (f.getData()) + 4096, 10000 - 4096),
                               juce::MemoryBlock (imageBytes.begin() + 4096, 10000 - 4096));
            }

            if (escape)
                EXPECT_TRUE (escapeRunner->landedDuringTheWrite) << "the Escape came too late";

            EXPECT_FALSE (upgraderState().bootloaderActive);

            // No working file is left, and the image is as it was.
            EXPECT_TRUE (workFolder.get().findChildFiles (juce::File::findFiles, true).isEmpty());
            juce::MemoryBlock after;
            // The upgrade never writes to the chosen image file itself.
            EXPECT_TRUE (image.loadFileAsData (after) && after == imageBytes);
        }
    }
}

TEST_F (BlhostInvalidation, AFailedInvalidationIsTriedAgain)
{
    // verbs is the expected verb sequence, and bootable what the flash is left as.
    struct Case { const char* what; const char* faults; const char* verbs; bool bootable; };
    const Case cases[] = {
        { "the unit misses the first invalidation", "erase none once\nerase fail once\nwrite nostatus after once",
          "flash-erase-region write-memory flash-erase-region flash-erase-region", false },
        { "the unit is gone halfway through the write", "write unplug once",
          "flash-erase-region write-memory flash-erase-region flash-erase-region flash-erase-region", true },
    };

    const auto image = makeImage ("fw.bin", 10000);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingTool t;
        (toolFolder / "log").deleteFile();
        (toolFolder / "flash").deleteFile();
        setUnitState ("bootloader");
        setFaults (c.faults);

        EXPECT_EQ (t.tool.upgradeWithBlhost (image.getFullPathName()).getErrorMessage(), "Write firmware failed!");
        EXPECT_EQ (toolVerbs().joinIntoString (" "), c.verbs);
        // An erase that never reached the unit cannot have invalidated anything, so bootable is
        // expected there.
        EXPECT_EQ (flashIsBootable(), c.bootable);   // a unit out of reach cannot be reached by any erase
        EXPECT_TRUE (workFolder.get().findChildFiles (juce::File::findFiles, true).isEmpty());
    }
}

TEST_F (BlhostUpgrade, AFilePickedFromTheWorkingFolderIsNeverTouched)
{
    RecordingTool t;

    // Image names equal to those of working files, placed in the working folder itself.
    for (auto name : { "fw.dat", "fw_.bin" })
    {
        SCOPED_TRACE (name);
        const auto picked = workFolder / name;
        ASSERT_TRUE (makeImage (name, 100).moveFileTo (picked));
        const auto before = picked.loadFileAsString();

        const auto result = t.tool.upgradeWithBlhost (picked.getFullPathName());
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

        EXPECT_EQ (picked.loadFileAsString(), before);
        // The picked file is the only file left, so no working file took its name or removed it.
        EXPECT_EQ (workFolder.get().findChildFiles (juce::File::findFiles, false), juce::Array<juce::File> (picked));
        picked.deleteFile();
        (toolFolder / "log").deleteFile();
        setUnitState ("bootloader");
    }
}

namespace
{
    /** The program's runner, noting what the tool finds at the file it is
        given to write from or read into: "<verb> <mode in octal> <size>", or
        "<verb> none" when there is no regular file. */
    struct FileNotingRunner final : ToolRunner
    {
        ToolRunResult run (const juce::StringArray& arguments, int timeoutMs) override
        {
            // Only runs that carry a file are noted. The file is the last argument of both verbs.
            for (auto verb : { "write-memory", "read-memory" })
            {
                if (! arguments.contains (verb))
                    continue;

                struct stat info {};
                const auto path = arguments[arguments.size() - 1];

                // lstat does not follow a link, so a planted symlink counts as "none" rather than
                // as its target. The mode is masked to its permission bits and the owner must be
                // this process's effective user.
                if (::lstat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid())
                    seen.add (juce::String::formatted ("%s %o %lld", verb, (unsigned) (info.st_mode & 07777), (long long) info.st_size));
                else
                    seen.add (juce::String (verb) + " none");
            }

            return inner->run (arguments, timeoutMs);
        }

        std::unique_ptr<ToolRunner> inner = ToolRunner::makeChildProcessRunner();
        juce::StringArray seen;
    };
}

TEST_F (BlhostUpgrade, TheWorkingFilesAreNewPrivateFilesThatNothingPlantedCanReach)
{
    // Links at the names the working files once had, to a file of root's.
    const auto secret = imageFolder / "secret";
    // Stands in for a file the upgrader must never reach, at mode 0600.
    secret.replaceWithText ("root's own");
    ASSERT_EQ (::chmod (secret.getFullPathName().toRawUTF8(), 0600), 0);

    const juce::StringArray links { "fw.dat", "fw_.bin" };

    // Links at the working files' former fixed names, all pointing at secret.
    for (auto& name : links)
        ASSERT_TRUE (secret.createSymbolicLink (workFolder / name, true));

    const auto image = makeImage ("fw.bin", 3000);
    juce::StringArray files;

    // Two full upgrades, to show that names are not reused across runs.
    for (int run = 0; run < 2; ++run)
    {
        auto runner = std::make_unique<FileNotingRunner>();
        auto& noted = *runner;
        BlhostTool tool (std::move (runner));
        tool.pause = [] (int) {};
        (toolFolder / "log").deleteFile();
        setUnitState ("bootloader");

        const auto result = tool.upgradeWithBlhost (image.getFullPathName());
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

        // The copy is whole and the read-back empty, both this user's alone,
        // before the tool runs.
        EXPECT_EQ (noted.seen, juce::StringArray ({ "write-memory 600 3000", "read-memory 600 0" }));
        files.add (toolFileOfRun (1).getFileName());
        files.add (toolFileOfRun (3).getFileName());
    }

    // Every run has names of its own; the links were never followed or removed.
    files.removeDuplicates (false);
    // Two runs with two files each give four distinct names.
    EXPECT_EQ (files.size(), 4) << files.joinIntoString (" ");
    EXPECT_EQ (secret.loadFileAsString(), "root's own");

    juce::StringArray left;

    // Only the planted links remain, and they still point at secret.
    for (auto& file : workFolder.get().findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        left.add (file.getFileName());
        EXPECT_EQ (file.getLinkedTarget(), secret) << file.getFileName();
    }

    // A case-sensitive sort puts "fw.dat" before "fw_.bin" ('.' comes before '_'), the order of
    // links.
    left.sort (false);
    EXPECT_EQ (left, links);
}

//==============================================================================
class BlhostWizard : public z9test::FakeBlhostFixture
{
protected:
    /** The wizard as the steps before "Upgrade" leave it, the image chosen. */
    static void readyToWrite (FirmwareUpgradeComponent& wizard, const juce::File& image)
    {
        // Sets what the earlier steps would have chosen: the fake tool, manual stepping, the
        // image. Then it jumps straight to the write step.
        auto& state = upgraderState();
        state.toolPath = Z9_FAKE_BLHOST;
        state.automaticStepping = false;
        state.chosenFirmwarePath = image.getFullPathName();
        wizard.setStep (3);
    }
};

// A box runs a modal loop of its own, which would hold the running write (its
// time-outs, the steps after it) until the user closed it: F1 pressed during
// the write opens its box only once the step has ended.
TEST_F (BlhostWizard, F1DuringTheWriteOpensNoBoxUntilTheStepHasEnded)
{
    // The image is 6000 bytes, and "write held" stops the write halfway until toolFolder/"go"
    // exists.
    const auto image = makeImage ("fw.bin", 6000);
    juce::MemoryBlock imageBytes;
    image.loadFileAsData (imageBytes);

    FirmwareUpgradeComponent wizard (2056, true);   // the program's own steps
    readyToWrite (wizard, image);

    // The write stops with half the image in the flash until the test lets it go.
    setFaults ("write held");
    // Answers are queued in the order the boxes will open, the success box first.
    dialogs.answerBox (0)    // "Firmware Upgrade Succeeded"
           .answerBox (0);   // the build information

    TickWatch watch;

    bool pressed = false, checkedDuringTheWrite = false;
    // Starts at a value no real check gives, so a tick that never reached the check fails the
    // expectation below.
    size_t boxesDuringTheWrite = 99;

    // First tick after the write has started: press F1. Next tick: record that the write still
    // runs and no box has opened, then create "go" to release the write.
    watch.tick = [&]
    {
        if (! pressed)
        {
            if (! toolVerbs().contains ("write-memory"))
                return;

            wizard.keyPressed (juce::KeyPress (juce::KeyPress::F1Key));
            pressed = true;
            return;
        }

        // A tick later, with the message loop turning meanwhile.
        watch.stopTimer();
        checkedDuringTheWrite = FirmwareWriteGate::isWriteRunning();
        boxesDuringTheWrite = dialogs.getRequests().size();
        (toolFolder / "go").create();
    };
    watch.startTimer (5);

    // Returns once the whole step has run, since the timer ticks inside it as the message loop
    // turns during the runs.
    wizard.stepUpgrade();

    EXPECT_TRUE (checkedDuringTheWrite) << "the write ended before the check";
    EXPECT_EQ (boxesDuringTheWrite, 0u);
    // Releasing the held write let the rest of the upgrade run through reset, and the flash holds
    // the whole image.
    EXPECT_EQ (toolVerbs(), juce::StringArray ({ "flash-erase-region", "write-memory", "get-property", "read-memory", "reset" }));
    EXPECT_EQ (juce::MemoryBlock (flash().getData(), imageBytes.getSize()), imageBytes);

    // The result first, inside the step; the box once the step has gone.
    ASSERT_GE (dialogs.getRequests().size(), 1u);
    EXPECT_EQ (dialogs.getRequests()[0].box.title, "Firmware Upgrade Succeeded");
    // The F1 box opens only after the step has returned, so it is waited for through the message
    // loop.
    EXPECT_TRUE (z9test::waitUntil ([&] { return dialogs.getRequests().size() == 2; }));
    EXPECT_EQ (dialogs.getRequests()[1].box.title, "\n\nVorlix Firmware Upgrader\n\nV1.66");
    EXPECT_FALSE (wizard.isStepRunning());
    z9test::writeSnapshot (wizard);
}

// The program has to end at once, without its display, while the tool is in
// one of the write's commands: the command ends (or is killed at its
// time-out), then the write ends as a failed write ends, short of a verified
// read-back with the image invalidated, after it with the unit reset. What
// the unit and the folders hold is looked at as the program would end.
TEST_F (BlhostWizard, AnEndWithoutTheDisplayFinishesTheWriteAsAFailedWriteEnds)
{
    const juce::String invalidated ("The firmware write was cut; its image was invalidated: upgrade the unit again.");
    const juce::String reset ("The firmware write was cut after its image had been written and verified; the unit was reset.");
    const juce::String resetFailed ("The firmware write was cut after its image had been written and verified; the unit's reset failed: power the unit off and on.");

    // verb is the command during which the end comes, line the single text expected from ending
    // the wizards, and unit the state file's content at that moment.
    struct Case { const char* faults; const char* verb; juce::String line; bool bootable; const char* unit; };
    const Case cases[] =
    {
        { "write held",      "write-memory",       invalidated, false, "bootloader" },   // ends on its own
        { "write hang",      "write-memory",       invalidated, false, "bootloader" },   // killed at its time-out
        { "erase hang once", "flash-erase-region", invalidated, false, "bootloader" },   // the first erase
        { "read hang",       "read-memory",        invalidated, false, "bootloader" },
        { "reset held",      "reset",              reset,       true,  "running" },
        { "reset hang",      "reset",              resetFailed, true,  "bootloader" },
    };

    const auto image = makeImage ("fw.bin", 6000);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.faults);
        (toolFolder / "flash").deleteFile();
        (toolFolder / "log").deleteFile();
        (toolFolder / "go").deleteFile();
        setUnitState ("bootloader");
        setFaults (c.faults);

        FirmwareUpgradeComponent wizard (2056, true);   // the program's own steps
        readyToWrite (wizard, image);

        // The tool is reached through the program's own steps, to give it a short time-out and
        // no-wait pauses.
        auto* steps = dynamic_cast<ProgramUpgradeSteps*> (&wizard.getSteps());
        ASSERT_NE (steps, nullptr);
        steps->getTool().runTimeoutMs = 1000;
        steps->getTool().pause = [] (int) {};   // the message loop turns while the tool runs
        // The no-message-loop pause is emptied too, since ending without the display uses it.
        steps->getTool().pauseWithoutMessageLoop = [] (int) {};
        dialogs.answerBox (0);   // the result of what is left of the step afterwards

        TickWatch watch;

        juce::StringArray lines;
        bool ended = false, bootable = false, bootloaderActive = true;
        juce::String unit;
        juce::StringArray verbs, left;
        bool workingFilesLeft = true;

        watch.tick = [&]
        {
            // Waits until the case's verb is the latest run. For the erase only the very first run
            // counts, so the invalidating erase does not trigger it.
            const auto v = toolVerbs();

            if (v.isEmpty() || v[v.size() - 1] != juce::String (c.verb) || (juce::String (c.verb) == "flash-erase-region" && v.size() != 1))
                return;

            watch.stopTimer();
            (toolFolder / "go").create();
            // Called from inside the running step. The state is read right after it returns,
            // because that is all the program would leave behind when ending here.
            lines = FirmwareUpgradeComponent::endLiveWizardsWithoutMessageLoop();
            ended = true;

            // As the program would end now.
            bootable = flashIsBootable();
            bootloaderActive = upgraderState().bootloaderActive;
            unit = unitStateFile().loadFileAsString();
            verbs = toolRuns();
            workingFilesLeft = ! workFolder.get().findChildFiles (juce::File::findFiles, true).isEmpty();

            // Every tool process the fake recorded must be gone or a zombie.
            for (auto& pid : juce::StringArray::fromLines ((toolFolder / "pids").loadFileAsString()))
                if (pid.trim().isNotEmpty() && ! processIsGone (pid.trim().getIntValue()))
                    left.add (pid.trim());
        };
        watch.startTimer (2);

        wizard.stepUpgrade();

        ASSERT_TRUE (ended) << "the write ended before its command was reached";
        EXPECT_EQ (lines, juce::StringArray (c.line));
        EXPECT_EQ (bootable, c.bootable);
        EXPECT_EQ (unit, c.unit);
        EXPECT_FALSE (workingFilesLeft);
        EXPECT_TRUE (left.isEmpty()) << left.joinIntoString (" ");
        EXPECT_FALSE (bootloaderActive);

        // Only the invalidated cases end with the 4096-byte erase; after a verified image the
        // reset is the last run.
        if (! c.bootable)
            EXPECT_EQ (verbs[verbs.size() - 1], "-t 5000 -- flash-erase-region 0x60010000 4096") << verbs.joinIntoString ("\n");

        (toolFolder / "pids").deleteFile();
    }
}
