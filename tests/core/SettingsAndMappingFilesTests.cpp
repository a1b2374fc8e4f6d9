#include "core/sync/Host.h"
#include "core/sync/ProcessState.h"
#include "core/files/SettingsStore.h"
#include "core/files/TreeXmlWriter.h"
#include "core/base/StoredNumber.h"
#include "core/link/SurfaceProtocol.h"
#include "core/sync/CompiledSlots.h"
#include "core/sync/SurfaceMessages.h"
#include "tests/support/HostFixture.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/core/KilledStagedWrite.h"
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace NsZ9m;
using z9test::contentOf;
using z9test::namesIn;
using z9test::modeOf;

namespace
{
    class SettingsFileTest : public z9test::HostFixture
    {
    public:   // the case tables below use the static helpers
        static const juce::ValueTree& defaultTree()
        {
            static const juce::ValueTree tree = MappingStore().getTree();
            return tree;
        }

        // Writes a properties file in the program's own format at the common place.
        static void writeCommonSettings (const std::function<void (juce::PropertiesFile&)>& fill)
        {
            auto options = SettingsLocation::getOptions();
            const auto file = SettingsLocation::getCommonFile();
            file.getParentDirectory().createDirectory();
            juce::PropertiesFile props (file, options);
            fill (props);
            ASSERT_TRUE (props.save());
        }

        void expectDefaultStoreAndNoDirtySlot()
        {
            EXPECT_TRUE (host().getTree().isEquivalentTo (defaultTree()));
            EXPECT_FALSE (slotDirty[0] || slotDirty[1] || slotDirty[2]);
        }

        /** The bytes of a good settings file, as a save writes them, holding
            the default store's first model with a DAW in its first slot;
            made without a start, which would build the whole default store. */
        static juce::MemoryBlock goodFileOfOneModel()
        {
            juce::ValueTree store (Ids::store);
            store.copyPropertiesFrom (defaultTree(), nullptr);
            store.appendChild (defaultTree().getChild (0).createCopy(), nullptr);
            store.getChild (0).getChild (0).setProperty (Ids::current, 2, nullptr);

            juce::StringPairArray properties;
            properties.set ("state", TreeXmlWriter::toSingleLineText (store));
            return SettingsStore::makeFileBytes (properties);
        }

        juce::MemoryBlock commonFileBytes()
        {
            juce::MemoryBlock bytes;
            commonSettingsFile().loadFileAsData (bytes);
            return bytes;
        }
    };

    void setSlotDaw (const juce::ValueTree& tree, int modelIndex, int slotIndex, int daw)
    {
        tree.getChild (modelIndex).getChild (slotIndex).setProperty (Ids::current, daw, nullptr);
    }

    /** Lets files grow to at most `bytes` while it exists: writes beyond fail,
        as on a full disk. */
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            rlimit limit = previous;
            limit.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };
}

TEST_F (SettingsFileTest, SavedStateComesBackWithTheSlotsThatHoldADawDirty)
{
    keepFirstModels (1);   // a writer or reader fault shows on one model as on eight
    auto tree = host().getTree();
    setSlotDaw (tree, 0, 0, 2);
    setSlotDaw (tree, 0, 2, 5);
    host().getStore().getControl (7, 1, 1).setProperty (Ids::name, "Mine", nullptr);
    host().saveSettings();

    auto saved = tree.createCopy();
    EXPECT_TRUE (commonSettingsFile().existsAsFile());
    EXPECT_FALSE (userSettingsFile().exists());

    restartProgram();

    EXPECT_TRUE (host().getTree().isEquivalentTo (saved));
    EXPECT_TRUE (slotDirty[0]);
    EXPECT_FALSE (slotDirty[1]);
    EXPECT_TRUE (slotDirty[2]);
    EXPECT_EQ (slotDawIds[0], 2);
    EXPECT_EQ (slotDawIds[1], 0);
    EXPECT_EQ (slotDawIds[2], 5);
}

TEST_F (SettingsFileTest, DirtyFlagsFollowTheCurrentProductAndDawIdsTheFirstModel)
{
    keepFirstModels (2);   // the first model and the current product's
    auto tree = host().getTree();
    setSlotDaw (tree, 0, 0, 6);
    setSlotDaw (tree, 1, 1, 4);
    host().saveSettings();

    restartProgram();
    currentProductId = 2056;
    host();

    EXPECT_FALSE (slotDirty[0]);
    EXPECT_TRUE (slotDirty[1]);
    EXPECT_FALSE (slotDirty[2]);
    EXPECT_EQ (slotDawIds[0], 6);
    EXPECT_EQ (slotDawIds[1], 0);
}

TEST_F (SettingsFileTest, TheWholeDefaultStoreComesBackFromTheSettingsFile)
{
    // The one case on the whole store (every other works on a model or two):
    // the settings file's bounds on size and expansion, and the reader's on
    // bytes and elements, must leave room for the largest store there is.
    // One round trip and nothing more; the timings are in the benchmarks.
    auto saved = host().getTree();
    ASSERT_EQ (saved.getNumChildren(), numProducts);
    setSlotDaw (saved, numProducts - 1, 2, 4);
    host().saveSettings();

    restartProgram();

    EXPECT_NE (host().getTree(), saved);
    EXPECT_TRUE (host().getTree().isEquivalentTo (saved));
}

TEST_F (SettingsFileTest, UnwritableCommonFolderFallsBackToThePerUserFile)
{
    // a plain file where the common folder should be: nothing can be written there
    (folder / "common").replaceWithText ("in the way");

    keepFirstModels (1);
    setSlotDaw (host().getTree(), 0, 1, 9);
    host().saveSettings();
    EXPECT_TRUE (userSettingsFile().existsAsFile());

    restartProgram();
    EXPECT_EQ (host().getSlotDaw (2, 1).get(), 9);
    EXPECT_TRUE (slotDirty[1]);
}

TEST_F (SettingsFileTest, AFailedWriteLeavesTheOldFileIntact)
{
    // The first model alone still makes a file of many write buffers; the
    // whole store would make each of the six writes and reads below cost
    // seconds, far too long for a busy machine under the sanitizers.
    keepFirstModels (1);

    setSlotDaw (host().getTree(), 0, 0, 2);
    host().saveSettings();
    auto before = commonFileBytes();
    ASSERT_GT (before.getSize(), 100000u);

    setSlotDaw (host().getTree(), 0, 0, 7);
    host().getStore().getControl (3, 1, 1).setProperty (Ids::name, "changed", nullptr);

    // how large the new file will be: the very bytes the save is to write
    juce::StringPairArray properties;
    properties.set ("state", TreeXmlWriter::toSingleLineText (host().getTree()));
    const auto newSize = (juce::int64) SettingsStore::makeFileBytes (properties).getSize();

    // the disk fills up half-way, shortly before the end, or one byte before
    // the end (a file cut in its last bytes, the end of the compressed stream
    // with its checksum, is refused by the check after the write too)
    for (auto limit : { (juce::int64) before.getSize() / 4, newSize - 64, newSize - 8, newSize - 1 })
    {
        SCOPED_TRACE (limit);
        {
            ScopedFileSizeLimit fullDisk ((rlim_t) limit);
            host().saveSettings();
        }
        EXPECT_EQ (commonFileBytes(), before);
    }

    // with room again, the change that could not be written goes out
    host().saveSettings();
    EXPECT_NE (commonFileBytes(), before);
    EXPECT_EQ ((juce::int64) commonFileBytes().getSize(), newSize);
    restartProgram();
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 7);
}

namespace
{
    /** A settings file of the default store's first model with that DAW in its
        first slot (and that layout version). */
    bool writeOneModelFile (const juce::File& file, int daw, const char* version = storeVersion)
    {
        juce::ValueTree store (Ids::store);
        store.copyPropertiesFrom (SettingsFileTest::defaultTree(), nullptr);
        store.setProperty (Ids::ver, version, nullptr);
        store.appendChild (SettingsFileTest::defaultTree().getChild (0).createCopy(), nullptr);
        store.getChild (0).getChild (0).setProperty (Ids::current, daw, nullptr);

        juce::StringPairArray properties;
        properties.set ("state", TreeXmlWriter::toSingleLineText (store));
        const auto bytes = SettingsStore::makeFileBytes (properties);
        return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    /** The DAW in the first slot of the first model that a settings file holds. */
    int firstSlotDawIn (const juce::File& file)
    {
        juce::StringPairArray properties;
        SettingsStore::readFile (file, properties);
        auto stored = juce::ValueTree::fromXml (properties["state"]);
        return (int) stored.getChild (0).getChild (0).getProperty (Ids::current, 0);
    }

    struct NewerFileCase
    {
        const char* name;
        int commonAgeMinutes, userAgeMinutes;
        int dawRead;
    };
}

TEST_F (SettingsFileTest, WhenBothFilesExistTheOneWrittenLastIsReadAndSavedWhereTheSettingsLive)
{
    const NewerFileCase cases[] =
    {
        { "the per-user file is newer", 60, 10, 5 },
        { "the common file is newer",   10, 60, 2 },
        { "both of the same time",      30, 30, 2 },   // the common file, as ever
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restartProgram();
        ASSERT_TRUE (writeOneModelFile (commonSettingsFile(), 2));
        ASSERT_TRUE (writeOneModelFile (userSettingsFile(), 5));
        const auto now = juce::Time::getCurrentTime();
        commonSettingsFile().setLastModificationTime (now - juce::RelativeTime::minutes (c.commonAgeMinutes));
        userSettingsFile().setLastModificationTime (now - juce::RelativeTime::minutes (c.userAgeMinutes));

        EXPECT_EQ (host().getSlotDaw (1, 1).get(), c.dawRead);
        EXPECT_TRUE (slotDirty[0]);

        // A quit without an edit carries what was read to the common file.
        EXPECT_TRUE (host().saveSettings());
        EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), c.dawRead);
        EXPECT_EQ (firstSlotDawIn (userSettingsFile()), 5);
    }
}

