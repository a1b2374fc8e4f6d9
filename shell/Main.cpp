#include "shell/DemoRunnerApplication.h"
#include "core/base/OwnEnvironment.h"

#include <cstdio>

// The program's entry: the framework runs the application that
// createApplication makes and returns its result. The command line reaches
// the application through argv (a child-process token among it).
int main (int argc, char* argv[])
{
    // First of all, while no other thread runs: the home, runtime and
    // temporary folders that the environment names are taken only when they
    // are the running user's own (a temporary folder may also be a shared
    // one such as /tmp), so root started with another user's environment
    // writes nothing into that user's folders; before the framework, the
    // settings or any process that the framework starts read them.
    const auto replaced = NsZ9m::OwnEnvironment::makeOwn();

    if (replaced.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", replaced.toRawUTF8());
        std::fflush (stderr);
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
