#include "firmware/BlhostTool.h"
#include "firmware/FirmwareFileReader.h"
#include "firmware/FirmwareWorkFolder.h"
#include "firmware/UpgraderState.h"
#include "core/base/Checksums.h"
#include "core/base/PlatformHelpers.h"
#include <atomic>
#include <utility>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <poll.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;
#endif

namespace vorlix
{

namespace
{
    const juce::String quote ("\"");

    /** A size argument: digits and signs only, so that it is one word. */
    bool isSizeText (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789-+");
    }

    juce::String toolExecutablePath (const juce::String& toolPath)
    {
        return blhostToolFile (toolPath).getFullPathName();
    }
}

bool isPlainToolText (const juce::String& text)
{
    for (auto c : text)
        if (c == '"' || c == '%' || c < 0x20 || c == 0x7f)
            return false;

    return true;
}

juce::File blhostToolFile (const juce::String& toolPath)
{
    auto path = toolPath.isNotEmpty() ? toolPath : juce::String ("resources\\Assets\\tools\\win\\blhost.exe");

   #if ! JUCE_WINDOWS
    path = path.replaceCharacter ('\\', '/');
   #endif

    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool blhostToolExists (const juce::String& toolPath)
{
    return blhostToolFile (toolPath).existsAsFile();
}

BlhostCommand makeBlhostCommand (const juce::String& toolPath, const juce::String& operation,
                                 const juce::String& argument1, const juce::String& argument2)
{
    BlhostCommand command;

    if (toolPath.isEmpty() || ! isPlainToolText (toolPath))
        return command;

    const auto op = operation.toLowerCase();
    const juce::String address (blhostFlashAddress);
    juce::String options, leading = quote;
    juce::StringArray arguments;

    if (op == "keep")
    {
        options = "-- get-property 1";
        arguments.addArray (juce::StringArray ("--", "get-property", "1"));
        command.pauseMs = 235;
    }
    else if (op == "erase")
    {
        if (! isSizeText (argument1))
            return command;

        auto size = argument1.getIntValue();

        if (size < 0 || size > blhostMaxEraseBytes)
            size = blhostMaxEraseBytes;

        const auto n = size / 64;
        command.pauseMs = (n >= 0 && n <= 64000) ? n : 5000;
        command.toolTimeoutMs = (n >= 5000 && n <= 64000) ? n : 5000;

        options = "-t " + juce::String (command.toolTimeoutMs) + " -- flash-erase-region " + address + " " + argument1;
        arguments.addArray (juce::StringArray ("-t", juce::String (command.toolTimeoutMs), "--", "flash-erase-region", address, argument1));
    }
    else if (op == "write" || op == "read")
    {
        const auto file = argument1.replaceCharacter ('\\', '/');

        if (file.isEmpty() || ! isPlainToolText (file))
            return command;

        leading = quote + quote;

        if (op == "write")
        {
            options = "-- write-memory " + address + " " + quote + file + quote;
            arguments.addArray (juce::StringArray ("--", "write-memory", address, file));
            command.pauseMs = 3000;
        }
        else
        {
            if (! isSizeText (argument2))
                return command;

            options = "-- read-memory " + address + " " + argument2 + " " + quote + file + quote;
            arguments.addArray (juce::StringArray ("--", "read-memory", address, argument2, file));
            command.pauseMs = 235;
        }
    }
    else if (op == "reset")
    {
        options = " -- reset";
        arguments.addArray (juce::StringArray ("--", "reset"));
        command.pauseMs = 235;
    }
    else
    {
        return command;
    }

    command.commandLine = leading + toolPath + quote + " -u " + options;
    command.arguments.add (toolExecutablePath (toolPath));
    command.arguments.add ("-u");
    command.arguments.addArray (arguments);
    command.valid = true;
    return command;
}

//==============================================================================
namespace
{
    juce::String outputToText (const juce::MemoryBlock& bytes)
    {
        return blhostOutputToText (bytes.getData(), bytes.getSize());
    }

    /** A short wait of the runner: on the message thread the message loop
        runs meanwhile (so the window repaints and takes Escape). */
    void idleBriefly (int ms)
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (ms);
    }

    bool isCapped (const juce::MemoryBlock& bytes, size_t cap, size_t more)
    {
        return bytes.getSize() + more > cap;
    }
}

#if JUCE_WINDOWS
namespace
{
    /** The runner on Windows: a juce::ChildProcess read on a thread of its
        own. */
    class ChildProcessRunner final : public ToolRunner
    {
    public:
        explicit ChildProcessRunner (size_t cap) : outputCap (cap) {}

