#include "gui/looks/LookAndFeelOverlay.h"

#include "gui/looks/TooltipText.h"
#include "gui/text/SharedTypefaces.h"

std::unique_ptr<juce::DropShadower> LookAndFeelOverlay::createDropShadowerForComponent (juce::Component&)
{
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black, (int) (1.5f * scale), {}));
}

//==============================================================================
juce::AlertWindow* LookAndFeelOverlay::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3,
                                                          juce::MessageBoxIconType iconType, int numButtons,
                                                          juce::Component* associatedComponent)
{
    // The older layout keeps the window at its natural size; the newer one enlarges it
    // and moves the buttons, which the rounded body below is not drawn for.
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);
    // Transparent corners around the rounded body.
    window->setOpaque (false);

    // The window covers its message with a transparent label for screen readers.
    // This look frames every label in black, so that one is kept from painting;
    // readers still find it.
    for (auto* child : window->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setAlpha (0.0f);

    return window;
}

int LookAndFeelOverlay::getAlertBoxWindowFlags() { return 0; }

int LookAndFeelOverlay::getAlertWindowButtonHeight() { return (int) (22.5f * scale); }

// JUCE's headline at 100 %, grown with the scale as the message is.
juce::Font LookAndFeelOverlay::getAlertWindowTitleFont() { return { 18.0f * scale, juce::Font::bold }; }

juce::Font LookAndFeelOverlay::getAlertWindowMessageFont() { return getRegularFont (14.0f * scale); }

juce::Font LookAndFeelOverlay::getAlertWindowFont() { return getRegularFont (14.0f * scale); }

void LookAndFeelOverlay::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto w = (float) alert.getWidth();
    const auto h = (float) alert.getHeight();

    // Soft rim, white edge, light body.
    g.setColour (juce::Colour (0x22000000));
    g.fillRoundedRectangle (1.0f, 2.0f, w - 2.0f, h - 2.0f, 6.0f * scale);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 5.0f * scale);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, h - 6.0f, 4.0f * scale);

    // Title band; the plain fill below squares off its lower corners.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffeeeeee), (float) ((int) (6.5f * scale) + 2),
                                                       juce::Colour (0xffd1d1d1), (float) ((int) (32.5f * scale) + 2)));
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, (float) (int) (40.5f * scale), 4.0f * scale);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (3.5f, 33.0f * scale + 2.0f, w - 6.0f, 40.0f * scale);

    // A shadow under the band fading over three rows (four when scaled up), topped by a white line.
    const auto lineY = 32.0f * scale + 2.5f;
    const auto shadeLine = [&] (float y, juce::uint32 argb)
    {
        g.setColour (juce::Colour (argb));
        g.drawLine (3.0f, y, w - 3.5f, y, 1.0f);
    };
    shadeLine (lineY + 1.0f, 0x55000000);
    shadeLine (lineY + 2.0f, 0x22000000);

    if (juce::approximatelyEqual (scale, 1.0f))
    {
        shadeLine (lineY + 3.0f, 0x11000000);
    }
    else
    {
        shadeLine (lineY + 3.0f, 0x15000000);
        shadeLine (lineY + 4.0f, 0x10000000);
    }

    g.setColour (juce::Colours::white);
    g.drawLine (2.5f, lineY, w - 2.5f, lineY, 1.0f);

    g.setColour (juce::Colours::black);
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX(), textArea.getY() + (int) (0.5f * scale),
                                              textArea.getWidth(), textArea.getHeight())
                            .toFloat());
}

//==============================================================================
void LookAndFeelOverlay::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int width,
                                                     int height, int titleSpaceX, int, const juce::Image*, bool)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white, (float) (int) (6.5f * scale),
                                                       juce::Colour (0xffd1d1d1), (float) (int) (32.5f * scale)));
    g.fillRect (0, 0, width, 2 * height);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0.5f, 33.0f * scale + 0.5f, (float) (width - 2), (float) (2 * height));

    g.setFont (getSemiBoldFont (16.0f * scale));
    const auto textX = titleSpaceX + (int) (10.5f * scale);
    g.setColour (juce::Colours::white);
    g.drawText (window.getName(), textX, 1, width, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff111111));
    g.drawText (window.getName(), textX, 0, width, height, juce::Justification::centredLeft, true);
}

juce::Button* LookAndFeelOverlay::createDocumentWindowButton (int buttonType)
{
    // The dialog window can only be closed; it has no minimise or maximise button.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    const juce::Colour ink (0xff050505);
    auto* button = new juce::ShapeButton ("close", ink, ink, ink);

    juce::Path cross;
    cross.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.1f);
    cross.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.1f);
    button->setShape (cross, true, true, false);
    return button;
}

void LookAndFeelOverlay::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                        int titleBarW, int titleBarH, juce::Button*, juce::Button*,
                                                        juce::Button* closeButton, bool)
{
    if (closeButton == nullptr)
        return;

    const auto width = titleBarH - titleBarH / 8;
    const auto height = (int) ((float) titleBarH / 2.6f);
    closeButton->setBounds (titleBarX + titleBarW - width - width / 4 - (int) (3.5f * scale), titleBarY + height - 1,
                            width, height);
}

//==============================================================================
juce::TextLayout LookAndFeelOverlay::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    return layoutTooltip (text, getRegularFont (14.0f * scale), colour, juce::Justification::left,
                          (float) (int) (300.5f * scale));
}

juce::Rectangle<int> LookAndFeelOverlay::getTooltipBounds (const juce::String& tipText, juce::Point<int>,
                                                           juce::Rectangle<int>)
{
    // No tooltip window uses this look (the editor's uses the top-bar look), so the
    // tip is only sized, not placed.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    return { (int) layout.getWidth(), (int) layout.getHeight() };
}

void LookAndFeelOverlay::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    paintTooltip (g, layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)), width, height,
                  findColour (juce::TooltipWindow::backgroundColourId),
                  findColour (juce::TooltipWindow::outlineColourId));
}
