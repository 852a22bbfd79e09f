#include "editor/shell/VennbrookEditor.h"

#include "editor/desktop/ExternalOpener.h"
#include "editor/desktop/MakerPages.h"
#include "editor/desktop/RepeatedClick.h"
#include "editor/overlays/AddUserPresetOverlay.h"
#include "editor/overlays/CannotCreatePresetOverlay.h"
#include "editor/overlays/DeleteUserPresetOverlay.h"
#include "editor/overlays/EditInstanceNameOverlay.h"
#include "editor/overlays/OverwriteDefaultPresetOverlay.h"
#include "editor/overlays/OverwriteUserPresetOverlay.h"
#include "editor/overlays/RevertDefaultPresetOverlay.h"
#include "editor/overlays/SharePresetOverlay.h"
#include "editor/settings/SettingsOverlay.h"
#include "editor/state/StateCode.h"
#include "gui/widgets/ChosenMenuItem.h"
#include "params/control/ParamController.h"
#include "params/settings/GlobalParamList.h"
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

// The commands whose effect outlives the editor: the scale it stores, the clipboard,
// values pasted or reverted. The others open a dialog, which closes with the editor
// anyway and is best opened once the menu's window has gone.
bool outlivesTheEditor (int itemId)
{
    switch (itemId)
    {
        case scale100:
        case scale125:
        case scale150:
        case PresetComboBox::resetToOriginal:
        case PresetComboBox::copyState:
        case PresetComboBox::pasteState:
            return true;
        default:
            return false;
    }
}
}   // namespace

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
    const auto run = [self] (int result)
    {
        if (self != nullptr)
            self->handleMenuCommand (result);
    };
    runLastingCommandsAsChosen (menu, run);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }), run);
}

void VennbrookEditor::runLastingCommandsAsChosen (juce::PopupMenu& menu, const std::function<void (int)>& run)
{
    // The item is not passed on as the menu's result, so the queued answer does nothing.
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (auto& item = items.getItem(); outlivesTheEditor (item.itemID) && item.customCallback == nullptr)
            item.customCallback = new ChosenMenuItem ([run, id = item.itemID] { run (id); }, false);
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
        case PresetComboBox::saveAsNewUserPreset:
            openAddUserPresetDialog ({});
            break;
        case PresetComboBox::overwriteUserPreset:
        case PresetComboBox::deleteUserPreset:
            openPresetDialog (itemId, paramController.getParamManager().getCurrentSlot());
            break;
        case PresetComboBox::copyState:
            copyStateToClipboard();
            break;
        case PresetComboBox::pasteState:
            pasteStateFromClipboard();
            break;
        case PresetComboBox::shareState:
        {
            auto* share = new SharePresetOverlay ("SHARE PRESET");
            share->setStateCode (StateCode::makeStateCode (paramController));
            openDialog (share);
            break;
        }
        case PresetComboBox::saveAsDefault:
            openDialog (new OverwriteDefaultPresetOverlay ("OVERWRITE DEFAULT PRESET"));
            break;
        case PresetComboBox::revertDefault:
            openDialog (new RevertDefaultPresetOverlay ("REVERT DEFAULT PRESET"));
            break;
        case renameInstance:
            openDialog (new EditInstanceNameOverlay ("RENAME INSTANCE", vennbrookProcessor));
            break;
        default:
            break;
    }
}

void VennbrookEditor::handlePresetMenuCommand (int itemId, int presetSlot)
{
    // Reset, overwrite and delete were offered for the preset the menu was made for;
    // carried out on another one they would revert the host's choice, or rename and
    // write a factory preset into the user's file. They drop once it is not current.
    const bool actsOnThePreset = itemId == PresetComboBox::resetToOriginal
                                 || itemId == PresetComboBox::overwriteUserPreset
                                 || itemId == PresetComboBox::deleteUserPreset;

    if (actsOnThePreset && paramController.getParamManager().getCurrentSlot() != presetSlot)
        return;

    // The host may choose its program on its own thread right after that look: the
    // revert and the dialogs look again in the hold of the lock in which they read the
    // preset.
    if (itemId == PresetComboBox::resetToOriginal)
    {
        paramController.revertPreset (presetSlot);
        notifyHostAndApply();
        return;
    }

    if (itemId == PresetComboBox::overwriteUserPreset || itemId == PresetComboBox::deleteUserPreset)
    {
        openPresetDialog (itemId, presetSlot);
        return;
    }

    handleMenuCommand (itemId);
}

void VennbrookEditor::openPresetDialog (int itemId, int presetSlot)
{
    juce::String name;
    {
        const juce::ScopedLock lock (paramController.getLock());
        if (paramController.getParamManager().getCurrentSlot() != presetSlot)
            return;
        name = paramController.getCurrentPresetName();
        dialogPresetSlot = presetSlot;
    }

    if (itemId == PresetComboBox::overwriteUserPreset)
    {
        auto* overwrite = new OverwriteUserPresetOverlay ("OVERWRITE USER PRESET", paramController);
        overwrite->setPresetName (name);
        openDialog (overwrite);
    }
    else
    {
        auto* deletion = new DeleteUserPresetOverlay ("DELETE USER PRESET");
        deletion->setPresetName (name);
        openDialog (deletion);
    }
}

