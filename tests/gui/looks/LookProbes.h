#pragma once

#include "tests/gui/support/GuiTestSupport.h"

#include <dlfcn.h>
#include <vector>

/** A software renderer that remembers every font set on it, so a test can see the
    heights and faces a look draws with. */
class FontRecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit FontRecordingContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFont (const juce::Font& font) override
    {
        fonts.push_back (font);
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    /** True when some font of the given height (within a hundredth) was set. */
    bool usedHeight (float height) const
    {
        for (const auto& font : fonts)
            if (std::abs (font.getHeight() - height) < 0.01f)
                return true;

        return false;
    }

    std::vector<juce::Font> fonts;
};

/** The fonts a painter sets while drawing into a scratch image. */
inline std::vector<juce::Font> fontsUsedBy (const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    FontRecordingContext context (image);
    juce::Graphics g (context);
    painter (g);
    return context.fonts;
}

/** The height of the last font a painter set (the one its text was drawn in). */
inline float lastFontHeight (const std::function<void (juce::Graphics&)>& painter)
{
    const auto fonts = fontsUsedBy (painter);
    return fonts.empty() ? 0.0f : fonts.back().getHeight();
}

/** Pixels darker than the threshold in every channel and mostly opaque. */
inline std::function<bool (juce::Colour)> darkerThan (juce::uint8 threshold)
{
    return [threshold] (juce::Colour c)
    { return c.getAlpha() > 128 && c.getRed() < threshold && c.getGreen() < threshold && c.getBlue() < threshold; };
}

/** The brightest red channel inside the area (for white text on a grey body). */
inline int brightestRed (const juce::Image& image, juce::Rectangle<int> area)
{
    int brightest = 0;
    GuiTestSupport::countPixels (image, area, [&] (juce::Colour c)
                                 {
                                     brightest = juce::jmax (brightest, (int) c.getRed());
                                     return false; });
    return brightest;
}

/** JUCE looks up the window manager's atoms (WM_STATE, _NET_WM_WINDOW_TYPE, ...) only
    if they exist and then uses them unchecked when it puts a window on the desktop.
    A bare virtual display without a window manager has none of them and the X
    library ends the process, so a test that opens windows (alert boxes) makes the
    atoms first, before JUCE connects. */
inline bool makeWindowManagerAtoms()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto made = false;

    if (openDisplay != nullptr && internAtom != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            made = true;

            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                      "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                      "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE",
                                      "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_CLOSE",
                                      "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE" })
                made = internAtom (display, name, 0) != 0 && made;
        }
    }

    return made;
}
