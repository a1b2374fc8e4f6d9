/*
 * Checks what StagedFileWriter's calls leave on disk: contents, modes, owners, links and folder
 * listings. Every test works in a fresh temporary folder from the fixture. bytesOf gives each
 * write its own recognisable pattern, and modeOf and isLink inspect names with lstat so that links
 * are seen as themselves. writeAsUser forks a child that drops to another uid, runs a write and a
 * staged copy, and reports both results through a pipe. ScopedTmpfs supplies a tiny filesystem for
 * the full-disk and read-only cases. Tests that need another user or a tmpfs skip themselves when
 * they cannot get one.
 */
#include "core/base/StagedFileWriter.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/BoundedWait.h"
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace NsZ9m;
using z9test::contentOf;
using z9test::namesIn;

namespace
{
    // Byte i is seed plus i mod 7, so bytesOf (9, 'a') is "abcdefgab". Different seeds give
    // different contents, so a test can tell which write reached a file.
    juce::MemoryBlock bytesOf (size_t size, char seed)
    {
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            static_cast<char*> (block.getData())[i] = (char) (seed + (char) (i % 7));

        return block;
    }

    /** The permission bits, of a link itself when it is one. */
    mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        // Keeps setuid, setgid and sticky bits as well as the permissions. A failed lstat yields
        // 07777, which matches no mode these tests expect, so a missing name fails the comparison.
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 07777;
    }

    bool isLink (const juce::File& file)
    {
        struct stat info {};
        // lstat, not stat, so a link is reported as a link even when it dangles or loops.
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    bool makeLink (const juce::File& at, const juce::String& pointingTo)
    {
        // The text is stored verbatim, so a relative target is resolved against the link's own
        // folder when followed, not against the current directory.
        return ::symlink (pointingTo.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
    }

    // umask is process-wide, so the destructor puts the earlier mask back for the tests that
    // follow.
    struct ScopedUmask
    {
        explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
        ~ScopedUmask()   { ::umask (previous); }

        mode_t previous;
    };

    /** Writes the bytes to target, then creates a staged copy of it (removed
        again), in a child process that runs as the user uid, with the group
        of that number and no other groups. Returns the two results, one a
        line: "ok" or the failure's message; or why there are none. */
    juce::String writeAsUser (uid_t uid, const juce::File& target, const juce::MemoryBlock& bytes,
                              StagedFileWriter::Options options = {})
    {
        // Carries the child's report back to the parent; O_CLOEXEC keeps both ends out of anything
        // the writer might exec.
        int pipe[2];

        if (::pipe2 (pipe, O_CLOEXEC) != 0)
            return "no pipe";

        const auto pid = ::fork();

        if (pid == 0)
        {
            // Reported as is when dropping privileges fails, so the caller sees that nothing was
            // attempted.
            std::string said = "cannot become the user";

            // The order matters: groups and gid can only be changed while still root, and
            // setresuid to a non-root uid gives that up. The gid is the uid's own number.
            if (::setgroups (0, nullptr) == 0 && ::setresgid (uid, uid, uid) == 0 && ::setresuid (uid, uid, uid) == 0)
            {
                const auto describe = [] (const juce::Result& r) { return r.wasOk() ? juce::String ("ok") : r.getErrorMessage(); };
                const auto written = StagedFileWriter::write (target, bytes, options);
                juce::File copy;
                // Runs after the write, so it stages a copy of whatever the write left at target,
                // or is refused for the same reason.
                const auto created = StagedFileWriter::createStagedCopy (target, copy, nullptr, options);

                // Only a created copy is unlinked, so a folder listing taken afterwards shows just
                // the names the test expects.
                if (created.wasOk())
                    ::unlink (copy.getFullPathName().toRawUTF8());

                // Two lines, the write's result then the copy's, e.g. "ok\nok".
                said = (describe (written) + "\n" + describe (created)).toStdString();
            }

            // what it says is short: it fits into the pipe before anyone reads
            (void) ::write (pipe[1], said.data(), said.size());
            ::_exit (0);
        }

        ::close (pipe[1]);
        int status = 0;
        // Polls waitpid without blocking under a bounded wait, so a child stuck in the writer
        // cannot hang the whole test run.
        const auto ended = pid > 0 && z9test::waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; });

        // A child that did not end is killed and then reaped, so no zombie is left behind.
        if (pid > 0 && ! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }

        std::string said;
        char buffer[4096];

        // Reads to end of file. Both write ends are closed by now, the parent's above and the
        // child's by its exit or kill, so read returns 0 after the last byte.
        for (ssize_t n; (n = ::read (pipe[0], buffer, sizeof (buffer))) > 0;)
            said.append (buffer, (size_t) n);

        ::close (pipe[0]);
        // The pipe is drained even on a timeout, but then the fixed message replaces whatever the
        // child managed to say.
        return ended ? juce::String::fromUTF8 (said.c_str()) : juce::String ("the child process did not end");
    }

    /** Lets every user reach folder's content: it and the folders above it
        up to this test process's own temporary folder get search permission
        for others. Returns false when a folder above those does not let
        them through. */
    bool letOthersReach (const juce::File& folder)
    {
        const auto processFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);

        // Walks up to the filesystem root, where getParentDirectory returns the same File and the
        // loop stops.
        for (auto f = folder; f.getParentDirectory() != f; f = f.getParentDirectory())
        {
            struct stat info {};

            if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
                return false;

            // Only the process's temporary folder and folders under it are changed, gaining
            // others' search bit beside their existing bits. A folder above that without the bit
            // makes the whole setup impossible.
            if (f == processFolder || f.isAChildOf (processFolder))
                ::chmod (f.getFullPathName().toRawUTF8(), (info.st_mode & 07777) | S_IXOTH);
            else if ((info.st_mode & S_IXOTH) == 0)
                return false;
        }

        return true;
    }

    // Each test gets its own TempFolder; folder / "x" names a child of it.
    class StagedFileWriterTest : public ::testing::Test
    {
    protected:
        z9test::TempFolder folder;
    };
}

