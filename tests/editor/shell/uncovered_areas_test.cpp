// What the screen shows of the editor after a window that covered part of it goes
// away: a popup menu, an alert, a tooltip, a file chooser, a dialog that shrinks or
// comes up elsewhere. The virtual display has no compositor, so the X server keeps
// nothing of a covered window: it leaves the old picture in place and asks the window to
// paint the uncovered area again (an Expose event). The screen is read back without
// moving the pointer, since a pointer moving over the controls would repaint them and
// hide what was left behind.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/shell/PresetComboBox.h"
#include "editor/state/StateCode.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenCapture.h"
#include "tests/gui/support/XTestInput.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

using namespace GuiTestSupport;

namespace
{
juce::File snapshotFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getParentDirectory()
                      .getChildFile ("snapshots/uncovered_areas");
    folder.createDirectory();
    return folder;
}

class UncoveredAreas : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        processor = std::make_unique<VennbrookTemplateAudioProcessor>();
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        ASSERT_TRUE (input.isAvailable());
        ASSERT_TRUE (input.showOnDesktop (*editor, { 100, 100 }));
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! editor->isCurtainShowing(); }, 5000));
        pumpMessages (200);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        processor.reset();
        pumpMessages (50);
        FreshHomeTest::TearDown();
    }

    // A point of the editor's own background, where a right click opens its menu.
    juce::Point<int> backgroundPoint() const
    {
        for (int y = 30; y < editor->getHeight() / 2; y += 3)
            for (int x = 4; x < editor->getWidth() / 2; x += 3)
                if (editor->getComponentAt (x, y) == editor.get())
                    return editor->localPointToGlobal (juce::Point<int> (x, y));
        ADD_FAILURE() << "no free background";
        return editor->getScreenPosition();
    }

    // How many pixels of the area (screen coordinates, within the editor) the screen
    // shows differently from what the editor paints there now, once the repaint the
    // server asked for has come: the screen is read until it matches or a deadline
    // passes, since a loaded machine may take a while to deliver and draw it. Without
    // the repaint the area stays stale however long the test waits.
    int stalePixels (juce::Rectangle<int> screenArea, const juce::String& name)
    {
        const auto area = screenArea.getIntersection (editor->getScreenBounds());
        if (area.isEmpty())
            return -1;

        juce::Image shown;
        int stale = -1;
        pumpMessagesUntil (
            [&]
            {
                shown = grabScreenArea (editor->getScreenBounds());
                stale = shown.isValid() ? countStale (shown, area) : -1;
                return stale == 0;
            },
            5000);
        saveImage (shown, snapshotFolder().getChildFile (name + "_screen.png"));
        return stale;
    }

    int countStale (const juce::Image& shown, juce::Rectangle<int> screenArea)
    {
        const auto painted = paintComponent (*editor);
        const auto local = screenArea - editor->getScreenPosition();
        int stale = 0;
        for (int y = local.getY(); y < local.getBottom(); ++y)
            for (int x = local.getX(); x < local.getRight(); ++x)
                if (! coloursMatch (pixelAt (shown, x, y), pixelAt (painted, x, y), 24))
                    ++stale;
        return stale;
    }

    XTestInput input;
    std::unique_ptr<VennbrookTemplateAudioProcessor> processor;
    std::unique_ptr<VennbrookTemplateAudioProcessorEditor> editor;
};
}   // namespace

TEST_F (UncoveredAreas, ContextMenuChosenWithThePointerStill)
{
    ASSERT_TRUE (input.click (backgroundPoint(), 3));
    juce::Component* menu = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (menu = frontWindowOtherThan (*editor)) != nullptr; }));
    pumpMessages (400);   // a menu takes no click in its first quarter second
    const auto menuArea = menu->getScreenBounds();
    saveImage (grabScreenArea (editor->getScreenBounds().getUnion (menuArea)),
               snapshotFolder().getChildFile ("context_menu_open.png"));

    // "Copy State": the menu's items in order are the header, three scales, a
    // separator, the instance, a separator, then the state commands.
    ASSERT_GE (menu->getNumChildComponents(), 8);
    auto* copyItem = menu->getChildComponent (7);
    ASSERT_TRUE (input.click (copyItem->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frontWindowOtherThan (*editor) == nullptr; }));

    EXPECT_EQ (stalePixels (menuArea, "context_menu_closed"), 0);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(),
               StateCode::makeStateCode (processor->getParamController()));
}

TEST_F (UncoveredAreas, AlertAnsweredWithThePointerStill)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Local data export complete",
                                            "The local data package has been exported.", "Ok", editor.get());
    juce::Component* alert = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (alert = frontWindowOtherThan (*editor)) != nullptr; }));
    pumpMessages (200);
    const auto alertArea = alert->getScreenBounds();
    juce::Button* ok = nullptr;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            ok = button;
    ASSERT_NE (ok, nullptr);

    ASSERT_TRUE (input.click (ok->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frontWindowOtherThan (*editor) == nullptr; }));
    EXPECT_EQ (stalePixels (alertArea, "alert_closed"), 0);
}

TEST_F (UncoveredAreas, TooltipGoneWithAClickInPlace)
{
    juce::Button* button = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getTooltip() == "Copy A to B")
            button = b;
    ASSERT_NE (button, nullptr);
    // Tooltips show only while the editor's window has the focus, which a click gives it.
    ASSERT_TRUE (input.click (backgroundPoint()));
    ASSERT_TRUE (input.moveTo (button->getScreenBounds().getCentre()));
    juce::Component* tip = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (tip = frontWindowOtherThan (*editor)) != nullptr; }, 5000));
    pumpMessages (100);
    const auto tipArea = tip->getScreenBounds();

    ASSERT_TRUE (input.click (button->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frontWindowOtherThan (*editor) == nullptr; }));
    EXPECT_EQ (stalePixels (tipArea, "tooltip_closed"), 0);
}

// A dialog came up in the middle of the screen and only then moved to its place centred
// on the editor: what it had drawn in the middle stayed on the editor's part of the
// screen, a second dialog that was not there.
TEST_F (UncoveredAreas, ADialogComesUpWhereItStaysAndLeavesNothingOfItselfOnTheEditor)
{
    // The editor's left edge a little left of the screen's middle, its top well above it:
    // a dialog in the middle lies partly over the editor, one centred on the editor
    // further right and up.
    const auto middle = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre();
    editor->setTopLeftPosition (middle - juce::Point<int> (50, 200));
    pumpMessages (200);

    editor->handleMenuCommand (PresetComboBox::saveAsNewUserPreset);
    auto* dialog = editor->getDialog();
    ASSERT_NE (dialog, nullptr);
    const auto inTheMiddle = dialog->getScreenBounds().withCentre (middle);
    juce::RectangleList<int> leftBehind (inTheMiddle.getIntersection (editor->getScreenBounds()));
    leftBehind.subtract (dialog->getScreenBounds());
    ASSERT_FALSE (leftBehind.isEmpty());

    for (const auto& area : leftBehind)
        EXPECT_EQ (stalePixels (area, "dialog_opened"), 0) << area.toString();
}