TEST_F (SettingsFileTest, ASaveTheCommonFileCannotTakeGoesToThePerUserFileAndIsSaidOnce)
{
    ASSERT_TRUE (writeOneModelFile (commonSettingsFile(), 2));
    ASSERT_EQ (host().getSlotDaw (1, 1).get(), 2);

    // The common folder goes, and a plain file stands where it was.
    const auto commonFolder = commonSettingsFile().getParentDirectory();
    ASSERT_TRUE (commonFolder.deleteRecursively());
    ASSERT_TRUE (commonFolder.replaceWithText ("in the way"));

    testing::internal::CaptureStderr();
    setSlotDaw (host().getTree(), 0, 0, 7);
    const auto firstSaved = host().saveSettings();
    setSlotDaw (host().getTree(), 0, 0, 8);
    const auto secondSaved = host().saveSettings();
    const auto said = juce::String (testing::internal::GetCapturedStderr());

    EXPECT_TRUE (firstSaved && secondSaved);
    EXPECT_TRUE (host().areSettingsSaved());
    EXPECT_EQ (firstSlotDawIn (userSettingsFile()), 8);
    const auto line = "The settings could not be saved in " + commonSettingsFile().getFullPathName()
                        + " (its folder could not be made): they were saved in " + userSettingsFile().getFullPathName() + " instead.\n";
    EXPECT_EQ (said, line);

    // With nowhere to write, every file stays as it was and the loss is said.
    const auto userFolder = userSettingsFile().getParentDirectory();
    ASSERT_TRUE (userFolder.getParentDirectory().deleteRecursively());
    ASSERT_TRUE (userFolder.getParentDirectory().replaceWithText ("in the way too"));

    testing::internal::CaptureStderr();
    setSlotDaw (host().getTree(), 0, 0, 9);
    EXPECT_FALSE (host().saveSettings());
    EXPECT_FALSE (host().areSettingsSaved());
    const auto lost = juce::String (testing::internal::GetCapturedStderr());
    EXPECT_TRUE (lost.endsWith (": the edits were not saved.\n")) << lost;
    EXPECT_TRUE (lost.contains (userSettingsFile().getFullPathName())) << lost;
    EXPECT_EQ (userFolder.getParentDirectory().loadFileAsString(), "in the way too");
    EXPECT_EQ (commonFolder.loadFileAsString(), "in the way");
}

namespace
{
    /** A settings file cut off in the middle of its compressed data, as a
        disk that filled up under an older writer leaves it. */
    bool writeCutFile (const juce::File& file)
    {
        if (! writeOneModelFile (file, 9))
            return false;

        juce::MemoryBlock bytes;
        return file.loadFileAsData (bytes) && file.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }

    enum class Held { cut, otherVersion, none };

    struct FileOfACase
    {
        int daw;   // or what the file holds instead
        Held held = Held::none;
        juce::RelativeTime age;
    };

    bool writeFileOfCase (const juce::File& file, const FileOfACase& f)
    {
        if (f.daw == 0 && f.held == Held::none)
            return ! file.exists() || file.deleteFile();

        if (! (f.held == Held::cut ? writeCutFile (file)
                                   : writeOneModelFile (file, f.daw, f.held == Held::otherVersion ? "0.33" : storeVersion)))
            return false;

        return file.setLastModificationTime (juce::Time::getCurrentTime() - f.age);
    }

    juce::RelativeTime minutesAgo (double m)   { return juce::RelativeTime::minutes (m); }
    juce::RelativeTime daysAhead (double d)    { return juce::RelativeTime::days (-d); }
}

// Of the two files, the newest that reads whole is read; a file dated in the
// future (a clock set wrong) never wins over one that is not, and is read
// only when the other is missing, cut, or dated in the future too. What was
// read goes to the common file.
TEST_F (SettingsFileTest, TheNewestFileThatReadsWholeIsReadAndOneDatedInTheFutureNeverWinsOverOneThatIsNot)
{
    const FileOfACase missing { 0, Held::none, juce::RelativeTime() };

    const struct { const char* name; FileOfACase common, user; int dawRead; } cases[] =
    {
        { "the newer per-user file is cut",                 { 2, Held::none, minutesAgo (60) }, { 0, Held::cut, minutesAgo (10) },  2 },
        { "the newer common file is cut",                   { 0, Held::cut, minutesAgo (10) },  { 5, Held::none, minutesAgo (60) }, 5 },
        { "no common file",                                 missing,                            { 5, Held::none, minutesAgo (60) }, 5 },
        { "a per-user file of the future, no common file",  missing,                            { 5, Held::none, daysAhead (365) }, 5 },
        { "a per-user file of the future, a cut common one", { 0, Held::cut, minutesAgo (1) },  { 5, Held::none, daysAhead (365) }, 5 },
        { "a per-user file of the future, a common store of another version",
                                                            { 2, Held::otherVersion, minutesAgo (1) }, { 5, Held::none, daysAhead (365) }, 5 },
        { "both dated in the future count as now",          { 2, Held::none, daysAhead (1) },   { 5, Held::none, daysAhead (2) },   2 },
        { "a common file of the future loses",              { 2, Held::none, daysAhead (1) },   { 5, Held::none, minutesAgo (60) }, 5 },
        { "a per-user file of the future loses",            { 2, Held::none, minutesAgo (1) },  { 5, Held::none, daysAhead (365) }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restartProgram();
        ASSERT_TRUE (writeFileOfCase (commonSettingsFile(), c.common));
        ASSERT_TRUE (writeFileOfCase (userSettingsFile(), c.user));

        EXPECT_EQ (host().getSlotDaw (1, 1).get(), c.dawRead);
        EXPECT_TRUE (host().saveSettings());
        EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), c.dawRead);
    }
}

// The newer per-user file wins once; the store it held is carried to the
// common file, and the user's later edits there are what every later start
// reads, even when they were saved under a clock set a year ahead.
TEST_F (SettingsFileTest, AFileOnceCarriedToWhereTheSettingsLiveNeverWinsAgainOverLaterSaves)
{
    ASSERT_TRUE (writeFileOfCase (commonSettingsFile(), { 3, Held::none, minutesAgo (60) }));
    ASSERT_TRUE (writeFileOfCase (userSettingsFile(), { 7, Held::none, minutesAgo (10) }));
    const auto userBytes = contentOf (userSettingsFile());
    const auto userTime = userSettingsFile().getLastModificationTime();

    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 7);
    setSlotDaw (host().getTree(), 0, 0, 5);
    ASSERT_TRUE (host().saveSettings());
    ASSERT_TRUE (commonSettingsFile().setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::days (365)));

    for (int run = 0; run < 2; ++run)   // the second start saves nothing new
    {
        SCOPED_TRACE (run);
        restartProgram();
        EXPECT_EQ (host().getSlotDaw (1, 1).get(), 5);
        EXPECT_TRUE (host().saveSettings());
        EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), 5);
    }

    // The per-user file was neither written nor touched.
    EXPECT_EQ (contentOf (userSettingsFile()), userBytes);
    EXPECT_EQ (userSettingsFile().getLastModificationTime(), userTime);

    // A later run that had to use the per-user file wrote it anew: that is
    // the newer file again, and the next start takes it.
    restartProgram();
    const auto commonFolder = commonSettingsFile().getParentDirectory();
    ASSERT_TRUE (commonFolder.moveFileTo (commonFolder.getSiblingFile ("aside")));
    ASSERT_TRUE (commonFolder.replaceWithText ("in the way"));
    testing::internal::CaptureStderr();
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 7);   // the per-user file, with the common one out of reach
    setSlotDaw (host().getTree(), 0, 0, 8);
    EXPECT_TRUE (host().saveSettings());
    testing::internal::GetCapturedStderr();

    restartProgram();
    ASSERT_TRUE (commonFolder.deleteFile());
    ASSERT_TRUE (commonFolder.getSiblingFile ("aside").moveFileTo (commonFolder));
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 8);
    EXPECT_TRUE (host().saveSettings());
    EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), 8);
}

// A run that could not write the common file carried it, the newer of the
// two, to the per-user file, where the user's edit was saved under a clock
// set a day back. Once the common file can be written again, it never wins
// again over that edit.
TEST_F (SettingsFileTest, AFileCarriedWhileTheCommonFileCouldNotBeWrittenNeverWinsAgainOnceItCan)
{
    z9test::ScopedTmpfs disk (commonSettingsFile().getParentDirectory(), 1024 * 1024);
    Z9_SKIP_WITHOUT_TMPFS (disk);

    ASSERT_TRUE (writeFileOfCase (commonSettingsFile(), { 3, Held::none, minutesAgo (10) }));
    ASSERT_TRUE (writeFileOfCase (userSettingsFile(), { 7, Held::none, minutesAgo (60) }));
    ASSERT_TRUE (disk.setReadOnly (true));
    const auto commonBytes = contentOf (commonSettingsFile());

    testing::internal::CaptureStderr();
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 3);
    setSlotDaw (host().getTree(), 0, 0, 5);
    EXPECT_TRUE (host().saveSettings());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ (firstSlotDawIn (userSettingsFile()), 5);
    ASSERT_TRUE (userSettingsFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (1)));

    restartProgram();
    ASSERT_TRUE (disk.setReadOnly (false));
    ASSERT_EQ (contentOf (commonSettingsFile()), commonBytes);
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 5);
    EXPECT_TRUE (host().saveSettings());
    EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), 5);

    // and the start after reads that edit where it now lives
    restartProgram();
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 5);
}

