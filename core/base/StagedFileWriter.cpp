#include "core/base/StagedFileWriter.h"
#include "core/base/Utf8Text.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NsZ9m
{

namespace
{
    constexpr const char* stagedSuffix = ".staged";

    // A staged name must fit into a file name of 255 bytes beside the random
    // part, however long the target's name is.
    constexpr size_t maxNameBytesInStagedName = 150;

    // How often a new random name is tried when one exists already, which
    // with 128 random bits only happens when someone made it on purpose.
    constexpr int maxNameAttempts = 8;

    // As the system's path resolution allows.
    constexpr int maxLinkHops = 40;

    juce::String describeError (int error)
    {
        return juce::String (std::generic_category().message (error));
    }

    /** Owns an open descriptor. */
    struct Descriptor
    {
        Descriptor() = default;
        explicit Descriptor (int d) noexcept : fd (d) {}
        ~Descriptor()   { reset(); }

        void reset (int d = -1) noexcept
        {
            if (fd >= 0)
                ::close (fd);

            fd = d;
        }

        int release() noexcept   { auto d = fd; fd = -1; return d; }

        int fd = -1;

        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    /** Fills the buffer from a source that may give fewer bytes per call. */
    template <typename ReadSome>
    bool fillFrom (unsigned char* out, size_t numBytes, ReadSome&& readSome)
    {
        size_t filled = 0;

        while (filled < numBytes)
        {
            const auto n = readSome (out + filled, numBytes - filled);

            if (n > 0)
                filled += (size_t) n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                return false;
        }

        return true;
    }

    bool fillRandom (void* buffer, size_t numBytes)
    {
        auto* out = static_cast<unsigned char*> (buffer);

        if (fillFrom (out, numBytes, [] (void* b, size_t n) { return ::getrandom (b, n, 0); }))
            return true;

        // A kernel without getrandom: the same source through its device.
        Descriptor urandom (::open ("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOCTTY));

        return urandom.fd >= 0
            && fillFrom (out, numBytes, [&] (void* b, size_t n) { return ::read (urandom.fd, b, n); });
    }

    /** 32 random lower-case hex digits; empty when no random source answers. */
    std::string randomName()
    {
        static_assert (StagedFileWriter::randomDigits % 2 == 0, "two digits per byte");
        unsigned char bytes[StagedFileWriter::randomDigits / 2];

        if (! fillRandom (bytes, sizeof (bytes)))
            return {};

        static constexpr char digits[] = "0123456789abcdef";
        std::string text;

        for (auto b : bytes)
        {
            text += digits[b >> 4];
            text += digits[b & 15];
        }

        return text;
    }

    /** The target's name as it begins its staged copies' names: cut to a
        bounded number of bytes, at a character's start. */
    std::string stagedPrefix (const std::string& targetName)
    {
        auto cut = std::min (targetName.size(), maxNameBytesInStagedName);

        while (cut > 0 && cut < targetName.size() && (((unsigned char) targetName[cut]) & 0xc0) == 0x80)
            --cut;

        return "." + targetName.substr (0, cut) + ".";
    }

    /** Whether name is prefix, the random part of a created name, then suffix. */
    bool isUniqueName (const std::string& name, const std::string& prefix, const std::string& suffix)
    {
        if (name.size() != prefix.size() + (size_t) StagedFileWriter::randomDigits + suffix.size()
             || name.compare (0, prefix.size(), prefix) != 0
             || name.compare (name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;

        for (size_t i = prefix.size(); i < prefix.size() + (size_t) StagedFileWriter::randomDigits; ++i)
            if (! ((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
                return false;

        return true;
    }

    bool isStagedName (const std::string& name, const std::string& targetName)
    {
        return isUniqueName (name, stagedPrefix (targetName), stagedSuffix);
    }

    /** Whether name is that of a staged copy of any target: "." + 1 to
        maxNameBytesInStagedName bytes + "." + the random part + the suffix. */
    bool isAnyStagedName (const std::string& name)
    {
        const auto tail = (size_t) StagedFileWriter::randomDigits + std::strlen (stagedSuffix);

        if (name.size() < 3 + tail || name.size() > 2 + maxNameBytesInStagedName + tail || name.front() != '.')
            return false;

        const auto prefixLength = name.size() - tail;
        return name[prefixLength - 1] == '.' && isUniqueName (name, name.substr (0, prefixLength), stagedSuffix);
    }

    /** Where a write to a path lands: the real folder (no links in its path)
        and the name in it, after following every link at the name (unless
        the link at the name is to be replaced). */
    struct ResolvedTarget
    {
        std::string folder, name;

        std::string path() const           { return (folder == "/" ? std::string() : folder) + "/" + name; }
        juce::String describe() const      { return Utf8Text::toDisplayText (path().c_str()); }
    };

    /** Whether a link may be followed, by the rule the system itself follows
        links by (fs.protected_symlinks): in a sticky folder that everyone may
        write in, anyone may have put any link, so only one of this user's own
        or of the folder's owner is followed there. */
    bool mayFollowLink (const struct stat& link, const struct stat& folder)
    {
        const auto everyonesFolder = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
        return ! everyonesFolder || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
    }

    juce::Result resolve (const juce::File& target, ResolvedTarget& resolved, bool followLinkAtName)
    {
        if (target == juce::File())
            return juce::Result::fail ("No file was given");

        auto path = target.getFullPathName().toStdString();

        for (int hop = 0; hop <= maxLinkHops; ++hop)
        {
            const auto slash = path.rfind ('/');

            if (slash == std::string::npos)
                return juce::Result::fail ("Could not write " + juce::String (path) + ": not an absolute path");

            const auto parent = slash == 0 ? std::string ("/") : path.substr (0, slash);
            const auto name = path.substr (slash + 1);

            if (name.empty() || name == "." || name == "..")
                return juce::Result::fail ("Could not write " + juce::String (path) + ": it is a folder");

            std::unique_ptr<char, decltype (&std::free)> real (::realpath (parent.c_str(), nullptr), &std::free);

            if (real == nullptr)
                return juce::Result::fail ("Could not write " + juce::String (path) + ": its folder cannot be used ("
                                           + describeError (errno) + ")");

            resolved = { real.get(), name };

            if (! followLinkAtName)
                return juce::Result::ok();

            const auto full = resolved.describe();

            // The folder, the link and the link's text are all looked at
            // through one descriptor, so they are of one and the same folder.
            // Whatever cannot be looked at here, write() finds and reports.
            Descriptor dir (::open (resolved.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            struct stat info {}, folderInfo {};

            if (dir.fd < 0 || ::fstatat (dir.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISLNK (info.st_mode))
                return juce::Result::ok();

            if (::fstat (dir.fd, &folderInfo) != 0)
                return juce::Result::fail ("Could not write " + full + ": its folder cannot be used (" + describeError (errno) + ")");

            if (! mayFollowLink (info, folderInfo))
                return juce::Result::fail ("Could not write " + full + ": it is a link of another user's in a folder that everyone may write in");

            // A link: its target may be anywhere, and missing (then it is made).
            std::string text (PATH_MAX, '\0');
            const auto length = ::readlinkat (dir.fd, name.c_str(), text.data(), text.size());

            if (length <= 0 || (size_t) length >= text.size())
                return juce::Result::fail ("Could not write " + full + ": its link cannot be read");

            text.resize ((size_t) length);
            path = text.front() == '/' ? text : resolved.folder + "/" + text;
        }

        return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + describeError (ELOOP));
    }

    juce::Result openFolder (const std::string& folder, Descriptor& dir)
    {
        dir.reset (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (dir.fd < 0)
            return juce::Result::fail ("its folder cannot be opened (" + describeError (errno) + ")");

        return juce::Result::ok();
    }

    /** Creates prefix + random + suffix in the open folder, exclusively, 0600.
        The failure's message is the bare reason. */
    juce::Result createIn (int dirFd, const std::string& prefix,
                           const std::string& suffix, std::string& name, Descriptor& file)
    {
        for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
        {
            const auto random = randomName();

            if (random.empty())
                return juce::Result::fail ("No random source is available for a new file's name");

            name = prefix + random + suffix;
            file.reset (::openat (dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));

            if (file.fd >= 0)
            {
                // 0600 whatever the umask: the owner must be able to read it back.
                ::fchmod (file.fd, 0600);
                return juce::Result::ok();
            }

            if (errno != EEXIST && errno != EINTR)
                break;
        }

        const auto error = errno;
        name.clear();
        return juce::Result::fail (describeError (error));
    }

    juce::Result createInFolder (const std::string& folder, const std::string& prefix,
                                 const std::string& suffix, std::string& name, Descriptor& file)
    {
        Descriptor dir;
        auto opened = openFolder (folder, dir);
        return opened.failed() ? opened : createIn (dir.fd, prefix, suffix, name, file);
    }

    /** Removes the entries of the open folder that isLeftover accepts and
        that are regular files of this user's own. */
    template <typename IsLeftover>
    int removeLeftoversIn (int dirFd, IsLeftover&& isLeftover)
    {
        Descriptor listing (::fcntl (dirFd, F_DUPFD_CLOEXEC, 0));

        if (listing.fd < 0)
            return 0;

        auto* dir = ::fdopendir (listing.fd);

        if (dir == nullptr)
            return 0;

        listing.release();   // the DIR owns it now
        int removed = 0;

        while (auto* entry = ::readdir (dir))
        {
            const std::string name (entry->d_name);

            if (name == "." || name == ".." || ! isLeftover (name))
                continue;

            // Only what this user's own runs made: a regular file of its own,
            // never a link (unlinking a link removes the link alone anyway).
            struct stat info {};

            if (::fstatat (dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
                 && ::unlinkat (dirFd, name.c_str(), 0) == 0)
                ++removed;
        }

        ::closedir (dir);
        return removed;
    }

    mode_t currentUmask()
    {
        // Read rather than set: umask() cannot be read without changing it.
        Descriptor status (::open ("/proc/self/status", O_RDONLY | O_CLOEXEC));
        char text[8192];
        ssize_t length = status.fd >= 0 ? ::read (status.fd, text, sizeof (text) - 1) : -1;

        if (length > 0)
        {
            text[length] = 0;

            if (auto* line = std::strstr (text, "\nUmask:"))
                return (mode_t) (std::strtoul (line + 7, nullptr, 8) & 0777);
        }

        const auto mask = ::umask (022);
        ::umask (mask);
        return mask;
    }

    bool writeAll (int fd, const char* data, size_t numBytes, int& error)
    {
        while (numBytes > 0)
        {
            const auto n = ::write (fd, data, std::min (numBytes, (size_t) 1 << 30));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                error = n < 0 ? errno : ENOSPC;
                return false;
            }

            data += n;
            numBytes -= (size_t) n;
        }

        return true;
    }

    /** Reads the file from its start and compares it with the bytes. */
    juce::Result readBackAndCompare (int fd, const char* data, size_t numBytes)
    {
        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return juce::Result::fail ("it cannot be looked at: " + describeError (errno));

        if ((juce::uint64) info.st_size != (juce::uint64) numBytes)
            return juce::Result::fail ("it holds " + juce::String ((juce::int64) info.st_size) + " bytes instead of "
                                       + juce::String ((juce::int64) numBytes));

        juce::HeapBlock<char> buffer (1 << 20);
        size_t done = 0;

        while (done < numBytes)
        {
            const auto wanted = std::min (numBytes - done, (size_t) 1 << 20);
            const auto n = ::pread (fd, buffer.get(), wanted, (off_t) done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return juce::Result::fail ("it cannot be read back: " + describeError (errno));

            if (n == 0 || std::memcmp (buffer.get(), data + done, (size_t) n) != 0)
                return juce::Result::fail ("what was read back differs from what was written");

            done += (size_t) n;
        }

        return juce::Result::ok();
    }
    /** Writes the bytes to a new staged copy of `name` in the open folder
        (created exclusively, 0600), lets `prepare` give it its owner and mode,
        then syncs it, reads it back and closes it. On success the copy is
        closed and waits under stagedName for its rename; on failure it has
        been removed, and the message is the bare reason. */
    template <typename Prepare>
    juce::Result stageBytes (int dirFd, const std::string& name, const void* data, size_t numBytes,
                             Prepare&& prepare, std::string& stagedName)
    {
        Descriptor staged;

        if (auto r = createIn (dirFd, stagedPrefix (name), stagedSuffix, stagedName, staged); r.failed())
            return r;

        const auto abandon = [&] (const juce::String& why)
        {
            staged.reset();
            ::unlinkat (dirFd, stagedName.c_str(), 0);
            return juce::Result::fail (why);
        };

        int error = 0;

        if (! writeAll (staged.fd, static_cast<const char*> (data), numBytes, error))
            return abandon (describeError (error));

        if (auto r = prepare (staged.fd); r.failed())
            return abandon (r.getErrorMessage());

        if (::fsync (staged.fd) != 0)
            return abandon ("it cannot be synced: " + describeError (errno));

        if (auto r = readBackAndCompare (staged.fd, static_cast<const char*> (data), numBytes); r.failed())
            return abandon (r.getErrorMessage());

        // close() may report a failed write of its own (network file systems).
        if (::close (staged.release()) != 0)
            return abandon (describeError (errno));

        return juce::Result::ok();
    }
}

//==============================================================================
juce::Result StagedFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes, Options options)
{
    return write (target, bytes.getData(), bytes.getSize(), options);
}

juce::Result StagedFileWriter::write (const juce::File& target, const void* data, size_t numBytes, Options options)
{
    jassert (data != nullptr || numBytes == 0);   // pass the bytes to write, or none

    ResolvedTarget resolved;

    if (auto r = resolve (target, resolved, ! options.replaceLinkAtName); r.failed())
        return r;

    const auto fail = [&resolved] (const juce::String& why)
    {
        return juce::Result::fail ("Could not write " + resolved.describe() + ": " + why);
    };

    Descriptor dir;

    if (auto r = openFolder (resolved.folder, dir); r.failed())
        return fail (r.getErrorMessage());

    struct stat old {};
    const auto found = ::fstatat (dir.fd, resolved.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;

    if (! found && errno != ENOENT)
        return fail (describeError (errno));

    if (found && S_ISDIR (old.st_mode))
        return fail ("it is a folder");

    // A FIFO, socket or device in the file's place is never opened, nor a
    // link that is to be replaced: the new file takes its name, like a file
    // of its own. So is another user's file, when the file is to be this
    // user's own.
    const auto exists = found && S_ISREG (old.st_mode)
                          && ! (options.ownedByWriter && old.st_uid != ::geteuid());

    if (exists && ::faccessat (dir.fd, resolved.name.c_str(), W_OK, AT_EACCESS) != 0)
        return fail (errno == EACCES ? juce::String ("it is read-only") : describeError (errno));

    // What killed saves left in this folder, whatever their targets' names.
    removeLeftoversIn (dir.fd, isAnyStagedName);

    // The replacement looks like the file it replaces; a new file like any
    // other the program makes.
    const auto giveOwnerAndMode = [&] (int fd)
    {
        if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            if (::fchown (fd, old.st_uid, old.st_gid) != 0)
                (void) ::fchown (fd, (uid_t) -1, old.st_gid);

        auto mode = exists ? (mode_t) (old.st_mode & 0777) : (mode_t) (0644 & ~currentUmask());

        if (options.notWritableByOthers)
            mode = exists ? (mode_t) (mode & ~(mode_t) (S_IWGRP | S_IWOTH)) : (mode_t) 0644;

        return ::fchmod (fd, mode) == 0 ? juce::Result::ok()
                                        : juce::Result::fail ("its mode cannot be set: " + describeError (errno));
    };

    std::string stagedName;

    if (auto r = stageBytes (dir.fd, resolved.name, data, numBytes, giveOwnerAndMode, stagedName); r.failed())
        return fail (r.getErrorMessage());

    if (::renameat (dir.fd, stagedName.c_str(), dir.fd, resolved.name.c_str()) != 0)
    {
        const auto error = errno;
        ::unlinkat (dir.fd, stagedName.c_str(), 0);
        return fail (describeError (error));
    }

    // The rename lasts only once the folder is synced. Some file systems
    // cannot sync a folder at all and say so; they have nothing to sync.
    if (::fsync (dir.fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail ("it was written, but its folder cannot be synced: " + describeError (errno));

    return juce::Result::ok();
}

juce::Result StagedFileWriter::writeNewFile (const juce::File& target, const void* data, size_t numBytes)
{
    jassert (data != nullptr || numBytes == 0);   // pass the bytes to write, or none

    ResolvedTarget resolved;

    if (auto r = resolve (target, resolved, false); r.failed())
        return r;

    const auto fail = [&resolved] (const juce::String& why)
    {
        return juce::Result::fail ("Could not write " + resolved.describe() + ": " + why);
    };

    Descriptor dir;

    if (auto r = openFolder (resolved.folder, dir); r.failed())
        return fail (r.getErrorMessage());

    struct stat existing {};

    if (::fstatat (dir.fd, resolved.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return fail ("it exists");

    removeLeftoversIn (dir.fd, isAnyStagedName);

    // A kept copy is the user's alone: the staged copy's 0600 stays.
    std::string stagedName;
    const auto keepMode = [] (int) { return juce::Result::ok(); };

    if (auto r = stageBytes (dir.fd, resolved.name, data, numBytes, keepMode, stagedName); r.failed())
        return fail (r.getErrorMessage());

    const auto abandon = [&] (const juce::String& why)
    {
        ::unlinkat (dir.fd, stagedName.c_str(), 0);
        return fail (why);
    };

    // The name is taken only while it is free, in one step: a rename that
    // replaces nothing, or where the file system has none, a second link
    // (which fails as well when the name is taken) and the staged name's
    // removal.
    if (::renameat2 (dir.fd, stagedName.c_str(), dir.fd, resolved.name.c_str(), RENAME_NOREPLACE) != 0)
    {
        if (errno != EINVAL && errno != ENOSYS)
            return abandon (errno == EEXIST ? juce::String ("it exists") : describeError (errno));

        if (::linkat (dir.fd, stagedName.c_str(), dir.fd, resolved.name.c_str(), 0) != 0)
            return abandon (errno == EEXIST ? juce::String ("it exists") : describeError (errno));

        ::unlinkat (dir.fd, stagedName.c_str(), 0);
    }

    if (::fsync (dir.fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail ("it was written, but its folder cannot be synced: " + describeError (errno));

    return juce::Result::ok();
}

//==============================================================================
juce::Result StagedFileWriter::createUniqueFile (const juce::File& folder, const juce::String& prefix,
                                                 const juce::String& suffix, juce::File& created, int* descriptor)
{
    // A prefix or suffix holding a slash would make the file in another folder.
    jassert (! prefix.containsChar ('/') && ! suffix.containsChar ('/'));

    created = juce::File();

    if (descriptor != nullptr)
        *descriptor = -1;

    if (folder == juce::File() || prefix.containsChar ('/') || suffix.containsChar ('/'))
        return juce::Result::fail ("No folder, or a name with a slash, was given");

    const auto folderPath = folder.getFullPathName().toStdString();
    Descriptor file;
    std::string name;

    if (auto r = createInFolder (folderPath, prefix.toStdString(), suffix.toStdString(), name, file); r.failed())
        return juce::Result::fail ("Could not create a new file in " + folder.getFullPathName() + ": " + r.getErrorMessage());

    created = folder.getChildFile (juce::String::fromUTF8 (name.c_str()));

    if (descriptor != nullptr)
        *descriptor = file.release();

    return juce::Result::ok();
}

juce::Result StagedFileWriter::createStagedCopy (const juce::File& target, juce::File& created, int* descriptor,
                                                 Options options)
{
    created = juce::File();

    if (descriptor != nullptr)
        *descriptor = -1;

    ResolvedTarget resolved;

    if (auto r = resolve (target, resolved, ! options.replaceLinkAtName); r.failed())
        return r;

    // The copy is handed out as a File, which can only name valid text (a
    // link may have led anywhere).
    const auto folder = Utf8Text::decode (resolved.folder.c_str());

    if (! folder.has_value() || ! Utf8Text::decode (resolved.name.c_str()).has_value())
        return juce::Result::fail ("Could not create a staged copy of " + resolved.describe() + ": its name is not valid UTF-8 text");

    Descriptor file;
    std::string name;

    if (auto r = createInFolder (resolved.folder, stagedPrefix (resolved.name), stagedSuffix, name, file); r.failed())
        return juce::Result::fail ("Could not create a staged copy of " + resolved.describe() + ": " + r.getErrorMessage());

    created = juce::File (*folder).getChildFile (juce::String::fromUTF8 (name.c_str()));

    if (descriptor != nullptr)
        *descriptor = file.release();

    return juce::Result::ok();
}

juce::Result StagedFileWriter::createExclusively (const juce::File& file, int* descriptor)
{
    if (descriptor != nullptr)
        *descriptor = -1;

    if (file == juce::File())
        return juce::Result::fail ("No file was given");

    Descriptor created (::open (file.getFullPathName().toRawUTF8(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));

    if (created.fd < 0)
        return juce::Result::fail ("Could not create " + file.getFullPathName() + ": " + describeError (errno));

    ::fchmod (created.fd, 0600);

    if (descriptor != nullptr)
        *descriptor = created.release();

    return juce::Result::ok();
}

int StagedFileWriter::removeLeftovers (const juce::File& target)
{
    ResolvedTarget resolved;
    Descriptor dir;

    if (resolve (target, resolved, true).failed() || openFolder (resolved.folder, dir).failed())
        return 0;

    return removeLeftoversIn (dir.fd, isAnyStagedName);
}

int StagedFileWriter::removeLeftoversNamed (const juce::File& folder, const std::function<bool (const juce::String&)>& isLeftover)
{
    Descriptor dir;

    if (folder == juce::File() || openFolder (folder.getFullPathName().toStdString(), dir).failed())
        return 0;

    // A name that is not strict UTF-8 is nothing this program made.
    return removeLeftoversIn (dir.fd, [&isLeftover] (const std::string& name)
                                      {
                                          const auto text = Utf8Text::decode (name.c_str());
                                          return text.has_value() && isLeftover (*text);
                                      });
}

bool StagedFileWriter::isUniqueFileName (const juce::String& name, const juce::String& prefix, const juce::String& suffix)
{
    return isUniqueName (name.toStdString(), prefix.toStdString(), suffix.toStdString());
}

bool StagedFileWriter::isStagedCopyName (const juce::String& name, const juce::String& targetName)
{
    return isStagedName (name.toStdString(), targetName.toStdString());
}

} // namespace NsZ9m
