#include "core/base/Utf8Text.h"
#include <gtest/gtest.h>

using namespace NsZ9m;

// Bytes from outside are decoded only when they are strict UTF-8: the
// framework's own decoding sizes a string by the characters it decodes but
// copies the bytes as they stand, so an overlong form or a sequence cut short
// would be written past the string's end (the sanitizer build shows it).
TEST (Utf8Text, OnlyStrictUtf8IsDecodedAndAnythingElseIsShownWithQuestionMarks)
{
    struct Case
    {
        const char* bytes;
        bool decoded;
        const char* shown;   // UTF-8
    };

    const Case cases[] = {
        { "",                                   true,  "" },
        { "/home/ann",                          true,  "/home/ann" },
        { "/home/J\xc3\xbcrgen \xe2\x82\xac",   true,  "/home/J\xc3\xbcrgen \xe2\x82\xac" },
        { "/tmp/ab\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96"
          "\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96\xe0\x99\x96",
                                                false, "/tmp/ab????????????????????????????????????" },   // overlong
        { "/x\xc0\xaf",                         false, "/x??" },     // an overlong slash
        { "/x\xe1\x80y",                        false, "/x??y" },    // cut short
        { "/x\xed\xa0\x80",                     false, "/x???" },    // a surrogate
        { "/x\x80",                             false, "/x?" },      // a stray continuation byte
        { "/x\xe9t\xe9",                        false, "/x?t?" },    // Latin-1
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::String::fromUTF8 (c.shown);
        const auto decoded = Utf8Text::decode (c.bytes);
        EXPECT_EQ (decoded.has_value(), c.decoded) << expected;

        if (decoded.has_value())
            EXPECT_EQ (*decoded, expected);

        const auto shown = Utf8Text::toDisplayText (c.bytes);
        EXPECT_EQ (shown, expected);
    }

    EXPECT_FALSE (Utf8Text::decode (nullptr).has_value());
    EXPECT_TRUE (Utf8Text::toDisplayText (nullptr).isEmpty());
}