// A settings file whose store could not be used (cut, or of another version)
// still gives the defaults, or the other file's store where that can be used,
// and the first save still replaces it; but the start says which file could
// not be used, why, and where it will be kept, and the save keeps its bytes
// there first, in a new file of the user's alone.
TEST_F (SettingsFileTest, AStoreThatCouldNotBeUsedIsKeptBesideItsFileBeforeASaveReplacesIt)
{
    const FileOfACase missing { 0, Held::none, juce::RelativeTime() };

    const struct { const char* name; FileOfACase common, user; int dawRead; const char* why; } cases[] =
    {
        { "a cut common file",                                  { 0, Held::cut, minutesAgo (1) },           missing,
          0, "the compressed settings are damaged or cut off" },
        { "a common store of another version",                  { 2, Held::otherVersion, minutesAgo (1) },  missing,
          0, "its store is of another version (0.33)" },
        { "a cut common file, a good per-user file",            { 0, Held::cut, minutesAgo (1) },           { 5, Held::none, minutesAgo (60) },
          5, "the compressed settings are damaged or cut off" },
        { "a newer common store of another version, an older good per-user file",
                                                                { 2, Held::otherVersion, minutesAgo (1) },  { 5, Held::none, minutesAgo (60) },
          5, "its store is of another version (0.33)" },
        { "a good common file, a newer per-user store of another version",
                                                                { 2, Held::none, minutesAgo (60) },         { 5, Held::otherVersion, minutesAgo (1) },
          2, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restartProgram();
        folder.get().deleteRecursively();
        ASSERT_TRUE (writeFileOfCase (commonSettingsFile(), c.common));
        ASSERT_TRUE (writeFileOfCase (userSettingsFile(), c.user));
        const auto commonBytes = contentOf (commonSettingsFile());
        const auto userBytes = contentOf (userSettingsFile());
        const auto kept = commonSettingsFile().getSiblingFile ("Z9M.conf.unused-1");

        testing::internal::CaptureStderr();
        keepFirstModels (1);
        const auto dawRead = host().getSlotDaw (1, 1).get();
        const auto saidAtTheStart = juce::String (testing::internal::GetCapturedStderr());

        EXPECT_EQ (dawRead, c.dawRead == 0 ? (int) defaultTree().getChild (0).getChild (0)[Ids::current] : c.dawRead);
        EXPECT_FALSE (kept.exists()) << "kept only when a save replaces the file";

        if (c.why != nullptr)
            EXPECT_EQ (saidAtTheStart, "The settings file " + commonSettingsFile().getFullPathName() + " could not be used ("
                                         + c.why + "): it will be kept as " + kept.getFullPathName()
                                         + " before the settings are saved in its place.\n");
        else
            EXPECT_TRUE (saidAtTheStart.isEmpty()) << saidAtTheStart;

        // A quit without an edit writes what was read over it, and the
        // next save keeps nothing more.
        testing::internal::CaptureStderr();
        EXPECT_TRUE (host().saveSettings());
        setSlotDaw (host().getTree(), 0, 0, 8);
        EXPECT_TRUE (host().saveSettings());
        const auto saidAtTheSaves = juce::String (testing::internal::GetCapturedStderr());

        EXPECT_TRUE (saidAtTheSaves.isEmpty()) << saidAtTheSaves;
        EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), 8);

        if (userBytes.isEmpty())
            EXPECT_FALSE (userSettingsFile().exists());
        else
            EXPECT_EQ (contentOf (userSettingsFile()), userBytes);

        if (c.why != nullptr)
        {
            EXPECT_EQ (contentOf (kept), commonBytes);
            EXPECT_EQ (modeOf (kept), 0600);
            EXPECT_EQ (namesIn (commonSettingsFile().getParentDirectory()), juce::StringArray ({ "Z9M.conf", "Z9M.conf.unused-1" }));
        }
        else
        {
            EXPECT_EQ (namesIn (commonSettingsFile().getParentDirectory()), juce::StringArray ("Z9M.conf"));
            EXPECT_EQ (namesIn (userSettingsFile().getParentDirectory()), juce::StringArray ("Z9M.conf"));
        }
    }
}

// A kept copy never replaces anything: the number goes on from the highest
// kept copy there is, past a name that something else took meanwhile (a
// link, which is not followed), and an earlier kept copy stays as it was.
TEST_F (SettingsFileTest, AKeptCopyNeverReplacesAnEarlierOneOrAnythingElse)
{
    ASSERT_TRUE (writeFileOfCase (commonSettingsFile(), { 0, Held::cut, minutesAgo (1) }));
    const auto cutBytes = contentOf (commonSettingsFile());
    const auto earlier = commonSettingsFile().getSiblingFile ("Z9M.conf.unused-2");
    ASSERT_TRUE (earlier.replaceWithText ("kept by an earlier run"));
    const auto announced = commonSettingsFile().getSiblingFile ("Z9M.conf.unused-3");
    const auto taken = folder / "taken";
    ASSERT_TRUE (taken.replaceWithText ("not to be written through"));

    testing::internal::CaptureStderr();
    keepFirstModels (1);
    ASSERT_TRUE (announced.getFullPathName().isNotEmpty());
    ASSERT_TRUE (taken.createSymbolicLink (announced, true));   // after the start said the name
    EXPECT_TRUE (host().saveSettings());
    const auto said = juce::String (testing::internal::GetCapturedStderr());

    const auto keptAs = commonSettingsFile().getSiblingFile ("Z9M.conf.unused-4");
    EXPECT_TRUE (said.contains ("it will be kept as " + announced.getFullPathName() + " before")) << said;
    EXPECT_TRUE (said.endsWith ("could not be used (the compressed settings are damaged or cut off): it was kept as "
                                  + keptAs.getFullPathName() + " before the settings were saved in its place.\n")) << said;
    EXPECT_EQ (contentOf (keptAs), cutBytes);
    EXPECT_EQ (earlier.loadFileAsString(), "kept by an earlier run");
    EXPECT_EQ (taken.loadFileAsString(), "not to be written through");
    EXPECT_TRUE (announced.isSymbolicLink());
}

// When the bytes cannot be kept (the disk is full), the save does not replace
// the file: it goes to the per-user file instead and says why, and the file
// whose store could not be used stays as it was.
TEST_F (SettingsFileTest, AFileWhoseBytesCannotBeKeptIsNotReplaced)
{
    z9test::ScopedTmpfs disk (commonSettingsFile().getParentDirectory(), 1024 * 1024);
    Z9_SKIP_WITHOUT_TMPFS (disk);

    ASSERT_TRUE (writeFileOfCase (commonSettingsFile(), { 0, Held::cut, minutesAgo (1) }));
    const auto cutBytes = contentOf (commonSettingsFile());
    ASSERT_TRUE (disk.fillLeaving ((juce::int64) cutBytes.getSize() / 2));

    testing::internal::CaptureStderr();
    keepFirstModels (1);
    host();
    ASSERT_TRUE (disk.fillLeaving ((juce::int64) cutBytes.getSize() / 2, "more"));   // the start's probe may have found room
    EXPECT_TRUE (host().saveSettings());
    const auto said = juce::String (testing::internal::GetCapturedStderr());

    EXPECT_EQ (contentOf (commonSettingsFile()), cutBytes);
    EXPECT_FALSE (commonSettingsFile().getSiblingFile ("Z9M.conf.unused-1").exists());
    EXPECT_TRUE (said.contains ("The settings could not be saved in " + commonSettingsFile().getFullPathName()
                                  + " (it could not be used, and it could not be kept beside it: No space left on device): "
                                    "they were saved in " + userSettingsFile().getFullPathName() + " instead.")) << said;
    EXPECT_TRUE (userSettingsFile().existsAsFile());
}

namespace
{
    constexpr uid_t anotherUser = 12345;
}

// As root, a shared settings file that is a link, another user's file, or
// root's own that others may write (as an older version left it under umask
// 000), is neither read nor written: the run says so once and keeps its
// settings in root's own file. A per-user file of another user's is not read
// either.
TEST_F (SettingsFileTest, ASettingsFileOfAnotherUserALinkOrOneOthersMayWriteIsNotRead)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";

    const auto elsewhere = folder / "elsewhere.conf";

    const struct { const char* name; std::function<bool()> plant; const char* why; } cases[] =
    {
        { "a link at the shared file's name", [&]
          {
              return writeOneModelFile (elsewhere, 6) && commonSettingsFile().getParentDirectory().createDirectory()
                      && elsewhere.createSymbolicLink (commonSettingsFile(), true);
          }, "it is a symbolic link" },
        { "another user's shared file", [&]
          {
              return writeOneModelFile (commonSettingsFile(), 6)
                      && lchown (commonSettingsFile().getFullPathName().toRawUTF8(), anotherUser, anotherUser) == 0;
          }, "another user owns it" },
        { "a shared file that others may write", [&]
          {
              return writeOneModelFile (commonSettingsFile(), 6)
                      && chmod (commonSettingsFile().getFullPathName().toRawUTF8(), 0666) == 0;
          }, "others may write it" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restartProgram();
        commonSettingsFile().getParentDirectory().deleteRecursively();
        elsewhere.deleteFile();
        ASSERT_TRUE (writeFileOfCase (userSettingsFile(), { 5, Held::none, minutesAgo (60) }));
        ASSERT_TRUE (c.plant());
        const auto plantedBytes = contentOf (commonSettingsFile());
        const auto plantedMode = modeOf (commonSettingsFile());

        testing::internal::CaptureStderr();
        EXPECT_EQ (host().getSlotDaw (1, 1).get(), 5);
        setSlotDaw (host().getTree(), 0, 0, 4);
        EXPECT_TRUE (host().saveSettings());
        const auto said = juce::String (testing::internal::GetCapturedStderr());

        EXPECT_EQ (said, "The shared settings file " + commonSettingsFile().getFullPathName() + " is not root's alone ("
                           + c.why + "): the settings are read from and saved in " + userSettingsFile().getFullPathName()
                           + " instead.\n");
        EXPECT_EQ (firstSlotDawIn (userSettingsFile()), 4);
        EXPECT_EQ (contentOf (commonSettingsFile()), plantedBytes);
        EXPECT_EQ (modeOf (commonSettingsFile()), plantedMode);
    }

    // Another user's per-user file, newer than root's common one, is not
    // taken; the save puts root's own file in its place.
    restartProgram();
    commonSettingsFile().deleteFile();
    ASSERT_TRUE (writeFileOfCase (commonSettingsFile(), { 2, Held::none, minutesAgo (60) }));
    ASSERT_TRUE (writeFileOfCase (userSettingsFile(), { 6, Held::none, minutesAgo (1) }));
    ASSERT_EQ (lchown (userSettingsFile().getFullPathName().toRawUTF8(), anotherUser, anotherUser), 0);
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 2);
}

