// The mapping-file load with whatever a file may hold, then everything that
// the loaded store feeds: the device images of every model and slot and every
// message of a send. Also checks that reading a document on several threads
// gives exactly what one thread gives.
#include "fuzz/FuzzSupport.h"
#include "core/files/StrictXmlReader.h"

namespace
{
    /*  The store that every input is laid over: the default store's first
        model with the first DAW's profile in each slot. A load both changes
        nodes that it holds and adds those it lacks, and each input starts
        from the same store, so that what it does depends on it alone and a
        run does not copy the whole default store for every input. */
    juce::ValueTree makeBaseStore()
    {
        using namespace NsZ9m;
        const auto full = Host::getInstance()->getTree();

        juce::ValueTree base (Ids::store);
        base.copyPropertiesFrom (full, nullptr);

        const auto firstModel = full.getChild (0);
        juce::ValueTree model (Ids::model);
        model.copyPropertiesFrom (firstModel, nullptr);

        for (const auto& fullSlot : firstModel)
        {
            juce::ValueTree slot (Ids::slot);
            slot.copyPropertiesFrom (fullSlot, nullptr);
            slot.appendChild (fullSlot.getChild (0).createCopy(), nullptr);
            model.appendChild (slot, nullptr);
        }

        base.appendChild (model, nullptr);
        return base;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static z9fuzz::FuzzProcess process;
    static const juce::ValueTree base = makeBaseStore();
    using namespace NsZ9m;

    resetProcessWideState();
    auto* host = Host::getInstance();
    theHost = host;
    host->data->tree = base.createCopy();

    auto file = process.folder.getChildFile ("in.ostrik");
    file.replaceWithData (data, size);

    if (host->loadMappingFile (file).wasOk())
        z9fuzz::compileAndBuildEverything();

    juce::ValueTree one, several;
    auto r1 = StrictXmlReader().withThreads (1, 1).read (data, size, one);
    auto r2 = StrictXmlReader().withThreads (4, 1).read (data, size, several);

    if (r1.wasOk() != r2.wasOk() || (r1.wasOk() && ! z9fuzz::sameTree (one, several)))
        __builtin_trap();

    return 0;
}
