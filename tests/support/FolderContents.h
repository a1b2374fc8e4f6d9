#pragma once

#include "core/base/JuceIncludes.h"
#include <sys/stat.h>

namespace z9test
{

/** A file's bytes; empty when it cannot be read. */
inline juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The permission bits of what is at that name (of a link itself when it is
    one); -1 when nothing is there. */
inline int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

/** Every name in a folder, hidden ones too, sorted. */
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

} // namespace z9test