TEST_F (StagedFileWriterTest, AWriteLeavesTheTargetAloneInItsFolderWithTheUsualMode)
{
    // new files get 0644 less the umask, never more (a umask of 0 gives no
    // world-writable file)
    const std::pair<mode_t, mode_t> masks[] = { { 022, 0644 }, { 077, 0600 }, { 027, 0640 }, { 0, 0644 } };

    // The expected mode is 0644 less the umask: 077 gives 0600 and 027 gives 0640. A umask of 0
    // still gives 0644, not 0666.
    for (auto [mask, expected] : masks)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) mask).toStdString());
        // The mask is printed in decimal, so 022, 077, 027 and 0 name the files new-18, new-63,
        // new-23 and new-0, the names listed at the end.
        const auto target = folder / ("new-" + juce::String ((int) mask) + ".ostrik");
        ScopedUmask scoped (mask);

        ASSERT_TRUE (StagedFileWriter::write (target, bytesOf (1000, 'a')).wasOk());
        EXPECT_EQ (contentOf (target), bytesOf (1000, 'a'));
        EXPECT_EQ (modeOf (target), expected);
    }

    // replacing: by nothing, then by more than a read-back chunk
    const auto target = folder / "new-0.ostrik";
    // A null pointer with zero length replaces the content with an empty file.
    ASSERT_TRUE (StagedFileWriter::write (target, nullptr, 0).wasOk());
    EXPECT_EQ (target.getSize(), 0);
    // 3 MiB plus 5 bytes, so the content cannot fit in a single read-back chunk.
    const auto large = bytesOf (3 * 1024 * 1024 + 5, 'k');
    ASSERT_TRUE (StagedFileWriter::write (target, large).wasOk());
    EXPECT_EQ (contentOf (target), large);

    // Exactly the four targets, so no staged copy survives any of the writes.
    EXPECT_EQ (namesIn (folder.get()).joinIntoString (" "), "new-0.ostrik new-18.ostrik new-23.ostrik new-63.ostrik");
}

TEST_F (StagedFileWriterTest, AnExistingFileKeepsItsMode)
{
    // 0604 and the exec bit of 0755 are not what a new file would get, so they show the old mode
    // was carried over.
    for (mode_t mode : { 0600, 0640, 0604, 0755 })
    {
        SCOPED_TRACE (mode);
        const auto target = folder / "kept.ostrik";
        // Each round starts from a fresh plain file, and chmod then sets the mode under test.
        target.replaceWithText ("old");
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);

        ASSERT_TRUE (StagedFileWriter::write (target, bytesOf (100, 'm')).wasOk());
        EXPECT_EQ (modeOf (target), mode);
        EXPECT_EQ (contentOf (target), bytesOf (100, 'm'));
    }
}

