#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel's embedded images, chosen by scale and EQ model: each model has its own
// background colour and its own tint of the buttons.
namespace PanelImages
{
// "_100", "_125" or "_150"; only the exact scales 1.25 and 1.5 have their own images.
juce::String scaleSuffix (float scale);
// The button tint of an EQ model: "_s4", "_s3", none, "_s2"; none for any other value.
juce::String modelVariant (int model);
// The background of a model ("background_125_gold_png"), empty for an unknown model.
juce::String backgroundName (int model, float scale);
// A decoded embedded image, cached by its data; invalid when there is none by that name.
juce::Image load (const juce::String& name);
// Gives the button the up and down images of its base name; a missing image leaves
// the button's images as they were.
void applyButtonImages (juce::ImageButton& button, const juce::String& baseName, float scale, int model);
}   // namespace PanelImages