        ToolRunResult run (const juce::StringArray& arguments, int timeoutMs) override
        {
            ToolRunResult result;

            if (arguments.isEmpty() || ! juce::File::isAbsolutePath (arguments[0])
                 || ! juce::File (arguments[0]).existsAsFile())
                return result;

            juce::ChildProcess process;

            if (! process.start (arguments, juce::ChildProcess::wantStdOut))
                return result;

            result.started = true;

            Reader reader (process, outputCap);
            reader.startThread();

            const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

            while (! reader.finished.load() && ! reader.overflowed.load())
            {
                if (juce::Time::getMillisecondCounterHiRes() >= deadline)
                {
                    result.timedOut = true;
                    break;
                }

                if (runsMessageLoop)
                    idleBriefly (5);

                reader.done.wait (1);
            }

            if (process.isRunning())
                process.kill();

            reader.stopThread (2000);
            result.overflowed = reader.overflowed.load();
            process.waitForProcessToFinish (2000);
            result.output = outputToText (reader.bytes);
            return result;
        }

    private:
        struct Reader final : public juce::Thread
        {
            Reader (juce::ChildProcess& p, size_t cap) : juce::Thread ("blhost output"), process (p), capBytes (cap) {}

            void run() override
            {
                char buffer[512];

                while (! threadShouldExit())
                {
                    const auto n = process.readProcessOutput (buffer, (int) sizeof (buffer));

                    if (n <= 0)
                        break;

                    if (isCapped (bytes, capBytes, (size_t) n))
                    {
                        overflowed.store (true);
                        break;
                    }

                    bytes.append (buffer, (size_t) n);
                }

                finished.store (true);
                done.signal();
            }

            juce::ChildProcess& process;
            const size_t capBytes;
            juce::MemoryBlock bytes;
            std::atomic<bool> finished { false }, overflowed { false };
            juce::WaitableEvent done;
        };

        const size_t outputCap;
    };
}
#else
namespace
{
    /**
        The runner on POSIX systems.

        The tool starts (posix_spawn, with an argument list) as the leader of a
        process group of its own, its standard output a pipe that this thread
        reads without blocking, its standard input and error /dev/null. A run
        ends when the output has ended and the tool has ended; or at the
        time-out, or at the output cap; or a short grace after the tool has
        ended while something it started still holds the pipe open. Then
        whatever is left of the group (the tool, anything it started) is
        killed, and the tool is reaped. The group is killed before the tool is
        reaped, so its id cannot have been given to another process.
    */
    class GroupProcessRunner final : public ToolRunner
    {
    public:
        explicit GroupProcessRunner (size_t cap) : outputCap (cap) {}

        /** How long the run waits for the pipe to close once the tool has
            ended. */
        static constexpr int graceAfterEndMs = 1000;

        ToolRunResult run (const juce::StringArray& arguments, int timeoutMs) override
        {
            if (arguments.isEmpty() || ! juce::File::isAbsolutePath (arguments[0])
                 || ! juce::File (arguments[0]).existsAsFile())
                return {};

            int pipeEnds[2];

            if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
                return {};

            const auto pid = spawn (arguments, pipeEnds[1]);
            ::close (pipeEnds[1]);

            if (pid <= 0)
            {
                ::close (pipeEnds[0]);
                return {};
            }

            Run r;
            r.pid = pid;
            r.fd = pipeEnds[0];
            r.result.started = true;
            r.deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
            ::fcntl (r.fd, F_SETFL, ::fcntl (r.fd, F_GETFL) | O_NONBLOCK);

            // While the message loop turns below, whoever it calls may have
            // to end this run at once (finishRunUnderway): then it is over
            // when the loop returns here.
            r.outer = std::exchange (underway, &r);
            const juce::ScopeGuard restore { [&] { underway = r.outer; } };

            while (! r.over)
            {
                if (advance (r))
                {
                    end (r);
                    break;
                }

                idle (r, runsMessageLoop);
            }

            return r.result;
        }

        ToolRunResult finishRunUnderway() override
        {
            ToolRunResult innermost;

            // A run that an earlier one's message loop started lies above it
            // on the stack: each of them ends, the innermost first.
            for (auto* r = underway; r != nullptr; r = r->outer)
            {
                if (r->over)
                    continue;

                while (! advance (*r))
                    idle (*r, false);

                end (*r);

                if (r == underway)
                    innermost = r->result;
            }

            return innermost;
        }

