#pragma once

#include "core/base/JuceIncludes.h"
#include "core/base/ScopedOverride.h"
#include <optional>
#include <set>

namespace NsZ9m
{

/**
    The file name extensions that the system knows as file types, from its
    shared MIME database (the freedesktop "globs2" files that
    update-mime-database writes), so that a save can tell a typed extension
    ("notes.txt") from a name that merely holds a dot ("Set 1.2").

    A globs2 file has one glob a line, "weight:mimetype:glob[:flags]", and
    comments that start with '#'. Only a simple glob "*.<ext>" whose <ext> holds
    no wildcard character names an extension; <ext> may hold dots itself
    ("*.tar.gz"). It matches in any letter case unless the flags hold "cs".

    The database comes from outside (anyone may write one in his own data
    folder), so it is read as every outside file is: only regular files of at
    most maxDatabaseBytes each, no more than maxExtensions extensions in all,
    and every line that is not well-formed skipped.

    An object of this class is a plain value that its owner uses on one
    thread at a time; the system's list (ofSystem) is the process's, message
    thread only.
*/
class KnownFileTypes
{
public:
    /** A list without any database: no extension has been read. */
    KnownFileTypes() = default;

    /** The most bytes a globs2 file may have (the system's has about 60 KB):
        a larger one is not read at all. */
    static constexpr juce::int64 maxDatabaseBytes = 4 * 1024 * 1024;

    /** The most extensions the list takes from all its files together (the
        system's database names about 1,100); any further ones are left out. */
    static constexpr int maxExtensions = 65536;

    /** The longest extension taken, in bytes: no file name is longer. */
    static constexpr int maxExtensionBytes = 255;

    //==============================================================================
    /** Adds the extensions named by the text of one globs2 file. Any bytes may
        come: lines that are not well-formed (too few fields, a weight that is
        no number from 0 to 100, no "type/subtype", bytes that are not strict
        UTF-8, an overlong form among them) are skipped, as are globs that name
        no plain extension. */
    void addGlobs (const void* data, size_t numBytes);

    /** Reads the globs2 file of each place and adds its extensions: a place is
        a MIME database folder (the globs2 file in it is read) or a globs2 file
        itself. A place whose file is missing, not a regular file, larger than
        maxDatabaseBytes or unreadable adds nothing. */
    void addDatabases (const juce::Array<juce::File>& places);

    /** True once some file has given at least one extension. */
    bool hasDatabase() const noexcept               { return ! (caseSensitive.empty() && anyCase.empty()); }

    /** The extensions taken (one of each, per case rule). */
    int getNumExtensions() const noexcept           { return (int) (caseSensitive.size() + anyCase.size()); }

    /** Whether the file name ends in a file type: its part after the last dot,
        or its parts after one of its earlier dots ("backup.tar.gz"), is an
        extension of the list. A name without a dot, with a dot only at its
        start (a hidden file's name) or at its end has no file type, and
        neither has one whose last part is a number ("Set 1.2"), even when a
        glob names it. Without a database every other extension counts as a
        file type, as nothing says it is none. */
    bool namesFileType (const juce::String& fileName) const;

    //==============================================================================
    /** The places of the system's database, most important first:
        $XDG_DATA_HOME/mime (by default ~/.local/share/mime) and the mime folder
        of each folder of $XDG_DATA_DIRS (by default /usr/local/share and
        /usr/share). A relative folder in those variables is ignored, as the
        freedesktop base directory rules say. Message thread only (it reads the
        user's home folder). */
    static juce::Array<juce::File> getSystemPlaces();

    /** The system's list: read from getSystemPlaces(), or from a redirect's
        places, at its first use; read again only when those places have
        changed. The reference stays valid until the next call. Message thread
        only. */
    static const KnownFileTypes& ofSystem();

    //==============================================================================
    /** While this exists, ofSystem() reads the given places (MIME database
        folders or globs2 files; none for a system without a database) instead
        of the system's. Tests use it so that none reads the user's own
        database. Redirects nest; the innermost wins. Message thread only. */
    class ScopedRedirect : private ScopedOverride<std::optional<juce::Array<juce::File>>>
    {
    public:
        explicit ScopedRedirect (const juce::Array<juce::File>& places);
    };

private:
    void addLine (const char* start, const char* end);
    bool isExtension (const juce::String& ending) const;

    std::set<juce::String> caseSensitive;   // as the globs spell them
    std::set<juce::String> anyCase;         // in lower case
};

} // namespace NsZ9m