// The settings file is the program's own: a save in the user's own folder
// replaces another user's file at its name (as a folder once open to others
// may hold), which the start did not read, by a file of his own, and the
// next start reads that.
TEST_F (SettingsFileTest, ASaveReplacesAnotherUsersPerUserFileByOneOfTheUsersOwn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";

    const auto commonFolder = commonSettingsFile().getParentDirectory();
    ASSERT_TRUE (commonFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (commonFolder.replaceWithText ("in the way"));   // the settings live in the user's file
    ASSERT_TRUE (writeOneModelFile (userSettingsFile(), 6));
    ASSERT_EQ (lchown (userSettingsFile().getFullPathName().toRawUTF8(), anotherUser, anotherUser), 0);
    ASSERT_EQ (chmod (userSettingsFile().getFullPathName().toRawUTF8(), 0600), 0);

    testing::internal::CaptureStderr();
    keepFirstModels (1);
    EXPECT_NE (host().getSlotDaw (1, 1).get(), 6);
    setSlotDaw (host().getTree(), 0, 0, 4);
    EXPECT_TRUE (host().saveSettings());
    testing::internal::GetCapturedStderr();

    struct stat info {};
    ASSERT_EQ (lstat (userSettingsFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, geteuid());
    EXPECT_EQ (info.st_mode & 07777, 0644u);
    EXPECT_EQ (firstSlotDawIn (userSettingsFile()), 4);

    restartProgram();
    testing::internal::CaptureStderr();
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 4);
    testing::internal::GetCapturedStderr();
}

// The settings file is the program's own: a save replaces a link at its name
// by the file (what the link led to stays as it was), and leaves no settings
// file that others may write, whatever the umask or the file's mode before.
TEST_F (SettingsFileTest, ASaveReplacesALinkAtTheSettingsFilesNameAndLeavesItWritableByNoOneElse)
{
    // The user's own link: read through, then replaced.
    const auto linked = folder / "kept-elsewhere.conf";
    ASSERT_TRUE (writeOneModelFile (linked, 6));
    ASSERT_TRUE (userSettingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (linked.createSymbolicLink (userSettingsFile(), true));
    const auto linkedBytes = contentOf (linked);

    const auto commonFolder = commonSettingsFile().getParentDirectory();
    ASSERT_TRUE (commonFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (commonFolder.replaceWithText ("in the way"));   // the settings live in the user's file

    testing::internal::CaptureStderr();
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 6);
    setSlotDaw (host().getTree(), 0, 0, 4);
    auto mask = umask (0);
    EXPECT_TRUE (host().saveSettings());
    umask (mask);
    testing::internal::GetCapturedStderr();

    EXPECT_FALSE (userSettingsFile().isSymbolicLink());
    EXPECT_EQ (firstSlotDawIn (userSettingsFile()), 4);
    EXPECT_EQ (modeOf (userSettingsFile()), 0644);
    EXPECT_EQ (contentOf (linked), linkedBytes);

    // A per-user file that an earlier version made open to all.
    restartProgram();
    ASSERT_EQ (chmod (userSettingsFile().getFullPathName().toRawUTF8(), 0666), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 4);
    setSlotDaw (host().getTree(), 0, 0, 3);
    mask = umask (0);
    EXPECT_TRUE (host().saveSettings());
    umask (mask);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ (firstSlotDawIn (userSettingsFile()), 3);
    EXPECT_EQ (modeOf (userSettingsFile()), 0644);
}

// The per-user folders are made for the user alone whatever the umask, and
// ones that an earlier version left open to others become his alone again.
TEST_F (SettingsFileTest, ThePerUserFoldersAreTheUsersAloneWhateverTheUmask)
{
    startFromOneModelSettings();
    ASSERT_EQ (host().getTree().getNumChildren(), 1);

    // The common folder is out of reach from now on: saves go to the user's.
    const auto commonFolder = commonSettingsFile().getParentDirectory();
    ASSERT_TRUE (commonFolder.deleteRecursively());
    ASSERT_TRUE (commonFolder.replaceWithText ("in the way"));

    const auto userFolder = SettingsLocation::getUserFolder();
    const struct { mode_t umask; int earlierMode; } cases[] = { { 0, -1 }, { 002, -1 }, { 002, 0775 }, { 0, 0777 } };
    testing::internal::CaptureStderr();
    int daw = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.umask) + " " + juce::String (c.earlierMode));
        userFolder.deleteRecursively();

        if (c.earlierMode >= 0)
        {
            ASSERT_TRUE (userSettingsFile().getParentDirectory().createDirectory());

            for (auto f : { userFolder, userSettingsFile().getParentDirectory() })
                ASSERT_EQ (chmod (f.getFullPathName().toRawUTF8(), (mode_t) c.earlierMode), 0);
        }

        setSlotDaw (host().getTree(), 0, 0, ++daw);   // a change to save
        const auto old = umask (c.umask);
        const auto saved = host().saveSettings();
        umask (old);

        EXPECT_TRUE (saved);
        EXPECT_EQ (modeOf (userFolder), 0755);
        EXPECT_EQ (modeOf (userSettingsFile().getParentDirectory()), 0755);
        EXPECT_EQ (modeOf (userSettingsFile()) & 022, 0);
    }

    testing::internal::GetCapturedStderr();
}

// The per-user folders follow the rule of the shared place, from the start
// and before the per-user file is read. Another user's folder, or a link to
// one or to a folder that others may write in, is neither read nor written:
// the start says so once, and a save with no other place of the user's own
// fails and says so; with the shared place his own, the save goes there.
TEST_F (SettingsFileTest, APerUserFolderOfAnotherUserOrALinkToOneIsNeitherReadNorWritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user takes root";

    const auto maker = SettingsLocation::getUserFolder();
    const auto inner = userSettingsFile().getParentDirectory();
    const auto elsewhere = folder / "elsewhere";
    const auto commonMaker = SettingsLocation::getCommonFolder();

    const auto makeFolder = [] (const juce::File& f, uid_t owner, mode_t mode)
    {
        return f.createDirectory() && chown (f.getFullPathName().toRawUTF8(), owner, owner) == 0
                && chmod (f.getFullPathName().toRawUTF8(), mode) == 0;
    };

    const struct { const char* name; std::function<bool()> plant; juce::File refused; const char* why; } cases[] =
    {
        { "another user's folder in the user's own open one",
          [&] { return makeFolder (maker, 0, 0777) && makeFolder (inner, anotherUser, 0755); },
          inner, "another user owns it" },
        { "a link to another user's folder",
          [&] { return makeFolder (maker, 0, 0755) && makeFolder (elsewhere, anotherUser, 0755)
                        && elsewhere.createSymbolicLink (inner, true); },
          inner, "it is a link to a folder of another user's" },
        { "a link to a folder that others may write in",
          [&] { return makeFolder (elsewhere, 0, 01777) && maker.getParentDirectory().createDirectory()
                        && elsewhere.createSymbolicLink (maker, true); },
          maker, "it is a link to a folder that others may write in" },
        { "another user's link to the user's own folder",
          [&] { return makeFolder (elsewhere, 0, 0755) && maker.getParentDirectory().createDirectory()
                        && elsewhere.createSymbolicLink (maker, true) && lchown (maker.getFullPathName().toRawUTF8(), anotherUser, anotherUser) == 0; },
          maker, "it is a link of another user's" },
    };

    for (const auto& c : cases)
    {
        for (const auto sharedPlaceIsOwn : { false, true })
        {
            SCOPED_TRACE (c.name + juce::String (sharedPlaceIsOwn ? ", the shared place root's own" : ", the shared place refused"));
            restartProgram();
            folder.get().deleteRecursively();
            ASSERT_TRUE (c.plant());
            ASSERT_TRUE (writeOneModelFile (userSettingsFile(), 6));
            const auto userBytes = contentOf (userSettingsFile());
            ASSERT_TRUE (writeOneModelFile (commonSettingsFile(), 2));

            if (! sharedPlaceIsOwn)
                ASSERT_EQ (chmod (commonMaker.getFullPathName().toRawUTF8(), 0777), 0);

            testing::internal::CaptureStderr();
            keepFirstModels (1);
            EXPECT_EQ (host().getSlotDaw (1, 1).get(), sharedPlaceIsOwn ? 2 : 0);

            if (c.refused == inner && ! inner.isSymbolicLink())
                EXPECT_EQ (modeOf (maker), 0755) << "made the user's alone at the start";

            setSlotDaw (host().getTree(), 0, 0, 4);
            EXPECT_EQ (host().saveSettings(), sharedPlaceIsOwn);
            const auto said = juce::String (testing::internal::GetCapturedStderr());

            const auto userLine = "The folder " + c.refused.getFullPathName() + " is not yours alone (" + c.why
                                    + "): the settings are neither read from nor saved in it.\n";

            if (sharedPlaceIsOwn)
            {
                EXPECT_EQ (said, userLine);
                EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), 4);
            }
            else
            {
                EXPECT_EQ (said, "The shared folder " + commonMaker.getFullPathName() + " is not root's alone (others may write in it)"
                                   ": the settings are neither read from nor saved in it.\n"
                                   + userLine
                                   + "The settings could not be saved in " + userSettingsFile().getFullPathName()
                                   + " (its folder is not yours alone): the edits were not saved.\n");
                EXPECT_FALSE (host().areSettingsSaved());
                EXPECT_EQ (firstSlotDawIn (commonSettingsFile()), 2);
            }

            EXPECT_EQ (contentOf (userSettingsFile()), userBytes);
            EXPECT_EQ (namesIn (userSettingsFile().getParentDirectory()), juce::StringArray ("Z9M.conf"));
        }
    }
}

// The user's own per-user folders that an earlier version left open to all
// are made his alone at the start, before his file is read from them, even
// by a run that saves nothing.
TEST_F (SettingsFileTest, ThePerUserFoldersAreMadeTheUsersAloneAtTheStart)
{
    const auto maker = SettingsLocation::getUserFolder();
    ASSERT_TRUE (writeOneModelFile (userSettingsFile(), 5));
    ASSERT_TRUE (writeOneModelFile (commonSettingsFile(), 2));
    ASSERT_TRUE (commonSettingsFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    for (auto f : { maker, userSettingsFile().getParentDirectory() })
        ASSERT_EQ (chmod (f.getFullPathName().toRawUTF8(), 0777), 0);

    testing::internal::CaptureStderr();
    host();
    const auto said = juce::String (testing::internal::GetCapturedStderr());

    EXPECT_EQ (modeOf (maker), 0755);
    EXPECT_EQ (modeOf (userSettingsFile().getParentDirectory()), 0755);
    EXPECT_EQ (host().getSlotDaw (1, 1).get(), 5);
    EXPECT_TRUE (said.isEmpty()) << said;
}

//==============================================================================
class MappingFileTest : public z9test::HostFixture {};

TEST_F (MappingFileTest, SavedFileLoadsBackIntoAnIdenticalStore)
{
    // a file of one model has the layout, wrapping and escapes of one of eight
    keepFirstModels (1);
    auto tree = host().getTree();
    setSlotDaw (tree, 0, 1, 8);
    auto edited = host().getStore().getControl (12, 2, 1);
    edited.setProperty (Ids::name, juce::String::fromUTF8 ("Caf\xc3\xa9 <&>"), nullptr);
    auto file = folder / "mine.ostrik";

    ASSERT_TRUE (host().saveMappingFile (file).wasOk());

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.contains ("<!DOCTYPE"));
    EXPECT_TRUE (text.contains ("<store current=\"1\" ver=\"0.32\">"));

    // the edits undone, so that only the load can bring them back
    auto saved = tree.createCopy();
    setSlotDaw (tree, 0, 1, 0);
    edited.setProperty (Ids::name, juce::String(), nullptr);
    ASSERT_FALSE (tree.isEquivalentTo (saved));
    tree.setProperty (Ids::current, 3, nullptr);
    currentSlotIndex = 2;

    ASSERT_TRUE (host().loadMappingFile (file).wasOk());

    auto loaded = host().getTree();
    EXPECT_NE (loaded, tree);
    EXPECT_EQ ((int) loaded["current"], 3);   // the model being edited stays
    loaded.setProperty (Ids::current, 1, nullptr);
    EXPECT_TRUE (loaded.isEquivalentTo (saved));

    EXPECT_TRUE (slotDirty[0] && slotDirty[1] && slotDirty[2]);
    EXPECT_EQ (slotDawIds[1], 8);
    EXPECT_EQ (currentSlotIndex, 2);
}