    private:
        /** One run: the tool's group, its output and where the run stands. */
        struct Run
        {
            pid_t pid = 0;
            int fd = -1;
            juce::MemoryBlock bytes;
            double deadline = 0, graceEnd = 0;
            bool outputEnded = false, toolEnded = false, over = false;
            ToolRunResult result;
            Run* outer = nullptr;   ///< the run under way when this one began
        };

        /** Reads what has come and looks at the tool: true once the run is
            to end (the output and the tool have ended; or its time is up, or
            the output is past the cap, or the grace after the tool's end is
            over). */
        bool advance (Run& r) const
        {
            if (! r.outputEnded)
                r.outputEnded = drain (r.fd, r.bytes, r.result.overflowed);

            if (r.result.overflowed)
                return true;

            if (! r.toolEnded && hasEnded (r.pid))
            {
                r.toolEnded = true;
                r.graceEnd = juce::Time::getMillisecondCounterHiRes() + graceAfterEndMs;
            }

            if (r.outputEnded && r.toolEnded)
                return true;

            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (now >= r.deadline)
            {
                r.result.timedOut = ! r.toolEnded;
                return true;
            }

            return r.toolEnded && now >= r.graceEnd;   // past it: something the tool started holds the pipe
        }

        /** A short wait for more output, with the message loop turning first
            when it may. */
        static void idle (const Run& r, bool withMessageLoop)
        {
            if (withMessageLoop)
                idleBriefly (4);

            if (r.over)
                return;

            if (! r.outputEnded)
            {
                pollfd p { r.fd, POLLIN, 0 };
                ::poll (&p, 1, withMessageLoop ? 1 : 4);
            }
            else
            {
                juce::Thread::sleep (1);
            }
        }

        /** Kills whatever is left of the group, reaps the tool and keeps
            the output. */
        static void end (Run& r)
        {
            ::close (r.fd);
            ::kill (-r.pid, SIGKILL);
            reap (r.pid);

            r.result.output = outputToText (r.bytes);
            r.over = true;
        }

        static pid_t spawn (const juce::StringArray& arguments, int outputEnd)
        {
            std::vector<std::string> texts;

            for (auto& a : arguments)
                texts.push_back (a.toStdString());

            std::vector<char*> argv;

            for (auto& t : texts)
                argv.push_back (t.data());

            argv.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawnattr_t attributes;
            ::posix_spawn_file_actions_init (&actions);
            ::posix_spawnattr_init (&attributes);

            ::posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            ::posix_spawn_file_actions_adddup2 (&actions, outputEnd, STDOUT_FILENO);
            ::posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

            // A group of its own (so that the whole of it can be ended), no
            // blocked signals and the usual dispositions of those a program
            // may have changed for itself.
            sigset_t none, defaults;
            sigemptyset (&none);
            sigemptyset (&defaults);

            for (auto s : { SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD })
                sigaddset (&defaults, s);

            ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
            ::posix_spawnattr_setpgroup (&attributes, 0);
            ::posix_spawnattr_setsigmask (&attributes, &none);
            ::posix_spawnattr_setsigdefault (&attributes, &defaults);

            pid_t pid = 0;
            const auto error = ::posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), environ);

            ::posix_spawnattr_destroy (&attributes);
            ::posix_spawn_file_actions_destroy (&actions);
            return error == 0 ? pid : 0;
        }

        /** Reads what the pipe holds; true at its end (or a read error). */
        bool drain (int fd, juce::MemoryBlock& bytes, bool& overflowed) const
        {
            char buffer[4096];

            for (;;)
            {
                const auto n = ::read (fd, buffer, sizeof (buffer));

                if (n > 0)
                {
                    if (isCapped (bytes, outputCap, (size_t) n))
                    {
                        overflowed = true;
                        return false;
                    }

                    bytes.append (buffer, (size_t) n);
                    continue;
                }

                if (n < 0 && errno == EINTR)
                    continue;

                return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            }
        }

        /** Whether the tool has ended, leaving it to be reaped. */
        static bool hasEnded (pid_t pid)
        {
            siginfo_t info {};

            if (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
                return errno != EINTR;

            return info.si_pid == pid;
        }

        /** Reaps the killed tool; a process stuck in the kernel gets a
            bounded wait. */
        static void reap (pid_t pid)
        {
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000;

            for (;;)
            {
                const auto r = ::waitpid (pid, nullptr, WNOHANG);

                if (r == pid || (r < 0 && errno != EINTR))
                    return;

                if (juce::Time::getMillisecondCounterHiRes() >= deadline)
                    return;

                juce::Thread::sleep (1);
            }
        }

        const size_t outputCap;
        Run* underway = nullptr;
    };
}
#endif

