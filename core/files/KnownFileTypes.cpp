/*
 * Reads extensions from globs2 text into two sets, one matched as spelled and one in lower case,
 * and answers whether a file name ends in one of them. Data flows from ofSystem, which picks the
 * redirect's places or getSystemPlaces, to addDatabases. That reads each file with RegularFile,
 * and addGlobs splits it into lines for addLine. The system's list is a single function-local
 * static. It is rebuilt only when the places it was read from differ from the current ones.
 */
#include "core/files/KnownFileTypes.h"
#include "core/base/PlatformHelpers.h"
#include "core/base/RegularFile.h"
#include "core/base/Utf8Text.h"
#include <cstring>
#include <limits>

namespace NsZ9m
{

namespace
{
    // No value means ofSystem uses getSystemPlaces(). ScopedRedirect sets a value through
    // ScopedOverride.
    std::optional<juce::Array<juce::File>>& redirectedPlaces()
    {
        static std::optional<juce::Array<juce::File>> places;
        return places;
    }

    /** The system's list and the places it was read from. */
    struct SystemList
    {
        // Tells a list never built from one built from an empty place list, so the first call
        // always builds it.
        bool read = false;
        juce::Array<juce::File> places;
        KnownFileTypes types;
    };

    SystemList& systemList()
    {
        static SystemList list;
        return list;
    }

    bool isWeight (const juce::String& field)
    {
        // The length check keeps getIntValue within range. "050" passes as 50, while "101" and
        // "1000" fail.
        return field.isNotEmpty() && field.length() <= 3 && field.containsOnly ("0123456789")
                && field.getIntValue() <= 100;
    }

    /** "type/subtype": one slash with text on both sides, no blanks. */
    bool isMimeType (const juce::String& field)
    {
        const auto slash = field.indexOfChar ('/');
        // slash > 0 refuses a leading slash, and the lastIndexOf test refuses a second one.
        // Example: "text/plain" has its slash at 4, and 4 < 9.
        return slash > 0 && slash == field.lastIndexOfChar ('/') && slash < field.length() - 1
                && ! field.containsAnyOf (" \t");
    }

    /** The extension that a glob "*.<ext>" names, or nothing for any other glob
        (a fixed name, a wildcard or a character class in the extension, an
        escape, a slash, or one longer than any file name). */
    juce::String extensionOfGlob (const juce::String& glob)
    {
        if (! glob.startsWith ("*."))
            return {};

        // "*.tar.gz" gives "tar.gz", dots and all.
        const auto extension = glob.substring (2);

        // The limit counts UTF-8 bytes, not characters.
        if (extension.isEmpty() || extension.containsAnyOf ("*?[]\\/")
             || (int) extension.getNumBytesAsUTF8() > KnownFileTypes::maxExtensionBytes)
            return {};

        return extension;
    }

