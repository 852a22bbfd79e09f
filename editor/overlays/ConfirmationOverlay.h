#pragma once

#include "editor/overlays/WindowOverlay.h"

// A dialog body that shows one message and asks for a yes or a no (or only an "Ok"):
// the confirm button reports its result and asks to be closed, the cancel button
// only asks to be closed. The editor carries the choice out.
class ConfirmationOverlay : public WindowOverlay
{
public:
    // Where the buttons sit: two buttons at the bottom-right corner (the first two
    // layouts differ by a few units), or a single "Ok".
    enum class ButtonLayout
    {
        wide,
        narrow,
        single
    };

    struct Look
    {
        float width, height;
        ButtonLayout layout;
        juce::String confirmText;
        juce::String result;   // empty: the confirm button only closes
    };

    ConfirmationOverlay (const juce::String& windowTitle, Look look);
    ~ConfirmationOverlay() override;

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton* getCancelButton() noexcept
    {
        return look.layout == ButtonLayout::single ? nullptr : &cancelButton;
    }

protected:
    virtual juce::String getMessage() const = 0;
    // The first line's baseline below the content top.
    virtual int getMessageBaseline() const { return scaled (30.5f); }

    juce::TextButton confirmButton, cancelButton { "Cancel" };

private:
    Look look;
    // The confirm button was pressed: the dialog waits for its close and takes no second yes.
    bool confirmed = false;
};