std::unique_ptr<ToolRunner> ToolRunner::makeChildProcessRunner (size_t outputCapBytes)
{
   #if JUCE_WINDOWS
    return std::make_unique<ChildProcessRunner> (outputCapBytes);
   #else
    return std::make_unique<GroupProcessRunner> (outputCapBytes);
   #endif
}

//==============================================================================
BlhostTool::BlhostTool (std::unique_ptr<ToolRunner> r)
    : pause ([] (int ms) { NsZ9m::waitWhileDispatching (ms); }),
      pauseWithoutMessageLoop ([] (int ms) { juce::Thread::sleep (ms); }),
      runner (r != nullptr ? std::move (r) : ToolRunner::makeChildProcessRunner())
{
}

BlhostTool::~BlhostTool() = default;

int BlhostTool::runBlhost (const juce::String& operation, const juce::String& argument1, const juce::String& argument2)
{
    const auto& toolPath = upgraderState().toolPath;

    if (toolPath.isEmpty())
        return -1;

    const auto command = makeBlhostCommand (toolPath, operation, argument1, argument2);

    if (! command.valid)
        return -1;

    commandLines.add (command.commandLine);
    operationUnderway = operation.toLowerCase();
    const auto run = runner->run (command.arguments, runTimeoutMs);
    operationUnderway.clear();

    waitFor (command.pauseMs);

    if (! run.started || run.timedOut || run.overflowed)
        return -1;

    return readBlhostStatus (run.output);
}

juce::Result BlhostTool::upgradeWithBlhost (const juce::String& imagePath)
{
    auto& state = upgraderState();

    if (! juce::File::isAbsolutePath (imagePath) || ! juce::File (imagePath).existsAsFile())
        return juce::Result::fail ("No firmware file!");

    const juce::File image (imagePath);

    // The name goes into the tool's command line: it must stand for itself.
    if (! isPlainToolText (image.getFileName()))
        return juce::Result::fail ("The firmware file's name holds a double quote, a \"%\" or a control character: rename the file and try again.");

    // The image is read once: its size, the reference checksum and the
    // working copy all come from the same bytes.
    juce::MemoryBlock bytes;

    if (! readFirmwareFile (image, blhostMaxImageBytes, bytes).wasOk())
    {
        if (image.getSize() > blhostMaxImageBytes)
            return juce::Result::fail ("The firmware file is too large for the unit!");

        return juce::Result::fail ("No firmware file!");
    }

    if (bytes.isEmpty())
        return juce::Result::fail ("The firmware file is empty!");

    const auto size = (int) bytes.getSize();
    const auto reference = NsZ9m::bytesChecksum ((const juce::uint8*) bytes.getData(), bytes.getSize());

    // The working files are new files of the upgrader's own, under names no
    // one can guess, in a folder of this user's alone (FirmwareWorkFolder):
    // a file the user keeps there, or a link someone else has put there, is
    // never written, followed or removed. The read-back file is made here
    // too, so the tool writes into it and never creates a file of its own.
    const auto folder = FirmwareWorkFolder::get();
    const auto stem = image.getFileNameWithoutExtension();
    const auto workingCopy = FirmwareWorkFolder::writeOwnFile (folder, stem, "_" + image.getFileExtension(), bytes);
    const auto readBack = FirmwareWorkFolder::createOwnFile (folder, stem, ".dat");

    // Whatever the outcome, neither working file outlives the write.
    workingCopyInUse = workingCopy;
    readBackInUse = readBack;
    writeStage = WriteStage::prepared;

    const juce::ScopeGuard removeWorkingFiles { [&]
    {
        for (auto& file : { workingCopy, readBack })
            if (file != juce::File())
                file.deleteFile();

        writeStage = WriteStage::none;
    } };

    if (workingCopy == juce::File() || readBack == juce::File())
        return juce::Result::fail ("Cannot create firmware file!");

    // An Escape left over from an earlier step never counts as an upgrade.
    if (state.abort)
        return juce::Result::fail ("Firmware upgrade aborted!");

    auto wait = [this] (int ms) { waitFor (ms); };

    writeStage = WriteStage::erasing;

    if (runBlhost ("erase", juce::String (size + 4096), {}) != 1)
    {
        eraseImageStart();
        return juce::Result::fail ("Erase failed!");
    }

    // From here on the unit's old image is gone, and anything short of a
    // verified read-back ends with the first 4096 bytes of the image erased
    // again, so that the unit never boots a half-written or unchecked image.
    // An Escape (the abort flag, set while a run or a pause turns the message
    // loop) never cuts a tool command short: it stops the next step, and the
    // erase still runs.
    auto fail = [this, &state] (const juce::String& text)
    {
        eraseImageStart();
        state.bootloaderActive = false;
        return juce::Result::fail (text);
    };

    const juce::String aborted ("Firmware upgrade aborted!");

    if (state.abort)
        return fail (aborted);

    if (runBlhost ("write", workingCopy.getFullPathName(), {}) == -1)
        return fail ("Write firmware failed!");

    if (state.abort)
        return fail (aborted);

    runBlhost ("keep", juce::String (524288), {});
    workingCopy.deleteFile();
    wait (235);

    if (state.abort)
        return fail (aborted);

    if (runBlhost ("read", readBack.getFullPathName(), juce::String (size)) != 1)
        return fail ("Check failed!");

    // The file was made empty: a tool that wrote nothing read nothing back.
    if (! readBack.existsAsFile() || readBack.getSize() == 0)
        return fail ("check failed!");

    juce::MemoryBlock readBytes;
    const bool readOk = readFirmwareFile (readBack, blhostMaxEraseBytes, readBytes).wasOk();
    const bool same = readOk && readBytes == bytes
                       && NsZ9m::bytesChecksum ((const juce::uint8*) readBytes.getData(), readBytes.getSize()) == reference;

    if (same)
        writeStage = WriteStage::verified;

    wait (470);
    readBack.deleteFile();

    if (! same)
        return fail ("Wrote wrong data!");

    // The image is verified: the reset follows whatever was pressed meanwhile.
    auto result = juce::Result::ok();

    if (runBlhost ("reset", juce::String (524288), {}) != 1)
        result = juce::Result::fail ("OK. But reset failed!");

    state.bootloaderActive = false;
    return result;
}