TEST_F (MappingFileTest, AFileThatIsNotAMappingChangesNothing)
{
    auto writeText = [this] (const char* text) { auto f = folder / "in.ostrik"; f.replaceWithText (text); return f; };

    const std::pair<const char*, std::function<juce::File()>> cases[] = {
        { "missing file", [this] { return folder / "missing.ostrik"; } },
        { "empty file", [&] { return writeText (""); } },
        { "not XML", [&] { return writeText ("just some text"); } },
        { "broken XML", [&] { return writeText ("<store current=\"1\"><model"); } },
        { "another root", [&] { return writeText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"state\"/></PROPERTIES>"); } },
        { "a model alone", [&] { return writeText ("<model id=\"1\" pid=\"2055\"/>"); } },
        { "root STORE", [&] { return writeText ("<STORE current=\"1\"><model id=\"1\" pid=\"2055\"/></STORE>"); } },
        { "root Store", [&] { return writeText ("<Store current=\"1\"><model id=\"1\" pid=\"2055\"/></Store>"); } },
        { "a store without models", [&] { return writeText ("<store/>"); } },
        { "a versioned store without models", [&] { return writeText ("<store ver=\"0.32\"/>"); } },
        { "a store of other nodes", [&] { return writeText ("<store current=\"1\"><slot current=\"2\"/></store>"); } },
        { "a model of no number", [&] { return writeText ("<store><model><slot id=\"0\" current=\"2\"/></model></store>"); } },
        { "models the program does not know",
          [&] { return writeText ("<store><model id=\"9\"/><model id=\"0\"/><model id=\"01\"/><model id=\"1x\"/></store>"); } },
        { "a folder", [this] { auto f = folder / "dir.ostrik"; f.createDirectory(); return f; } },
    };

    keepFirstModels (1);
    auto tree = host().getTree();
    slotDawIds[0] = 4;
    auto before = tree.createCopy();

    for (auto& [what, makeFile] : cases)
    {
        SCOPED_TRACE (what);
        auto result = host().loadMappingFile (makeFile());

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Could not load mapping data");
        EXPECT_EQ (host().getTree(), tree);
        EXPECT_TRUE (tree.isEquivalentTo (before));
        EXPECT_FALSE (slotDirty[0] || slotDirty[1] || slotDirty[2]);
        EXPECT_EQ (slotDawIds[0], 4);
    }
}

TEST_F (MappingFileTest, AFileReplacesWhatItHoldsAndNothingElse)
{
    // Two models: the one being edited (the Z9-M) and the Z9-X, which the
    // file holds in part, with what a hand or another program may add.
    keepFirstModels (2);
    auto tree = host().getTree();

    for (int m = 0; m < 2; ++m)
    {
        setSlotDaw (tree, m, 1, 2);
        setSlotDaw (tree, m, 2, 6);
    }

    slotDawIds[1] = 2;
    slotDawIds[2] = 6;
    tree.getChild (1).getChild (1).getChild (4).getChild (6).setProperty (Ids::key2, 30, nullptr);   // goes with the load
    const auto before = tree.createCopy();

    auto file = folder / "part.ostrik";
    file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
        <store current="2" ver="0.1" extra="x">
          <model id="2" current="1" pid="9999" foo="bar">
            <slot id="1" current="5" daw3="1" foo="x">
              <mode id="5" mode="other" protocol="7" foo="x">
                <ctl id="7" valueType="midi" type="cc" chan="3" msgValue="20" name="From the file"><ctl id="8"/></ctl>
                <ctl id="300" valueType="midi"/>
                <ctl id="08" valueType="midi"/>
                <mode id="6"/>
              </mode>
              <mode id="19"/>
            </slot>
            <slot id="3" current="4"/>
          </model>
          <model id="9"><slot id="0" current="3"/></model>
          <slot id="0" current="2"/>
        </store>)");

    ASSERT_TRUE (host().loadMappingFile (file).wasOk());

    // a new tree; a handle taken before keeps the old one as it was
    auto loaded = host().getTree();
    EXPECT_NE (loaded, tree);
    EXPECT_TRUE (tree.isEquivalentTo (before));

    // the root keeps its own properties, and only the models it knows
    EXPECT_EQ (loaded.getNumProperties(), 2);
    EXPECT_EQ (loaded[Ids::current].toString(), "1");
    EXPECT_EQ (loaded[Ids::ver].toString(), "0.32");
    ASSERT_EQ (loaded.getNumChildren(), 2);

    // the model: what a mapping sets, not what names it, and nothing unknown
    const auto model = loaded.getChild (1);
    EXPECT_EQ (model[Ids::current].toString(), "1");
    EXPECT_EQ ((int) model[Ids::pid], 2056);
    EXPECT_FALSE (model.hasProperty ("foo"));
    ASSERT_EQ (model.getNumChildren(), 3);

    // the slot: its DAW and the one colour flag the file gives
    const auto slot = model.getChild (1);
    EXPECT_EQ (slot[Ids::current].toString(), "5");
    EXPECT_EQ ((int) slot[Ids::daw1], 0);
    EXPECT_EQ ((int) slot[Ids::daw2], 1);
    EXPECT_EQ ((int) slot[Ids::daw3], 1);
    EXPECT_FALSE (slot.hasProperty ("foo"));
    ASSERT_EQ (slot.getNumChildren(), numDaws);

    // the profile keeps its name; the control is the file's, whole
    const auto mode = slot.getChild (4);
    EXPECT_EQ (mode[Ids::mode].toString(), "live");
    EXPECT_EQ ((int) mode[Ids::protocol], 0);
    EXPECT_FALSE (mode.hasProperty ("foo"));
    ASSERT_EQ (mode.getNumChildren(), numControls);

    juce::ValueTree expected (Ids::ctl);
    expected.setProperty (Ids::id, 7, nullptr).setProperty (Ids::valueType, "midi", nullptr).setProperty (Ids::type, "cc", nullptr)
            .setProperty (Ids::chan, 3, nullptr).setProperty (Ids::msgValue, 20, nullptr).setProperty (Ids::name, "From the file", nullptr);
    EXPECT_TRUE (mode.getChild (6).isEquivalentTo (expected)) << mode.getChild (6).toXmlString();

    // everything else as it was
    const auto beforeModel = before.getChild (1);
    EXPECT_TRUE (mode.getChild (7).isEquivalentTo (beforeModel.getChild (1).getChild (4).getChild (7)));

    for (int s = 0; s < numSlots; ++s)
        for (int d = 0; d < numDaws; ++d)
            if (s != 1 || d != 4)
                EXPECT_TRUE (model.getChild (s).getChild (d).isEquivalentTo (beforeModel.getChild (s).getChild (d))) << s << " " << d;

    for (int c = 0; c < numControls; ++c)
        if (c != 6)
            EXPECT_TRUE (mode.getChild (c).isEquivalentTo (beforeModel.getChild (1).getChild (4).getChild (c))) << c;

    // The Z9-M, which the file does not hold, keeps every profile; only the
    // colour flag, which is one for all models, follows the file.
    for (int s = 0; s < numSlots; ++s)
    {
        const auto was = before.getChild (0).getChild (s);
        const auto now = loaded.getChild (0).getChild (s);
        EXPECT_EQ (now[Ids::current], was[Ids::current]);

        for (int d = 0; d < numDaws; ++d)
            EXPECT_TRUE (now.getChild (d).isEquivalentTo (was.getChild (d))) << s << " " << d;
    }

    EXPECT_EQ ((int) loaded.getChild (0).getChild (1)[Ids::daw3], 1);

    // the file's slot DAWs where it gives them; every slot to be sent
    EXPECT_EQ (slotDawIds[0], 0);
    EXPECT_EQ (slotDawIds[1], 5);
    EXPECT_EQ (slotDawIds[2], 6);
    EXPECT_TRUE (slotDirty[0] && slotDirty[1] && slotDirty[2]);
}

TEST_F (MappingFileTest, NodesTheStoreLacksAreAddedInTheOrderOfTheirIds)
{
    // A store that lost models (as an older version's load of a one-model
    // file left it) gets them back from a file that holds them.
    keepFirstModels (1);
    auto load = [this] (const char* text)
    {
        auto file = folder / "add.ostrik";
        file.replaceWithText (text);
        return host().loadMappingFile (file).wasOk();
    };

    ASSERT_TRUE (load (R"(<store><model id="3" current="2"><slot id="2" current="2"><mode id="2"><ctl id="5" name="Five"/></mode></slot></model></store>)"));
    ASSERT_TRUE (load (R"(<store><model id="2"/><model id="3"><slot id="2"><mode id="2"><ctl id="3" name="Three"/></mode></slot></model></store>)"));

    const auto tree = host().getTree();
    ASSERT_EQ (tree.getNumChildren(), 3);
    const int ids[] = { 1, 2, 3 }, pids[] = { 2055, 2056, 2067 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) tree.getChild (i)[Ids::id], ids[i]);
        EXPECT_EQ ((int) tree.getChild (i)[Ids::pid], pids[i]);
    }

    // a node is named as the program names it, then takes what the file gives
    const auto model = tree.getChild (2);
    EXPECT_EQ (model[Ids::current].toString(), "2");
    ASSERT_EQ (model.getNumChildren(), 1);
    const auto slot = model.getChild (0);
    EXPECT_EQ ((int) slot[Ids::id], 2);
    EXPECT_EQ (slot[Ids::current].toString(), "2");
    ASSERT_EQ (slot.getNumChildren(), 1);
    const auto mode = slot.getChild (0);
    EXPECT_EQ (mode[Ids::mode].toString(), "cubase");
    EXPECT_EQ ((int) mode[Ids::protocol], 0);
    ASSERT_EQ (mode.getNumChildren(), 2);
    EXPECT_EQ (mode.getChild (0)[Ids::name].toString(), "Three");
    EXPECT_EQ (mode.getChild (1)[Ids::name].toString(), "Five");

    // found where the program looks for them
    EXPECT_EQ (MappingStore (tree).getControl (5, 3, 3)[Ids::name].toString(), "");   // by position: no third slot
    EXPECT_EQ (tree.getChildWithProperty (Ids::id, 3).getChild (0).getChild (0).getChildWithProperty (Ids::id, 5)[Ids::name].toString(), "Five");
}

