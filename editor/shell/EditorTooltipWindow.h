#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window. While an overlay covers the editor (help shows its own
// tips) it offers no tip at all: JUCE's tooltip window ignores being disabled.
class EditorTooltipWindow : public juce::TooltipWindow
{
public:
    EditorTooltipWindow() = default;

    void setSuppressed (bool shouldBeSuppressed) noexcept { suppressed = shouldBeSuppressed; }
    bool isSuppressed() const noexcept { return suppressed; }

    juce::String getTipFor (juce::Component& component) override
    {
        return suppressed ? juce::String() : juce::TooltipWindow::getTipFor (component);
    }

private:
    bool suppressed = false;
};