    /** The folder of an absolute path; a relative one names none. */
    std::optional<juce::File> absoluteFolder (const juce::String& path)
    {
        // An unset variable gives an empty text, which also names no folder.
        if (! path.startsWithChar ('/'))
            return std::nullopt;

        return juce::File (path);
    }
}

//==============================================================================
void KnownFileTypes::addGlobs (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return;

    const auto* p = static_cast<const char*> (data);
    const auto* const end = p + numBytes;

    // The cap is checked before each line, and a line adds at most one extension, so the count
    // never goes past maxExtensions, even across several files.
    while (p < end && getNumExtensions() < maxExtensions)
    {
        const auto* found = static_cast<const char*> (std::memchr (p, '\n', (size_t) (end - p)));
        const auto* lineEnd = found != nullptr ? found : end;
        addLine (p, lineEnd);
        // A last line with no newline is still read, then the loop ends at end.
        p = found != nullptr ? found + 1 : end;
    }
}

void KnownFileTypes::addLine (const char* start, const char* end)
{
    // Lines ending in CRLF lose the '\r' before any check.
    if (end > start && end[-1] == '\r')
        --end;

    const auto numBytes = (size_t) (end - start);

    // isStrict accepts zero bytes, so they are refused here. The int limit is there because
    // fromUTF8 takes an int length.
    if (numBytes == 0 || *start == '#' || std::memchr (start, 0, numBytes) != nullptr
         || numBytes > (size_t) std::numeric_limits<int>::max()
         || ! Utf8Text::isStrict (start, numBytes))
        return;

    // weight:mimetype:glob[:flags[:fields of later versions]]
    const auto fields = juce::StringArray::fromTokens (juce::String::fromUTF8 (start, (int) numBytes), ":", {});

    // Example: "50:text/plain:*.txt" gives the fields "50", "text/plain" and "*.txt". A fifth
    // field and beyond are ignored.
    if (fields.size() < 3 || ! isWeight (fields[0]) || ! isMimeType (fields[1]))
        return;

    const auto extension = extensionOfGlob (fields[2]);

    if (extension.isEmpty())
        return;

    const auto flags = fields.size() > 3 ? juce::StringArray::fromTokens (fields[3], ",", {}) : juce::StringArray();

    // A "cs" glob keeps its spelling, so "*.C" stays "C". Without the flag it is stored as "c",
    // which isExtension matches by lowering the name's ending.
    if (flags.contains ("cs"))
        caseSensitive.insert (extension);
    else
        anyCase.insert (extension.toLowerCase());
}

void KnownFileTypes::addDatabases (const juce::Array<juce::File>& places)
{
    for (const auto& place : places)
    {
        // A folder place reads its globs2 child; any other place is read as the file itself.
        const auto file = place.isDirectory() ? place.getChildFile ("globs2") : place;
        juce::MemoryBlock text;

        // Any status but ok adds nothing. All files share the one maxExtensions count.
        if (RegularFile::read (file, maxDatabaseBytes, text) == RegularFile::Status::ok)
            addGlobs (text.getData(), text.getSize());
    }
}

//==============================================================================
bool KnownFileTypes::isExtension (const juce::String& ending) const
{
    return caseSensitive.count (ending) != 0 || anyCase.count (ending.toLowerCase()) != 0;
}

bool KnownFileTypes::namesFileType (const juce::String& fileName) const
{
    juce::Array<int> dots;
    int index = 0;

    // index counts characters, not bytes, so the dot positions suit substring. After the loop,
    // index is the name's length.
    for (auto c = fileName.getCharPointer(); ! c.isEmpty(); ++index)
        if (c.getAndAdvance() == '.')
            dots.add (index);

    const auto lastDot = dots.isEmpty() ? -1 : dots.getLast();

    // "notes." (dot last), ".bashrc" (dot at 0) and a name with no dot (-1) all end here.
    if (lastDot <= 0 || lastDot == index - 1)
        return false;

    // "Set 1.2", "Live 2024.03": a number is a version or a date, never a
    // file type, though a database may name one ("*.123").
    if (fileName.substring (lastDot + 1).containsOnly ("0123456789"))
        return false;

    if (! hasDatabase())
        return true;

    // The endings after each dot but a leading one, shortest first: "gz",
    // then "tar.gz".
    for (int i = dots.size(); --i >= 0;)
        if (dots[i] > 0 && isExtension (fileName.substring (dots[i] + 1)))
            return true;

    return false;
}

//==============================================================================
juce::Array<juce::File> KnownFileTypes::getSystemPlaces()
{
    juce::Array<juce::File> places;

    // A relative or unset value falls back to the home folder's .local/share.
    const auto dataHome = absoluteFolder (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}));
    places.add ((dataHome.has_value() ? *dataHome : getUserHomeFolder().getChildFile (".local/share"))
                    .getChildFile ("mime"));

    auto dataFolders = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});

    // An empty value counts as unset and uses the default list.
    if (dataFolders.isEmpty())
        dataFolders = "/usr/local/share:/usr/share";

    for (const auto& path : juce::StringArray::fromTokens (dataFolders, ":", {}))
        if (const auto folder = absoluteFolder (path))
            places.add (folder->getChildFile ("mime"));

    return places;
}

const KnownFileTypes& KnownFileTypes::ofSystem()
{
    const auto& redirect = redirectedPlaces();
    // The places are copied by value, so the comparison below sees the places of this call.
    const auto places = redirect.has_value() ? *redirect : getSystemPlaces();
    auto& list = systemList();

    // The list is built in a local and moved in, so list.types holds either the old list or the
    // whole new one.
    if (! list.read || list.places != places)
    {
        KnownFileTypes types;
        types.addDatabases (places);
        list.types = std::move (types);
        list.places = places;
        list.read = true;
    }

    return list.types;
}

KnownFileTypes::ScopedRedirect::ScopedRedirect (const juce::Array<juce::File>& places)
    : ScopedOverride (redirectedPlaces(), places)
{
}

} // namespace NsZ9m