TEST_F (StagedFileWriterTest, ALinkIsWrittenThroughAndStaysALink)
{
    const auto real = folder / "real";
    const auto links = folder / "links";
    ASSERT_TRUE (real.createDirectory() && links.createDirectory());
    const auto file = real.getChildFile ("mapping.ostrik");
    file.replaceWithText ("old");
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);

    // a folder reached through a link: ".." from it is the real folder's parent
    const auto deep = real.getChildFile ("deep");
    ASSERT_TRUE (deep.getChildFile ("inner").createDirectory());
    // alias points at real/deep/inner, so anything reached through alias lives physically in that
    // folder.
    ASSERT_TRUE (makeLink (folder / "alias", deep.getChildFile ("inner").getFullPathName()));

    ASSERT_TRUE (makeLink (links.getChildFile ("relative"), "../real/mapping.ostrik"));
    ASSERT_TRUE (makeLink (links.getChildFile ("absolute"), file.getFullPathName()));
    // Two hops, chain to relative to the file, and the whole chain must survive the write.
    ASSERT_TRUE (makeLink (links.getChildFile ("chain"), "relative"));
    // Points at a name that does not exist yet; the write creates real/new.ostrik.
    ASSERT_TRUE (makeLink (links.getChildFile ("dangling"), "../real/new.ostrik"));
    // Resolved from real/deep/inner, "../mapping.ostrik" means deep/mapping.ostrik, not a file
    // beside alias as a textual ".." would suggest.
    ASSERT_TRUE (makeLink (folder / "alias/up", "../mapping.ostrik"));

    const std::pair<juce::File, juce::File> cases[] = {
        { links.getChildFile ("relative"), file },
        { links.getChildFile ("absolute"), file },
        { links.getChildFile ("chain"), file },
        { links.getChildFile ("dangling"), real.getChildFile ("new.ostrik") },
        { folder / "alias/up", deep.getChildFile ("mapping.ostrik") },
    };

    char seed = 'A';

    for (auto& [link, written] : cases)
    {
        SCOPED_TRACE (link.getFullPathName());
        const auto bytes = bytesOf (5000, seed++);
        // Where the link points, taken before the write, to show afterwards that the link still
        // points there.
        const auto linkText = link.getLinkedTarget().getFullPathName();

        ASSERT_TRUE (StagedFileWriter::write (link, bytes).wasOk());
        EXPECT_TRUE (isLink (link));
        EXPECT_EQ (link.getLinkedTarget().getFullPathName(), linkText);
        EXPECT_EQ (contentOf (written), bytes);
    }

    // Three writes went through links to this file, and its 0600 outlived all of them.
    EXPECT_EQ (modeOf (file), 0600u);
    EXPECT_EQ (namesIn (links).joinIntoString (" "), "absolute chain dangling relative");
    // new.ostrik appears only through the dangling link, and deep gains mapping.ostrik through
    // alias/up. No staged names remain in either folder.
    EXPECT_EQ (namesIn (real).joinIntoString (" "), "deep mapping.ostrik new.ostrik");
    EXPECT_EQ (namesIn (deep).joinIntoString (" "), "inner mapping.ostrik");
}

TEST_F (StagedFileWriterTest, ReplacingTheLinkAtTheNameLeavesWhatItPointedAtAsItWas)
{
    const auto here = folder / "here", elsewhere = folder / "elsewhere";
    ASSERT_TRUE (here.createDirectory() && elsewhere.createDirectory());
    const auto old = elsewhere.getChildFile ("old.conf");
    old.replaceWithText ("old");
    ASSERT_EQ (::chmod (old.getFullPathName().toRawUTF8(), 0600), 0);

    StagedFileWriter::Options replace;
    replace.replaceLinkAtName = true;
    const auto name = here.getChildFile ("settings.conf");

    // the link at the name points at a file, at nothing, or at a folder
    for (auto pointsAt : { old, elsewhere.getChildFile ("missing.conf"), elsewhere })
    {
        SCOPED_TRACE (pointsAt.getFullPathName());
        // Removes the plain file the previous round's write left at the name, so a fresh link can
        // be made.
        name.deleteFile();
        ASSERT_TRUE (makeLink (name, pointsAt.getFullPathName()));

        // a staged copy, such as the settings' start-up probe, is made beside the name
        juce::File copy;
        // With replaceLinkAtName the copy is staged beside the name itself, not beside whatever
        // the link points at.
        ASSERT_TRUE (StagedFileWriter::createStagedCopy (name, copy, nullptr, replace).wasOk());
        EXPECT_EQ (copy.getParentDirectory(), here);
        ASSERT_TRUE (copy.deleteFile());

        ASSERT_TRUE (StagedFileWriter::write (name, bytesOf (100, 's'), replace).wasOk());
        // The link itself is replaced by a plain file. The old file, the missing name and the
        // folder it pointed at are all untouched, as the checks below confirm.
        EXPECT_FALSE (isLink (name));
        EXPECT_EQ (contentOf (name), bytesOf (100, 's'));
        EXPECT_EQ (namesIn (here), juce::StringArray ("settings.conf"));
        EXPECT_EQ (old.loadFileAsString(), "old");
        EXPECT_EQ (modeOf (old), 0600u);
        EXPECT_EQ (namesIn (elsewhere), juce::StringArray ("old.conf"));
    }
}

