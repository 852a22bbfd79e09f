// The preset and instance-name dialogs: sizes, control bounds, the confirm button's
// rule while typing, Return, and the results they report.
#include "editor/overlays/AddUserPresetOverlay.h"
#include "editor/overlays/CannotCreatePresetOverlay.h"
#include "editor/overlays/DeleteUserPresetOverlay.h"
#include "editor/overlays/EditInstanceNameOverlay.h"
#include "editor/overlays/OverwriteDefaultPresetOverlay.h"
#include "editor/overlays/OverwriteUserPresetOverlay.h"
#include "editor/overlays/RevertDefaultPresetOverlay.h"

#include "params/control/ParamController.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace GuiTestSupport;

namespace
{
// Collects results and close requests as they arrive.
struct Outcome : juce::ActionListener, juce::ChangeListener
{
    // Subscribes at construction, so only what the overlay sends afterwards is counted: results in
    // order, close requests as a count.
    explicit Outcome (AbstractOverlay& overlay)
    {
        overlay.addActionListener (this);
        overlay.addChangeListener (this);
    }
    void actionListenerCallback (const juce::String& message) override { results.add (message); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++closeRequests; }

    juce::StringArray results;
    int closeRequests = 0;
};

// Types over the whole field, as a user does after selecting it.
void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    editor.selectAll();
    // An empty text is made by deleting the selection with the delete key, as a user would.
    if (text.isEmpty())
        editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    else
        editor.insertTextAtCaret (text);
    // Text-change listeners hear about it through a posted message.
    pumpMessages (20);
}

void pressReturn (juce::TextEditor& editor)
{
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Return goes straight to the field's key handler; the pause lets anything it sets off by
    // message run before the caller checks.
    pumpMessages (20);
}

class PresetOverlays : public ::testing::Test
{
protected:
    VennbrookTemplateAudioProcessor processor;
    // Taken from the processor at construction; processor is declared first, so it already exists
    // when this reference binds.
    ParamController& controller = processor.getParamController();
};
}   // namespace

