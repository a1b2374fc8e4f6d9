/*
 * Connects the mapping editor to the shell: the editor's factory makes pages that the caller owns.
 * The editor's images load through the shell's asset lookup. Its firmware and quit hooks call the
 * shell's upgrader launcher and quitFromEditor.
 */
#include "shell/EditorPageFactory.h"
#include "shell/Assets.h"
#include "shell/DemoRunnerApplication.h"
#include "editor/EditorAssets.h"
#include "editor/EditorHooks.h"
#include "editor/MainComp.h"
#include "firmware/FirmwareUpgrader.h"

juce::Component* createEditorPage()
{
    return NsZ9m::createMainComp().release();
}

bool isEditorPage (const juce::Component* c)
{
    return dynamic_cast<const NsZ9m::MainComp*> (c) != nullptr;
}

void installEditorAssetHook()
{
    NsZ9m::EditorAssets::setLoader ([] (const juce::String& assetName)
    {
        return loadAssetImage (assetName.toRawUTF8());
    });
}

void installEditorHooks()
{
    NsZ9m::EditorHooks::setFirmwareLauncher (vorlix::launchFirmwareUpgrader);
    NsZ9m::EditorHooks::setQuitHandler (quitFromEditor);
}