TEST_F (StagedFileWriterTest, AFileNotWritableByOthersIsSoWhateverTheUmask)
{
    StagedFileWriter::Options options;
    options.notWritableByOthers = true;

    // the mode of the file that was there (none: a new file), the umask, the mode written
    const std::tuple<int, mode_t, mode_t> cases[] = {
        { -1,   0,    0644 },
        { -1,   077,  0644 },
        { 0666, 0,    0644 },
        { 0600, 0,    0600 },
        { 0775, 077,  0755 },
    };

    for (auto [before, mask, written] : cases)
    {
        // %o prints the modes in octal, as they appear in the case table.
        SCOPED_TRACE (juce::String::formatted ("file %o (-1: none), umask %o", before, (unsigned) mask).toStdString());
        const auto target = folder / "settings.conf";
        // Cleared each round, so the -1 cases really start with no file.
        target.deleteFile();

        if (before >= 0)
        {
            target.replaceWithText ("old");
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), (mode_t) before), 0);
        }

        const ScopedUmask scoped (mask);
        ASSERT_TRUE (StagedFileWriter::write (target, bytesOf (10, 'p'), options).wasOk());
        EXPECT_EQ (modeOf (target), written);
        EXPECT_EQ (contentOf (target), bytesOf (10, 'p'));
    }
}

TEST_F (StagedFileWriterTest, AFolderOrALinkLoopIsRefusedAndLeftAsItWas)
{
    const auto aFolder = folder / "folder.ostrik";
    ASSERT_TRUE (aFolder.createDirectory());
    ASSERT_TRUE (makeLink (folder / "to-folder.ostrik", aFolder.getFullPathName()));
    ASSERT_TRUE (makeLink (folder / "loop.ostrik", "loop.ostrik"));
    const auto before = namesIn (folder.get());

    // A folder, a link to a folder, a link to itself, a name in a missing folder and an empty
    // child name must each fail without touching anything.
    for (auto target : { aFolder, folder / "to-folder.ostrik", folder / "loop.ostrik",
                         folder / "no/such/folder.ostrik", folder / "" })
    {
        SCOPED_TRACE (target.getFullPathName());
        const auto result = StagedFileWriter::write (target, bytesOf (10, 'r'));
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not write ")) << result.getErrorMessage();
    }

    // The listing is unchanged, so a refused write leaves no staged copy or other name behind.
    EXPECT_EQ (namesIn (folder.get()), before);
    EXPECT_TRUE (aFolder.isDirectory() && namesIn (aFolder).isEmpty());

    if (::geteuid() != 0)   // root may write any file
    {
        const auto readOnly = folder / "read-only.ostrik";
        readOnly.replaceWithText ("keep");
        ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);
        // A 0444 file the user may not write is refused with this wording and keeps its old
        // content.
        EXPECT_TRUE (StagedFileWriter::write (readOnly, bytesOf (10, 'r')).getErrorMessage().endsWith ("it is read-only"));
        EXPECT_EQ (readOnly.loadFileAsString(), "keep");
    }
}

