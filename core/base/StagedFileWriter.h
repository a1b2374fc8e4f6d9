#pragma once

#include "core/base/JuceIncludes.h"
#include <functional>

namespace NsZ9m
{

/**
    Writes a whole file so that a failure can never leave a cut or damaged file
    in its place, and creates files that nobody else can have made first.

    write() puts the bytes into a staged copy in the target's own folder,
    syncs it, reads it back and compares it with the bytes, and only then
    renames it over the target and syncs the folder. Whatever goes wrong on the
    way (a full disk, a read-only folder, a failed read-back), the old file
    stays byte for byte as it was and no staged copy is left.

    Every staged copy, and every file made by createUniqueFile(), is created
    exclusively (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600) under a name with 128
    bits from the system's random source: nobody can plant a link or a file at
    the name first, and nobody can read it while it is being written.

    A staged copy is named after its target: "." + the target's name (cut to
    150 bytes at the most) + "." + 32 lower-case hex digits + ".staged". A run
    that was killed during a save leaves one behind; the next write() into that
    folder, to whatever name, removes every such leftover: the regular files
    that this user owns and whose names have exactly that shape. Another
    user's file, a link of such a name (and what it points at) or a folder is
    never touched.

    Any thread, as the functions keep no state; but as a write removes this
    user's staged copies in its folder, two writes into one folder must not
    run at the same time (each could remove the other's copy, which then
    fails). This program makes all its writes on the message thread, one
    after another. Unix only.
*/
class StagedFileWriter
{
public:
    /** How write() and createStagedCopy() treat a link at the target's name,
        and the mode of the file written. The defaults suit a file that the
        user names, such as a mapping file.
    */
    struct Options
    {
        // A constructor of its own lets `Options = {}` be a default argument
        // of the functions below, inside this class.
        Options() noexcept {}

        /** A symbolic link at the target's name is not followed: the staged
            copy is made in the name's own folder and renamed over the link,
            which the file then replaces. What the link pointed at stays byte
            for byte as it was. */
        bool replaceLinkAtName = false;

        /** The file written is never writable by group or others, whatever
            the umask: a new file gets exactly 0644, a file replaced keeps its
            mode less group and other write permission. */
        bool notWritableByOthers = false;

        /** The file written is this user's own, whoever owned the file it
            replaces: a file of another user's at the name (as a folder once
            open to others may hold) is replaced as a missing file is, by a
            new file with the mode a new file gets, rather than refused as
            read-only or written as his. A file of this user's own is
            replaced as usual. */
        bool ownedByWriter = false;
    };

    /** Writes the bytes to target as described above.

        Saving over a symbolic link writes the file at the end of its chain of
        links, and the links stay (unless options.replaceLinkAtName is set).
        At each link of the chain that lies in a sticky folder that everyone
        may write in (as /tmp), the link is followed only when it is this
        user's own or the folder owner's, as the system itself follows links
        there: anyone may have put any other link there. Otherwise nothing at
        all is written or removed, and the result says so: "Could not write
        /tmp/x.ostrik: it is a link of another user's in a folder that
        everyone may write in".

        Saving over an existing file keeps its mode (and, where this user may
        set them, its owner and group); a new file gets 0644 less the
        process's umask (see options.notWritableByOthers and
        options.ownedByWriter). An existing file that this user may not
        write, or a folder in the target's place, is refused; a FIFO, socket
        or device there is never opened, but replaced like a missing file.

        The result's message says what failed and why, e.g.
        "Could not write /a/b.ostrik: No space left on device". Only when the
        folder cannot be synced after the rename is the new file already in
        place; the result then fails all the same, as its lasting is not sure.
    */
    static juce::Result write (const juce::File& target, const void* data, size_t numBytes,
                               Options options = {});

    /** The same for a block of bytes. */
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& bytes,
                               Options options = {});

    /** Writes the bytes to a new file of exactly that name, never over
        anything: staged, synced and read back in the name's own folder as
        write() does, then given the name only while nothing at all has it
        (a file, a link or a folder of that name makes it fail, and stays as
        it was; no link at the name is followed). The new file is this
        user's alone (0600), whatever the umask. The result's message says
        what failed, as write()'s does: "Could not write /a/b: it exists".
    */
    static juce::Result writeNewFile (const juce::File& target, const void* data, size_t numBytes);

    //==============================================================================
    /** Creates a new, empty regular file in folder, named prefix + 32 random hex
        digits + suffix, exclusively and with mode 0600 (the caller sets another
        mode when it wants one). The folder must exist.

        When descriptor is not null it receives the file's open read-write
        descriptor (close-on-exec), which the caller then owns and closes;
        otherwise the file is closed. On failure `created` is the invalid File
        and the descriptor -1.
    */
    static juce::Result createUniqueFile (const juce::File& folder, const juce::String& prefix,
                                          const juce::String& suffix, juce::File& created,
                                          int* descriptor = nullptr);

    /** Creates a staged copy's file for target, as write() with the same
        options does: in the folder of the file that target's links end at
        (followed, or refused, as write() follows or refuses them), or, with
        options.replaceLinkAtName, in the folder of target's name itself;
        under the staged-copy name pattern above. Removing it is the caller's
        job. The settings' start-up probe uses this, so that a probe that a
        killed run left is cleared like any other leftover.
    */
    static juce::Result createStagedCopy (const juce::File& target, juce::File& created,
                                          int* descriptor = nullptr, Options options = {});

    /** Creates exactly this file, with O_CREAT | O_EXCL | O_NOFOLLOW and mode
        0600: fails when anything at all has that name, a symbolic link
        included (whose target is left alone). descriptor as for
        createUniqueFile.
    */
    static juce::Result createExclusively (const juce::File& file, int* descriptor = nullptr);

    /** Removes the staged copies, of any target, that killed runs of this
        user's left in the folder of target (after its links, as write() sees
        it); returns how many. write() does the same itself.
    */
    static int removeLeftovers (const juce::File& target);

    /** True when name is that of a staged copy of a target with this file
        name. */
    static bool isStagedCopyName (const juce::String& name, const juce::String& targetName);

    /** Removes from folder the files a killed run of this program left
        there, which isLeftover knows by their names (given the bare name):
        only regular files that this user owns, never a link (the link itself
        is not removed either), a folder or another user's file. Returns how
        many. For names only this program makes, with a random part
        (isUniqueFileName); removing a file of the run in progress is the
        caller's to avoid.
    */
    static int removeLeftoversNamed (const juce::File& folder,
                                     const std::function<bool (const juce::String& name)>& isLeftover);

    /** True when name is prefix, then randomDigits lower-case hex digits, then
        suffix: a name createUniqueFile (folder, prefix, suffix) makes. */
    static bool isUniqueFileName (const juce::String& name, const juce::String& prefix, const juce::String& suffix);

    /** The number of random hex digits in a created name. */
    static constexpr int randomDigits = 32;
};

} // namespace NsZ9m