TEST_F (PresetOverlays, SizesAndButtonsAtEachScale)
{
    struct Case
    {
        std::function<std::unique_ptr<WindowOverlay>()> make;
        int width100, height100, width150, height150;
        juce::Rectangle<int> confirm150;
    };

    // Confirm bounds are given at scale 1.5: in the first case x is 540 minus a 21 margin minus
    // the 180 width, 339, and y is 210 minus 38 minus 20, 152, the same box the next two dialogs
    // give as plain numbers.
    const std::vector<Case> cases {
        { [&] { return std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", controller); },
          360,
          140,
          540,
          210,
          { 540 - 21 - 180, 210 - 38 - 20, 180, 39 } },
        { [&] { return std::make_unique<OverwriteUserPresetOverlay> ("OVERWRITE USER PRESET", controller); },
          360,
          140,
          540,
          210,
          { 339, 152, 180, 39 } },
        { [&] { return std::make_unique<EditInstanceNameOverlay> ("RENAME INSTANCE", processor); },
          360,
          140,
          540,
          210,
          { 339, 152, 180, 39 } },
        { [] { return std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"); },
          330,
          140,
          495,
          210,
          { 294, 152, 180, 39 } },
        { [] { return std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"); },
          360,
          140,
          540,
          210,
          { 540 - 158 - 21, 210 - 35 - 21, 165, 39 } },
        { [] { return std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET"); },
          320,
          110,
          480,
          165,
          { 480 - 158 - 21, 165 - 35 - 21, 165, 39 } },
        { [] { return std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"); },
          320,
          110,
          480,
          165,
          { 480 - 120 - 21, 165 - 33 - 21, 120, 33 } },
    };

    for (const auto& c : cases)
    {
        auto overlay = c.make();
        const auto title = overlay->getWindowTitle();
        // At scale 1 each dialog sits at the origin with its base size.
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, c.width100, c.height100)) << title;

        overlay->setTopLeftPosition (7, 9);
        overlay->setScale (1.25f);
        // Scaling keeps the top-left just set; the width at 1.25 is the base width times 1.25 plus
        // 0.625, cut to an int, so 360 gives 450 and 330 gives 413.
        EXPECT_EQ (overlay->getWidth(), (int) (c.width100 * 1.25f + 0.5f * 1.25f)) << title;
        overlay->setScale (1.5f);
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (7, 9, c.width150, c.height150)) << title;

        // Confirm is the second-to-last child, or the last for the dialog titled as having all
        // user slots in use; the title picks which.
        auto* confirm = dynamic_cast<juce::TextButton*> (overlay->getChildComponent (
            overlay->getNumChildComponents() - (title == "ALL USER PRESET SLOTS IN USE" ? 1 : 2)));
        ASSERT_NE (confirm, nullptr) << title;
        EXPECT_EQ (confirm->getBounds(), c.confirm150) << title << " " << confirm->getButtonText();
    }
}

// The name a dialog fills in (the preset's, the instance's) before the dialog window gives
// it its scale grows with that scale as typed text does: it kept the font of the scale
// the field had when it was filled in.
TEST_F (PresetOverlays, AFilledInNameGrowsWithTheScale)
{
    const std::pair<const char*, std::function<std::unique_ptr<NameEntryOverlay>()>> dialogs[] = {
        { "overwrite",
          [&]
          {
              auto overwrite = std::make_unique<OverwriteUserPresetOverlay> ("OVERWRITE USER PRESET", controller);
              overwrite->setPresetName ("My Preset");
              return overwrite;
          } },
        { "rename", [&] { return std::make_unique<EditInstanceNameOverlay> ("RENAME INSTANCE", processor); } },
    };
    // Only dark, mostly opaque pixels count as text, so lighter pixels stay out of the measured
    // box.
    const auto isText = [] (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() < 0.4f; };

    for (const auto& [name, make] : dialogs)
    {
        std::vector<int> heights;
        for (const float scale : { 1.0f, 1.25f, 1.5f })
        {
            // A fresh dialog per scale puts the name in the field before setScale runs: overwrite
            // gets it from setPresetName, rename from the processor it is given.
            auto overlay = make();
            overlay->setScale (scale);
            const auto text = inkBounds (paintComponent (overlay->getNameEditor()), isText);
            ASSERT_FALSE (text.isEmpty()) << name << " " << scale;
            heights.push_back (text.getHeight());
        }
        // Ink heights at 1.25 and 1.5 must be within 0.2 of the scale ratio to the height at 1.0;
        // a font kept at its first scale would give ratios near 1.
        EXPECT_NEAR ((float) heights[1] / (float) heights[0], 1.25f, 0.2f) << name;
        EXPECT_NEAR ((float) heights[2] / (float) heights[0], 1.5f, 0.2f) << name;
    }
}

TEST_F (PresetOverlays, CreateButtonFollowsTheTypedName)
{
    AddUserPresetOverlay add ("CREATE USER PRESET", controller);
    EXPECT_FALSE (add.getConfirmButton().isEnabled()) << "empty at open";

    // The name at preset index 1 comes from the controller; an empty one would only repeat the
    // blank case, hence the assert.
    const auto factoryName = controller.getPresetName (1);
    ASSERT_TRUE (factoryName.isNotEmpty());

    // Names are trimmed before the check, and default is refused in any case. Padded copies of a
    // refused name stay refused, and a padded new name is accepted.
    const std::vector<std::pair<juce::String, bool>> cases {
        { "   ", false },
        { "default", false },
        { "DEFAULT", false },
        { factoryName, false },
        { "  " + factoryName + " ", false },
        { "My Mix", true },
        { "  My Mix ", true },
    };
    for (const auto& [text, enabled] : cases)
    {
        typeInto (add.getNameEditor(), text);
        EXPECT_EQ (add.getConfirmButton().isEnabled(), enabled) << "\"" << text << "\"";
    }
}

TEST_F (PresetOverlays, OverwriteKeepsItsOwnNameAndRefusesAnother)
{
    const auto current = controller.getCurrentPresetName();
    const auto other = controller.getPresetName (1);
    // The other name must differ from the current one, or its case could not show a clash with a
    // different preset.
    ASSERT_NE (current, other);

    OverwriteUserPresetOverlay overwrite ("OVERWRITE USER PRESET", controller);
    EXPECT_FALSE (overwrite.getConfirmButton().isEnabled()) << "empty at open";
    overwrite.setPresetName (current);
    // Filling in the current preset's name enables confirm, and getEnteredName reports that name.
    EXPECT_TRUE (overwrite.getConfirmButton().isEnabled());
    EXPECT_EQ (overwrite.getEnteredName(), current);

    // Only the exact current name may be kept: its lower-case form is refused, as is another
    // preset's name. A new name passes and a blank one does not.
    const std::vector<std::pair<juce::String, bool>> cases {
        { current, true }, { current.toLowerCase(), false }, { other, false }, { "Fresh Name", true }, { " ", false },
    };
    for (const auto& [text, enabled] : cases)
    {
        typeInto (overwrite.getNameEditor(), text);
        EXPECT_EQ (overwrite.getConfirmButton().isEnabled(), enabled) << "\"" << text << "\"";
    }
}

TEST_F (PresetOverlays, NameFieldsRefuseCharactersAndLength)
{
    AddUserPresetOverlay add ("CREATE USER PRESET", controller);
    EditInstanceNameOverlay rename ("RENAME INSTANCE", processor);

    for (auto* field : { &add.getNameEditor(), &rename.getNameEditor() })
    {
        // The first case drops the underscore, dot and double quotes but keeps letters and digits.
        // The second shows parentheses, plus, comma, minus and spaces pass. The third cuts 33
        // characters to 32.
        const std::vector<std::pair<juce::String, juce::String>> cases {
            { "Mix_1.\"a\"", "Mix1a" },
            { "(Lo) +3, -2", "(Lo) +3, -2" },
            { juce::String::repeatedString ("b", 33), juce::String::repeatedString ("b", 32) },
        };
        for (const auto& [typed, kept] : cases)
        {
            typeInto (*field, typed);
            EXPECT_EQ (field->getText(), kept);
        }
    }
}

TEST_F (PresetOverlays, ReturnAndButtonsReportTheirResults)
{
    AddUserPresetOverlay add ("CREATE USER PRESET", controller);
    Outcome added (add);

    // A blank and a default name each make Return do nothing, so the single result and close
    // request come from the padded Mix 2.
    typeInto (add.getNameEditor(), "   ");
    pressReturn (add.getNameEditor());
    typeInto (add.getNameEditor(), "default");
    pressReturn (add.getNameEditor());
    typeInto (add.getNameEditor(), "  Mix 2 ");
    pressReturn (add.getNameEditor());
    pumpMessages (50);
    EXPECT_EQ (added.results, juce::StringArray ("addUserPresetOverlay_add"));
    EXPECT_EQ (added.closeRequests, 1);
    // The reported name is the typed one, trimmed.
    EXPECT_EQ (add.getEnteredName(), "Mix 2");

    OverwriteUserPresetOverlay overwrite ("OVERWRITE USER PRESET", controller);
    Outcome overwritten (overwrite);
    overwrite.setPresetName (controller.getCurrentPresetName());
    overwrite.getConfirmButton().triggerClick();
    pumpMessages (50);
    EXPECT_EQ (overwritten.results, juce::StringArray ("overwriteUserPresetOverlay_add"));

    struct Case
    {
        std::unique_ptr<ConfirmationOverlay> overlay;
        const char* result;
    };
    std::vector<Case> cases;
    cases.push_back ({ std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"),
                       "overwriteDefaultPresetOverlay_overwrite" });
    cases.push_back ({ std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"),
                       "revertDefaultPresetOverlay_revert" });
    cases.push_back (
        { std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET"), "deleteUserPresetOverlay_delete" });
    cases.push_back ({ std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"), nullptr });

    // Cancel, where a dialog has one, is clicked before confirm. Together the two clicks still
    // yield only the confirm result (none for the cannot-create dialog) and a single close
    // request.
    for (auto& c : cases)
    {
        Outcome outcome (*c.overlay);
        if (auto* cancel = c.overlay->getCancelButton())
            cancel->triggerClick();
        c.overlay->getConfirmButton().triggerClick();
        pumpMessages (50);
        EXPECT_EQ (outcome.results, c.result == nullptr ? juce::StringArray() : juce::StringArray (c.result))
            << c.overlay->getWindowTitle();
        EXPECT_EQ (outcome.closeRequests, 1) << c.overlay->getWindowTitle();
    }
}

TEST_F (PresetOverlays, RenameWaitsForAFreeNameAndIgnoresABlankReturn)
{
    // Bass is held by a second live processor, and the cases below expect rename to refuse it.
    processor.setInstanceName ("Drums", false);
    VennbrookTemplateAudioProcessor other;
    other.setInstanceName ("Bass", false);

    EditInstanceNameOverlay rename ("RENAME INSTANCE", processor);
    Outcome outcome (rename);
    EXPECT_EQ (rename.getNameEditor().getText(), "Drums");
    // Confirm starts off while the field shows the current name unchanged.
    EXPECT_FALSE (rename.getConfirmButton().isEnabled());

    // Input is trimmed before the check, so Bass with a trailing space still clashes and padded
    // Keys passes. Keeping Drums, or leaving the field empty or blank, leaves confirm off.
    const std::vector<std::pair<juce::String, bool>> cases { { "Bass", false }, { "Drums", false }, { "", false },
                                                             { "    ", false }, { "Bass ", false }, { " Keys ", true },
                                                             { "Keys", true } };
    for (const auto& [text, enabled] : cases)
    {
        typeInto (rename.getNameEditor(), text);
        EXPECT_EQ (rename.getConfirmButton().isEnabled(), enabled) << text;
    }

    // A blank name renames nothing, by Return or by the button.
    typeInto (rename.getNameEditor(), "    ");
    pressReturn (rename.getNameEditor());
    rename.getConfirmButton().triggerClick();
    pumpMessages (50);
    EXPECT_TRUE (outcome.results.isEmpty());
    // Neither way sent a result, and the instance is still named Drums.
    EXPECT_EQ (processor.getInstanceName(), "Drums");

    typeInto (rename.getNameEditor(), " Keys ");
    pressReturn (rename.getNameEditor());
    pumpMessages (50);
    EXPECT_EQ (outcome.results, juce::StringArray ("editInstanceNamerOverlay_rename"));
    EXPECT_EQ (outcome.closeRequests, 1);
    // Return with a free name sends the rename result and one close request, and sets the
    // processor's name, trimmed.
    EXPECT_EQ (processor.getInstanceName(), "Keys");
}

TEST_F (PresetOverlays, DeleteNamesThePresetAndKeepsItsBaseline)
{
    DeleteUserPresetOverlay deletion ("DELETE USER PRESET");
    deletion.setPresetName ("Mix 2");
    EXPECT_EQ (deletion.getPresetName(), "Mix 2");

    // Ink of the message starts near the same row at 1.0 and 1.5.
    const auto messageTop = [&] (float newScale)
    {
        deletion.setScale (newScale);
        const auto image = paintComponent (deletion, 1.0f);
        const auto strip = image.getClippedImage ({ 0, 6, image.getWidth(), image.getHeight() / 2 });
        return inkBoundsAgainst (strip, juce::Colour (0xffeeeeeeu)).getY();
    };
    const auto at100 = messageTop (1.0f);
    const auto at150 = messageTop (1.5f);
    // The message's top row may move at most 8 pixels between scales 1 and 1.5.
    EXPECT_LE (std::abs (at150 - at100), 8) << at100 << " " << at150;
}

TEST_F (PresetOverlays, AListenerMayDeleteTheDialogWhileItHandlesTheResult)
{
    // The result reaches its listener before the click or key returns; one that deletes
    // the overlay there (the host closing the editor in a call the result made) leaves
    // nothing for the click to do after it.
    struct Deleter : juce::ActionListener, juce::ChangeListener
    {
        void actionListenerCallback (const juce::String& message) override
        {
            results.add (message);
            // Resetting the owning pointer here destroys the overlay inside its own notification,
            // which is the case under test.
            overlay.reset();
        }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++closeRequests; }

        std::unique_ptr<AbstractOverlay> overlay;
        juce::StringArray results;
        int closeRequests = 0;
    };
    const auto returnKey = juce::KeyPress (juce::KeyPress::returnKey);
    struct Case
    {
        std::function<std::unique_ptr<AbstractOverlay>()> make;
        std::function<void (AbstractOverlay&)> confirm;
        const char* result;
    };
    const Case cases[] = {
        { [] { return std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET"); },
          [] (auto& o)
          {
              auto& button = dynamic_cast<ConfirmationOverlay&> (o).getConfirmButton();
              // A mouse click sent through sendClick, so the result must arrive before this call
              // returns, as the check right after confirm needs.
              sendClick (button, button.getLocalBounds().getCentre().toFloat());
          },
          "deleteUserPresetOverlay_delete" },
        { [this] { return std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", controller); },
          [] (auto& o)
          {
              auto& button = dynamic_cast<NameEntryOverlay&> (o).getConfirmButton();
              sendClick (button, button.getLocalBounds().getCentre().toFloat());
          },
          "addUserPresetOverlay_add" },
        { [this] { return std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", controller); },
          [returnKey] (auto& o)
          {
              auto& entry = dynamic_cast<NameEntryOverlay&> (o);
              // Return reaches the overlay's own key handler, named as coming from the name field.
              entry.keyPressed (returnKey, &entry.getNameEditor());
          },
          "addUserPresetOverlay_add" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        Deleter deleter;
        deleter.overlay = c.make();
        auto& overlay = *deleter.overlay;
        overlay.addActionListener (&deleter);
        overlay.addChangeListener (&deleter);
        // Name-entry dialogs open empty with confirm off, so a name is typed first to let confirm
        // act.
        if (auto* entry = dynamic_cast<NameEntryOverlay*> (&overlay))
            typeInto (entry->getNameEditor(), "Mix 3");

        c.confirm (overlay);
        // The listener has already deleted the overlay; the reference overlay dangles from here
        // and must not be used.
        EXPECT_EQ (deleter.overlay, nullptr);
        pumpMessages (50);
        EXPECT_EQ (deleter.results, juce::StringArray (c.result));
        // Pumping delivers nothing more: no second result and no close request from the deleted
        // overlay.
        EXPECT_EQ (deleter.closeRequests, 0);
    }
}
