#pragma once

#include "core/base/JuceIncludes.h"
#include <functional>

namespace NsZ9m
{

/**
    The store of the settings file: a common properties file for all users and
    a per-user one, in the framework's compressed binary properties format, at
    the places that SettingsLocation gives.

    It hands out the settings the way the framework's application properties
    do: the first call of getCommonSettings (true) finds out whether the common
    file can be written (with a probe file beside it, rather than by rewriting
    the whole file), and from then on hands out the per-user file instead when
    it cannot: that is where the settings live.

    When the common place is the user's own (SettingsLocation::isCommonPlaceOwn,
    as for root), both files are his, and the newest of them that reads whole
    holds his settings as he left them: its properties are taken into the file
    where the settings live, which the next save writes. A file dated in the
    future (by a clock set wrong) never wins over one that is not; two such
    files count as written now. A file whose settings were carried so never
    wins again, as it was then, over later saves in the file they were
    carried to, whichever of the two that was (that file remembers it under
    "carriedFrom"). A user for whom the common file is another's (root's)
    reads his own file, and the common one only where his own has no
    settings.

    The common place (the folders and the file) is neither read nor written
    when one of them is a symbolic link, belongs to another user than the one
    who runs the program or root (root alone, for root), or when others may
    write in one of them (SettingsLocation::checkCommonPlace): the
    per-user file is used instead, and the terminal is told so once. The
    per-user place follows the same rule, checked at the start before its
    file is read (SettingsLocation::secureUserPlace): per-user folders of the
    user's own that others may write in are made his alone at once, and
    when one of them is another user's, or a link that leads to one or to a
    folder that others may write in, the per-user file is neither read nor
    written, the terminal is told so once, and a save that needs it fails
    and says so. The per-user file is not read when another user owns what
    is at its name. The folders are made 0755 whatever the umask.

    A save that cannot write the common file writes the per-user file
    instead, where the settings live from then on; one that can write no file
    leaves every file as it was. The terminal (stderr) is told once where the
    settings went and why, or that they were not saved and why. A save never
    writes through a link at a settings file's name: it replaces the link by
    the file. A settings file is never writable by others.

    The files are read by this class's own code, not by the framework: a
    file on disk may have been cut, damaged or made by anyone, so its bytes
    are checked before anything of them is used. Only the compressed
    format that the program writes is accepted, its size and the size it
    expands to are bounded, and every key and value must be valid UTF-8. A file
    that fails any check reads as an empty one and stays as it is on disk until
    the next save replaces it; so does one whose store the owner's check
    refuses (setStoreCheck: another version, say), which never wins over a
    file whose store can be used. Nothing of such a file is lost without a
    word: the start says which file could not be used, why, and where it will
    be kept, and before the first save replaces it, its bytes are kept beside
    it in a new file of the user's alone, "Z9M.conf.unused-N" (N one more
    than the highest such copy there; no copy or other file is ever
    replaced). When they cannot be kept, the save does not replace it.

    Files are written in the same format, which juce::PropertiesFile reads too,
    to a staged copy beside them that is read back and compared before it
    replaces the old file: a write that fails half-way (a full disk, say)
    leaves the old file exactly as it was.

    Owned by HostData; message thread only.
*/
class SettingsStore
{
public:
    /** One settings file: its properties as read and changed since, and
        whether they differ from what the file holds. */
    class SettingsFile : public juce::PropertySet
    {
    public:
        explicit SettingsFile (const juce::File& file);

        const juce::File& getFile() const noexcept          { return file; }
        bool needsToBeSaved() const noexcept                 { return needsWriting; }
        void setNeedsToBeSaved (bool shouldBeSaved) noexcept { needsWriting = shouldBeSaved; }

    protected:
        void propertyChanged() override                      { needsWriting = true; }

    private:
        friend class SettingsStore;

        juce::File file;
        bool needsWriting = false;

