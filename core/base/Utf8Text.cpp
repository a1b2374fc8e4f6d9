/*
 * Checks bytes for strict UTF-8 before they become framework text. isStrict walks the bytes once,
 * taking ASCII eight bytes at a time and decoding each multibyte sequence to check its value.
 * decode and toDisplayText both rely on isStrict.
 */
#include "core/base/Utf8Text.h"
#include <cstring>

namespace NsZ9m
{

bool Utf8Text::isStrict (const void* data, size_t numBytes) noexcept
{
    auto* s = static_cast<const juce::uint8*> (data);
    auto* end = s + numBytes;

    while (s < end)
    {
        // plain ASCII, eight bytes at a time where it can
        while (end - s >= 8)
        {
            juce::uint64 chunk;
            // memcpy reads the eight bytes at any alignment. A set top bit in any of them leaves
            // the fast path, and the byte loop below handles that byte.
            std::memcpy (&chunk, s, 8);

            if ((chunk & 0x8080808080808080ull) != 0)
                break;

            s += 8;
        }

        if (s == end)
            break;

        const auto c = *s;

        if (c < 0x80)
        {
            ++s;
            continue;
        }

        int extra;
        juce::uint32 lowest, cp;

        if ((c & 0xE0) == 0xC0)       { extra = 1; lowest = 0x80;    cp = c & 0x1Fu; }
        else if ((c & 0xF0) == 0xE0)  { extra = 2; lowest = 0x800;   cp = c & 0x0Fu; }
        else if ((c & 0xF8) == 0xF0)  { extra = 3; lowest = 0x10000; cp = c & 0x07u; }
        else                          return false;

        // end - s counts the lead byte too. So a three-byte lead with only two bytes left (2 <= 2)
        // is a cut-off sequence.
        if (end - s <= extra)
            return false;

        for (int i = 1; i <= extra; ++i)
        {
            if ((s[i] & 0xC0) != 0x80)
                return false;

            cp = (cp << 6) | (s[i] & 0x3Fu);
        }

        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and passes. The
        // overlong C0 80 gives 0 and fails.
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;

        s += extra + 1;
    }

    return true;
}

std::optional<juce::String> Utf8Text::decode (const char* bytes)
{
    if (bytes == nullptr)
        return std::nullopt;

    const auto numBytes = std::strlen (bytes);

    // fromUTF8 takes an int length, so longer text gives nothing.
    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! isStrict (bytes, numBytes))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes, (int) numBytes);
}

juce::String Utf8Text::toDisplayText (const char* bytes)
{
    if (auto text = decode (bytes))
        return *text;

    if (bytes == nullptr)
        return {};

    std::string shown (bytes);

    // Every byte of 0x80 and above becomes '?', so the text built below is ASCII only.
    for (auto& c : shown)
        if ((unsigned char) c >= 0x80)
            c = '?';

    return juce::String (shown.data(), shown.size());
}

} // namespace NsZ9m
