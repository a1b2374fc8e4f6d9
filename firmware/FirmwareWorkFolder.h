#pragma once

#include "core/base/ScopedOverride.h"
#include "core/base/StagedFileWriter.h"
#include "core/base/JuceIncludes.h"

namespace vorlix
{

/**
    Where the upgrader keeps its working files: the copy of the image it
    writes and the image it reads back from the unit (in the working folder),
    and a downloaded image until it is written (in the working folder's
    parent).

    The files live where the settings do (NsZ9m::SettingsLocation): the
    working folder is "local" in the maker's folder of the common place
    ("/var/VorlixSound/local" on Linux), and "local" in the maker's folder of
    the user's own place ("~/VorlixSound/local") when the common one cannot
    be used, so a user without the rights to the common place still upgrades.
    A place is used only when both folders are the user's alone
    (NsZ9m::OwnFolder: owned by the user who runs the program, no link,
    writable by no one else) and a file can be written there; the folders are
    made when missing (the maker's 0755, "local" 0700). Another user's folder is
    never used, so nothing he puts there (a link on a working file's path)
    is ever followed. When neither place can be used there is no working
    folder.

    Every working file, and the download, is a new file of the program's own
    (createOwnFile, writeOwnFile), so no two runs and no file that was there
    before ever share one. A run that is killed leaves its files behind; each
    get() removes those (the program runs once at a time, so every such file
    but this run's own is a killed run's): regular files of this user's only,
    named exactly as the upgrader names its working files in the working
    folder and its downloads (".bin") in the parent, and their staged copies.
    Nothing else there is touched.

    Tests point it at a scratch folder of their own with a ScopedRedirect, or
    at the settings' places (redirected in their turn) with a
    ScopedSettingsPlace. Message thread only.
*/
class FirmwareWorkFolder
{
public:
    /** The working folder, or the invalid File when no place can be used. A
        redirect is used under the same rules. */
    static juce::File get();

    /** Creates a new, empty file in folder for this program's own use
        (NsZ9m::StagedFileWriter::createUniqueFile): made exclusively (never
        an existing file, never through a link), readable and writable by
        this user alone, named stem, "-", a random part nobody can guess
        (randomDigits), then tail. Returns it, or the invalid File when it
        cannot be made. */
    static juce::File createOwnFile (const juce::File& folder, const juce::String& stem, const juce::String& tail);

    /** The number of hexadecimal digits in the random part of a name. */
    static constexpr int randomDigits = NsZ9m::StagedFileWriter::randomDigits;

    /** A new file of this program's own (as createOwnFile makes it) that
        holds bytes, written through NsZ9m::StagedFileWriter (synced and read
        back). The invalid File when any of it failed; nothing is then left
        behind. */
    static juce::File writeOwnFile (const juce::File& folder, const juce::String& stem, const juce::String& tail,
                                    const juce::MemoryBlock& bytes);

    /** While this exists the working folder is the given one. Redirects nest;
        the innermost wins. */
    class ScopedRedirect : private NsZ9m::ScopedOverride<juce::File>
    {
    public:
        explicit ScopedRedirect (const juce::File& folder);
    };

    /** While this exists the working folder is found beside the settings, as
        the program finds it, even inside a ScopedRedirect. */
    class ScopedSettingsPlace : private NsZ9m::ScopedOverride<juce::File>
    {
    public:
        ScopedSettingsPlace();
    };
};

} // namespace vorlix
