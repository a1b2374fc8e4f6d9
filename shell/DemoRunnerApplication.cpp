#include "shell/DemoRunnerApplication.h"
#include "shell/DemoSlaveProcess.h"
#include "shell/DisplayEndGuard.h"
#include "shell/DemoTaskbarComponent.h"
#include "shell/EditorPageFactory.h"
#include "shell/FixedWindowSize.h"
#include "shell/InstanceLock.h"
#include "shell/InterruptWatcher.h"
#include "shell/MainComponent.h"
#include "shell/PageRegistry.h"
#include "shell/QuitGate.h"
#include "firmware/FirmwareUpgradeComponent.h"
#include "core/sync/Host.h"
#include "core/sync/SyncTimer.h"

// The framework's own lock lives in one file for all users (/var/tmp), which
// one user's run leaves standing in every other user's way; the program takes
// a lock of its user's own instead (InstanceLock, in initialise).
bool DemoRunnerApplication::moreThanOneInstanceAllowed()
{
    return true;
}

DemoRunnerApplication::DemoRunnerApplication() = default;
DemoRunnerApplication::~DemoRunnerApplication() = default;

void DemoRunnerApplication::initialise (const juce::String& commandLine)
{
    registerAllPages();

    if (startChildProcessIfRequested (commandLine))
        return;

    // Started by a master whose connection could not be made: no window.
    if (hasChildProcessToken (commandLine))
    {
        quitApplication();
        return;
    }

    // A child process serves its master even while a windowed instance runs;
    // a second windowed start of the same user ends at once.
    instanceLock = std::make_unique<InstanceLock> (InstanceLock::getDefaultFile());

    if (instanceLock->isHeldElsewhere())
    {
        instanceLock.reset();
        quitApplication();
        return;
    }

    // Ctrl+C, SIGTERM and SIGHUP quit as every other quit does, through the
    // QuitGate, instead of the framework's stop at the next message or the
    // process's end on the spot.
    interruptWatcher = std::make_unique<InterruptWatcher> (quitApplication);

    installEditorAssetHook();
    installEditorHooks();

    // The framework sets its own handler for a lost display when it first
    // opens one, and that handler ends the process with nothing said or
    // saved: the display is opened first, so that the guard below comes
    // after it. The guard is in place before the window shows, since the
    // display may go as soon as there is a window to see.
    juce::Desktop::getInstance();

    // The display may end under the program (the end of a desktop session):
    // a firmware write under way is ended as a failed write ends, a unit
    // left in its upgrade mode is released, and the settings are written
    // before the process goes.
    displayEndGuard = std::make_unique<DisplayEndGuard> ([]
    {
        return vorlix::FirmwareUpgradeComponent::endLiveWizardsWithoutMessageLoop();
    },
    []
    {
        auto* host = NsZ9m::Host::getInstanceWithoutCreating();
        return host == nullptr || host->saveSettings();
    });

    auto window = std::make_unique<MainAppWindow> (getApplicationName() + " V1.00");

    if (! window->isContentBuilt())
    {
        window.reset();
        quitApplication();
        return;
    }

    mainWindow = std::move (window);
}

void DemoRunnerApplication::shutdown()
{
    // The window first: its editor page saves the settings through the Host
    // as it goes. Edits that no file could take go with the process, and the
    // program does not end as if all were well (the store has said why).
    // Then the link to the surfaces, which the first page started.
    mainWindow.reset();

    if (auto* host = NsZ9m::Host::getInstanceWithoutCreating())
        if (! host->areSettingsSaved())
            setApplicationReturnValue (settingsNotSavedExitCode);

    NsZ9m::stopSyncCore();
    displayEndGuard.reset();
    interruptWatcher.reset();
    instanceLock.reset();
}

void DemoRunnerApplication::systemRequestedQuit()
{
    if (QuitGate::holdsQuit())
        return;

    if (mainWindow != nullptr)
        mainWindow->minimiseButtonPressed();

    shutdown();
    quitApplication();
}

