#include "editor/overlays/VBKDialog.h"

VBKDialog::VBKDialog (const juce::String& title, std::unique_ptr<WindowOverlay> content, float newScale,
                      const Placement& placement)
    : juce::DocumentWindow (title, juce::Colour (0xffeeeeeeu), juce::DocumentWindow::closeButton, true)
{
    setResizable (false, false);

    setScale (newScale);
    content->setScale (newScale);

    if (content->getCachedComponentImage() == nullptr)
        content->setBufferedToImage (true);

    setTitleBarTextCentred (false);
    setUsingNativeTitleBar (false);

    // The window takes the overlay's size plus the title bar and a one-pixel border.
    setContentOwned (content.release(), true);

    setResizable (false, false);
    setDropShadowEnabled (true);
    setOpaque (true);

    // Come up in front of the host's windows, but do not stay above other windows.
    setAlwaysOnTop (true);
    // Shown where it is to stay: on a desktop that composites nothing, a window shown
    // elsewhere and then moved leaves its first picture on whatever it had covered.
    if (placement)
        setBounds (placement ({ getWidth(), getHeight() }));
    else
        centreWithSize (getWidth(), getHeight());
    setVisible (true);
    enterModalState (false, nullptr, false);
    setAlwaysOnTop (false);
}

VBKDialog::~VBKDialog()
{
    // A combo box of the overlay may have its menu open; close it before the
    // box goes away.
    juce::PopupMenu::dismissAllActiveMenus();
}

void VBKDialog::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    setTitleBarHeight ((int) (30.5f * newScale));
    resized();
}

void VBKDialog::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void VBKDialog::closeButtonPressed()
{
    const juce::Component::BailOutChecker checker (this);

    for (int i = listeners.size(); --i >= 0;)
    {
        if (checker.shouldBailOut())
            return;

        if (i < listeners.size())
            listeners.getUnchecked (i)->dialogClosed (this);
    }
}

int VBKDialog::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}