TEST_F (MappingFileTest, AFileOfAnotherVersionLeavesAStoreThatTheNextStartKeeps)
{
    // The file's version used to become the store's, and the next start threw
    // a store of another version away, with every model in it.
    keepFirstModels (1);
    host().getStore().getControl (7, 1, 1).setProperty (Ids::name, "Mine", nullptr);
    auto file = folder / "old.ostrik";
    file.replaceWithText (R"(<store ver="0.20"><model id="1"><slot id="1" current="4"/></model></store>)");

    ASSERT_TRUE (host().loadMappingFile (file).wasOk());
    ASSERT_TRUE (host().saveSettings());
    restartProgram();

    EXPECT_EQ (host().getTree()[Ids::ver].toString(), "0.32");
    EXPECT_EQ (host().getStore().getControl (7, 1, 1)[Ids::name].toString(), "Mine");
    EXPECT_EQ (host().getSlotDaw (2, 1).get(), 4);
}

TEST_F (MappingFileTest, TheSlotSettingsComeFromTheModelBeingEditedWhenTheFileHoldsIt)
{
    // each slot's DAW and colour flags are one for all models; a file may
    // hold them differently per model (an older version stored a colour in
    // the model being edited only)
    keepFirstModels (2);
    auto file = folder / "models.ostrik";
    file.replaceWithText (R"(<store>
        <model id="2"><slot id="0" current="6" daw2="1"/></model>
        <model id="1"><slot id="0" current="4" daw3="1"/></model>
        </store>)");

    struct Case { const char* what; int modelBeingEdited, daw, daw2, daw3; };
    const Case cases[] = {
        { "the Z9-M being edited", 1, 4, 0, 1 },
        { "the Z9-X being edited", 2, 6, 1, 0 },
        { "a model that the file lacks: its first", 3, 6, 1, 0 },
    };

    const auto start = host().getTree().createCopy();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetProcessWideState();
        host().data->tree = start.createCopy();
        host().getTree().setProperty (Ids::current, c.modelBeingEdited, nullptr);

        ASSERT_TRUE (host().loadMappingFile (file).wasOk());

        EXPECT_EQ (slotDawIds[0], c.daw);
        EXPECT_EQ (slotColourTable[0][0], 1);
        EXPECT_EQ (slotColourTable[0][1], c.daw2);
        EXPECT_EQ (slotColourTable[0][2], c.daw3);

        // and every model holds the table
        for (int m = 1; m <= 2; ++m)
            for (int s = 0; s < numSlots; ++s)
                for (int col = 0; col < 3; ++col)
                    EXPECT_EQ (StoredNumber::read (host().getStore().getSlot (s + 1, m), col == 0 ? Ids::daw1 : col == 1 ? Ids::daw2 : Ids::daw3),
                               slotColourTable[s][col]) << m << " " << s << " " << col;
    }
}

TEST_F (MappingFileTest, SaveFailures)
{
    keepFirstModels (1);
    auto result = host().saveMappingFile (folder / "no/such/folder/x.ostrik");
    EXPECT_EQ (result.getErrorMessage(), "Failed to write mapping file");

    host().data->tree = juce::ValueTree();
    result = host().saveMappingFile (folder / "x.ostrik");
    EXPECT_EQ (result.getErrorMessage(), "Could not save current mapping to disk");
    EXPECT_FALSE ((folder / "x.ostrik").exists());
}

TEST_F (MappingFileTest, ASaveThatDoesNotFitOrMayNotBeWrittenKeepsTheOldFile)
{
    z9test::ScopedTmpfs disk (folder / "disk", 16 * 1024 * 1024);
    Z9_SKIP_WITHOUT_TMPFS (disk);

    keepFirstModels (1);
    const auto file = folder / "disk/mine.ostrik";
    ASSERT_TRUE (host().saveMappingFile (file).wasOk());
    const auto old = contentOf (file);

    // twice as large: a disk with room for half of it fills in the middle,
    // one with a page too little in the last write
    keepFirstModels (2);
    const auto elsewhere = folder / "elsewhere.ostrik";
    ASSERT_TRUE (host().saveMappingFile (elsewhere).wasOk());
    const auto newSize = elsewhere.getSize();

    const std::pair<const char*, std::function<bool()>> faults[] = {
        { "disk full half-way", [&] { return disk.fillLeaving ((juce::int64) old.getSize()); } },
        { "disk full at the end", [&] { return disk.fillLeaving ((newSize - 1) / 4096 * 4096); } },
        { "disk full", [&] { return disk.fillLeaving (0); } },
        { "read-only", [&] { return disk.setReadOnly (true); } },
    };

    for (auto& [what, makeFault] : faults)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (makeFault());

        EXPECT_EQ (host().saveMappingFile (file).getErrorMessage(), "Failed to write mapping file");
        EXPECT_EQ (contentOf (file), old);

        ASSERT_TRUE (disk.setReadOnly (false));
        (folder / "disk/filler").deleteFile();
        EXPECT_EQ (namesIn (file.getParentDirectory()), juce::StringArray ("mine.ostrik"));
    }

    // the old file still loads; with room again the new one is written
    ASSERT_TRUE (host().loadMappingFile (file).wasOk());
    ASSERT_TRUE (host().saveMappingFile (file).wasOk());
    EXPECT_EQ (contentOf (file), contentOf (elsewhere));
}

TEST_F (MappingFileTest, APrivateFileStaysPrivateAndALinkStaysALink)
{
    keepFirstModels (1);
    const auto real = folder / "real/mine.ostrik";
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (host().saveMappingFile (real).wasOk());
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder / "link.ostrik";
    ASSERT_EQ (::symlink ("real/mine.ostrik", link.getFullPathName().toRawUTF8()), 0);

    host().getStore().getControl (7, 1, 1).setProperty (Ids::name, "Through the link", nullptr);
    ASSERT_TRUE (host().saveMappingFile (link).wasOk());

    struct stat info {};
    ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    EXPECT_EQ (namesIn (folder / "real"), juce::StringArray ("mine.ostrik"));

    host().getStore().getControl (7, 1, 1).setProperty (Ids::name, "Changed", nullptr);
    ASSERT_TRUE (host().loadMappingFile (real).wasOk());
    EXPECT_EQ (host().getStore().getControl (7, 1, 1).getProperty (Ids::name).toString(), "Through the link");
}

TEST_F (MappingFileTest, ALinkOfAnotherUsersInAFolderEveryoneMayWriteInIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of other users are made with lchown, which needs root";

    keepFirstModels (1);
    const auto privateFile = folder / "private/secret";
    ASSERT_TRUE (privateFile.getParentDirectory().createDirectory());
    constexpr uid_t root = 0, other = 4242, third = 4343;

    // a chain of links, each "x.ostrik" in a folder of its own like /tmp
    // (sticky, everyone may write in), the last one to the user's private file
    struct Hop { uid_t folderOwner, linkOwner; };

    const std::tuple<const char*, std::vector<Hop>, bool> cases[] = {
        { "another user's link",                    { { root, other } },                  false },
        { "the user's own link",                    { { root, root } },                   true },
        { "the folder owner's link",                { { third, third } },                 true },
        { "the user's own link to another user's",  { { root, root }, { root, other } },  false },
    };

    for (auto& [what, hops, followed] : cases)
    {
        SCOPED_TRACE (what);
        privateFile.replaceWithText ("private");
        ASSERT_EQ (::chmod (privateFile.getFullPathName().toRawUTF8(), 0600), 0);

        const z9test::TempFolder chain (folder.get());
        std::vector<std::pair<juce::File, juce::File>> links;   // each link and what it points at
        auto next = privateFile;

        for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop)
        {
            const auto shared = chain / juce::String ((int) links.size());
            const auto link = shared.getChildFile ("x.ostrik");
            ASSERT_TRUE (shared.createDirectory());
            ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
            ASSERT_EQ (::chown (shared.getFullPathName().toRawUTF8(), hop->folderOwner, 0), 0);
            ASSERT_EQ (::symlink (next.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ (::lchown (link.getFullPathName().toRawUTF8(), hop->linkOwner, 0), 0);
            links.push_back ({ link, next });
            next = link;
        }

        const auto result = host().saveMappingFile (next);

        for (auto& [link, pointsAt] : links)
        {
            EXPECT_TRUE (link.isSymbolicLink());
            EXPECT_EQ (link.getLinkedTarget(), pointsAt);
            EXPECT_EQ (namesIn (link.getParentDirectory()), juce::StringArray ("x.ostrik"));
        }

        EXPECT_EQ (namesIn (privateFile.getParentDirectory()), juce::StringArray ("secret"));

        if (followed)
        {
            EXPECT_TRUE (result.wasOk());
            EXPECT_TRUE (host().loadMappingFile (privateFile).wasOk());
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), "Failed to write mapping file");
            EXPECT_EQ (privateFile.loadFileAsString(), "private");
        }
    }
}

TEST_F (SettingsFileTest, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    keepFirstModels (1);
    const auto mapping = folder / "mine.ostrik";
    ASSERT_TRUE (commonSettingsFile().getParentDirectory().createDirectory());

    // each save route, killed with SIGKILL while its staged copy is written,
    // then saved again; or another name saved in that folder
    const std::pair<juce::File, std::function<void()>> routes[] = {
        { commonSettingsFile(), [&] { setSlotDaw (host().getTree(), 0, 2, 4); host().saveSettings(); } },
        { mapping, [&] { ASSERT_TRUE (host().saveMappingFile (mapping).wasOk()); } },
        { mapping, [&] { ASSERT_TRUE (host().saveMappingFile (folder / "another.ostrik").wasOk()); } },
    };

    for (auto& [target, save] : routes)
    {
        SCOPED_TRACE (target.getFileName());
        const auto left = z9test::killStagedWriteMidway (target, 2 * 1024 * 1024);
        ASSERT_FALSE (left.isEmpty());
        ASSERT_TRUE (target.getSiblingFile (left[0]).existsAsFile());

        save();
        EXPECT_TRUE (z9test::stagedCopiesOf (target).isEmpty()) << z9test::stagedCopiesOf (target).joinIntoString (" ");
    }

    ASSERT_TRUE (host().loadMappingFile (mapping).wasOk());
    restartProgram();
    EXPECT_EQ (host().getSlotDaw (3, 1).get(), 4);
}