AddUserPresetOverlay* VennbrookEditor::openAddUserPresetDialog (const juce::String& prefilledName)
{
    if (paramController.findFreeUserPresetSlot() < 0)
    {
        openDialog (new CannotCreatePresetOverlay ("ALL USER PRESET SLOTS IN USE"));
        return nullptr;
    }

    auto* add = new AddUserPresetOverlay ("CREATE USER PRESET", paramController);
    if (prefilledName.isNotEmpty())
        add->setNameText (prefilledName);
    openDialog (add);
    return add;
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
        vennbrookProcessor.applyValuesChangedTogether();
        // The other state's button takes this one's place now, not on the next frame: the
        // second click of a double click would land on this one again and switch nothing.
        updateTopBarStates();
    }
    else if (button == &copyAToBButton || button == &copyBToAButton)
    {
        if (button == &copyAToBButton)
            paramController.copyAToB();
        else
            paramController.copyBToA();
        vennbrookProcessor.notifyHostOfChangedParameters();
        vennbrookProcessor.applyValuesChangedTogether();
    }
    else if (button == &patronButton)
    {
        if (! isRepeatedClick (patronButton))
            openExternalUrl (MakerPages::page (MakerPages::paidEditionPath));
    }
    else if (button == &helpButton)
    {
        toggleHelpMode (helpButton.getToggleState());
    }
    else if (button == &settingsButton)
    {
        openSettingsPage();
    }
}

void VennbrookEditor::openSettingsPage()
{
    juce::String incrementText;
    paramController.getSetting ("sliderIncrement", "mode", {}, incrementText);

    auto& globals = vennbrookProcessor.getGlobalParams();

    auto* page = new SettingsOverlay ("SETTINGS", vennbrookProcessor.wrapperType, paramController, *this);
    page->setCurrentValues (
        globals.getParam (GlobalParamList::sliderMode).getValueAsInt(),
        globals.getParam (GlobalParamList::mouseSensitivity).getValueAsInt(), incrementText.getIntValue(),
        globals.getParam (GlobalParamList::checkForUpdate).getValueAsInt() == 1, scale, latencyToShow(),
        vennbrookProcessor.getHostSampleRate(), vennbrookProcessor.getAlwaysHighestQuality());
    openDialog (page);
}

void VennbrookEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetBox || presetBox.getSelectedId() == 0)
        return;

    // The list shows the bank as it was when it opened: a host's state restored since
    // may have taken the chosen user preset away. Only one the bank still holds is
    // loaded; otherwise the box shows the current preset again.
    const int chosen = presetBox.getSelectedId() - 1;
    paramController.selectPresetIfExists (chosen);
    const int current = paramController.getParamManager().getCurrentSlot();

    if (current == chosen)
        notifyHostAndApply();
    else
        presetBox.setSelectedId (current + 1, juce::dontSendNotification);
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
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (slider);
        bound != nullptr && bound->getParameterIndex() >= 0)
        vennbrookProcessor.setParameterFromEditor (bound->getParameterIndex(), (float) slider->getValue());
}

void VennbrookEditor::sliderDragStarted (juce::Slider* slider)
{
    sliderDragging = true;
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (slider);
        bound != nullptr && bound->getParameterIndex() >= 0)
    {
        const auto index = bound->getParameterIndex();
        draggedParameters[slider] = index;
        vennbrookProcessor.beginHostGesture (index);
        paramController.beginGesture (index);
    }
}

void VennbrookEditor::sliderDragEnded (juce::Slider* slider)
{
    sliderDragging = false;
    endDragGestures (slider);
}

void VennbrookEditor::endDragGestures (const juce::Slider* slider)
{
    // Found by address only: the slider may be half destroyed.
    const auto found = draggedParameters.find (slider);
    if (found == draggedParameters.end())
        return;

    const auto index = found->second;
    draggedParameters.erase (found);
    paramController.endGesture (index);
    vennbrookProcessor.endHostGesture (index);
}

//==============================================================================
bool VennbrookEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.getModifiers().isCommandDown())
        return false;

    // Peers report a letter in the case its key gives: X11 sends ctrl+C as 'c' and
    // only ctrl+shift+C as 'C'.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    if (letter == 'C')
    {
        copyStateToClipboard();
        return true;
    }

    if (letter == 'V')
    {
        pasteStateFromClipboard();
        return true;
    }

    return false;
}

