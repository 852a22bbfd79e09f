#include "gui/widgets/ComboSlider.h"

#include "gui/widgets/ChosenMenuItem.h"
#include "params/parameters/Parameter.h"

namespace
{
// Vertical travel in component pixels beyond which a drag steps one item. It does not
// follow the user-interface scale.
constexpr int dragStepPixels = 50;
}   // namespace

ComboSlider::ComboSlider()
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
    setBufferedToImage (false);
}

// The owner hears of the box's own steps at once: a change still waiting in the message
// queue is lost when the editor closes before it is delivered.
void ComboSlider::selectIndex (int index) { setSelectedItemIndex (index, juce::sendNotificationSync); }

// The selection shows the parameter only from the owner's next frame: the host, a preset it
// selected or a paste may have moved it since, and a step from the item shown would write
// the old item, moved by a step, back over the new one. The box's own steps are never
// still on their way to the parameter, so its item is the one to step from.
int ComboSlider::followParameter()
{
    if (parameter != nullptr)
        setSelectedItemIndex (parameter->getValueAsInt() - parameter->getMinInt(), juce::dontSendNotification);

    return getSelectedItemIndex();
}

void ComboSlider::mouseDown (const juce::MouseEvent& e)
{
    followParameter();

    // A disabled box keeps its selection, as it does for drags and the wheel.
    if (e.mods.isAltDown() && isEnabled())
    {
        // Id 0 (nothing selected) when the reset index names no item.
        setSelectedId (getItemId (resetIndex), juce::sendNotificationSync);
        altReset = true;
    }

    stepped = false;
    buttonDown = true;
    anchor = e.getPosition();
}

void ComboSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto travel = e.y - anchor.y;
    const auto index = followParameter();

    if (travel > dragStepPixels && index + 1 < getNumItems())
        selectIndex (index + 1);
    else if (travel < -dragStepPixels && index > 0)
        selectIndex (index - 1);
    else
        return;

    anchor = e.getPosition();
    stepped = true;
}

void ComboSlider::mouseUp (const juce::MouseEvent& e)
{
    buttonDown = false;

    if (! stepped && ! altReset)
    {
        // A click without a drag step: the box's own press opens the list. Its release
        // follows at once so the box is not left drawn as pressed.
        juce::ComboBox::mouseDown (e);
        juce::ComboBox::mouseUp (e);
    }

    altReset = false;
}

void ComboSlider::showPopup()
{
    selectItemsAsChosen (*this);
    juce::ComboBox::showPopup();
}

void ComboSlider::selectItemsAsChosen (juce::ComboBox& box, std::function<void()> showOwnersItem)
{
    for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu(), true); items.next();)
    {
        if (auto& item = items.getItem(); item.itemID != 0 && item.customCallback == nullptr)
        {
            // JUCE's own answer from the list comes through the message queue twice (the
            // menu's result, then the box's change); the item selects itself at once.
            juce::Component::SafePointer<juce::ComboBox> owner (&box);
            item.customCallback = new ChosenMenuItem (
                [owner, id = item.itemID, showOwnersItem]
                {
                    if (owner == nullptr)
                        return;

                    if (showOwnersItem != nullptr)
                        showOwnersItem();
                    owner->setSelectedId (id, juce::sendNotificationSync);
                },
                true);
        }
    }
}

void ComboSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The label passes its wheel events up to the box; the box also hears them as the
    // label's mouse listener. Acting only on the passed-up copy counts a wheel step over
    // the text once, and one over the arrow area not at all.
    if (! isEnabled() || wheel.deltaY == 0.0f || e.originalComponent == e.eventComponent)
        return;

    auto direction = wheel.isSmooth ? 0 : (wheel.deltaY > 0.0f ? 1 : -1);

    // Rolling the wheel up moves towards the start of the list.
    if (! wheel.isReversed)
        direction = -direction;

    const auto index = followParameter();

    if (direction > 0 && index + 1 < getNumItems())
        selectIndex (index + 1);
    else if (direction < 0 && index > 0)
        selectIndex (index - 1);
}
