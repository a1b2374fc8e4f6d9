#include "firmware/FirmwareWorkFolder.h"
#include "core/files/SettingsLocation.h"
#include "core/base/OwnFolder.h"
#include "core/base/StagedFileWriter.h"

namespace vorlix
{

static juce::File& redirectFolder()
{
    static juce::File folder;
    return folder;
}

juce::File FirmwareWorkFolder::createOwnFile (const juce::File& folder, const juce::String& stem, const juce::String& tail)
{
    juce::File file;
    NsZ9m::StagedFileWriter::createUniqueFile (folder, stem + "-", tail, file);
    return file;
}

juce::File FirmwareWorkFolder::writeOwnFile (const juce::File& folder, const juce::String& stem, const juce::String& tail,
                                             const juce::MemoryBlock& bytes)
{
    const auto file = createOwnFile (folder, stem, tail);

    if (file == juce::File() || NsZ9m::StagedFileWriter::write (file, bytes).wasOk())
        return file;

    file.deleteFile();
    return {};
}

namespace
{
    /** folder when it can hold the working files: it and the maker's folder
        above it (where a download waits) are made when missing and are this
        user's alone (NsZ9m::OwnFolder), and a file can be written in it (the
        disk is not full or read-only). */
    bool canHoldWorkingFiles (const juce::File& folder)
    {
        using NsZ9m::OwnFolder;
        const auto maker = folder.getParentDirectory();

        if (folder == juce::File()
             || ! OwnFolder::create (maker, 0755) || ! OwnFolder::isOwn (maker)
             || ! OwnFolder::create (folder, 0700) || ! OwnFolder::isOwn (folder))
            return false;

        const auto probe = FirmwareWorkFolder::writeOwnFile (folder, "probe", {}, juce::MemoryBlock (1, true));
        probe.deleteFile();
        return probe != juce::File();
    }
}

juce::File FirmwareWorkFolder::get()
{
    if (redirectFolder() != juce::File())
        return canHoldWorkingFiles (redirectFolder()) ? redirectFolder() : juce::File();

    // The common place only when it is this user's alone: a folder that
    // another user owns or may write is never used, not even read.
    using NsZ9m::SettingsLocation;

    for (auto maker : { SettingsLocation::getCommonFolder(), SettingsLocation::getUserFolder() })
        if (const auto folder = maker.getChildFile ("local"); canHoldWorkingFiles (folder))
            return folder;

    return {};
}

FirmwareWorkFolder::ScopedRedirect::ScopedRedirect (const juce::File& folder)
    : ScopedOverride (redirectFolder(), folder)
{
    jassert (folder != juce::File());   // give the redirect a real folder path
}

FirmwareWorkFolder::ScopedSettingsPlace::ScopedSettingsPlace()
    : ScopedOverride (redirectFolder(), juce::File())
{
}

} // namespace vorlix
