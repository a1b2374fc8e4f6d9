// The reader of the system's MIME database with whatever bytes a globs2 file
// may hold: the list stays within its cap, reading the same bytes again adds
// nothing, and every line of the input, taken as a file name, is looked up
// by the rules that hold for any database (no extension, a hidden name, a
// trailing dot or a number is never a file type).
#include "core/files/KnownFileTypes.h"
#include "core/base/Utf8Text.h"
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace NsZ9m;

    KnownFileTypes types;
    types.addGlobs (data, size);
    const auto count = types.getNumExtensions();

    if (count > KnownFileTypes::maxExtensions || types.hasDatabase() != (count > 0))
        __builtin_trap();

    types.addGlobs (data, size);

    if (types.getNumExtensions() != count)
        __builtin_trap();

    const auto* p = reinterpret_cast<const char*> (data);
    const auto* const end = p + size;

    while (p < end)
    {
        const auto* lineEnd = std::find (p, end, '\n');
        const auto numBytes = (int) (lineEnd - p);

        if (Utf8Text::isStrict (p, (size_t) numBytes) && std::find (p, lineEnd, 0) == lineEnd)
        {
            const auto name = juce::String::fromUTF8 (p, numBytes).fromLastOccurrenceOf (":", false, false);
            const auto dot = name.lastIndexOfChar ('.');
            const auto last = name.substring (dot + 1);

            if (types.namesFileType (name) && (dot <= 0 || last.isEmpty() || last.containsOnly ("0123456789")))
                __builtin_trap();

            // a glob's extension ends any name alike
            if (name.startsWith ("*.")
                 && types.namesFileType ("x" + name.substring (1)) != types.namesFileType ("y" + name.substring (1)))
                __builtin_trap();
        }

        p = lineEnd < end ? lineEnd + 1 : end;
    }

    return 0;
}
