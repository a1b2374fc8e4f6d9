/*
 * Free helpers shared across the program: a pause that keeps the message loop running and counts
 * nested pauses in a file-local counter, tests that map the processor brand text to a tag, lookups
 * of the executable's folder and the user's home, a Windows version index that tests may override,
 * and small text and bit helpers. The override is cleared by resetPlatformHelpers, and the pause
 * counter goes back down whenever a pause ends.
 */
#include "core/base/PlatformHelpers.h"
#include "core/base/Utf8Text.h"
#include <cstdlib>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <pwd.h>
 #include <unistd.h>
#endif

namespace NsZ9m
{

namespace
{
    // Number of waitWhileDispatching calls now on the stack; it is a plain int, so only the
    // message thread may touch it.
    int pauseDepth = 0;
}

bool isWaitingWhileDispatching() noexcept
{
    return pauseDepth > 0;
}

void waitWhileDispatching (int ms)
{
    auto* mm = juce::MessageManager::getInstance();
    jassert (mm->isThisTheMessageThread()); // only the message thread may run the loop: post the work to it instead

    ++pauseDepth;
    // The guard lowers the count on every exit, even when a dispatched callback throws. With
    // nested pauses the depth goes from 2 back to 1, so isWaitingWhileDispatching stays true until
    // the outermost pause returns.
    const juce::ScopeGuard pauseEnds { [] { --pauseDepth; } };

    constexpr int sliceMs = 100;

    // For example, ms = 250 runs two 100 ms slices (ms drops to 50) and then a last 50 ms run; ms
    // = 100 skips the loop and runs once for 100 ms.
    while (ms > sliceMs)
    {
        mm->runDispatchLoopUntil (sliceMs);
        ms -= sliceMs;
    }

    // A negative time would make the loop run until it is told to quit; 0
    // makes it handle what is pending and return.
    mm->runDispatchLoopUntil (juce::jmax (0, ms));
}

//==============================================================================
juce::String getCpuBrand()
{
    return juce::SystemStats::getCpuModel();
}

static bool isAppleSilicon (const juce::String& brand)
{
    return brand.contains ("M1") || brand.contains ("M2");
}

static bool hasAppleVariant (const juce::String& brand)
{
    return brand.contains ("Pro") || brand.contains ("Max") || brand.contains ("Ultra");
}

bool cpuIsIntel (const juce::String& b)        { return b.containsIgnoreCase ("intel"); }
bool cpuIsAmd (const juce::String& b)          { return b.containsIgnoreCase ("AMD"); }
// "VirtualApple" counts as M1, while a brand with a Pro, Max or Ultra variant is not M1 or M2, so
// "Apple M1 Pro" falls through to the Pro test.
bool cpuIsAppleM1 (const juce::String& b)      { return (b.contains ("M1") || b.contains ("VirtualApple")) && ! hasAppleVariant (b); }
bool cpuIsAppleM2 (const juce::String& b)      { return b.contains ("M2") && ! hasAppleVariant (b); }
bool cpuIsApplePro (const juce::String& b)     { return isAppleSilicon (b) && b.contains ("Pro"); }
bool cpuIsAppleMax (const juce::String& b)     { return isAppleSilicon (b) && b.contains ("Max"); }
bool cpuIsAppleUltra (const juce::String& b)   { return isAppleSilicon (b) && b.contains ("Ultra"); }

juce::String getCpuModelTag (const juce::String& brand)
{
    // The first test that holds wins. "Apple M2 Max" fails Intel, AMD, M1, M2 (it has a variant)
    // and Pro, and so gets "Max".
    if (cpuIsIntel (brand))        return "intel";
    if (cpuIsAmd (brand))          return "AMD";
    if (cpuIsAppleM1 (brand))      return "M1";
    if (cpuIsAppleM2 (brand))      return "M2";
    if (cpuIsApplePro (brand))     return "Pro";
    if (cpuIsAppleMax (brand))     return "Max";
    if (cpuIsAppleUltra (brand))   return "Ultra";
    return {};
}

//==============================================================================
juce::String getExecutableFolderPath()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
               .getParentDirectory()
               .getFullPathName() + "/";
}

