#include "core/files/SettingsStore.h"
#include "core/files/SettingsLocation.h"
#include "core/files/StrictXmlReader.h"
#include "core/base/OwnFolder.h"
#include "core/base/RegularFile.h"
#include "core/base/StagedFileWriter.h"
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace NsZ9m
{

namespace
{
    // The framework's compressed properties format: these four bytes, then a
    // zlib stream of a little-endian 32-bit count followed by that many
    // key and value pairs, each a UTF-8 text ended by a zero byte.
    constexpr char compressedMagic[4] = { 'C', 'P', 'R', 'P' };

    // Any level reads back the same; this one keeps a save of the whole store
    // quick, and the file about twice as large as at the slowest level.
    constexpr int compressionLevel = 1;

    /** Expands a zlib stream that must end exactly at the end of the data,
        into at most maxOut bytes. */
    juce::Result inflateAll (const void* data, size_t numBytes, juce::int64 maxOut, juce::MemoryBlock& out)
    {
        z_stream stream {};

        if (inflateInit (&stream) != Z_OK)
            return juce::Result::fail ("The decompressor could not start");

        stream.next_in = static_cast<Bytef*> (const_cast<void*> (data));
        stream.avail_in = (uInt) numBytes;

        // A small settings file expands about tenfold; the block grows as needed.
        out.setSize ((size_t) juce::jlimit ((juce::int64) 4096, maxOut, (juce::int64) numBytes * 12));
        size_t produced = 0;
        int status = Z_OK;

        while (status == Z_OK)
        {
            if (produced == out.getSize())
            {
                if ((juce::int64) produced >= maxOut)
                    break;

                out.setSize ((size_t) juce::jmin (maxOut, (juce::int64) produced * 2));
            }

            stream.next_out = static_cast<Bytef*> (out.getData()) + produced;
            stream.avail_out = (uInt) juce::jmin (out.getSize() - produced, (size_t) 1 << 30);
            const auto before = stream.avail_out;
            status = inflate (&stream, Z_NO_FLUSH);
            produced += before - stream.avail_out;

            if (status == Z_BUF_ERROR && stream.avail_in > 0 && stream.avail_out == 0)
                status = Z_OK;   // room ran out: grow the block and go on
        }

        const auto remainingInput = stream.avail_in;
        inflateEnd (&stream);

        if (status != Z_STREAM_END)
        {
            if ((juce::int64) produced >= maxOut)
                return juce::Result::fail ("The settings expand to more than " + juce::String (maxOut) + " bytes");

            return juce::Result::fail ("The compressed settings are damaged or cut off");
        }

        if (remainingInput != 0)
            return juce::Result::fail ("The settings file has bytes after its compressed data");

        out.setSize (produced);
        return juce::Result::ok();
    }

    /** The list of keys and values, which must fill the data exactly. */
    juce::Result parsePropertyList (const char* data, size_t size, juce::StringPairArray& into)
    {
        if (size < 4)
            return juce::Result::fail ("The settings have no property count");

        const auto count = (juce::int32) juce::ByteOrder::littleEndianInt (data);
        size_t pos = 4;

        // every pair takes at least four bytes: a one-byte key, an empty value, two ends
        if (count < 0 || (size_t) count > (size - pos) / 3)
            return juce::Result::fail ("The settings have an impossible property count");

        juce::StringPairArray read (false);

        auto readText = [&] (juce::String& text)
        {
            auto* end = static_cast<const char*> (std::memchr (data + pos, 0, size - pos));

            if (end == nullptr)
                return false;

            const auto length = (size_t) (end - (data + pos));

            if (! StrictXmlReader::isValidUtf8 (data + pos, length))
                return false;

            text = juce::String::fromUTF8 (data + pos, (int) length);
            pos += length + 1;
            return true;
        };

        for (juce::int32 i = 0; i < count; ++i)
        {
            juce::String key, value;

            if (! readText (key) || ! readText (value))
                return juce::Result::fail ("A setting is cut off or not valid UTF-8");

            if (key.isEmpty() || read.containsKey (key))
                return juce::Result::fail ("A setting has an empty or repeated key");

            read.set (key, value);
        }

        if (pos != size)
            return juce::Result::fail ("The settings have bytes after their last property");

        into = std::move (read);
        return juce::Result::ok();
    }

    juce::MemoryBlock makePropertyList (const juce::StringPairArray& properties)
    {
        juce::MemoryOutputStream out;
        auto& keys = properties.getAllKeys();
        auto& values = properties.getAllValues();

        out.writeInt (keys.size());

        for (int i = 0; i < keys.size(); ++i)
        {
            out.writeString (keys[i]);
            out.writeString (values[i]);
        }

        return out.getMemoryBlock();
    }

    juce::MemoryBlock compressPropertyList (const juce::MemoryBlock& list)
    {
        z_stream stream {};
        auto ok = deflateInit (&stream, compressionLevel) == Z_OK;
        juce::MemoryBlock bytes (sizeof (compressedMagic) + deflateBound (&stream, (uLong) list.getSize()));
        std::memcpy (bytes.getData(), compressedMagic, sizeof (compressedMagic));

        if (ok)
        {
            stream.next_in = static_cast<Bytef*> (const_cast<void*> (list.getData()));
            stream.avail_in = (uInt) list.getSize();
            stream.next_out = static_cast<Bytef*> (bytes.getData()) + sizeof (compressedMagic);
            stream.avail_out = (uInt) (bytes.getSize() - sizeof (compressedMagic));
            ok = deflate (&stream, Z_FINISH) == Z_STREAM_END;
            bytes.setSize (sizeof (compressedMagic) + stream.total_out);
            deflateEnd (&stream);
        }

        // deflateBound always leaves room for the whole stream.
        jassert (ok);
        return ok ? bytes : juce::MemoryBlock();
    }
}

namespace
{
    /** Whether a regular file of the running user's own is at that name: the
        only kind of file that a save does not simply replace (one of
        another user's is replaced by the user's own), and that can be
        read-only. */
    bool isOwnFile (const juce::File& target)
    {
        struct stat info {};
        return lstat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
                && info.st_uid == geteuid();
    }

    /** Why a settings file of that many bytes could not be written there, in
        words for the terminal, as far as the file system tells it afterwards. */
    juce::String whyNotWritten (const juce::File& target, juce::int64 numBytes)
    {
        auto folder = target.getParentDirectory();

        while (! folder.isDirectory() && folder.getParentDirectory() != folder)
            folder = folder.getParentDirectory();

        const auto path = folder.getFullPathName();
        struct statvfs disk {};
        const auto diskKnown = statvfs (path.toRawUTF8(), &disk) == 0;

        if (diskKnown && (disk.f_flag & ST_RDONLY) != 0)
            return "the file system is read-only";

        if (access (path.toRawUTF8(), W_OK | X_OK) != 0)
            return errno == EROFS ? "the file system is read-only"
                                  : "no permission to write in " + path;

        if (isOwnFile (target) && access (target.getFullPathName().toRawUTF8(), W_OK) != 0)
            return "the file is read-only";

        // Room for the file and a little more for the file system's own use.
        constexpr juce::int64 slack = 64 * 1024;

        if (diskKnown && (juce::int64) disk.f_bavail * (juce::int64) disk.f_frsize < numBytes + slack)
            return "the disk is full";

        if (folder != target.getParentDirectory())
            return "its folder could not be made";

        return "the file could not be written";
    }
}

//==============================================================================
SettingsStore::SettingsFile::SettingsFile (const juce::File& f)
    : juce::PropertySet (false), file (f)
{
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore()
{
    closeFiles();
}

namespace
{
    // Kept in the file where the settings live, beside "state", once a start
    // has taken the settings from the other file: what that file was then.
    const char* const carriedKey = "carriedFrom";

    // The key of the store, which the owner reads and writes.
    const char* const stateKey = "state";

    // A copy of a settings file whose store could not be used is kept beside
    // it as "Z9M.conf.unused-1", "Z9M.conf.unused-2"...
    const char* const keptCopyInfix = ".unused-";

    /** A reason that begins with a capital, as a sentence of its own, made
        to follow "could not be used (". */
    juce::String asPartOfALine (const juce::String& reason)
    {
        return reason.substring (0, 1).toLowerCase() + reason.substring (1);
    }

    /** How a settings file is written: it is the program's own, so a link at
        its name is replaced, never written through, nobody else may write
        it, whatever the umask or the mode a file had before, and a file of
        another user's at its name is replaced by one of the running user's
        own: a save never hands the settings to another user. */
    StagedFileWriter::Options settingsFileWrite()
    {
        StagedFileWriter::Options options;
        options.replaceLinkAtName = true;
        options.notWritableByOthers = true;
        options.ownedByWriter = true;
        return options;
    }

    /** A file's modification time in nanoseconds since 1970 (0 when it has
        none): two saves within a second are told apart. */
    juce::int64 modificationTimeOf (const juce::File& file)
    {
        struct stat info {};

        if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return 0;

        return (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
    }

    juce::int64 nowInNanoseconds()
    {
        timespec now {};
        clock_gettime (CLOCK_REALTIME, &now);
        return (juce::int64) now.tv_sec * 1000000000 + (juce::int64) now.tv_nsec;
    }

    /** A file's size, time and contents in one text, to know it again. */
    juce::String identityOf (const juce::MemoryBlock& bytes, juce::int64 modified)
    {
        juce::uint64 hash = 14695981039346656037ull;   // FNV-1a

        for (size_t i = 0; i < bytes.getSize(); ++i)
            hash = (hash ^ (juce::uint8) bytes[i]) * 1099511628211ull;

        return juce::String ((juce::int64) bytes.getSize()) + " " + juce::String (modified)
                 + " " + juce::String::toHexString ((juce::int64) hash);
    }
}

void SettingsStore::openFiles()
{
    // A file that is missing or fails a check leaves its settings empty; one
    // that fails a check is remembered as one whose store cannot be used.
    auto open = [] (const juce::File& file, bool shouldRead)
    {
        auto props = std::make_unique<SettingsFile> (file);

        if (! shouldRead)
            return props;

        juce::MemoryBlock bytes;
        juce::StringPairArray read;
        const auto modified = modificationTimeOf (file);
        const auto status = RegularFile::read (file, maxFileBytes, bytes);

        if (status == RegularFile::Status::ok)
        {
            const auto result = readBytes (bytes.getData(), bytes.getSize(), read);

            if (result.wasOk())
            {
                props->getAllProperties() = read;
                props->readWhole = read.containsKey (stateKey) && read[stateKey].isNotEmpty();
                props->identity = identityOf (bytes, modified);
                props->modified = modified;
            }
            else
            {
                props->whyUnusable = asPartOfALine (result.getErrorMessage());
            }
        }
        else if (status == RegularFile::Status::tooLarge)
        {
            props->whyUnusable = "it is larger than " + juce::String (maxFileBytes) + " bytes";
        }
        else if (status != RegularFile::Status::missing && status != RegularFile::Status::notRegularFile)
        {
            props->whyUnusable = "it " + RegularFile::describe (status);
        }

        return props;
    };

    // Neither place is even read when another user may change it.
    if (userProps == nullptr)
    {
        const auto usable = SettingsLocation::secureUserPlace();

        if (usable.failed())
            userRefusal = usable.getErrorMessage();

        userProps = open (SettingsLocation::getUserFile(), usable.wasOk() && SettingsLocation::mayReadUserFile());
    }

    if (commonProps == nullptr)
    {
        const auto usable = SettingsLocation::checkCommonPlace();

        if (usable.failed())
        {
            commonRefusal = usable.getErrorMessage();
            commonSettingsAreReadOnly = 1;
            say (commonRefusal + (userRefusal.isEmpty() ? ": the settings are read from and saved in "
                                                            + SettingsLocation::getUserFile().getFullPathName() + " instead."
                                                        : juce::String (": the settings are neither read from nor saved in it.")));
        }

        commonProps = open (SettingsLocation::getCommonFile(), usable.wasOk());
    }

    if (userRefusal.isNotEmpty())
        say (userRefusal + ": the settings are neither read from nor saved in it.");

    userProps->setFallbackPropertySet (commonProps.get());
}

SettingsStore::SettingsFile* SettingsStore::getCommonSettings (bool returnUserPropsIfReadOnly)
{
    if (commonProps == nullptr)
        openFiles();

    if (returnUserPropsIfReadOnly)
    {
        if (! settingsChosen)
        {
            settingsChosen = true;

            if (commonSettingsAreReadOnly == 0)
                commonSettingsAreReadOnly = SettingsLocation::createCommonFolders() && canWrite (commonProps->getFile()) ? -1 : 1;

            chooseSettings();
        }

        if (commonSettingsAreReadOnly > 0)
            return userProps.get();
    }

    return commonProps.get();
}

void SettingsStore::chooseSettings()
{
    auto* live = commonSettingsAreReadOnly > 0 ? userProps.get() : commonProps.get();
    auto* other = live == userProps.get() ? commonProps.get() : userProps.get();
    const auto liveIsUsable = holdsUsableStore (*live);

    // A run that could not write the common file left the settings in the
    // per-user one, and a run that could wrote the common one: when both
    // files are this user's, the one that holds a store that can be used and
    // was written last holds them as he left them. A user for whom the
    // common file is another's (root's, as a rule) reads his own file, and
    // the common one only when his own holds no store that can be used.
    const auto bothAreOwn = commonRefusal.isEmpty() && SettingsLocation::isCommonPlaceOwn();

    if (bothAreOwn && other->readWhole && (! liveIsUsable || holdsLaterSettings (*other, *live))
         && holdsUsableStore (*other))
    {
        live->getAllProperties() = other->getAllProperties();
        live->getAllProperties().set (carriedKey, other->identity);
        live->setNeedsToBeSaved (true);
    }
    else if (live->readWhole && ! liveIsUsable)
    {
        // Read as if it held none: the defaults, or the common file's store
        // for a user whose own cannot be used.
        live->getAllProperties().remove (stateKey);
    }

    // The first save replaces it: its bytes are kept beside it first.
    if (live->whyUnusable.isNotEmpty())
    {
        live->keptAs = keptCopyName (live->getFile(), nextKeptCopyNumber (live->getFile()));
        say ("The settings file " + live->getFile().getFullPathName() + " could not be used (" + live->whyUnusable
               + "): it will be kept as " + live->keptAs.getFullPathName() + " before the settings are saved in its place.");
    }
}

bool SettingsStore::holdsUsableStore (SettingsFile& props)
{
    if (! props.readWhole)
        return false;

    if (! props.storeChecked)
    {
        props.storeChecked = true;

        if (storeCheck != nullptr)
            props.whyUnusable = storeCheck (props.getAllProperties()[stateKey]);
    }

    return props.whyUnusable.isEmpty();
}

juce::File SettingsStore::keptCopyName (const juce::File& file, int number)
{
    return file.getSiblingFile (file.getFileName() + keptCopyInfix + juce::String (number));
}

int SettingsStore::nextKeptCopyNumber (const juce::File& file)
{
    // One more than the highest kept copy there is, so the numbers go up
    // with time even when an earlier copy has been removed.
    const auto prefix = file.getFileName() + keptCopyInfix;
    int highest = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false, prefix + "*",
                                                            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        const auto number = entry.getFile().getFileName().substring (prefix.length());

        if (number.isNotEmpty() && number.length() <= 6 && number.containsOnly ("0123456789"))
            highest = juce::jmax (highest, number.getIntValue());
    }

    return highest + 1;
}

juce::Result SettingsStore::keepUnusedFile (SettingsFile& props)
{
    // What is there now is what the save would replace.
    const auto file = props.getFile();
    juce::MemoryBlock bytes;
    const auto status = RegularFile::read (file, maxFileBytes, bytes);

    if (status == RegularFile::Status::missing || status == RegularFile::Status::notRegularFile)
    {
        props.whyUnusable.clear();   // nothing of it is left to keep
        return juce::Result::ok();
    }

    if (status != RegularFile::Status::ok)
        return juce::Result::fail ("it could not be used, and it could not be kept beside it: "
                                     + (status == RegularFile::Status::tooLarge
                                          ? "it is larger than " + juce::String (maxFileBytes) + " bytes"
                                          : "it " + RegularFile::describe (status)));

    // Never over an earlier kept copy, nor anything else of that name.
    auto number = props.keptAs == juce::File() ? nextKeptCopyNumber (file)
                                               : props.keptAs.getFileName().fromLastOccurrenceOf (keptCopyInfix, false, false).getIntValue();
    juce::Result written = juce::Result::ok();

    for (int attempt = 0; attempt < 100; ++attempt, ++number)
    {
        const auto copy = keptCopyName (file, number);
        written = StagedFileWriter::writeNewFile (copy, bytes.getData(), bytes.getSize());

        if (written.wasOk())
        {
            if (copy != props.keptAs)
                say ("The settings file " + file.getFullPathName() + " could not be used (" + props.whyUnusable
                       + "): it was kept as " + copy.getFullPathName() + " before the settings were saved in its place.");

            props.keptAs = copy;
            props.whyUnusable.clear();
            return juce::Result::ok();
        }

        struct stat info {};

        if (lstat (copy.getFullPathName().toRawUTF8(), &info) != 0)
            break;
    }

    return juce::Result::fail ("it could not be used, and it could not be kept beside it: "
                                 + written.getErrorMessage().fromFirstOccurrenceOf (": ", false, false));
}

bool SettingsStore::holdsLaterSettings (SettingsFile& file, SettingsFile& than)
{
    // Once the settings have been carried from one file to the other, the
    // file they came from, as it was then, never wins again over the saves
    // that followed in the other. The record is kept in the file they were
    // carried to, which is where they lived in that run: the common file or
    // the per-user one.
    if (than.getAllProperties()[carriedKey] == file.identity)
        return false;

    if (file.getAllProperties()[carriedKey] == than.identity)
        return true;

    // A file dated in the future was written under a clock set wrong: it
    // never wins over one that is not. Two such files count as written now,
    // and the settings stay where they live.
    const auto now = nowInNanoseconds();
    const auto fileAhead = file.modified > now, thanAhead = than.modified > now;

    if (fileAhead || thanAhead)
        return ! fileAhead;

    return file.modified > than.modified;
}

SettingsStore::SettingsFile* SettingsStore::getUserSettings()
{
    if (userProps == nullptr)
        openFiles();

    return userProps.get();
}

bool SettingsStore::canWrite (const juce::File& target)
{
    if (target == juce::File() || target.isDirectory() || ! OwnFolder::create (target.getParentDirectory(), 0755))
        return false;

    if (isOwnFile (target) && ! target.hasWriteAccess())
        return false;

    // Writing a small file beside it tells whether the folder takes new files
    // (a save replaces the file by a staged copy), without rewriting a
    // settings file of tens of megabytes at every start. The probe is made
    // as a staged copy is, exclusively under a name nobody can guess, so a
    // probe that a killed run left is cleared by the next save.
    juce::File probe;
    int fd = -1;

    if (StagedFileWriter::createStagedCopy (target, probe, &fd, settingsFileWrite()).failed())
        return false;

    ssize_t written;

    do
        written = ::write (fd, "", 1);
    while (written < 0 && errno == EINTR);

    const auto closed = ::close (fd) == 0;
    ::unlink (probe.getFullPathName().toRawUTF8());
    return written == 1 && closed;
}

//==============================================================================
juce::Result SettingsStore::readBytes (const void* data, size_t numBytes, juce::StringPairArray& into)
{
    if ((juce::int64) numBytes > maxFileBytes)
        return juce::Result::fail ("The settings file is larger than " + juce::String (maxFileBytes) + " bytes");

    if (numBytes < sizeof (compressedMagic) || std::memcmp (data, compressedMagic, sizeof (compressedMagic)) != 0)
        return juce::Result::fail ("The file is not a compressed settings file");

    juce::MemoryBlock list;
    auto expanded = inflateAll (static_cast<const char*> (data) + sizeof (compressedMagic),
                                numBytes - sizeof (compressedMagic), maxExpandedBytes, list);

    if (expanded.failed())
        return expanded;

    return parsePropertyList (static_cast<const char*> (list.getData()), list.getSize(), into);
}

juce::Result SettingsStore::readFile (const juce::File& file, juce::StringPairArray& into)
{
    juce::MemoryBlock bytes;

    switch (RegularFile::read (file, maxFileBytes, bytes))
    {
        case RegularFile::Status::ok:
            return readBytes (bytes.getData(), bytes.getSize(), into);

        case RegularFile::Status::tooLarge:
            return juce::Result::fail ("The settings file is larger than " + juce::String (maxFileBytes) + " bytes");

        case RegularFile::Status::missing:
            return juce::Result::fail ("There is no settings file");

        case RegularFile::Status::notRegularFile:
        case RegularFile::Status::cannotOpen:
            return juce::Result::fail ("The settings file cannot be opened");

        case RegularFile::Status::cannotRead:
            break;
    }

    return juce::Result::fail ("The settings file cannot be read");
}

juce::MemoryBlock SettingsStore::makeFileBytes (const juce::StringPairArray& properties)
{
    return compressPropertyList (makePropertyList (properties));
}

bool SettingsStore::save (SettingsFile& props)
{
    auto target = props.getFile();

    if (target == juce::File() || ! OwnFolder::create (target.getParentDirectory(), 0755))
        return false;

    const auto list = makePropertyList (props.getAllProperties());
    const auto bytes = compressPropertyList (list);

    if (bytes.isEmpty() || (juce::int64) bytes.getSize() > maxFileBytes || (juce::int64) list.getSize() > maxExpandedBytes)
        return false;

    // Staged, read back and compared before it replaces the old file: a
    // failed write leaves that as it was.
    if (StagedFileWriter::write (target, bytes, settingsFileWrite()).failed())
        return false;

    props.setNeedsToBeSaved (false);
    return true;
}

juce::Result SettingsStore::write (SettingsFile& props)
{
    const auto target = props.getFile();
    const auto isCommon = commonProps != nullptr && target == commonProps->getFile();

    if (isCommon && commonRefusal.isNotEmpty())
        return juce::Result::fail ("its folder is not root's alone");

    if (target == SettingsLocation::getUserFile() && userRefusal.isNotEmpty())
        return juce::Result::fail ("its folder is not yours alone");

    // Folders made for this write go again when it fails: a save that cannot
    // be made leaves the disk as it was. Deepest first.
    juce::Array<juce::File> made;

    for (auto f = target.getParentDirectory(); ! f.exists() && ! f.isSymbolicLink() && f.getParentDirectory() != f;
         f = f.getParentDirectory())
        made.add (f);

    if (isCommon)
        SettingsLocation::createCommonFolders();
    else if (target == SettingsLocation::getUserFile())
        SettingsLocation::createUserFolders();

    // A file whose store could not be used is kept beside it before the
    // first save replaces it.
    auto* replaced = isCommon ? commonProps.get()
                              : userProps != nullptr && target == userProps->getFile() ? userProps.get() : nullptr;

    if (replaced != nullptr && replaced->whyUnusable.isNotEmpty())
    {
        const auto kept = keepUnusedFile (*replaced);

        if (kept.failed())
            return kept;
    }

    if (save (props))
        return juce::Result::ok();

    const auto why = whyNotWritten (target, (juce::int64) makeFileBytes (props.getAllProperties()).getSize());

    for (auto& folder : made)
        rmdir (folder.getFullPathName().toRawUTF8());   // only an empty one goes

    return juce::Result::fail (why);
}

bool SettingsStore::saveCommon()
{
    const auto inPlace = write (*commonProps);

    if (inPlace.wasOk())
        return true;

    // The per-user file takes them instead, and holds them from now on.
    SettingsFile instead (userProps->getFile());
    instead.getAllProperties() = userProps->getAllProperties();
    instead.getAllProperties().addArray (commonProps->getAllProperties());
    const auto elsewhere = write (instead);
    const auto commonPath = commonProps->getFile().getFullPathName();
    const auto userPath = userProps->getFile().getFullPathName();

    if (elsewhere.failed())
    {
        say ("The settings could not be saved in " + commonPath + " (" + inPlace.getErrorMessage() + ") nor in "
               + userPath + " (" + elsewhere.getErrorMessage() + "): the edits were not saved.");
        return false;
    }

    userProps->getAllProperties() = instead.getAllProperties();
    userProps->setNeedsToBeSaved (false);
    commonProps->setNeedsToBeSaved (false);
    commonSettingsAreReadOnly = 1;

    if (! std::exchange (userPlaceSaid, true))
        say ("The settings could not be saved in " + commonPath + " (" + inPlace.getErrorMessage()
               + "): they were saved in " + userPath + " instead.");

    return true;
}

juce::String SettingsStore::whyCommonIsNotUsed()
{
    return whyNotWritten (commonProps->getFile(), (juce::int64) makeFileBytes (userProps->getAllProperties()).getSize());
}

bool SettingsStore::saveUser()
{
    // The settings live in the per-user file because the common one could
    // not be written at the start (a refused folder has been said already).
    const auto inPlaceOfCommon = commonSettingsAreReadOnly > 0 && commonRefusal.isEmpty();
    const auto written = write (*userProps);
    const auto commonPath = commonProps->getFile().getFullPathName();
    const auto userPath = userProps->getFile().getFullPathName();

    if (written.failed())
    {
        say ("The settings could not be saved in "
               + (inPlaceOfCommon ? commonPath + " (" + whyCommonIsNotUsed() + ") nor in " : juce::String())
               + userPath + " (" + written.getErrorMessage() + "): the edits were not saved.");
        return false;
    }

    if (inPlaceOfCommon && ! std::exchange (userPlaceSaid, true))
        say ("The settings could not be saved in " + commonPath + " (" + whyCommonIsNotUsed()
               + "): they were saved in " + userPath + " instead.");

    return true;
}

bool SettingsStore::saveIfNeeded()
{
    auto saved = true;

    if (commonProps != nullptr && commonProps->needsToBeSaved())
        saved = saveCommon();

    if (userProps != nullptr && userProps->needsToBeSaved())
        saved = saveUser() && saved;

    saveFailed = ! saved;
    return saved;
}

bool SettingsStore::hasUnsavedChanges() const noexcept
{
    return (commonProps != nullptr && commonProps->needsToBeSaved())
        || (userProps != nullptr && userProps->needsToBeSaved());
}

bool SettingsStore::closeFiles()
{
    const auto saved = saveFailed ? ! hasUnsavedChanges() : saveIfNeeded();

    for (auto* props : { userProps.get(), commonProps.get() })
        if (props != nullptr)
            props->setNeedsToBeSaved (false);

    userProps.reset();
    commonProps.reset();
    return saved;
}

void SettingsStore::say (const juce::String& line)
{
    if (saidLines.contains (line))
        return;

    saidLines.add (line);
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
}

} // namespace NsZ9m
