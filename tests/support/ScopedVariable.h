#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace z9test
{

/** Sets an environment variable (or removes it, for a null value) for as
    long as it lives, and puts the earlier value back when it goes. The
    environment is the process's: message thread only, with no other thread
    reading it meanwhile. */
class ScopedVariable
{
public:
    ScopedVariable (const char* nameToUse, const char* value) : name (nameToUse)
    {
        if (auto* old = std::getenv (name))
            previous = old;

        set (value);
    }

    ~ScopedVariable()   { set (previous ? previous->c_str() : nullptr); }

    ScopedVariable (const ScopedVariable&) = delete;
    ScopedVariable& operator= (const ScopedVariable&) = delete;

private:
    void set (const char* value)
    {
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};

} // namespace z9test
