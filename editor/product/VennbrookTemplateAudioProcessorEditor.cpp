#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"

VennbrookTemplateAudioProcessorEditor::VennbrookTemplateAudioProcessorEditor (VennbrookAudioProcessor& owner)
    : VennbrookEditor (owner)
{
    setBaseSize (baseContentWidth, baseContentHeight);
    setUiScale (scale);
}

VennbrookTemplateAudioProcessorEditor::~VennbrookTemplateAudioProcessorEditor()
{
    // No frame may run while this class's members are being destroyed.
    stopFrames();
}
