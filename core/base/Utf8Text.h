#pragma once

#include "core/base/JuceIncludes.h"
#include <optional>

namespace NsZ9m
{

/**
    Text that reaches the program as bytes from outside: files, the
    environment, the names in a folder, a tool's output.

    The framework decodes UTF-8 leniently and sizes its strings by the decoded
    characters while copying the bytes as they stand: an overlong form (three
    bytes for a character that needs two) or a sequence cut short makes it
    write past the end of the string's buffer, at once or in a later
    operation on the string. Such bytes are therefore checked here before the
    framework ever sees them as UTF-8.

    Any thread.
*/
class Utf8Text
{
public:
    /** True when the bytes are strict UTF-8: no stray or missing continuation
        bytes, no overlong forms, no surrogates, nothing above U+10FFFF. A zero
        byte is a character like any other here; callers that refuse it check
        for it themselves. */
    static bool isStrict (const void* data, size_t numBytes) noexcept;

    /** The zero-terminated bytes as text when they are strict UTF-8, else
        nothing. Null gives nothing. */
    static std::optional<juce::String> decode (const char* bytes);

    /** The zero-terminated bytes as text for a message: decoded when they are
        strict UTF-8, otherwise with every byte of 0x80 and above shown as "?".
        Null gives an empty text. */
    static juce::String toDisplayText (const char* bytes);
};

} // namespace NsZ9m
