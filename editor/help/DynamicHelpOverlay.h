#pragma once

#include "editor/help/DynamicHelpTip.h"
#include "editor/help/HelpItem.h"
#include "editor/help/TopLevelFocus.h"
#include "editor/overlays/AbstractOverlay.h"
#include "editor/settings/AlertSink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// The dynamic help mode: an invisible layer over the whole editor that takes no mouse
// input. Ten times a second it looks where the pointer rests; over a registered area
// it shows that area's tip after a short delay, or at once while another tip is up.
// Texts come from the two embedded help documents and may be overridden by the user's
// own JSON file, read once per opening; a damaged one is named in an alert over the
// editor once the overlay lies there.
class DynamicHelpOverlay : public AbstractOverlay, private juce::Timer, private juce::AsyncUpdater
{
public:
    DynamicHelpOverlay();
    ~DynamicHelpOverlay() override;

    void addHelpItem (juce::Rectangle<int> area, const juce::String& helpId, int side);
    void clearHelpItems();
    const juce::Array<HelpItem>& getHelpItems() const noexcept { return items; }

    void setScale (float newScale) override;
    void resized() override;
    void timerCallback() override;

    // Shows the text of the hovered item in the tip.
    void loadHelpText();

    // Where the user's own help texts are read from.
    static juce::File getUserHelpFile();
    // Nesting deeper than this or a file larger than this is refused as damaged.
    static constexpr int maxJsonDepth = 16;
    static constexpr juce::int64 maxUserFileBytes = 1024 * 1024;

    DynamicHelpTip& getTip() noexcept { return tip; }
    const juce::XmlElement* getProductHelp() const noexcept { return productHelp.get(); }
    const juce::XmlElement* getCommonHelp() const noexcept { return commonHelp.get(); }

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    bool hasFocusForTips();
    void hideTip();
    void placeTip();
    int getTipGrowth() const;
    int getMaxTextHeight() const;
    void readUserHelpFile();
    void putTipOnDesktop();
    void reportDamagedFileWhenShown();
    void handleAsyncUpdate() override;

    DynamicHelpTip tip;
    TopLevelFocus windowFocus;
    std::unique_ptr<juce::XmlElement> productHelp, commonHelp;
    juce::var embeddedHelpJson, embeddedCommonHelpJson, userHelpJson;
    std::unique_ptr<AlertSink> alerts;
    // What the user is to be told about their damaged help file; empty once told.
    juce::String damagedFileMessage;
    juce::Array<HelpItem> items;

    // Empty when the areas changed since the last look, so a resting pointer is
    // matched against them again.
    std::optional<juce::Point<int>> lastMousePosition;
    int lastClickCount = 0, lastWheelCount = 0;
    int hoveredIndex = -1, shownIndex = -1;
    int delayTicks = 5, idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};
