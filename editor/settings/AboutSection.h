#pragma once

#include "editor/settings/SettingsSection.h"

/** The maker's logo and links, the product name and the about text. */
class AboutSection : public SettingsSection
{
public:
    AboutSection (const SettingsLooks& looks, juce::Button::Listener& listener);

    void resized() override;

    /** The maker's mark: two interlocking rings, drawn here rather than loaded. */
    static juce::Path makeLogo();

    juce::TextButton websiteButton, facebookButton, twitterButton;
    juce::TextEditor aboutText;

private:
    juce::ShapeButton logo { "logo", juce::Colours::black, juce::Colours::black, juce::Colours::black };
    juce::Label productName;
};
