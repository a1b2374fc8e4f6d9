#include "firmware/BlhostOutput.h"
#include "core/base/Utf8Text.h"
#include <string>

namespace vorlix
{

juce::String blhostOutputToText (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    std::string copy (static_cast<const char*> (data), size);

    for (auto& c : copy)
        if (c == 0)
            c = ' ';

    // Only strict UTF-8 is decoded as such: the framework's own check lets
    // overlong forms through, and an overlong zero would end the text early,
    // hiding every marker behind it. Other bytes show as '?'.
    return NsZ9m::Utf8Text::toDisplayText (copy.c_str());
}

int readBlhostStatus (const juce::String& output)
{
    if (! output.contains ("status = "))
        return -1;

    return output.contains ("Success.") ? 1 : 0;
}

} // namespace vorlix
