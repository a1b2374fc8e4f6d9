// Writes a file with StagedFileWriter over and over until it is killed, so
// that a test can kill a real process in the middle of a staged write.
//
//   z9_staged_write_loop <target> <number of bytes>
//
// Every round writes the same bytes; a failed write ends it with exit code 1
// and the reason on stderr.

#include "core/base/StagedFileWriter.h"
#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: z9_staged_write_loop <target> <number of bytes>\n";
        return 2;
    }

    const juce::File target (juce::String::fromUTF8 (argv[1]));
    const auto numBytes = (size_t) std::stoull (argv[2]);

    juce::MemoryBlock bytes (numBytes);

    for (size_t i = 0; i < numBytes; ++i)
        static_cast<char*> (bytes.getData())[i] = (char) ('a' + i % 26);

    for (;;)
    {
        const auto result = NsZ9m::StagedFileWriter::write (target, bytes);

        if (result.failed())
        {
            std::cerr << result.getErrorMessage() << "\n";
            return 1;
        }
    }
}
