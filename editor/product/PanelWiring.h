#pragma once

#include "editor/product/ProductLooks.h"
#include "editor/shell/ControlParameterMap.h"

#include "gui/widgets/BetterSlider.h"

#include <functional>

class ParamController;

// What a panel section needs from the editor to put its controls on it: the editor
// as parent and listener, the looks, the parameters and the shell's registries.
struct PanelWiring
{
    juce::Component& parent;
    juce::Slider::Listener& sliderListener;
    juce::Button::Listener& buttonListener;
    juce::ComboBox::Listener& comboListener;
    ProductLooks& looks;
    juce::LookAndFeel& toolbarLook;
    ParamController& paramController;
    ControlParameterMap& controlMap;
    std::function<void (BetterSlider*)> registerSlider;

    // A knob or bar slider bound to its parameter and registered with the shell.
    void addSlider (BetterSlider& slider, juce::LookAndFeel& look, juce::Slider::SliderStyle style, int index,
                    int rulerTicks = 0, bool markDefault = false) const;
    // A drag combo box or top-bar box filled with the parameter's texts.
    void addComboBox (juce::ComboBox& box, juce::LookAndFeel& look, int index, int selectedId) const;
    void addImageButton (juce::ImageButton& button, bool togglesOnClick, int index = -1) const;
};

// Turns the panel's unscaled numbers into pixels at a scale: each of x, y, width and
// height rounded on its own, in single precision; y counts from below the top bar.
struct PanelPlacer
{
    float scale;
    int top;

    int operator() (float value) const noexcept { return (int) std::floor (value * scale + 0.5f); }
    juce::Rectangle<int> operator() (float x, float y, float w, float h) const noexcept
    {
        return { (*this) (x), (*this) (y) + top, (*this) (w), (*this) (h) };
    }
};

// A lamp's next brightness: full while lit, else halved each frame until it is out.
inline float nextLampBrightness (float current, bool lit) noexcept
{
    if (lit)
        return 1.0f;
    return current > 0.01f ? current * 0.5f : 0.0f;
}

// A glow eases an eighth of the way towards its target each frame; the target lies
// between a quarter (on, silent) and full (on, at full level).
inline float nextGlow (float current, bool on, double level) noexcept
{
    const auto target = on ? (float) (level * 0.75 + 0.25) : 0.0f;
    return current + (target - current) * 0.125f;
}

// Controls that have no effect at the moment are drawn faintly.
inline float alphaFor (bool dim) noexcept { return dim ? 0.3f : 1.0f; }

// The item id one step from the current one, wrapping around at both ends of the box's
// items. The current id comes from the parameter, not the box's selection: the box shows
// a step only from the next frame, and a second click before it (a double click) would
// step from the same item again.
inline int steppedItemId (const juce::ComboBox& box, int currentId, int direction)
{
    const int count = box.getNumItems();
    const int id = currentId + direction;
    return id > count ? 1 : (id < 1 ? count : id);
}
