/*
 * Implements the SheetCanvas helpers and drawSheetMenu. Each drawing call saves the graphics
 * state, moves the origin to the target point and clips to the given size. Callers therefore draw
 * in local coordinates, and the state is restored when the call returns. drawSheetMenu first
 * measures every item with the look, then paints the background and the rows in one paintAt call.
 */
#include "tools/gallery/SheetCanvas.h"

#include "gui/text/SharedTypefaces.h"

void SheetCanvas::caption (const juce::String& text, int x, int y) const
{
    g.setColour (captionColour);
    g.setFont (getSemiBoldFont (12.0f * scale));
    // The caption box is 900 units wide and 16 high, with text centred vertically at the left.
    g.drawText (text, x, y, px (900), px (16), juce::Justification::centredLeft);
}

void SheetCanvas::place (juce::Component& component, juce::LookAndFeel& look, int x, int y, int w, int h) const
{
    // The look is attached only for this paint and cleared afterwards, so the component keeps no
    // pointer to it.
    component.setLookAndFeel (&look);
    // Bounds start at 0,0 because the offset comes from the Graphics origin, not from the
    // component.
    component.setBounds (0, 0, w, h);
    const juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (x, y);
    g.reduceClipRegion (0, 0, w, h);
    component.paintEntireComponent (g, false);
    component.setLookAndFeel (nullptr);
}

void SheetCanvas::paintAt (int x, int y, int w, int h, const std::function<void (juce::Graphics&)>& painter) const
{
    const juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (x, y);
    g.reduceClipRegion (0, 0, w, h);
    painter (g);
}

void drawSheetMenu (const SheetCanvas& canvas, juce::LookAndFeel& look, int x, int y, int width,
                    std::initializer_list<SheetMenuItem> items)
{
    const auto standardHeight = 0;
    std::vector<int> heights;

    for (const auto& item : items)
    {
        int idealWidth = 0, idealHeight = 0;
        look.getIdealPopupMenuItemSize (item.text, item.separator, standardHeight, idealWidth, idealHeight);
        // Header rows get 1.5 times their ideal height, so an ideal height of 20 gives 30.
        heights.push_back (item.header ? juce::roundToInt ((float) idealHeight * 1.5f) : idealHeight);
    }

    const auto inset = 2;
    // The total adds the 2-pixel inset at the top and bottom. For example, heights 22, 22 and 30
    // give 78.
    auto total = 2 * inset;
    for (const auto h : heights)
        total += h;

    // Heights are measured before painting so the background covers the whole menu. The lambda
    // reads heights in the same order it walks items.
    canvas.paintAt (x, y, width, total,
                    [&] (juce::Graphics& g)
                    {
                        look.drawPopupMenuBackground (g, width, total);
                        auto top = inset;
                        size_t index = 0;

                        for (const auto& item : items)
                        {
                            const juce::Rectangle<int> area (inset, top, width - 2 * inset, heights[index++]);

                            if (item.header)
                                look.drawPopupMenuSectionHeader (g, area, item.text);
                            else
                                look.drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted,
                                                        item.ticked, item.subMenu, item.text, item.shortcut, nullptr,
                                                        nullptr);

                            // The next row starts directly under this one.
                            top += area.getHeight();
                        }
                    });
}