        // What the start read: whether the file held settings and read whole,
        // and, when it did, its time and what it was (size, time, contents).
        bool readWhole = false;
        juce::int64 modified = 0;   // ns since 1970
        juce::String identity;

        // Why the store at this file's name cannot be used (it is cut, say, or
        // of another version), until a copy of it is kept; whether its store
        // has been checked; where the copy is, or is to be, kept.
        juce::String whyUnusable;
        bool storeChecked = false;
        juce::File keptAs;

        JUCE_DECLARE_NON_COPYABLE (SettingsFile)
    };

    SettingsStore();
    ~SettingsStore();

    /** Tells the store why a stored "state" cannot be used (a store of
        another version, say), or gives an empty text when it can. The owner
        sets it before the first getCommonSettings (true), which asks it about
        the files it chooses between; without it every state is usable. */
    void setStoreCheck (std::function<juce::String (const juce::String& state)> check)   { storeCheck = std::move (check); }

    /** The common settings, or with returnUserPropsIfReadOnly the per-user
        settings when the common file cannot be written. Never null. */
    SettingsFile* getCommonSettings (bool returnUserPropsIfReadOnly);

    /** The per-user settings. Never null. */
    SettingsFile* getUserSettings();

    /** Writes whichever file has changes that are not on disk, the common
        one as described above (in the per-user file when it cannot take
        them). True when every change is on disk afterwards. */
    bool saveIfNeeded();

    /** True while some change has not reached any file: nothing has been
        saved since, or the last save failed. */
    bool hasUnsavedChanges() const noexcept;

    /** Writes one of the two files now, staged and verified as described above;
        false (and the file untouched) when it could not be written. */
    static bool save (SettingsFile& props);

    /** True when a settings file can be written at that place: its folder
        exists or can be made and takes a new file, and an existing file is
        not read-only. Writes nothing but a short-lived probe file. */
    static bool canWrite (const juce::File& target);

    /** Closes both files. Unsaved changes are written first, unless the last
        save failed (that has been said, and nothing has changed since that
        could make a second try go better). False when changes were lost. */
    bool closeFiles();

    //==============================================================================
    /** The most bytes a settings file may have, and may expand to. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 64 * 1024 * 1024;
    static constexpr juce::int64 maxExpandedBytes = (juce::int64) 160 * 1024 * 1024;

    /** Reads a settings file's keys and values into `into` (which is left as it
        was on failure), checking everything as described above. Only a
        regular file is read: a FIFO, device or socket in its place is refused
        at once (RegularFile). */
    static juce::Result readFile (const juce::File& file, juce::StringPairArray& into);

    /** The same for a settings file's bytes held in memory. */
    static juce::Result readBytes (const void* data, size_t numBytes, juce::StringPairArray& into);

    /** A settings file's bytes for these properties: the compressed format's
        magic number, then the compressed list of keys and values. */
    static juce::MemoryBlock makeFileBytes (const juce::StringPairArray& properties);

private:
    void openFiles();
    void chooseSettings();
    bool holdsUsableStore (SettingsFile& props);
    static bool holdsLaterSettings (SettingsFile& file, SettingsFile& than);
    juce::Result keepUnusedFile (SettingsFile& props);
    static juce::File keptCopyName (const juce::File& file, int number);
    static int nextKeptCopyNumber (const juce::File& file);
    bool saveCommon();
    bool saveUser();
    juce::Result write (SettingsFile& props);
    juce::String whyCommonIsNotUsed();
    void say (const juce::String& line);

    std::unique_ptr<SettingsFile> userProps, commonProps;
    std::function<juce::String (const juce::String&)> storeCheck;
    int commonSettingsAreReadOnly = 0;
    bool settingsChosen = false;
    juce::String commonRefusal, userRefusal;
    bool saveFailed = false, userPlaceSaid = false;
    juce::StringArray saidLines;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

} // namespace NsZ9m
