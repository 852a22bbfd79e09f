#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** One sheet of the gallery: a picture drawn at a user-interface scale (1.0, 1.25,
    1.5), written as <name>_100.png, <name>_125.png and <name>_150.png. A source file
    of tools/gallery adds its sheets with a static GallerySheet::Registration. */
struct GallerySheet
{
    juce::String name;
    std::function<juce::Image (float scale)> draw;

    static std::vector<GallerySheet>& all();

    struct Registration
    {
        Registration (const juce::String& name, std::function<juce::Image (float scale)> draw);
    };
};
