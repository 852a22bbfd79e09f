#pragma once

#include "editor/settings/SettingsLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One tab's worth of the settings page: a plain component the page puts into its
    content area. The page listens to every button and slider of a section and
    decides what a click means; a section only builds and lays out its controls. */
class SettingsSection : public juce::Component
{
public:
    SettingsSection (const SettingsLooks& looks, juce::Button::Listener& buttonListener);
    ~SettingsSection() override;

    /** Lays the controls out again at the page's scale. */
    void setScale (float newScale);

protected:
    /** trunc ((v + 0.5) x scale), the rounding every size on the page uses. */
    int s (int v) const noexcept { return (int) (((float) v + 0.5f) * scale); }
    /** The distance between rows, and the smaller one between a text and its button. */
    int rowStep() const noexcept { return s (34); }
    int gap() const noexcept { return s (24); }
    int rowHeight() const noexcept { return s (22); }

    void addHeading (juce::Label& label, const juce::String& text);
    /** A read-only, word-wrapped text without caret, border or indents. */
    void addTextField (juce::TextEditor& field, const juce::String& text, bool showScrollBars = false);
    void addButton (juce::Button& button, juce::LookAndFeel& look, const juce::String& text,
                    const juce::String& tooltip = {});
    /** A value in a small box, dragged up and down; double-click returns it to the
        default. The page listens to it itself. */
    void addValueBar (juce::Slider& slider, double minimum, double maximum, double defaultValue,
                      const juce::String& suffix);
    /** A button whose text is one icon glyph. */
    void addSymbolButton (juce::Button& button, int codePoint, const juce::String& tooltip);

    /** Sets the text fields' font at the current scale on all of their text;
        sections call this from resized(). */
    void applyTextFieldFonts();

    const SettingsLooks& looks;
    juce::Button::Listener& listener;
    float scale = 1.0f;

private:
    juce::Array<juce::TextEditor*> textFields;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSection)
};
