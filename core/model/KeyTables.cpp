/*
 * Builds two tables indexed by USB HID keyboard usage id, a short caption and a longer description
 * for each usage, once on first use, and answers lookups from them. It also maps a shifted US
 * character back to the character of its key, and holds the printable characters in keyboard
 * order.
 */
#include "core/model/KeyTables.h"

namespace NsZ9m
{

namespace
{
    // Both tables are filled side by side through set, so a usage's caption and its description
    // always sit at the same index.
    struct KeyTablePair
    {
        juce::Array<juce::String> captions, descriptions;

        KeyTablePair()
        {
            // Resizing fills all 128 entries with empty text, so a usage that no call sets, such
            // as 0x00, reads as empty. The highest usage set below is 0x74 + 11 = 0x7F, so every
            // set stays inside the sized range.
            captions.resize (128);
            descriptions.resize (128);

            // Used for the usages whose caption and description are the same text.
            auto both = [this] (int usage, const juce::String& text) { set (usage, text, text); };

            // usages without a key of their own read as "#" and the usage in hex
            for (int usage : { 0x32, 0x39, 0x46, 0x47, 0x54, 0x58, 0x63, 0x64, 0x65, 0x66, 0x67 })
                both (usage, "#" + juce::String::toHexString (usage));

            both (0x01, "#1");
            both (0x02, "#2");
            both (0x03, "Error Undefined");

            // Usage 0x04 gives "A" and 0x1D gives "Z".
            for (int i = 0; i < 26; ++i)
                both (0x04 + i, juce::String::charToString ((juce::juce_wchar) ('A' + i)));

            // Digits 1 to 9 take 0x1E to 0x26; 0 comes after 9 at 0x27, so it is set on its own.
            for (int i = 0; i < 9; ++i)
                both (0x1E + i, juce::String (i + 1));

            both (0x27, "0");

            // One loop fills both function-key blocks: i = 0 sets 0x3A to "F1" and 0x68 to "F13",
            // and i = 11 sets 0x45 to "F12" and 0x73 to "F24".
            for (int i = 0; i < 12; ++i)
            {
                both (0x3A + i, "F" + juce::String (i + 1));
                both (0x68 + i, "F" + juce::String (i + 13));
            }

            // The nullptr at index 5 skips usage 0x2D + 5 = 0x32, which keeps the "#32" set by the
            // hex loop above.
            const char* punctuation[] = { "-", "=", "[", "]", "\\", nullptr, ";", "'", "`", ",", ".", "/" };

            for (int i = 0; i < 12; ++i)
                if (punctuation[i] != nullptr)
                    both (0x2D + i, punctuation[i]);

            // From here on caption and description differ, so set writes each one separately.
            set (0x28, "Enter",    "return");
            set (0x29, "Esc",      "escape");
            set (0x2A, "Bksp",     "backspace");
            set (0x2B, "Tab",      "tab");
            set (0x2C, "Spacebar", "spacebar");
            set (0x48, "Pause",    "#3");
            set (0x49, "Ins",      "insert");
            set (0x4A, "Home",     "home");
            set (0x4B, "PageUp",   "page up");
            set (0x4C, "Del",      "delete");
            set (0x4D, "End",      "end");
            set (0x4E, "PageDown", "page down");
            set (0x4F, "Right",    "cursor right");
            set (0x50, "Left",     "cursor left");
            set (0x51, "Down",     "cursor down");
            set (0x52, "Up",       "cursor up");
            set (0x53, "NumLock",  "#53");
            set (0x55, "*",        "*");
            set (0x56, "Num-",     "numpad -");
            set (0x57, "+",        "+");

            // Keypad 1 to 9 take 0x59 to 0x61, and keypad 0 follows at 0x62.
            for (int i = 0; i < 9; ++i)
                set (0x59 + i, "Num" + juce::String (i + 1), "numpad " + juce::String (i + 1));

            set (0x62, "Num0", "numpad 0");

            const char* commands[] = { "Execute", "Help", "Menu", "Select", "Stop", "Again",
                                       "Undo", "Cut", "Copy", "Paste", "Find", "Mute" };

            // Usages 0x74 to 0x7F take the command names, each described by its lowercase caption:
            // 0x7A gives "Undo" and "undo".
            for (int i = 0; i < 12; ++i)
                set (0x74 + i, commands[i], juce::String (commands[i]).toLowerCase());
        }

        void set (int usage, const juce::String& caption, const juce::String& description)
        {
            captions.set (usage, caption);
            descriptions.set (usage, description);
        }
    };

    const KeyTablePair& keyTables()
    {
        // A function-local static is built on the first call only, and C++ makes its
        // initialisation run once even when threads race.
        static const KeyTablePair tables;
        return tables;
    }
}

const juce::Array<juce::String>& hidUsageCaptions()   { return keyTables().captions; }
const juce::Array<juce::String>& keyDescriptions()    { return keyTables().descriptions; }

juce::String getKeyCaption (int usage)        { return hidUsageCaptions()[usage]; }
juce::String getKeyDescription (int usage)    { return keyDescriptions()[usage]; }

juce::juce_wchar getUsKeyOfShiftedCharacter (juce::juce_wchar c)
{
    // The shifted characters of the digit and punctuation keys, and below
    // each the key's own character.
    static const juce::String shifted   ("~!@#$%^&*()_+{}|:\"<>?");
    static const juce::String unshifted ("`1234567890-=[]\\;',./");

    // The search runs only for non-zero characters. '!' sits at index 1 and gives '1', and '?'
    // sits at index 20 and gives '/'. Letters and unshifted characters are not found and give 0.
    const auto index = c != 0 ? shifted.indexOfChar (c) : -1;
    return index >= 0 ? unshifted[index] : 0;
}

const juce::String& keyboardCharacters()
{
    // 47 unshifted characters, a space and 47 shifted characters make the 95.
    static const juce::String chars = juce::String ("`1234567890-=qwertyuiop[]asdfghjkl;'\\zxcvbnm,./")
                                      + " "
                                      + "~!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"|ZXCVBNM<>?";
    return chars;
}

} // namespace NsZ9m
