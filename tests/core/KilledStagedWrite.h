#pragma once

#include "core/base/StagedFileWriter.h"
#include "tests/support/BoundedWait.h"
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace z9test
{

/** The names of the staged copies of target in its folder. */
inline juce::StringArray stagedCopiesOf (const juce::File& target)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*",
                                                            juce::File::findFilesAndDirectories))
        if (NsZ9m::StagedFileWriter::isStagedCopyName (entry.getFile().getFileName(), target.getFileName()))
            names.add (entry.getFile().getFileName());

    return names;
}

/** Starts a process that writes numBytes to target with StagedFileWriter over
    and over (tests/support/tools/StagedWriteLoop.cpp), and kills it with
    SIGKILL at a moment when a staged copy of target exists. To find that
    moment it stops the process (SIGSTOP) again and again, and looks while it
    is stopped, so what it sees is what the kill leaves. Returns the names of
    the staged copies left; empty when the process could not be started or
    ended by itself (a failed write). Message thread. */
inline juce::StringArray killStagedWriteMidway (const juce::File& target, size_t numBytes)
{
    const auto path = target.getFullPathName().toStdString();
    const auto size = std::to_string (numBytes);
    char* args[] = { const_cast<char*> (Z9_STAGED_WRITE_LOOP), const_cast<char*> (path.c_str()),
                     const_cast<char*> (size.c_str()), nullptr };
    pid_t pid = 0;

    if (::posix_spawn (&pid, Z9_STAGED_WRITE_LOOP, nullptr, nullptr, args, environ) != 0)
        return {};

    juce::StringArray left;
    auto running = true;

    waitUntil ([&]
    {
        int status = 0;
        ::kill (pid, SIGSTOP);

        if (::waitpid (pid, &status, WUNTRACED) != pid || ! WIFSTOPPED (status))
        {
            running = false;   // it ended on its own
            return true;
        }

        left = stagedCopiesOf (target);

        if (! left.isEmpty())
            return true;

        ::kill (pid, SIGCONT);
        return false;
    });

    if (running)
    {
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
    }
    else
    {
        left.clear();
    }

    return left;
}

} // namespace z9test