juce::File getUserHomeFolder()
{
    // The environment is the user's to set, and may name anything.
    auto existingFolder = [] (const char* path)
    {
        // A value that is not valid UTF-8 becomes empty and fails the '/' test, as does a relative
        // path; either one falls through to the next source.
        const auto text = Utf8Text::decode (path).value_or (juce::String());
        return text.startsWithChar ('/') && juce::File (text).isDirectory() ? juce::File (text) : juce::File();
    };

    if (auto home = existingFolder (std::getenv ("HOME")); home != juce::File())
        return home;

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // This uses the real user id, and getpwuid's result points into storage shared across the
    // process.
    if (auto* account = getpwuid (getuid()))
        if (auto home = existingFolder (account->pw_dir); home != juce::File())
            return home;
   #endif

    return juce::File ("/");
}

static constexpr int windows10Index = juce::SystemStats::Windows10 - juce::SystemStats::Windows;
static int windowsVersionOverride = -1;

int getWindowsVersionIndex() noexcept
{
    // A negative override means none is set; windows10Index is Windows 10's offset from the
    // framework's Windows base.
    return windowsVersionOverride >= 0 ? windowsVersionOverride : windows10Index;
}

void setWindowsVersionIndexForTests (int index) noexcept
{
    windowsVersionOverride = index;
}

// Called from resetOtherCoreState().
void resetPlatformHelpers() noexcept
{
    windowsVersionOverride = -1;
}

//==============================================================================
juce::StringArray splitString (const juce::String& text, const juce::String& separator)
{
    juce::StringArray pieces;

    if (separator.isEmpty())
    {
        // Nothing to split at; searching for the empty text would never advance.
        if (text.isNotEmpty())
            pieces.add (text);

        return pieces;
    }

    const auto sepLength = separator.length();
    auto rest = text;

    while (rest.isNotEmpty())
    {
        // Worked example: "a,,b," split at "," adds "a", skips the empty piece between the commas,
        // adds "b", and stops once nothing is left, giving ["a", "b"].
        const auto p = rest.indexOf (separator);

        if (p < 0)
        {
            pieces.add (rest);
            break;
        }

        if (p > 0)
            pieces.add (rest.substring (0, p));

        rest = rest.substring (p + sepLength);
    }

    return pieces;
}

juce::String concatCStrings (const char* first, const char* second, const char* third, const char* fourth)
{
    juce::String result;

    // Stops at the first null, so a null second ignores the third and fourth even when they are
    // set.
    for (auto* t : { first, second, third, fourth })
    {
        if (t == nullptr)
            break;

        result += t;
    }

    return result;
}

juce::String centreText (const juce::String& text, int width, juce::juce_wchar fill)
{
    const auto length = text.length();

    if (length > width)
        return text.substring (0, juce::jmax (0, width));

    // For "ab" with width 7: the left padding reaches 2 + 5/2 = 4 characters, then the right
    // padding reaches 7, giving 2 fill characters on the left and 3 on the right.
    return text.paddedLeft (fill, length + (width - length) / 2)
               .paddedRight (fill, width);
}

juce::String padToField (const juce::String& text, int width, int lines, juce::juce_wchar fill)
{
    return text.paddedRight (fill, juce::jmax (0, width * lines));
}

juce::String joinTwoTexts (const juce::String& first, const juce::String& second)   { return first + second; }
int textLength (const juce::String& text) noexcept                                  { return text.length(); }
int largerInt (int a, int b) noexcept                                               { return a < b ? b : a; }
juce::String identityText (const juce::String& text)                                { return text; }

int getBitField (juce::uint8 v, int from, int to) noexcept
{
    from = juce::jlimit (0, 8, from);
    to = juce::jlimit (0, 8, to);

    if (to <= from)
        return 0;

    // The left shift and mask drop the bits before from; the right shift keeps to - from bits. For
    // 0x65 from 3 to 8: 0x28 >> 3 = 5.
    return ((v << from) & 0xff) >> (8 - to + from);
}

} // namespace NsZ9m