bool DemoRunnerApplication::backButtonPressed()
{
    if (mainWindow != nullptr)
        if (auto* content = mainWindow->getMainContent())
            content->getSidePanel().showOrHide (false);

    return true;
}

namespace
{
    std::function<void()>& loopStop()
    {
        static std::function<void()> stop;
        return stop;
    }
}

void DemoRunnerApplication::quitApplication()
{
    if (QuitGate::holdsQuit())
        return;

    if (auto& stop = loopStop())
        stop();
    else
        juce::MessageManager::getInstance()->stopDispatchLoop();
}

DemoRunnerApplication::ScopedLoopStop::ScopedLoopStop (std::function<void()> stop)
    : ScopedOverride (loopStop(), std::move (stop))
{
}

//==============================================================================
DemoRunnerApplication::MainAppWindow::MainAppWindow (const juce::String& title)
    : juce::DocumentWindow (title,
                            juce::Desktop::getInstance().getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons,
                            true)
{
    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    setResizable (true, false);
    setResizeLimits (400, 400, 5000, 5000);

    const auto initialBounds = computeInitialBounds (getParentMonitorArea());
    setBounds (initialBounds);

    auto content = std::make_unique<MainComponent>();

    if (! content->isPageBuilt())
        return;

    // A window that fits itself to a content of no size shrinks to nothing
    // and the page never lays out. So the content first takes the window's
    // size (and lays out inside it), and only then does the window start
    // following the content's size.
    auto* owned = content.release();
    setContentOwned (owned, false);
    setContentOwned (owned, true);

    owned->onPageShown = [this] { followShownPage(); };
    followShownPage();
    setVisible (true);

    // The first paint of a new native window has the framework place it once
    // more, which drops a held size from its hints: that paint comes now, and
    // the size is held again after it.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();

    holdFixedSize();

    trayEntry = std::make_unique<DemoTaskbarComponent>();
    contentBuilt = true;
}

DemoRunnerApplication::MainAppWindow::~MainAppWindow()
{
    trayEntry.reset();
    clearContentComponent();
}

juce::Rectangle<int> DemoRunnerApplication::MainAppWindow::computeInitialBounds (juce::Rectangle<int> parentArea)
{
    const auto w = (float) parentArea.getWidth();
    const auto h = (float) parentArea.getHeight();

    return { (int) (0.1f * w), (int) (0.1f * h),
             juce::jmax (850, (int) (0.5f * w)), juce::jmax (600, (int) (0.7f * h)) };
}

void DemoRunnerApplication::MainAppWindow::followShownPage()
{
    auto* content = getMainContent();
    const auto resizable = content == nullptr || ! content->isShowingFixedSizePage();

    // With the native title bar, a change makes a new native window.
    if (isResizable() != resizable)
        setResizable (resizable, false);

    holdFixedSize();
}

void DemoRunnerApplication::MainAppWindow::holdFixedSize()
{
    if (! isResizable())
        holdWindowSizeForWindowManager (*this);
}

void DemoRunnerApplication::MainAppWindow::moved()
{
    juce::DocumentWindow::moved();
    holdFixedSize();
}

void DemoRunnerApplication::MainAppWindow::resized()
{
    juce::DocumentWindow::resized();
    holdFixedSize();
}

MainComponent* DemoRunnerApplication::MainAppWindow::getMainContent() const
{
    return dynamic_cast<MainComponent*> (getContentComponent());
}

bool DemoRunnerApplication::MainAppWindow::keyPressed (const juce::KeyPress& key)
{
    return juce::Component::keyPressed (key);
}

void DemoRunnerApplication::MainAppWindow::closeButtonPressed()
{
    // The editor page may be running the firmware upgrader below this call.
    if (QuitGate::holdsQuit())
        return;

    trayEntry.reset();
    clearContentComponent();
    requestApplicationQuit();
}

//==============================================================================
juce::JUCEApplicationBase* createApplication()
{
    return new DemoRunnerApplication();
}

void requestApplicationQuit()
{
    juce::MessageManager::callAsync ([]
    {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    });
}

void quitFromEditor()
{
    DemoRunnerApplication::quitApplication();
}
