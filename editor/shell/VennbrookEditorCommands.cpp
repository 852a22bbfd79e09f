#include "editor/shell/VennbrookEditor.h"

#include "processor/VennbrookAudioProcessor.h"
#include "processor/VennbrookAudioProcessorParameter.h"

// What the user does with the top bar, the menus, the keys and the sliders.

namespace
{
enum ContextMenuItem
{
    scale100 = 20,
    scale125 = 21,
    scale150 = 22,
    renameInstance = 99
};
}

juce::PopupMenu VennbrookEditor::buildContextMenu (float currentScale, const juce::String& instanceName)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("User Interface Scale");
    menu.addItem (scale100, "100%", true, currentScale == 1.0f);
    menu.addItem (scale125, "125%", true, currentScale == 1.25f);
    menu.addItem (scale150, "150%", true, currentScale == 1.5f);
    menu.addSeparator();
    menu.addItem (renameInstance, "Instance: " + instanceName);
    menu.addSeparator();
    menu.addItem (PresetComboBox::copyState, "Copy State (Ctrl+C)");
    menu.addItem (PresetComboBox::pasteState, "Paste State (Ctrl+V)");
    menu.addItem (PresetComboBox::shareState, "Share State...");
    return menu;
}

void VennbrookEditor::mouseDown (const juce::MouseEvent& event)
{
    if (isEnabled() && event.mods.isRightButtonDown())
        showContextMenu (event);
}

void VennbrookEditor::showContextMenu (const juce::MouseEvent& event)
{
    auto menu = buildContextMenu (scale, vennbrookProcessor.getInstanceName());
    menu.setLookAndFeel (&contextMenuLook);

    const auto at = event.getScreenPosition();
    juce::Component::SafePointer<VennbrookEditor> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }),
                        [self] (int result)
                        {
                            if (self != nullptr)
                                self->handleMenuCommand (result);
                        });
}

void VennbrookEditor::handleMenuCommand (int itemId)
{
    switch (itemId)
    {
        case scale100:
            setUiScale (1.0f);
            break;
        case scale125:
            setUiScale (1.25f);
            break;
        case scale150:
            setUiScale (1.5f);
            break;
        case PresetComboBox::resetToOriginal:
            paramController.revertCurrentPreset();
            notifyHostAndApply();
            break;
        default:
            break;
    }
}

void VennbrookEditor::notifyHostAndApply()
{
    vennbrookProcessor.notifyHostOfChangedParameters();
    vennbrookProcessor.applyPendingAndUpdateHostDisplay();
}

//==============================================================================
void VennbrookEditor::buttonClicked (juce::Button* button)
{
    if (button == &undoButton || button == &redoButton)
    {
        if (button == &undoButton ? paramController.undo() : paramController.redo())
            notifyHostAndApply();
    }
    else if (button == &previousButton || button == &nextButton)
    {
        if (button == &previousButton ? paramController.selectPreviousPreset() : paramController.selectNextPreset())
            notifyHostAndApply();
    }
    else if (button == &stateAButton || button == &stateBButton)
    {
        if (button == &stateAButton)
            paramController.switchToB();
        else
            paramController.switchToA();
        vennbrookProcessor.notifyHostOfChangedParameters();
    }
    else if (button == &copyAToBButton || button == &copyBToAButton)
    {
        if (button == &copyAToBButton)
            paramController.copyAToB();
        else
            paramController.copyBToA();
        vennbrookProcessor.notifyHostOfChangedParameters();
    }
}

void VennbrookEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox && presetBox.getSelectedId() != 0)
    {
        paramController.selectPreset (presetBox.getSelectedId() - 1);
        notifyHostAndApply();
    }
}

//==============================================================================
void VennbrookEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (banner != nullptr && source == banner.get())
        closeBanner();
    else if (overlay != nullptr && source == overlay.get())
        closeOverlay();

    // Only the dialog's own overlay closes the dialog: a banner expiring must not
    // take a half-typed dialog with it.
    if (dialogOverlay != nullptr && source == dialogOverlay)
        closeDialog();
}

void VennbrookEditor::dialogClosed (VBKDialog* closedDialog)
{
    if (closedDialog == dialog.get())
        closeDialog();
}

//==============================================================================
void VennbrookEditor::sliderValueChanged (juce::Slider* slider)
{
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (slider); bound != nullptr && bound->getParameterIndex() >= 0)
        vennbrookProcessor.setParameterFromEditor (bound->getParameterIndex(), (float) slider->getValue());
}

void VennbrookEditor::sliderDragStarted (juce::Slider* slider)
{
    sliderDragging = true;
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (slider); bound != nullptr && bound->getParameterIndex() >= 0)
    {
        vennbrookProcessor.beginHostGesture (bound->getParameterIndex());
        paramController.beginGesture (bound->getParameterIndex());
    }
}

void VennbrookEditor::sliderDragEnded (juce::Slider* slider)
{
    sliderDragging = false;
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (slider); bound != nullptr && bound->getParameterIndex() >= 0)
    {
        paramController.endGesture (bound->getParameterIndex());
        vennbrookProcessor.endHostGesture (bound->getParameterIndex());
    }
}

//==============================================================================
bool VennbrookEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.getModifiers().isCommandDown())
        return false;

    if (key.getKeyCode() == 'C')
    {
        copyStateToClipboard();
        return true;
    }

    if (key.getKeyCode() == 'V')
    {
        pasteStateFromClipboard();
        return true;
    }

    return false;
}

void VennbrookEditor::actionListenerCallback (const juce::String&)
{
}

void VennbrookEditor::updateControlStates()
{
}
