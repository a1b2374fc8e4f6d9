/*
 * Lays out the main window's content: the page holder fills it, while the side panel and the
 * 150-pixel menu button sit over its left edge. Each page the holder shows comes back through
 * pageShown, which hides the panel, records whether the page is heavyweight and lays out again.
 * Only a heavyweight page gives up the panel's width and is laid out again as the panel moves; any
 * other page stays under the panel with its tab bar indented past the menu button.
 */
#include "shell/MainComponent.h"
#include "shell/DemoList.h"
#include "shell/EditorPageFactory.h"
#include "shell/IntroScreen.h"
#include "shell/SidePanelHeader.h"

MainComponent::MainComponent()
{
    contentComponent = std::make_unique<DemoContentComponent> ([this] (bool heavyweight) { pageShown (heavyweight); });

    sidePanel.setContent (new DemoList (*contentComponent));
    sidePanel.setTitleBarComponent (new SidePanelHeader (sidePanel, [this] { showHome(); }), true);

    addAndMakeVisible (*contentComponent);
    addAndMakeVisible (menuButton);
    addAndMakeVisible (sidePanel);

    // The shown page comes first when the window hands out the keyboard focus
    // (the page's keys work from the start), not the side panel that no
    // control shows.
    contentComponent->setExplicitFocusOrder (1);

    menuButton.onClick = [this] { sidePanel.showOrHide (false); };

    sidePanel.onPanelMove = [this]
    {
        // While the panel slides, its x may be negative, so its right edge is the part on screen:
        // at x = -80 and width 200 that is 120 pixels, and it never goes below 0.
        sidePanelWidth = juce::jmax (0, sidePanel.getRight());

        if (isShowingHeavyweightPage)
            resized();
    };

    sidePanel.onPanelShowHide = [this] (bool isShowing)
    {
        if (isShowing)
        {
            sidePanelWidth = juce::jmax (0, sidePanel.getWidth());

            if (isShowingHeavyweightPage)
                resized();
        }
        else
        {
            sidePanelWidth = 0;

            // The width is 0 at once, but a heavyweight page gets its space back only when
            // timerCallback runs 250 ms later.
            if (isShowingHeavyweightPage)
                startTimer (250);
        }
    };

    // When no editor page is made, pageBuilt stays false and the window can tell.
    if (auto* page = createEditorPage())
        pageBuilt = contentComponent->showPageComponent (page);
}

MainComponent::~MainComponent()
{
    // The window that listens may be going too.
    onPageShown = nullptr;
    contentComponent->releasePage();
}

void MainComponent::timerCallback()
{
    stopTimer();
    resized();
}

void MainComponent::pageShown (bool isHeavyweight)
{
    sidePanel.showOrHide (false);
    isShowingHeavyweightPage = isHeavyweight;
    resized();

    if (onPageShown != nullptr)
        onPageShown();
}

bool MainComponent::isShowingFixedSizePage() const
{
    auto* page = contentComponent->getPageComponent();
    return isEditorPage (page) || isIntroScreen (page);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    auto bounds = getLocalBounds();

    menuButton.setBounds (0, 0, 150, contentComponent->getTabBarDepth());

    if (isShowingHeavyweightPage)
    {
        bounds.removeFromLeft (sidePanelWidth);
        // The tab bar is indented only as far as the panel leaves the button uncovered: a
        // 200-pixel panel gives max (0, 150 - 200) = 0, and one halfway in at 100 pixels gives 50.
        contentComponent->setTabBarIndent (juce::jmax (0, 150 - sidePanelWidth));
    }
    else
    {
        contentComponent->setTabBarIndent (150);
    }

    contentComponent->setBounds (bounds);
}

bool MainComponent::hitTest (int x, int y)
{
    const auto panelShowing = sidePanel.isPanelShowing();

    // The panel's own area is tested before the 12-pixel left edge and the outside, so a click
    // inside the panel reaches neither; whatever branch runs, the base class still decides the
    // hit.
    if (menuButton.getBounds().contains (x, y) && ! panelShowing)
        sidePanel.showOrHide (false);
    else if (sidePanel.getBounds().contains (x, y))
        ;
    else if (x <= 12 && ! panelShowing)
        sidePanel.showOrHide (false);
    else if (panelShowing)
        sidePanel.showOrHide (false);

    return juce::Component::hitTest (x, y);
}

void MainComponent::showHome()
{
    if (auto* list = dynamic_cast<DemoList*> (sidePanel.getContent()))
        list->openCategoryNamed ({});

    if (contentComponent != nullptr && ! contentComponent->isShowingIntroPage())
    {
        contentComponent->returnToIntroPage();

        if (isShowingHeavyweightPage)
        {
            // The intro page is not heavyweight, so the flag is cleared here and the page takes
            // back the width that the panel had.
            isShowingHeavyweightPage = false;
            resized();
        }
    }
}
