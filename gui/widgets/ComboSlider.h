#pragma once

#include "gui/widgets/ParamManagerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A combo box that also works like a slider: dragging down or up steps through the
    items (one item per 51 pixels of travel), the wheel over its text steps one item per
    event, alt-click selects the reset item, and a plain click opens the list. The list
    opens on release, not on press, so a drag never pops it up. The box's own selection
    changes reach the owner through ComboBox::Listener at once, the item chosen from
    the list too. A bound parameter's item (item index = value - minimum) is where each
    press, drag step and wheel event starts. */
class ComboSlider : public juce::ComboBox, public ParamManagerComponent
{
public:
    ComboSlider();

    /** The item index that alt-click selects (0 at first). */
    void setResetIndex (int index) noexcept { resetIndex = index; }
    int getResetIndex() const noexcept { return resetIndex; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void showPopup() override;

    /** Makes each item of the box's list select itself in the box, notifying its
        listeners, as the list closes on it (called before the list opens). When given,
        showOwnersItem first brings the box, without notification, to the item its owner
        holds now, so the chosen item is told whenever it differs from that one. */
    static void selectItemsAsChosen (juce::ComboBox& box, std::function<void()> showOwnersItem = {});

private:
    void selectIndex (int index);
    int followParameter();

    juce::Point<int> anchor;
    int resetIndex = 0;
    bool buttonDown = false;
    bool stepped = false;
    bool altReset = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboSlider)
};
