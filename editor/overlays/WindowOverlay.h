#pragma once

#include "editor/overlays/AbstractOverlay.h"

/** An overlay with a title that paints a plain window body; every overlay shown
    in a dialog window derives from it. A press anywhere on it never closes it. */
class WindowOverlay : public AbstractOverlay
{
public:
    explicit WindowOverlay (const juce::String& windowTitle);

    /** The text the dialog shows in its title bar. */
    const juce::String& getWindowTitle() const noexcept { return title; }

    /** As the base, and sets the button look's scale even when the scale is
        unchanged. Subclasses call this first and then set their own size. */
    void setScale (float newScale) override;

    /** Computes the margin and the content origin; subclasses that lay out
        call this first. */
    void resized() override;

    void paint (juce::Graphics& g) override;

    /** Fills the body and draws the shadow under its top edge; not the title. */
    virtual void paintWindowFrame (juce::Graphics& g, const juce::String& windowTitle);

protected:
    juce::String title;
    int margin = 0;
    int contentX = 0;
    int contentY = 0;
};