void BlhostTool::waitFor (int ms)
{
    if (const auto& wait = messageLoopGone ? pauseWithoutMessageLoop : pause)
        wait (ms);
}

bool BlhostTool::eraseImageStart()
{
    invalidatingEraseUnderway = true;
    const juce::ScopeGuard done { [this] { invalidatingEraseUnderway = false; } };

    for (int attempt = 0; attempt < invalidatingEraseAttempts; ++attempt)
        if (runBlhost ("erase", "4096", {}) == 1)
            return true;

    return false;
}

juce::String BlhostTool::endWithoutMessageLoop()
{
    auto& state = upgraderState();
    messageLoopGone = true;
    runner->runsMessageLoop = false;

    // The command under way first: nothing else may reach the unit before it
    // has ended.
    const auto operation = std::exchange (operationUnderway, juce::String());
    const auto run = runner->finishRunUnderway();
    const auto status = (! run.started || run.timedOut || run.overflowed) ? -1 : readBlhostStatus (run.output);
    const auto stage = std::exchange (writeStage, WriteStage::none);
    juce::String line;

    if (stage == WriteStage::none)
    {
        // A probe of another step that the unit answered: it runs its
        // bootloader, and whoever releases it must know.
        if (run.started && operation == "keep" && status >= 0)
            state.bootloaderActive = true;
    }
    else if (stage == WriteStage::prepared)
    {
        line = "The firmware write was cut before it reached the unit: its firmware was not changed.";
    }
    else if (stage == WriteStage::erasing)
    {
        const bool invalidated = (run.started && invalidatingEraseUnderway && operation == "erase" && status == 1)
                                  || eraseImageStart();
        state.bootloaderActive = false;

        line = invalidated ? "The firmware write was cut; its image was invalidated: upgrade the unit again."
                           : "The firmware write was cut, and its image could not be invalidated: the unit may start a half-written image. Upgrade the unit again before using it.";
    }
    else
    {
        const bool reset = (run.started && operation == "reset") ? status == 1
                                                                  : runBlhost ("reset", juce::String (524288), {}) == 1;
        state.bootloaderActive = false;

        line = reset ? "The firmware write was cut after its image had been written and verified; the unit was reset."
                     : "The firmware write was cut after its image had been written and verified; the unit's reset failed: power the unit off and on.";
    }

    if (stage != WriteStage::none)
    {
        workingCopyInUse.deleteFile();
        readBackInUse.deleteFile();
    }

    return line;
}

} // namespace vorlix
