/*
 * Tests the share dialog, which shows a state code in a text box. A name field adds, changes or
 * drops a preset-name attribute in that code, and two buttons copy the code or open a mail link
 * carrying it. The fixture builds one dialog at scale 1 with a fixed code, then finds its name
 * field, code box and buttons. The tests compare the box, buildStateCode and the calls an opener
 * stub records.
 */
#include "editor/overlays/SharePresetOverlay.h"
#include "tests/editor/support/opener_stub_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/XTestInput.h"

#include <gtest/gtest.h>

namespace
{
// The preset name goes in as this element's first attribute, ahead of gain.
const juce::String code ("<VBKKELLustreEQ gain=\"0.5\" model=\"2\" _data=\"a b\"/>");

class SharePresetOverlayTest : public ::testing::Test
{
protected:
    SharePresetOverlayTest()
    {
        overlay.setScale (1.0f);
        overlay.setStateCode (code);

        for (auto* child : overlay.getChildren())
        {
            // Each child is tried as BetterTextEditor first, so such a field goes to nameField and
            // only another text editor becomes the code box; buttons are keyed by their text.
            if (auto* field = dynamic_cast<BetterTextEditor*> (child))
                nameField = field;
            else if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                codeBox = box;
            else if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons[button->getButtonText()] = button;
        }
    }

    SharePresetOverlay overlay { "SHARE PRESET" };
    BetterTextEditor* nameField = nullptr;
    juce::TextEditor* codeBox = nullptr;
    std::map<juce::String, juce::TextButton*> buttons;
};

TEST_F (SharePresetOverlayTest, NameFieldSetsReplacesAndRemovesThePresetName)
{
    ASSERT_NE (nameField, nullptr);
    ASSERT_NE (codeBox, nullptr);
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 440, 370));
    EXPECT_EQ (codeBox->getText(), code);

    struct Case
    {
        const char* typed;
        juce::String shown;
    };

    const Case cases[] = {
        { "Mix 2", "<VBKKELLustreEQ _preset_name=\"Mix 2\" gain=\"0.5\" model=\"2\" _data=\"a b\"/>" },
        { "Drums (wide)", "<VBKKELLustreEQ _preset_name=\"Drums (wide)\" gain=\"0.5\" model=\"2\" _data=\"a b\"/>" },
        { "", code },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // The true argument makes the field send its change message; the box updates later, so the
        // test pumps until it shows the expected code.
        nameField->setText (c.typed, true);
        EXPECT_TRUE (GuiTestSupport::pumpMessagesUntil ([&] { return codeBox->getText() == c.shown; }));
        EXPECT_EQ (overlay.buildStateCode(), c.shown);
    }

    // Typed characters outside the allowed set and beyond 32 are refused.
    nameField->setText ({}, false);
    // The quote, angle brackets and slash are dropped, leaving A and b, and the x's fill the
    // remaining 30 of the 32 characters allowed.
    nameField->insertTextAtCaret ("A\"<b>/" + juce::String::repeatedString ("x", 40));
    EXPECT_EQ (nameField->getText(), "Ab" + juce::String::repeatedString ("x", 30));
}

// The name field's text and the hint it shows while empty grow with the dialog's scale,
// as every other text of the dialog does: they kept the text field's own small font.
TEST_F (SharePresetOverlayTest, TheNameFieldsTextGrowsWithTheScale)
{
    ASSERT_NE (nameField, nullptr);
    // A looser brightness limit than in the preset dialogs, so the lighter hint shown for an empty
    // name also counts as text.
    const auto isText = [] (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() < 0.75f; };
    const auto textHeight = [&] (float scale, const juce::String& name)
    {
        overlay.setScale (scale);
        nameField->setText (name, false);
        return GuiTestSupport::inkBounds (GuiTestSupport::paintComponent (*nameField), isText).getHeight();
    };

    for (const auto* name : { "", "Mix (2)" })
    {
        SCOPED_TRACE (name);
        const auto small = textHeight (1.0f, name);
        ASSERT_GT (small, 0);
        EXPECT_NEAR ((float) textHeight (1.5f, name) / (float) small, 1.5f, 0.2f) << small;
    }
}

TEST_F (SharePresetOverlayTest, CopySelectsTheWholeCode)
{
    nameField->setText ("Mix 2", true);
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([&] { return codeBox->getText().contains ("Mix 2"); }));
    const auto shown = codeBox->getText();

    buttons["Copy to Clipboard"]->triggerClick();
    GuiTestSupport::pumpMessages (100);

    EXPECT_EQ (codeBox->getHighlightedRegion(), juce::Range<int> (0, shown.length()));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), shown);
}

// Percent-encodes every byte but the unreserved characters of an address.
juce::String percentEncoded (const juce::String& text)
{
    juce::String out;

    // Works on UTF-8 bytes, and c < 128 keeps every byte beyond ASCII encoded; a space becomes %20
    // and a newline %0A.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 128)
            out << (char) c;
        else if (c == '-' || c == '_' || c == '.' || c == '~')
            out << (char) c;
        else
            out << "%" << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 2);
    }

    return out;
}

TEST_F (SharePresetOverlayTest, ShareOffersTheCodeInAMail)
{
    OpenerStub stub;
    buttons["Share via e-mail"]->triggerClick();
    ASSERT_TRUE (stub.waitForCalls (1));

    const juce::String subject ("VBK KEL LustreEQ Preset");
    const auto body =
        "This e-mail contains a VBK KEL LustreEQ Preset. To load it, just copy and paste the code below into a VBK KEL LustreEQ instance.\n\n"
        "-------- copy code below this line --------\n\n"
        + code + "\n\n-------- copy code above this line --------\n\n\n";

    const auto calls = stub.calls();
    ASSERT_EQ (calls.size(), 1u);
    // Subject and body are each encoded in full and joined into a mailto link with no recipient.
    EXPECT_EQ (calls[0].arguments, "mailto:?subject=" + percentEncoded (subject) + "&body=" + percentEncoded (body));
}

// A double click on Share writes one mail; a click after it writes the next one.
TEST_F (SharePresetOverlayTest, ADoubleClickOnShareWritesOneMail)
{
    OpenerStub stub;
    // Counting from the calls already logged lets the indexes below pick out this test's two
    // mails.
    const auto earlier = stub.calls().size();   // the log of this process's other tests
    GuiTestSupport::XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (overlay, { 50, 50 }));
    auto& share = *buttons["Share via e-mail"];
    // A real double click on screen must yield one mail, so the next recorded call has to be the
    // later single click.
    ASSERT_TRUE (input.doubleClick (share.getScreenBounds().getCentre()));
    ASSERT_TRUE (stub.waitForCalls (earlier + 1));
    // The changed code marks the single click's mail, telling it apart from any second mail of the
    // double click.
    overlay.setStateCode ("<next/>");
    share.triggerClick();
    ASSERT_TRUE (stub.waitForCalls (earlier + 2));

    const auto calls = stub.calls();
    EXPECT_FALSE (calls[earlier].arguments.contains ("next"));
    EXPECT_TRUE (calls[earlier + 1].arguments.contains ("next")) << "the first click's mail came twice";
}
}   // namespace
