#pragma once

#include "gui/looks/LookAndFeelContextMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ParamController;

// The preset box of the top bar: the bank's factory presets, then (when the bank has
// user slots) a separator and the user presets. A left click opens the list; a right
// click opens the menu of preset and state commands, whose result goes to the editor
// the box belonged to when the menu opened, with the preset the menu was made for.
class PresetComboBox : public juce::ComboBox
{
public:
    // Menu item ids; the editor's command handler knows them by these numbers.
    enum MenuItem
    {
        resetToOriginal = 1,
        saveAsNewUserPreset = 2,
        overwriteUserPreset = 3,
        deleteUserPreset = 4,
        copyState = 5,
        pasteState = 6,
        shareState = 7,
        saveAsDefault = 8,
        revertDefault = 9
    };

    struct MenuFlags
    {
        bool resetEnabled = false;
        bool overwriteEnabled = false;
        bool deleteEnabled = false;
        bool userItemsShown = false;
        bool revertDefaultEnabled = false;
        // The preset these states were read for: the one its reset, overwrite and
        // delete rows act on.
        int presetSlot = -1;
    };

    PresetComboBox();
    ~PresetComboBox() override;

    // The right-click menu for a set of flags.
    static juce::PopupMenu buildMenu (const MenuFlags& flags);

    // One item per slot (id = slot + 1); user items only when the bank has user slots.
    void fillItems (const ParamController& controller);
    // Item texts and enabled states again from the bank; then the current preset's name.
    void refreshItems (const ParamController& controller);

    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    void mouseDown (const juce::MouseEvent& event) override;
    void showPopup() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    MenuFlags flags;

private:
    static bool isSlotSelectable (const ParamController& controller, int slot);
    // Selects the row of the preset that is loaded, without telling the listeners.
    void showCurrentPreset();
    void showMenu();

    LookAndFeelContextMenu menuLook;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
