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

/** The files this run has made (until they are gone): a leftover of a killed
    run looks just like them, and they are never taken for one. */
static juce::Array<juce::File>& filesOfThisRun()
{
    static juce::Array<juce::File> files;
    return files;
}

juce::File FirmwareWorkFolder::createOwnFile (const juce::File& folder, const juce::String& stem, const juce::String& tail)
{
    juce::File file;

    if (NsZ9m::StagedFileWriter::createUniqueFile (folder, stem + "-", tail, file).wasOk())
        filesOfThisRun().add (file);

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

    using NsZ9m::StagedFileWriter;

    /** Whether name is stem, "-", the random part, then tail, as
        createOwnFile (folder, stem, tail) makes it, for any stem. */
    bool isOwnFileName (const juce::String& name, const juce::String& tail)
    {
        const auto prefixLength = name.length() - tail.length() - FirmwareWorkFolder::randomDigits;

        return prefixLength >= 1 && name[prefixLength - 1] == '-'
                && StagedFileWriter::isUniqueFileName (name, name.substring (0, prefixLength), tail);
    }

    /** From the end of name, "." and the characters after its last dot, or
        nothing when it has none. */
    juce::String extensionOf (const juce::String& name)
    {
        const auto dot = name.lastIndexOfChar ('.');
        return dot >= 0 ? name.substring (dot) : juce::String();
    }

    /** Whether name is one that only a killed run can have left in the
        working folder: a working copy (tail "_" and the image's extension),
        a read-back (".dat") or a probe. */
    bool isWorkingFileName (const juce::String& name)
    {
        return isOwnFileName (name, "_" + extensionOf (name)) || isOwnFileName (name, ".dat")
                || StagedFileWriter::isUniqueFileName (name, "probe-", {});
    }

    /** The same for a download in the working folder's parent: the image's
        name (a ".bin" file) with the random part before its extension. */
    bool isDownloadName (const juce::String& name)
    {
        const auto extension = extensionOf (name);
        return extension.equalsIgnoreCase (".bin") && isOwnFileName (name, extension);
    }

    /** Whether name is one isOwnName knows, or the staged copy of one that a
        write cut short left beside it (StagedFileWriter::write). */
    bool isNameOrItsStagedCopy (const juce::String& name, bool (*isOwnName) (const juce::String&))
    {
        static const auto stagedTailLength = 1 + FirmwareWorkFolder::randomDigits + juce::String (".staged").length();
        const auto target = name.substring (1, name.length() - stagedTailLength);

        return isOwnName (name)
                || (name.startsWithChar ('.') && isOwnName (target) && StagedFileWriter::isStagedCopyName (name, target));
    }

    /** Removes what a killed run left in the working folder and, for a
        download, in its parent; never a file this run made (the single
        instance makes every other such file a killed run's). */
    void removeKilledRunsFiles (const juce::File& folder)
    {
        auto& ours = filesOfThisRun();
        ours.removeIf ([] (const juce::File& file) { return ! file.exists(); });

        const auto removeIn = [&ours] (const juce::File& place, bool (*isOwnName) (const juce::String&))
        {
            StagedFileWriter::removeLeftoversNamed (place, [&] (const juce::String& name)
            {
                return isNameOrItsStagedCopy (name, isOwnName) && ! ours.contains (place.getChildFile (name));
            });
        };

        removeIn (folder, isWorkingFileName);
        removeIn (folder.getParentDirectory(), isDownloadName);
    }

    juce::File usedFolder (const juce::File& folder)
    {
        removeKilledRunsFiles (folder);
        return folder;
    }
}

juce::File FirmwareWorkFolder::get()
{
    if (redirectFolder() != juce::File())
        return canHoldWorkingFiles (redirectFolder()) ? usedFolder (redirectFolder()) : juce::File();

    // The common place only when it is this user's alone: a folder that
    // another user owns or may write is never used, not even read.
    using NsZ9m::SettingsLocation;

    // The user's own folder, which an earlier version made under the umask
    // (0775 under 002), is made his alone again; a common one never is.
    NsZ9m::OwnFolder::tighten (SettingsLocation::getUserFolder());

    for (auto maker : { SettingsLocation::getCommonFolder(), SettingsLocation::getUserFolder() })
        if (const auto folder = maker.getChildFile ("local"); canHoldWorkingFiles (folder))
            return usedFolder (folder);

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