TEST_F (StagedFileWriterTest, AUserFollowsOnlyHisOwnAndTheFolderOwnersLinksInAFolderEveryoneMayWriteIn)
{
    // as a user without root, in a folder like /tmp: root's, sticky, and
    // everyone may write in it; the link points at the user's private file
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as another user needs root";

    // The child process runs as another user and must be able to reach the test folder through
    // every folder above it.
    ASSERT_TRUE (letOthersReach (folder.get())) << "another user cannot reach " << folder.get().getFullPathName();
    constexpr uid_t user = 65534, root = 0, third = 4242;

    const auto home = folder / "home", shared = folder / "shared";
    ASSERT_TRUE (home.createDirectory() && shared.createDirectory());
    // home and the private file in it belong to the user, so the user's write is allowed by
    // permissions alone.
    ASSERT_EQ (::chown (home.getFullPathName().toRawUTF8(), user, user), 0);
    // Sticky and writable by everyone. It is owned by root, the test's own user, which makes root
    // the folder owner in the cases below.
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
    const auto secret = home.getChildFile ("secret");
    const auto link = shared.getChildFile ("x.ostrik");

    // Only the link's owner varies. A third user's link is refused; root's, as the folder owner,
    // and the user's own are followed.
    const std::tuple<const char*, uid_t, bool> cases[] = {
        { "a third user's link",        third, false },
        { "the folder owner's link",    root,  true },
        { "the user's own link",        user,  true },
    };

    for (auto& [what, linkOwner, followed] : cases)
    {
        SCOPED_TRACE (what);
        secret.replaceWithText ("private");
        ASSERT_EQ (::chown (secret.getFullPathName().toRawUTF8(), user, user), 0);
        ASSERT_EQ (::chmod (secret.getFullPathName().toRawUTF8(), 0600), 0);
        link.deleteFile();
        ASSERT_TRUE (makeLink (link, secret.getFullPathName()));
        // lchown changes the owner of the link itself, not of the secret it points at.
        ASSERT_EQ (::lchown (link.getFullPathName().toRawUTF8(), linkOwner, linkOwner), 0);

        const auto said = writeAsUser (user, link, bytesOf (100, 'u'));
        const auto refusal = "Could not write " + link.getFullPathName()
                              + ": it is a link of another user's in a folder that everyone may write in";

        // Both the write and the staged copy give the same refusal, one per line.
        EXPECT_EQ (said, followed ? juce::String ("ok\nok") : refusal + "\n" + refusal);
        EXPECT_EQ (contentOf (secret), followed ? bytesOf (100, 'u') : juce::MemoryBlock ("private", 7));
        // Whatever happened, the link stays in place and no staged name is left in shared or home.
        EXPECT_TRUE (isLink (link));
        EXPECT_EQ (link.getLinkedTarget(), secret);
        EXPECT_EQ (namesIn (shared), juce::StringArray ("x.ostrik"));
        EXPECT_EQ (namesIn (home), juce::StringArray ("secret"));
    }
}

// A file of another user's in this user's own folder (one that was open to
// others once): by default a write keeps its owner and mode where it may
// (root) and fails where it may not write it (a user); a write of a file
// that is to be the writer's own replaces it by his own with a new file's
// mode, as root and as a user alike. His own file keeps its mode either way.
TEST_F (StagedFileWriterTest, AnotherUsersFileKeepsItsOwnerUnlessTheFileIsToBeTheWritersOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user, and running as one, takes root";

    ASSERT_TRUE (letOthersReach (folder.get())) << "another user cannot reach " << folder.get().getFullPathName();
    constexpr uid_t root = 0, user = 65534, third = 4242;
    const auto home = folder / "home";
    ASSERT_TRUE (home.createDirectory());
    ASSERT_EQ (::chown (home.getFullPathName().toRawUTF8(), user, user), 0);
    const auto target = home.getChildFile ("settings.conf");

    StagedFileWriter::Options own;
    own.ownedByWriter = true;

    // said is the child's expected report, with nullptr meaning a refusal. ownerAfter and
    // modeAfter are what lstat must show afterwards.
    struct Case { const char* what; uid_t writer, fileOwner; bool ownedByWriter; const char* said; uid_t ownerAfter; mode_t modeAfter; };
    const Case cases[] = {
        { "root, keeping the owner",          root, third, false, "ok",   third, 0600 },
        { "root, as his own",                 root, third, true,  "ok",   root,  0644 },
        { "a user, keeping the owner",        user, third, false, nullptr, third, 0600 },
        { "a user, as his own",               user, third, true,  "ok",   user,  0644 },
        { "a user's own file, as his own",    user, user,  true,  "ok",   user,  0600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Run as root, this rewrites the file whoever owns it after the last case; chown and chmod
        // then reset the owner and mode under test.
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
        // With umask 022 a replacement of the writer's own gets 0644, as the cases expect.
        const ScopedUmask scoped (022);
        const auto options = c.ownedByWriter ? own : StagedFileWriter::Options();

        // Root writes in this process. A user writes in a forked child, whose two result lines are
        // compared.
        if (c.writer == root)
            EXPECT_TRUE (StagedFileWriter::write (target, bytesOf (10, 'o'), options).wasOk());
        else if (c.said != nullptr)
            EXPECT_EQ (writeAsUser (c.writer, target, bytesOf (10, 'o'), options), "ok\nok");
        else
            EXPECT_TRUE (writeAsUser (c.writer, target, bytesOf (10, 'o'), options).startsWith (
                             "Could not write " + target.getFullPathName() + ": it is read-only\n"));

        struct stat info {};
        ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_uid, c.ownerAfter);
        EXPECT_EQ (info.st_mode & 07777, c.modeAfter);
        EXPECT_EQ (contentOf (target), c.said != nullptr ? bytesOf (10, 'o') : juce::MemoryBlock ("old", 3));
        EXPECT_EQ (namesIn (home), juce::StringArray ("settings.conf"));
    }
}

