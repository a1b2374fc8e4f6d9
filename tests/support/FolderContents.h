#pragma once

#include "core/base/JuceIncludes.h"

namespace z9test
{

/** A file's bytes; empty when it cannot be read. */
inline juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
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