void VennbrookEditor::actionListenerCallback (const juce::String& message)
{
    // A result only counts while the overlay that sent it is still the open one.
    if (message.startsWith ("changeSettings_"))
    {
        if (auto* page = dynamic_cast<SettingsOverlay*> (dialogOverlay))
            applySetting (message, *page);
    }
    else if (message == "infoOverlay_checkForUpdate")
    {
        startUpdateCheck();
    }
    else if (message == "addUserPresetOverlay_add")
    {
        if (auto* add = dynamic_cast<AddUserPresetOverlay*> (dialogOverlay);
            add != nullptr && dynamic_cast<OverwriteUserPresetOverlay*> (dialogOverlay) == nullptr)
            saveAsNewUserPreset (add->getEnteredName());
    }
    else if (message == "overwriteUserPresetOverlay_add")
    {
        if (auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (dialogOverlay);
            overwrite != nullptr && isDialogPresetCurrent())
            renameAndSaveCurrentPreset (overwrite->getEnteredName());
    }
    else if (message == "deleteUserPresetOverlay_delete")
    {
        if (dynamic_cast<DeleteUserPresetOverlay*> (dialogOverlay) != nullptr && isDialogPresetCurrent())
        {
            paramController.deleteUserPreset (dialogPresetSlot);
            notifyHostAndApply();
        }
    }
    else if (message == "revertDefaultPresetOverlay_revert")
    {
        if (dynamic_cast<RevertDefaultPresetOverlay*> (dialogOverlay) != nullptr)
        {
            paramController.revertDefaultPreset();
            vennbrookProcessor.notifyHostOfChangedParameters();
            vennbrookProcessor.applyValuesChangedTogether();
        }
    }
    else if (message == "overwriteDefaultPresetOverlay_overwrite")
    {
        if (dynamic_cast<OverwriteDefaultPresetOverlay*> (dialogOverlay) != nullptr)
            paramController.overwriteDefaultPreset();
    }
    else if (message == "updateNotificationBanner_download")
    {
        // The notice stays after a click: the second click of a double click on it opens
        // no second page.
        if (banner == nullptr || ! isRepeatedClick (*banner))
            openExternalUrl (MakerPages::page (MakerPages::productPath));
    }
}

bool VennbrookEditor::isDialogPresetCurrent() const
{
    return paramController.getParamManager().getCurrentSlot() == dialogPresetSlot;
}

void VennbrookEditor::applySetting (const juce::String& message, const SettingsOverlay& page)
{
    auto& globals = vennbrookProcessor.getGlobalParams();
    // What another instance wrote since this one last looked is read first: the save
    // writes every preference, and would put this instance's older values back over it.
    const auto storePreferences = [&globals] (std::initializer_list<std::pair<int, int>> values)
    {
        globals.reloadIfFileChanged();
        for (const auto& [index, value] : values)
        {
            auto& preference = globals.getParam (index);
            preference.setNormalisedValue (preference.valueToNormalised (value), true, Parameter::maskEditor);
        }
        globals.saveAndStamp();
    };

    if (message == "changeSettings_scale")
    {
        setUiScale (page.getSelectedScale());
    }
    else if (message == "changeSettings_framerate")
    {
        setFrameRate (page.getFrameRate());
    }
    else if (message == "changeSettings_sliderMode")
    {
        storePreferences ({ { GlobalParamList::sliderMode, page.isLinearDragMode() ? 1 : 0 } });
    }
    else if (message == "changeSettings_sliderIncrementMode")
    {
        paramController.setSetting ("sliderIncrement", "mode", page.getMouseButtonsToggle() ? "0" : "1");
        mouseConfigurationPending = true;
    }
    else if (message == "changeSettings_mouseSensitivity")
    {
        storePreferences ({ { GlobalParamList::mouseSensitivity, page.getMouseSensitivity() } });
    }
    else if (message == "changeSettings_checkForUpdate")
    {
        const int enabled = page.isUpdateCheckEnabled() ? 1 : 0;
        storePreferences (
            { { GlobalParamList::checkForUpdate, enabled }, { GlobalParamList::showUpdateNotifications, enabled } });
    }
    else if (message == "changeSettings_useHighestQualityRendering")
    {
        vennbrookProcessor.setAlwaysHighestQuality (page.isHighestQualityRendering());
    }
}

void VennbrookEditor::saveAsNewUserPreset (const juce::String& name)
{
    // Nothing to save under an empty name, nor without a free slot.
    const auto slot = paramController.findFreeUserPresetSlot();
    if (name.trim().isEmpty() || slot < 0)
        return;

    paramController.saveAsUserPreset (slot, name.trim());
    vennbrookProcessor.applyPendingAndUpdateHostDisplay();
}

void VennbrookEditor::renameAndSaveCurrentPreset (const juce::String& name)
{
    if (name.trim().isEmpty())
        return;

    if (paramController.renameAndSavePreset (dialogPresetSlot, name))
        vennbrookProcessor.applyPendingAndUpdateHostDisplay();
}

void VennbrookEditor::updateControlStates() {}