TEST_F (StagedFileWriterTest, AFifoInTheFilesPlaceIsReplacedWithoutBeingOpened)
{
    // opened, it would wait for a reader; its 0666 is no mode for a file
    const auto fifo = folder / "fifo.ostrik";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0666), 0);
    ::chmod (fifo.getFullPathName().toRawUTF8(), 0666);
    ScopedUmask mask (022);

    ASSERT_TRUE (StagedFileWriter::write (fifo, bytesOf (100, 'f')).wasOk());
    EXPECT_TRUE (fifo.existsAsFile());
    EXPECT_EQ (contentOf (fifo), bytesOf (100, 'f'));
    // The fifo is replaced by a plain file with a new file's 0644 under umask 022.
    EXPECT_EQ (modeOf (fifo), 0644u);
}

TEST_F (StagedFileWriterTest, ALongNameStillGetsAStagedCopy)
{
    // 250 bytes, with a character of three bytes where the name is cut
    auto name = juce::String::repeatedString ("n", 149) + juce::String::fromUTF8 ("\xe2\x82\xac");
    name += juce::String::repeatedString ("x", 250 - (int) name.getNumBytesAsUTF8());
    ASSERT_EQ (name.getNumBytesAsUTF8(), 250u);

    const auto target = folder / name;
    ASSERT_TRUE (StagedFileWriter::write (target, bytesOf (10, 'l')).wasOk());
    ASSERT_TRUE (StagedFileWriter::write (target, bytesOf (20, 'l')).wasOk());
    EXPECT_EQ (contentOf (target), bytesOf (20, 'l'));
    // Two writes under a 250-byte name leave just that name, so the staged copies were made under
    // shortened names and then moved into place.
    EXPECT_EQ (namesIn (folder.get()), juce::StringArray (name));
}

//==============================================================================
TEST_F (StagedFileWriterTest, AFullDiskFailsAndLeavesTheOldFileByteForByte)
{
    // A 256 KiB tmpfs under the test folder, small enough to fill.
    z9test::ScopedTmpfs disk (folder / "disk", 256 * 1024);
    Z9_SKIP_WITHOUT_TMPFS (disk);

    const auto target = folder / "disk/mapping.ostrik";
    const auto old = bytesOf (40000, 'o');
    ASSERT_TRUE (StagedFileWriter::write (target, old).wasOk());
    const auto replacement = bytesOf (120000, 'n');

    // no room at all, one page, about half, one page short of the new file
    for (juce::int64 left : { 0, 4096, 60000, 116 * 1024 })
    {
        SCOPED_TRACE (left);
        // Fills the disk with a file named filler until only left bytes remain.
        ASSERT_TRUE (disk.fillLeaving (left));

        const auto result = StagedFileWriter::write (target, replacement);
        // The system's error text follows the path, and the old content stays intact byte for
        // byte.
        EXPECT_EQ (result.getErrorMessage(), "Could not write " + target.getFullPathName() + ": No space left on device");
        EXPECT_EQ (contentOf (target), old);
        // Only filler and the target remain, so the half-written staged copy was removed.
        EXPECT_EQ (namesIn (target.getParentDirectory()).joinIntoString (" "), "filler mapping.ostrik");

        // Frees the space again, so each round starts from an empty disk.
        ASSERT_TRUE ((folder / "disk/filler").deleteFile());
    }

    // With room to spare the same write succeeds, so the earlier failures came from space alone.
    ASSERT_TRUE (StagedFileWriter::write (target, replacement).wasOk());
    EXPECT_EQ (contentOf (target), replacement);
}

TEST_F (StagedFileWriterTest, AReadOnlyFolderFailsAndLeavesTheOldFile)
{
    z9test::ScopedTmpfs disk (folder / "disk", 64 * 1024);
    Z9_SKIP_WITHOUT_TMPFS (disk);

    const auto target = folder / "disk/mapping.ostrik";
    ASSERT_TRUE (StagedFileWriter::write (target, bytesOf (1000, 'o')).wasOk());
    ASSERT_TRUE (disk.setReadOnly (true));

    // Both an existing name and a new one fail with the filesystem's own error.
    for (auto file : { target, target.getSiblingFile ("new.ostrik") })
    {
        const auto result = StagedFileWriter::write (file, bytesOf (10, 'n'));
        EXPECT_EQ (result.getErrorMessage(), "Could not write " + file.getFullPathName() + ": Read-only file system");
    }

    EXPECT_EQ (contentOf (target), bytesOf (1000, 'o'));

    juce::File created;
    EXPECT_TRUE (StagedFileWriter::createUniqueFile (target.getParentDirectory(), "w-", ".bin", created).failed());
    // On failure created stays a default File and does not name anything.
    EXPECT_EQ (created, juce::File());

    ASSERT_TRUE (disk.setReadOnly (false));
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ("mapping.ostrik"));
}

