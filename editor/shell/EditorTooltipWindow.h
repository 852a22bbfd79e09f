#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor's tooltip window. While an overlay covers the editor (help shows its own
// tips) it offers no tip at all: JUCE's tooltip window ignores being disabled.
//
// It offers tips only for the controls its editor owns. A tooltip window on the desktop
// looks at whatever is under the mouse, and the editors of every instance a host loaded
// share one desktop: each of them showed every tip, one window over the other.
class EditorTooltipWindow : public juce::TooltipWindow
{
public:
    using Ownership = std::function<bool (juce::Component&)>;

    explicit EditorTooltipWindow (Ownership ownsComponent) : isOwn (std::move (ownsComponent)) {}

    void setSuppressed (bool shouldBeSuppressed) noexcept { suppressed = shouldBeSuppressed; }
    bool isSuppressed() const noexcept { return suppressed; }

    juce::String getTipFor (juce::Component& component) override
    {
        return suppressed || ! isOwn (component) ? juce::String() : juce::TooltipWindow::getTipFor (component);
    }

private:
    Ownership isOwn;
    bool suppressed = false;
};
