#pragma once

#include "editor/shell/VennbrookEditor.h"

// The product's editor: the equaliser's controls on the shell's window.
class VennbrookTemplateAudioProcessorEditor : public VennbrookEditor
{
public:
    explicit VennbrookTemplateAudioProcessorEditor (VennbrookAudioProcessor& owner);
    ~VennbrookTemplateAudioProcessorEditor() override;

    static constexpr int baseContentWidth = 715;
    static constexpr int baseContentHeight = 195;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VennbrookTemplateAudioProcessorEditor)
};