//==============================================================================
TEST_F (StagedFileWriterTest, ExclusiveCreationRefusesEveryExistingNameAndFollowsNoLink)
{
    const auto victim = folder / "victim";
    victim.replaceWithText ("secret");
    ASSERT_TRUE (makeLink (folder / "to-victim", victim.getFullPathName()));
    ASSERT_TRUE (makeLink (folder / "to-nothing", (folder / "made-through-link").getFullPathName()));
    (folder / "plain").replaceWithText ("plain");
    ASSERT_TRUE ((folder / "a-folder").createDirectory());

    for (auto name : { "to-victim", "to-nothing", "plain", "a-folder" })
    {
        SCOPED_TRACE (name);
        // Starts at 0, so the check below proves a failure sets the descriptor to -1.
        int fd = 0;
        EXPECT_TRUE (StagedFileWriter::createExclusively (folder / name, &fd).failed());
        EXPECT_EQ (fd, -1);
    }

    EXPECT_EQ (victim.loadFileAsString(), "secret");
    // The dangling link was not followed, since nothing was created at its target.
    EXPECT_FALSE ((folder / "made-through-link").exists());
    EXPECT_EQ ((folder / "plain").loadFileAsString(), "plain");

    // a new name: made private whatever the umask, and open for writing
    ScopedUmask everything (0777);
    int fd = -1;
    ASSERT_TRUE (StagedFileWriter::createExclusively (folder / "fresh", &fd).wasOk());
    EXPECT_EQ (::write (fd, "x", 1), 1);
    ::close (fd);
    EXPECT_EQ (modeOf (folder / "fresh"), 0600u);
    EXPECT_EQ ((folder / "fresh").loadFileAsString(), "x");
}

TEST_F (StagedFileWriterTest, ANewFileIsWrittenWholeUnderAFreeNameOnlyAndFollowsNoLink)
{
    const auto victim = folder / "victim";
    victim.replaceWithText ("secret");
    ASSERT_TRUE (makeLink (folder / "to-victim", victim.getFullPathName()));
    ASSERT_TRUE (makeLink (folder / "to-nothing", (folder / "made-through-link").getFullPathName()));
    (folder / "plain").replaceWithText ("plain");
    ASSERT_TRUE ((folder / "a-folder").createDirectory());
    const auto before = namesIn (folder.get());

    for (auto name : { "to-victim", "to-nothing", "plain", "a-folder" })
    {
        SCOPED_TRACE (name);
        // A link, a dangling link, a plain file and a folder are all refused as existing.
        EXPECT_EQ (StagedFileWriter::writeNewFile (folder / name, "new", 3).getErrorMessage(),
                   "Could not write " + (folder / name).getFullPathName() + ": it exists");
    }

    EXPECT_EQ (namesIn (folder.get()), before);
    EXPECT_EQ (victim.loadFileAsString(), "secret");
    EXPECT_EQ ((folder / "plain").loadFileAsString(), "plain");

    // a free name: the bytes, more than a read-back chunk, in a file private
    // to the user whatever the umask, and no staged copy left
    ScopedUmask everything (0);
    const auto large = bytesOf (3 * 1024 * 1024 + 5, 'n');
    ASSERT_TRUE (StagedFileWriter::writeNewFile (folder / "fresh", large.getData(), large.getSize()).wasOk());
    EXPECT_EQ (contentOf (folder / "fresh"), large);
    EXPECT_EQ (modeOf (folder / "fresh"), 0600u);
    auto after = before;
    after.add ("fresh");
    // Sorted the same way as namesIn's result, so the two lists can be compared directly.
    after.sort (false);
    EXPECT_EQ (namesIn (folder.get()), after);
}