TEST_F (SettingsFileTest, TheStartUpProbeLeavesNothingAndFindsAFullOrReadOnlyFolder)
{
    const auto settings = commonSettingsFile();
    z9test::ScopedTmpfs disk (settings.getParentDirectory(), 64 * 1024);
    Z9_SKIP_WITHOUT_TMPFS (disk);

    EXPECT_TRUE (SettingsStore::canWrite (settings));
    EXPECT_TRUE (namesIn (settings.getParentDirectory()).isEmpty());

    ASSERT_TRUE (disk.fillLeaving (0));
    EXPECT_FALSE (SettingsStore::canWrite (settings));
    EXPECT_EQ (namesIn (settings.getParentDirectory()), juce::StringArray ("filler"));

    ASSERT_TRUE ((settings.getParentDirectory().getChildFile ("filler")).deleteFile());
    ASSERT_TRUE (disk.setReadOnly (true));
    EXPECT_FALSE (SettingsStore::canWrite (settings));
}

//==============================================================================
// Hostile and broken files: each case here was once taken, hung the program,
// crashed it, read a local file into the store or read past a buffer.
namespace
{
    juce::MemoryBlock compress (const juce::MemoryBlock& plain)
    {
        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream zipped (out, 9);
            zipped.write (plain.getData(), plain.getSize());
        }
        return out.getMemoryBlock();
    }

    /** A settings file in the compressed format whose property list is `list`. */
    juce::MemoryBlock settingsFileWithList (const juce::MemoryBlock& list)
    {
        juce::MemoryBlock bytes ("CPRP", 4);
        const auto compressed = compress (list);
        bytes.append (compressed.getData(), compressed.getSize());
        return bytes;
    }

    juce::MemoryBlock propertyList (const juce::StringArray& keysAndValues)
    {
        juce::MemoryOutputStream out;
        out.writeInt (keysAndValues.size() / 2);
        for (auto& s : keysAndValues)
            out.writeString (s);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock rawPropertyList (const void* bytes, size_t size)
    {
        return juce::MemoryBlock (bytes, size);
    }
}

// Every start that refuses its settings file builds the whole default store,
// as it must: each case is a test of its own, with one start.
namespace
{
    struct UnusableSettingsCase
    {
        const char* name;
        std::function<void()> prepare;   // leaves the file at the common place
    };

    struct HostileSettingsCase
    {
        const char* name;
        std::function<juce::MemoryBlock()> makeBytes;
    };

    juce::File commonFile()   { return SettingsLocation::getCommonFile(); }

    void writeCommonBytes (const juce::MemoryBlock& bytes)
    {
        commonFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (commonFile().replaceWithData (bytes.getData(), bytes.getSize()));
    }

    class UnusableSettingsTest : public SettingsFileTest, public ::testing::WithParamInterface<UnusableSettingsCase> {};
    class HostileSettingsTest : public SettingsFileTest, public ::testing::WithParamInterface<HostileSettingsCase> {};

    /** A good file (one model, a DAW in a slot) cut to that fraction of its size. */
    std::function<void()> cutGoodFile (double fraction)
    {
        return [fraction]
        {
            const auto bytes = UnusableSettingsTest::goodFileOfOneModel();
            juce::StringPairArray whole;
            ASSERT_TRUE (SettingsStore::readBytes (bytes.getData(), bytes.getSize(), whole).wasOk());   // only the cut is bad
            writeCommonBytes (juce::MemoryBlock (bytes.getData(), (size_t) ((double) bytes.getSize() * fraction)));
        };
    }

    const UnusableSettingsCase unusableSettingsCases[] = {
        { "NotAPropertiesFile", [] { writeCommonBytes (juce::MemoryBlock ("hello, not settings", 19)); } },
        { "RandomBytes", [] { juce::Random random (42);
                              juce::MemoryBlock bytes (8192);
                              random.fillBitsRandomly (bytes.getData(), bytes.getSize());
                              writeCommonBytes (bytes); } },
        { "CutToATenth", cutGoodFile (0.1) },
        { "CutInHalf", cutGoodFile (0.5) },
        { "CutInItsLastHundredth", cutGoodFile (0.99) },
        // Opening it waited for a writer: every start blocked with no window.
        { "AFifo", [] { commonFile().getParentDirectory().createDirectory();
                        ASSERT_EQ (mkfifo (commonFile().getFullPathName().toRawUTF8(), 0666), 0); } },
        { "StateIsNotXml", [] { SettingsFileTest::writeCommonSettings ([] (auto& p) { p.setValue ("state", "store ver 0.32, but not as XML"); }); } },
        { "StateOfAnotherVersion", [] { SettingsFileTest::writeCommonSettings ([] (auto& p) {
              p.setValue ("state", "<store current=\"1\" ver=\"0.31\"><model id=\"1\" current=\"0\" pid=\"2055\">"
                                   "<slot id=\"0\" current=\"4\"/></model></store>"); }); } },
        { "StateWithoutAVersion", [] { SettingsFileTest::writeCommonSettings ([] (auto& p) { p.setValue ("state", "<store/>"); }); } },
        { "StateThatIsNotAStore", [] { SettingsFileTest::writeCommonSettings ([] (auto& p) {
              p.setValue ("state", "<model id=\"1\" ver=\"0.32\"/>"); }); } },
        { "NoState", [] { SettingsFileTest::writeCommonSettings ([] (auto& p) { p.setValue ("other", 1); }); } },
    };

    juce::MemoryBlock stateFile (const juce::String& text)   { return settingsFileWithList (propertyList ({ "state", text })); }

    juce::MemoryBlock storeList()   { return propertyList ({ "state", "<store ver=\"0.32\"/>" }); }

    const HostileSettingsCase hostileSettingsCases[] = {
        { "StateHangsTheFrameworksParser", [] { return stateFile ("<store><?x?>y</store>"); } },
        // 30000 levels in 176 bytes compressed; made at once, as 30000 appends
        // would copy the growing text each time
        { "StateNested30000Deep", [] { return stateFile (juce::String::repeatedString ("<a>", 30000)); } },
        { "StateWithADtd", [] { return stateFile ("<!DOCTYPE store SYSTEM \"x\"><store ver=\"0.32\"/>"); } },
        { "StateWithInvalidUtf8", [] { return settingsFileWithList (rawPropertyList ("\x01\x00\x00\x00state\0<0>\xff\0", 15)); } },
        { "KeyWithInvalidUtf8", [] { const char invalidKey[] = "\x01\x00\x00\x00st\xff" "\0<store/>";
                                     return settingsFileWithList (rawPropertyList (invalidKey, sizeof (invalidKey) - 1)); } },
        { "CountHigherThanTheProperties", [] { const char countTooHigh[] = "\x02\x00\x00\x00state\0<store/>";
                                               return settingsFileWithList (rawPropertyList (countTooHigh, sizeof (countTooHigh) - 1)); } },
        { "UncompressedFormat", [] { juce::MemoryBlock bytes ("PROP", 4);
                                     bytes.append (storeList().getData(), storeList().getSize());
                                     return bytes; } },
        { "BytesAfterTheCompressedStream", [] { auto bytes = settingsFileWithList (storeList());
                                                bytes.append ("xx", 2);
                                                return bytes; } },
    };
}

TEST_P (UnusableSettingsTest, GivesTheDefaultStore)
{
    GetParam().prepare();
    expectDefaultStoreAndNoDirtySlot();
}

INSTANTIATE_TEST_SUITE_P (SettingsFiles, UnusableSettingsTest, ::testing::ValuesIn (unusableSettingsCases),
                          [] (const ::testing::TestParamInfo<UnusableSettingsCase>& info) { return std::string (info.param.name); });

TEST_P (HostileSettingsTest, GivesTheDefaultStoreAndStaysOnDisk)
{
    const auto bytes = GetParam().makeBytes();
    writeCommonBytes (bytes);

    expectDefaultStoreAndNoDirtySlot();
    restartProgram();

    // not rewritten at start, nor when the program ends without a save
    EXPECT_EQ (commonFileBytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P (SettingsFiles, HostileSettingsTest, ::testing::ValuesIn (hostileSettingsCases),
                          [] (const ::testing::TestParamInfo<HostileSettingsCase>& info) { return std::string (info.param.name); });

TEST_F (SettingsFileTest, TheFrameworksXmlFormatIsRefused)
{
    auto options = SettingsLocation::getOptions();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    commonSettingsFile().getParentDirectory().createDirectory();
    {
        juce::PropertiesFile props (commonSettingsFile(), options);
        props.setValue ("state", "<store current=\"1\" ver=\"0.32\"/>");
        ASSERT_TRUE (props.save());
    }

    // the same file with one byte that is not UTF-8, which the framework reads past
    auto text = commonSettingsFile().loadFileAsString();
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    bytes.append ("\xff", 1);
    commonSettingsFile().replaceWithData (bytes.getData(), bytes.getSize());

    expectDefaultStoreAndNoDirtySlot();
}

TEST_F (SettingsFileTest, ASmallFileCannotExpandWithoutBound)
{
    // a few hundred kilobytes of zeros' stream, expanding past the limit
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);
    {
        juce::GZIPCompressorOutputStream zipped (out, 1);   // the fastest level compresses runs as well
        const juce::uint8 header[] = { 1, 0, 0, 0, 's', 0 };
        zipped.write (header, sizeof (header));
        juce::MemoryBlock ones (1 << 20);
        ones.fillWith ('a');

        for (juce::int64 written = 0; written <= SettingsStore::maxExpandedBytes; written += (juce::int64) ones.getSize())
            zipped.write (ones.getData(), ones.getSize());
    }

    ASSERT_LT (out.getDataSize(), 1024u * 1024u);
    juce::StringPairArray read;
    auto result = SettingsStore::readBytes (out.getData(), out.getDataSize(), read);
    EXPECT_TRUE (result.getErrorMessage().contains ("expand")) << result.getErrorMessage();
    EXPECT_EQ (read.size(), 0);
}

TEST_F (SettingsFileTest, TheWrittenFileIsOneTheFrameworkReadsWithTheSameContent)
{
    keepFirstModels (1);   // the format and escapes of one model are those of eight
    host().getStore().getControl (4, 1, 1).setProperty (Ids::name, juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), nullptr);
    host().saveSettings();

    juce::PropertiesFile framework (commonSettingsFile(), SettingsLocation::getOptions());
    ASSERT_TRUE (framework.isValidFile());
    EXPECT_EQ (framework.getValue ("state"),
               host().getTree().createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));

    // the expanded bytes are the ones the framework itself writes
    auto ours = commonFileBytes();
    auto theirsFile = folder / "theirs.conf";
    {
        juce::PropertiesFile theirs (theirsFile, SettingsLocation::getOptions());
        theirs.getAllProperties() = framework.getAllProperties();
        ASSERT_TRUE (theirs.save());
    }

    auto expand = [] (const juce::MemoryBlock& file)
    {
        juce::MemoryInputStream in (file, false);
        in.setPosition (4);
        juce::GZIPDecompressorInputStream unzipped (in);
        juce::MemoryBlock out;
        unzipped.readIntoMemoryBlock (out);
        return out;
    };

    juce::MemoryBlock theirsBytes;
    theirsFile.loadFileAsData (theirsBytes);
    EXPECT_EQ (expand (ours), expand (theirsBytes));
    EXPECT_EQ (ours.getSize() > 4 ? std::memcmp (ours.getData(), "CPRP", 4) : 1, 0);
}

