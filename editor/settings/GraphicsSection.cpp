/*
 * Builds the scale and frame-rate section and lays it out as one column, placing each piece by
 * offsets built from rowStep and scaled sizes.
 */
#include "editor/settings/GraphicsSection.h"

namespace
{
constexpr int scaleGroup = 22;
}

GraphicsSection::GraphicsSection (const SettingsLooks& pageLooks, juce::Button::Listener& buttonListener)
    : SettingsSection (pageLooks, buttonListener)
{
    addHeading (scaleHeading, "User Interface Scale");
    for (auto [toggle, text] : { std::pair { &scale100Toggle, "100%" }, std::pair { &scale125Toggle, "125%" },
                                 std::pair { &scale150Toggle, "150%" } })
    {
        addButton (*toggle, looks.overlay, text);
        // Sharing one radio group id makes the three scale toggles exclusive.
        toggle->setRadioGroupId (scaleGroup);
    }

    addHeading (frameRateHeading, "Framerate");
    addValueBar (frameRateSlider, 1.0, 100.0, 25.0, " FPS");
}

void GraphicsSection::resized()
{
    const auto w = getWidth();
    const auto r = rowStep();
    const auto step = s (28);
    scaleHeading.setBounds (0, 0, w, rowHeight());
    scale100Toggle.setBounds (0, r, w, rowHeight());
    scale125Toggle.setBounds (0, r + step, w, rowHeight());
    scale150Toggle.setBounds (0, r + 2 * step, w, rowHeight());

    // The frame-rate heading sits two row steps, two toggle steps and s (10) down. With r = 30,
    // step = 28 and s (10) = 10, that is 60 + 56 + 10 = 126.
    const auto frameRateTop = 2 * r + 2 * step + s (10);
    frameRateHeading.setBounds (0, frameRateTop, w, rowHeight());
    frameRateSlider.setBounds (0, frameRateTop + r, s (60), rowHeight());
}
