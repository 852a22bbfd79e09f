#pragma once

#include "editor/overlays/WindowOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The separate desktop window that shows one WindowOverlay, modal over the
    editor, with only a close button in its title bar. It owns its overlay.
    It sets no look of its own: the process's default look draws its body,
    title bar and close button. */
class VBKDialog : public juce::DocumentWindow
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user pressed the close button. The listener may delete the dialog. */
        virtual void dialogClosed (VBKDialog* dialog) = 0;
    };

    /** Where a window of the given size is to stand on the screen. */
    using Placement = std::function<juce::Rectangle<int> (juce::Point<int> size)>;

    /** On the desktop, visible and modal when this returns, where the placement puts
        it (without one, in the middle of the main display). */
    VBKDialog (const juce::String& title, std::unique_ptr<WindowOverlay> content, float scale,
               const Placement& placement = {});
    ~VBKDialog() override;

    /** Title bar int(30.5 x scale) high; the window is laid out again. */
    void setScale (float newScale);

    void addListener (Listener* listener);

    WindowOverlay* getOverlay() const { return dynamic_cast<WindowOverlay*> (getContentComponent()); }

    /** Tells the listeners, last added first, and stops as soon as one of them
        has deleted the dialog. The overlay sends nothing. */
    void closeButtonPressed() override;

    /** No taskbar button. */
    int getDesktopWindowStyleFlags() const override;

private:
    juce::Array<Listener*> listeners;
    // No scale until the constructor sets one, so that first call takes effect.
    float scale = std::numeric_limits<float>::quiet_NaN();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VBKDialog)
};