TEST_F (MappingFileTest, HostileFilesAreRefusedAndChangeNothing)
{
    auto write = [this] (const juce::MemoryBlock& bytes) { auto f = folder / "in.ostrik"; f.replaceWithData (bytes.getData(), bytes.getSize()); return f; };
    auto text = [&] (const char* t) { return write (juce::MemoryBlock (t, std::strlen (t))); };

    // a real file (the default store's first model), cut in half
    keepFirstModels (1);
    auto full = folder / "full.ostrik";
    ASSERT_TRUE (host().saveMappingFile (full).wasOk());
    juce::MemoryBlock fullBytes;
    full.loadFileAsData (fullBytes);

    auto secret = folder / "secret.txt";
    secret.replaceWithText ("SECRET");
    auto dtd = "<!DOCTYPE store [<!ENTITY % p SYSTEM \"" + secret.getFullPathName() + "\"> %p;]><store ver=\"0.32\"/>";

    // made at once: 30000 appends would copy the growing block each time
    const auto deepText = juce::String::repeatedString ("<a>", 30000);
    const juce::MemoryBlock deep (deepText.toRawUTF8(), deepText.getNumBytesAsUTF8());

    const std::pair<const char*, std::function<juce::File()>> cases[] = {
        { "half of a real file", [&] { return write (juce::MemoryBlock (fullBytes.getData(), fullBytes.getSize() / 2)); } },
        { "cut inside a close tag", [&] { return text ("<store current=\"1\"><model id=\"1\"></mo"); } },
        { "cut in the root's start tag", [&] { return text ("<store"); } },
        { "cut in an attribute", [&] { return text ("<store ver=\""); } },
        { "processing instruction (hung the parser)", [&] { return text ("<store><?x?>y</store>"); } },
        { "30000 levels deep (overflowed the stack)", [&] { return write (deep); } },
        { "external DTD", [&] { return text ("<!DOCTYPE store SYSTEM \"x\"><store ver=\"0.32\"/>"); } },
        { "entity reading a local file", [&] { return text (dtd.toRawUTF8()); } },
        { "invalid UTF-8 (read past the buffer)", [&] { return write (juce::MemoryBlock ("<0>\xff", 4)); } },
        { "a FIFO (the window hung waiting for a writer)", [&] { auto f = folder / "fifo.ostrik";
                                                                 mkfifo (f.getFullPathName().toRawUTF8(), 0666);
                                                                 return f; } },
    };

    auto tree = host().getTree();
    auto before = tree.createCopy();

    for (auto& [what, makeFile] : cases)
    {
        SCOPED_TRACE (what);
        auto result = host().loadMappingFile (makeFile());

        EXPECT_EQ (result.getErrorMessage(), "Could not load mapping data");
        EXPECT_EQ (host().getTree(), tree);
        EXPECT_TRUE (tree.isEquivalentTo (before));
        EXPECT_FALSE (slotDirty[0] || slotDirty[1] || slotDirty[2]);
    }
}

TEST_F (MappingFileTest, ExtremeNumbersLoadCompileAndSendWithoutOverflow)
{
    // Each number went into signed arithmetic unchecked; under the sanitizers
    // this test fails on any overflow. The numbers sit in a store of one
    // model, and the whole table makes one round trip; only the root's
    // current model goes on its own, since it hides the model's current slot
    // from every lookup through the root.
    using Change = std::function<void (juce::ValueTree)>;

    auto ctlOf = [] (juce::ValueTree tree, int model, int slot, int control)
    {
        return MappingStore (tree).getControl (control, slot, model);
    };

    const Change inTheModel[] = {
        // hotkey modifier
        [&] (auto t) { setSlotDaw (t, 0, 0, 2);
              ctlOf (t, 1, 1, 3).setProperty (Ids::valueType, "hotkey", nullptr).setProperty (Ids::shift, "2000000000", nullptr); },
        // MIDI channel
        [&] (auto t) { ctlOf (t, 1, 1, 6).setProperty (Ids::valueType, "midi", nullptr).setProperty (Ids::type, "cc", nullptr)
                                         .setProperty (Ids::chan, "-2147483648", nullptr); },
        // model's current slot
        [&] (auto t) { t.getChild (0).setProperty (Ids::current, "2147483647", nullptr); },
        // slot's DAW
        [&] (auto t) { t.getChild (0).getChild (1).setProperty (Ids::current, "-2147483648", nullptr); },
        // locked to a control
        [&] (auto t) { ctlOf (t, 1, 1, 4).setProperty (Ids::lockBy, "-2147483648", nullptr); },
        // numbers beyond int
        [&] (auto t) { ctlOf (t, 1, 1, 5).setProperty (Ids::valueType, "midi", nullptr).setProperty (Ids::chan, "99999999999999999999", nullptr)
                                         .setProperty (Ids::msgValue, "-99999999999999999999", nullptr); },
    };

    const Change atTheRoot = [] (auto t) { t.setProperty (Ids::current, "-2147483648", nullptr); };

    // The default store's first model; the settings file keeps it, so that
    // the second start loads it instead of building the whole default again.
    keepFirstModels (1);
    host().saveSettings();
    const auto defaults = host().getTree().createCopy();

    auto roundTrip = [&] (const std::function<void (juce::ValueTree)>& change)
    {
        auto tree = defaults.createCopy();

        change (tree);
        auto file = folder / "numbers.ostrik";
        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        ASSERT_TRUE (tree.createXml()->writeTo (file, format));

        ASSERT_TRUE (host().loadMappingFile (file).wasOk());
        host().getTree().setProperty (Ids::current, tree[Ids::current], nullptr);

        for (int product = 1; product <= numProducts; ++product)
        {
            for (auto& d : slotDirty) d = true;
            compileDeviceImage (product);

            for (int slot = 1; slot <= numSlots; ++slot)
                for (int chunk = 1; chunk <= numImageChunks; ++chunk)
                    EXPECT_EQ (makeSlotImageChunk (productList()[product - 1], slot, chunk).getRawDataSize(), imageChunkMessageSize);
        }

        for (int slot = 1; slot <= numSlots; ++slot)
            for (int chunk = 1; chunk <= numLabelChunks; ++chunk)
                EXPECT_EQ (makeLabelChunk (slot, chunk).getRawDataSize(), labelChunkMessageSize);

        host().getCurrentSlotIndex();
        host().getSlotDaw (1);
        host().setCurrentSlot (0);
        host().collectFunctionNames();
        host().getStore().getControlOfCurrentSlot (1);
        host().getStore().getCurrentDaw();
    };

    {
        SCOPED_TRACE ("numbers in the model");
        roundTrip ([&] (juce::ValueTree t) { for (auto& c : inTheModel) c (t); });
    }

    // what the extreme numbers compile to: every byte of the wire image is 7-bit
    for (auto& slot : wireImages[0])
        for (auto byte : slot)
            EXPECT_LT (byte, 0x80);

    restartProgram();
    SCOPED_TRACE ("the root's current model");
    roundTrip (atTheRoot);
}

TEST (StoredNumber, ReadsTextAsTheFrameworkDoesButSaturates)
{
    const std::pair<const char*, int> cases[] = {
        { "0", 0 }, { "42", 42 }, { "-7", -7 }, { "  12abc", 12 }, { "abc", 0 }, { "-", 0 }, { "+5", 0 }, { "", 0 },
        { "2147483647", 2147483647 }, { "2147483648", 2147483647 }, { "99999999999999999999", 2147483647 },
        { "-2147483648", std::numeric_limits<int>::min() }, { "-2147483649", std::numeric_limits<int>::min() },
    };

    for (auto& [text, value] : cases)
        EXPECT_EQ (StoredNumber::fromText (text), value) << text;

    EXPECT_EQ (StoredNumber::fromVar (juce::var (1e300)), 2147483647);
    EXPECT_EQ (StoredNumber::fromVar (juce::var (-((juce::int64) 1 << 40))), std::numeric_limits<int>::min());
    EXPECT_EQ (StoredNumber::fromVar (juce::var (std::nan (""))), 0);
    EXPECT_EQ (StoredNumber::fromVar (juce::var (true)), 1);

    juce::ValueTree node ("n");
    node.setProperty ("a", "TRUE", nullptr).setProperty ("b", "0", nullptr).setProperty ("c", "-2147483648", nullptr)
        .setProperty ("d", true, nullptr).setProperty ("e", " yes ", nullptr);
    EXPECT_TRUE (StoredNumber::readFlag (node, "a"));
    EXPECT_FALSE (StoredNumber::readFlag (node, "b"));
    EXPECT_TRUE (StoredNumber::readFlag (node, "c"));
    EXPECT_TRUE (StoredNumber::readFlag (node, "d"));
    EXPECT_TRUE (StoredNumber::readFlag (node, "e"));
    EXPECT_FALSE (StoredNumber::readFlag (node, "missing"));
    EXPECT_EQ (StoredNumber::read (node, "missing", 5), 5);
}
