/*
 * Renders the editor's overlays into one image at a given scale. renderOverlaysSheet installs a
 * scaled LookAndFeelOverlay as the process-wide default look, fills the page, then draws two rows
 * through a SheetCanvas: drawDialogRow wraps pages in VBKDialog windows and snapshots them side by
 * side, and drawBannerRow paints three InfoBanner samples in place with paintAt. The dialogs are
 * built and snapshotted while the default look is set. The default is cleared again before the
 * stack-held look goes out of scope.
 */
#include "editor/overlays/InfoBanner.h"
#include "editor/overlays/SharePresetOverlay.h"
#include "editor/overlays/VBKDialog.h"
#include "tools/gallery/GallerySheet.h"
#include "tools/gallery/SheetCanvas.h"

namespace
{
constexpr juce::uint32 pageColour = 0xff2b2f36;

// A plain window page showing both shadowed-text helpers.
struct TextSamplePage : WindowOverlay
{
    TextSamplePage() : WindowOverlay ("WINDOW OVERLAY") { setSize (360, 140); }

    // The override keeps the page's size in step with the scale, so a dialog built around it gets
    // the scaled dimensions.
    void setScale (float newScale) override
    {
        WindowOverlay::setScale (newScale);
        setSize (scaled (360.5f), scaled (140.5f));
    }

    void paint (juce::Graphics& g) override
    {
        WindowOverlay::paint (g);
        // Text width leaves one margin on each side of the page.
        const auto w = getWidth() - 2 * margin;
        drawShadowedText (
            g,
            "Wrapped text with a light copy one pixel below: it breaks at the maximum line width.\nA line feed starts a new line.",
            contentX, scaled (30.5f), w, juce::Colours::black);
        // The two box-text calls differ in their flags and colour argument. The second passes an
        // empty colour, so the pair shows the helper with and without a colour of its own.
        drawShadowedBoxText (g, "Box text, semi-bold, own colour", contentX, scaled (80.5f), w, scaled (20.5f), true,
                             juce::Justification::centredLeft, true, juce::Colour (0xff1f5fa0), 15.0f * scale);
        drawShadowedBoxText (g, "Box text without a colour of its own", contentX, scaled (104.5f), w, scaled (20.5f),
                             false, juce::Justification::centredLeft, false, {}, 15.0f * scale);
    }
};

// Paints a real dialog window (title bar, border, page) into the sheet.
int placeDialog (const SheetCanvas& s, std::unique_ptr<WindowOverlay> page, int x, int y)
{
    // The title is read before the move, because page is empty once it has been moved into the
    // dialog.
    const auto title = page->getWindowTitle();
    VBKDialog dialog (title, std::move (page), s.scale);
    // The dialog was built at s.scale, so its pixels are already scaled and the snapshot is taken
    // at factor 1.
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), false, 1.0f);
    s.g.drawImageAt (image, x, y);
    // The width is returned so the caller can place the next dialog to the right of this one.
    return image.getWidth();
}

void drawDialogRow (const SheetCanvas& s, int top)
{
    s.caption ("Dialog windows: the share page, and a plain window page with the shadowed text helpers", s.px (16),
               top);
    const auto y = top + s.px (22);

    auto share = std::make_unique<SharePresetOverlay> ("SHARE PRESET");
    share->setScale (s.scale);
    share->setStateCode (
        "<VBKKELLustreEQ lowGain=\"0.5\" midGain=\"0.62\" highGain=\"0.5\" model=\"2\" outStage=\"1\"/>");
    // The second dialog starts at the left margin plus the share dialog's width plus a 24-unit
    // gap.
    const auto shareWidth = placeDialog (s, std::move (share), s.px (16), y);

    auto sample = std::make_unique<TextSamplePage>();
    placeDialog (s, std::move (sample), s.px (16) + shareWidth + s.px (24), y);
}

void drawBannerRow (const SheetCanvas& s, int top)
{
    s.caption ("Info banners: latency notice, update notice, error colour (close button at the right)", s.px (16), top);
    auto y = top + s.px (22);

    struct Sample
    {
        juce::uint32 colour;
        const char* text;
        const char* action;
    };

    // Each sample carries a colour, a text and an action name; the two banners without a link pass
    // an empty action.
    for (const auto& sample :
         { Sample { 0xff9acd32, "Latency changed: the host has been told about the new value.", "" },
           Sample { 0xffcdff80, "A new version is available. Click here to download it.",
                    "updateNotificationBanner_download" },
           Sample { 0xffff0000, "Something went wrong while saving the preset.", "" } })
    {
        InfoBanner banner (juce::Colour (sample.colour), sample.text, sample.action, 0);
        banner.setScale (s.scale);
        // Width is 640 units and height is 28 units rounded, so at scale 1.5 a banner is 960 by 42
        // pixels.
        banner.setBounds (0, 0, s.px (640), juce::roundToInt (28.0f * s.scale));
        s.paintAt (s.px (16), y, banner.getWidth(), banner.getHeight(),
                   [&] (juce::Graphics& g) { banner.paintEntireComponent (g, false); });
        // Each following banner goes 8 units below the previous one.
        y += banner.getHeight() + s.px (8);
    }
}
// The editor's overlays at one scale: the dialog window with the share page, a
// plain dialog with the shadowed text helpers, and the info banners. The dialogs
// go on the desktop, so the sheet needs a display.
juce::Image renderOverlaysSheet (float scale)
{
    // The editor makes its overlay look the default; the dialog windows draw with it.
    LookAndFeelOverlay defaultLook;
    defaultLook.setScale (scale);
    // The default points at a stack object, so it must be reset before defaultLook is destroyed;
    // the reset further down does this.
    juce::LookAndFeel::setDefaultLookAndFeel (&defaultLook);

    const auto px = [scale] (float v) { return juce::roundToInt (v * scale); };
    // The sheet is 940 by 610 units, for example 1410 by 915 pixels at scale 1.5.
    juce::Image sheet (juce::Image::ARGB, px (940), px (610), true);

    {
        // The Graphics lives in an inner block, so it is released before the default look is
        // cleared and the image is returned.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (pageColour));
        const SheetCanvas canvas { g, scale, juce::Colour (0xffc8cdd4) };
        drawDialogRow (canvas, px (12));
        drawBannerRow (canvas, px (460));
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return sheet;
}

// Registers the sheet under its name during static initialisation.
const GallerySheet::Registration sheet ("editor_overlays", renderOverlaysSheet);
}   // namespace
