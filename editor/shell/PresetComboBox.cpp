#include "editor/shell/PresetComboBox.h"

#include "editor/shell/VennbrookEditor.h"

#include "gui/widgets/ComboSlider.h"
#include "params/control/ParamController.h"

PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

juce::PopupMenu PresetComboBox::buildMenu (const MenuFlags& flags)
{
    juce::PopupMenu menu;
    menu.addItem (resetToOriginal, "Reset to Original State", flags.resetEnabled);

    if (! flags.userItemsShown)
        return menu;

    menu.addSeparator();
    menu.addItem (saveAsNewUserPreset, "Save As New Global User Preset...", true);
    menu.addItem (overwriteUserPreset, "Overwrite/Rename Selected User Preset...", flags.overwriteEnabled);
    menu.addItem (deleteUserPreset, "Delete Selected User Preset", flags.deleteEnabled);
    menu.addSeparator();
    menu.addItem (saveAsDefault, "Save As Default State", true);
    menu.addItem (revertDefault, "Revert Default State To Factory Setting", flags.revertDefaultEnabled);
    menu.addSeparator();
    menu.addItem (copyState, "Copy State (Ctrl+C)", true);
    menu.addItem (pasteState, "Paste State (Ctrl+V)", true);
    menu.addItem (shareState, "Share State...", true);
    return menu;
}

bool PresetComboBox::isSlotSelectable (const ParamController& controller, int slot)
{
    const auto& manager = controller.getParamManager();
    return manager.isFactorySlot (slot) || manager.slotExists (slot);
}

void PresetComboBox::fillItems (const ParamController& controller)
{
    clear (juce::dontSendNotification);
    const auto& manager = controller.getParamManager();
    const int firstUser = manager.getFirstUserSlot();

    for (int slot = 0; slot < firstUser; ++slot)
        addItem (controller.getPresetName (slot), slot + 1);

    if (controller.getUserPresetCount() > 0)
    {
        addSeparator();
        for (int slot = firstUser; slot < ParamManager::bankSize; ++slot)
        {
            addItem (controller.getPresetName (slot), slot + 1);
            setItemEnabled (slot + 1, isSlotSelectable (controller, slot));
        }
    }

    setSelectedId (manager.getCurrentSlot() + 1, juce::dontSendNotification);
}

void PresetComboBox::refreshItems (const ParamController& controller)
{
    for (int slot = 0; slot < ParamManager::bankSize; ++slot)
    {
        const int id = slot + 1;
        if (indexOfItemId (id) < 0)
            continue;

        changeItemText (id, controller.getPresetName (slot));
        setItemEnabled (id, isSlotSelectable (controller, slot));
    }

    // Two presets may bear one name (two instances each saved one): the current
    // preset's own row is the selected one, not the first row of its name, or choosing
    // that other row would look like no change and load nothing.
    const auto name = controller.getCurrentPresetName();
    const int currentItemId = controller.getParamManager().getCurrentSlot() + 1;

    if (indexOfItemId (currentItemId) >= 0 && getItemText (indexOfItemId (currentItemId)) == name)
        setSelectedId (currentItemId, juce::dontSendNotification);
    else
        setText (name, juce::dontSendNotification);
}

void PresetComboBox::setScale (float newScale)
{
    scale = newScale;
    resized();
}

void PresetComboBox::mouseDown (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseDown (event);

    auto* parent = getParentComponent();
    const bool parentEnabled = parent == nullptr || parent->isEnabled();
    if (isEnabled() && parentEnabled && event.mods.isRightButtonDown())
        showMenu();
}

// A preset chosen from the list loads as the list closes on it, not through the message
// queue: an editor closed right after the choice would lose it. The box takes the loaded
// preset's row first, so the row it still showed, chosen after the host chose another
// preset, loads as any other.
void PresetComboBox::showPopup()
{
    ComboSlider::selectItemsAsChosen (*this, [this] { showCurrentPreset(); });
    juce::ComboBox::showPopup();
}

// An arrow key steps to the next preset the box can select, as JUCE's own step does, and
// loads it at once: JUCE's step tells the editor only through the message queue, and an
// editor closed right after the key would drop the preset the box shows.
bool PresetComboBox::keyPressed (const juce::KeyPress& key)
{
    const bool back = key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey;
    const bool forward = key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey;
    if (! back && ! forward)
        return juce::ComboBox::keyPressed (key);

    showCurrentPreset();
    const int step = back ? -1 : 1;
    for (int i = getSelectedItemIndex() + step; juce::isPositiveAndBelow (i, getNumItems()); i += step)
    {
        if (isItemEnabled (getItemId (i)))
        {
            setSelectedItemIndex (i, juce::sendNotificationSync);
            break;
        }
    }
    return true;
}

// The box shows a preset the host chose on its own thread only from the editor's next
// frame: a key's step from the row it still shows would load the neighbour of the preset
// before, or nothing when that neighbour is the row shown, and that row chosen from the
// list would look like no change. A name shown in place of a row is left as it is.
void PresetComboBox::showCurrentPreset()
{
    auto* editor = dynamic_cast<VennbrookEditor*> (getParentComponent());
    if (editor == nullptr || getSelectedId() == 0)
        return;

    const int currentItemId = editor->getParamController().getParamManager().getCurrentSlot() + 1;
    if (indexOfItemId (currentItemId) >= 0)
        setSelectedId (currentItemId, juce::dontSendNotification);
}

void PresetComboBox::showMenu()
{
    auto menu = buildMenu (flags);
    menu.setLookAndFeel (&menuLook);

    // The menu's result comes through the message queue: only a safe pointer to the
    // editor it was opened for may reach it, and a closed editor drops it. A reset or a
    // paste is carried out as the menu closes on it, so a closing editor keeps it.
    juce::Component::SafePointer<juce::Component> target (getParentComponent());
    const int presetSlot = flags.presetSlot;
    const auto run = [target, presetSlot] (int result)
    {
        if (auto* editor = dynamic_cast<VennbrookEditor*> (target.getComponent()))
            editor->handlePresetMenuCommand (result, presetSlot);
    };
    VennbrookEditor::runLastingCommandsAsChosen (menu, run);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), run);
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();   // positions the text through the look, when not empty
    menuLook.setScale (scale);
}