TEST_F (StagedFileWriterTest, UniqueFilesAreNewPrivateAndNamedAtRandom)
{
    std::set<juce::String> names;

    for (int i = 0; i < 40; ++i)
    {
        juce::File created;
        int fd = -1;
        ASSERT_TRUE (StagedFileWriter::createUniqueFile (folder.get(), "work-", ".bin", created, &fd).wasOk());
        EXPECT_GE (fd, 0);
        ::close (fd);

        const auto name = created.getFileName();
        EXPECT_EQ (created.getParentDirectory(), folder.get());
        EXPECT_TRUE (name.startsWith ("work-") && name.endsWith (".bin")) << name;
        // The part between "work-" and ".bin" must be lowercase hex, randomDigits characters long.
        EXPECT_TRUE (name.substring (5, name.length() - 4).containsOnly ("0123456789abcdef")) << name;
        EXPECT_EQ (name.length(), 5 + StagedFileWriter::randomDigits + 4);
        EXPECT_EQ (modeOf (created), 0600u);
        EXPECT_EQ (created.getSize(), 0);
        names.insert (name);
    }

    // 40 distinct names, one per call.
    EXPECT_EQ (names.size(), 40u);

    juce::File created;
    // A missing folder is a failure, not a reason to create it.
    EXPECT_TRUE (StagedFileWriter::createUniqueFile (folder / "missing", "w-", "", created).failed());
}

TEST_F (StagedFileWriterTest, AWriteRemovesTheUsersOwnStagedCopiesOfAnyNameInItsFolderAndNothingElse)
{
    // 32 lowercase hex digits, the length a leftover's digit part must have to count as one.
    const auto digits = juce::String::repeatedString ("0123456789abcdef", 2);
    // A leftover of name looks like ".name.<digits>.staged".
    const auto staged = [&] (const juce::String& name) { return "." + name + "." + digits + ".staged"; };
    const auto victim = folder / "victim";
    victim.replaceWithText ("secret");

    enum Kind { file, link, subfolder };
    const auto me = ::geteuid(), other = (uid_t) 4242;

    // what a killed save of any name leaves goes; nothing else does
    const std::tuple<juce::String, Kind, uid_t, bool> planted[] = {
        { staged ("map.ostrik"),                            file,      me,    true },
        { staged ("a"),                                     file,      me,    true },
        { staged (juce::String::repeatedString ("n", 150)), file,      me,    true },
        { staged (juce::String::repeatedString ("l", 151)), file,      me,    false },
        { staged (""),                                      file,      me,    false },
        { staged ("theirs"),                                file,      other, false },
        { staged ("link"),                                  link,      me,    false },
        { staged ("folder"),                                subfolder, me,    false },
        { ".x." + digits.dropLastCharacters (1) + ".staged", file,     me,    false },
        { ".x." + digits.toUpperCase() + ".staged",         file,      me,    false },
        { "x." + digits + ".staged",                        file,      me,    false },
        { staged ("x") + ".bak",                            file,      me,    false },
        { ".x." + digits + ".stage",                        file,      me,    false },
    };

    juce::StringArray expected ("other.ostrik", "victim");

    for (auto& [name, kind, owner, removed] : planted)
    {
        // The other-owner case needs root to chown, so it is left out otherwise.
        if (owner != me && me != 0)
            continue;   // only root can give a file to another user

        const auto made = folder / name;
        ASSERT_TRUE (kind == link ? makeLink (made, victim.getFullPathName())
                                  : kind == subfolder ? made.createDirectory().wasOk()
                                                      : made.replaceWithText ("half a mapp")) << name;
        // For links, lchown sets the owner of the link, not of victim.
        ASSERT_EQ (::lchown (made.getFullPathName().toRawUTF8(), owner, owner), 0) << name;

        if (! removed)
            expected.add (name);
    }

    expected.sort (false);
    // A write of an unrelated name in the same folder clears the leftovers.
    ASSERT_TRUE (StagedFileWriter::write (folder / "other.ostrik", bytesOf (10, 'w')).wasOk());
    EXPECT_EQ (namesIn (folder.get()), expected);
    // The link that looked like a leftover is kept, and victim behind it is unchanged.
    EXPECT_TRUE (isLink (folder / staged ("link")));
    EXPECT_EQ (victim.loadFileAsString(), "secret");

    // a staged copy as one is made, of yet another name, is one too
    juce::File copy;
    ASSERT_TRUE (StagedFileWriter::createStagedCopy (folder / "settings", copy).wasOk());
    // The copy just staged for settings counts as a leftover: removeLeftovers removes it, reports
    // 1 and leaves the rest.
    EXPECT_EQ (StagedFileWriter::removeLeftovers (folder / "other.ostrik"), 1);
    EXPECT_EQ (namesIn (folder.get()), expected);
}
