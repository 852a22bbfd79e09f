// What the user does with the editor: the context menu and its commands, the copy and
// paste keys, the preset dialogs' results as they reach the settings file, the state
// code's round trip, slider gestures and the host.
#include "editor/overlays/AddUserPresetOverlay.h"
#include "editor/overlays/CannotCreatePresetOverlay.h"
#include "editor/overlays/EditInstanceNameOverlay.h"
#include "editor/overlays/OverwriteUserPresetOverlay.h"
#include "editor/overlays/RevertDefaultPresetOverlay.h"
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/state/StateCode.h"

#include "params/control/ParamController.h"
#include "params/presets/UserPresets.h"
#include "processor/VennbrookAudioProcessorParameter.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/editor/support/close_on_release_support.h"
#include "tests/editor/support/opener_stub_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/XTestInput.h"
#include "tests/support/SleepingThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace GuiTestSupport;

namespace
{
using MenuRow = std::tuple<int, juce::String, bool>;

std::vector<MenuRow> walk (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            rows.emplace_back (it.getItem().itemID, it.getItem().text, it.getItem().isTicked);
    return rows;
}

// Counts what reaches the host.
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    int changes = 0, begins = 0, ends = 0;
};

// Counts the state copies the key command makes.
class CountingEditor : public VennbrookTemplateAudioProcessorEditor
{
public:
    using VennbrookTemplateAudioProcessorEditor::VennbrookTemplateAudioProcessorEditor;

    void copyStateToClipboard() override
    {
        ++copies;
        VennbrookTemplateAudioProcessorEditor::copyStateToClipboard();
    }

    int copies = 0;
};

// The editor as a host shows it: inside a top component of its own, as a plug-in
// wrapper holds it, in a window of its own or inside another window (a host's).
class HostedWindow
{
public:
    HostedWindow (juce::Component& editorToHold, XTestInput& input, bool insideAnotherWindow) : editor (editorToHold)
    {
        top.setSize (editor.getWidth(), editor.getHeight());
        top.addAndMakeVisible (editor);

        if (! insideAnotherWindow)
        {
            shown = input.showOnDesktop (top, { 200, 200 });
            return;
        }

        // At the screen's origin: JUCE learns where a window inside another window is on
        // the screen only from events.
        host.setSize (top.getWidth() + 100, top.getHeight() + 100);
        shown = input.showOnDesktop (host, {}) && input.showOnDesktop (top, {}, host.getPeer()->getNativeHandle());
    }

    ~HostedWindow()
    {
        top.removeFromDesktop();
        top.removeChildComponent (&editor);
    }

    juce::Component& editor;
    juce::Component host, top;
    bool shown = false;
};

// The text box of a slider (JUCE's label that opens a text field when clicked).
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;
    return nullptr;
}

class EditorCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts without user presets: the settings file is the process's.
        // A test that starts again from here has an editor on the processor before.
        const auto settings = processor->getParamController().getSettingsFile();
        editor.reset();
        processor.reset();
        settings.deleteFile();
        processor = std::make_unique<VennbrookTemplateAudioProcessor>();
        editor = std::make_unique<CountingEditor> (*processor);
        editor->stopFrames();
        editor->timerCallback();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        processor.reset();
    }

    ParamController& controller() { return processor->getParamController(); }
    double value (int index) { return controller().getParamManager().getParam (index).getValue(); }

    juce::String settingsText() { return controller().getSettingsFile().loadFileAsString(); }

    // The live entry of the settings file named so; null when none.
    std::unique_ptr<juce::XmlElement> presetEntryNamed (const juce::String& name, bool liveOnly = true)
    {
        auto presets = UserPresetFile (controller().getSettingsFileName()).readPresetsElement();
        if (presets != nullptr)
            for (auto* entry : presets->getChildIterator())
                if (entry->getStringAttribute ("_Name_") == name
                    && (! liveOnly || ! entry->getBoolAttribute ("_Deleted_")))
                    return std::make_unique<juce::XmlElement> (*entry);
        return nullptr;
    }

    template <typename OverlayType>
    OverlayType* openDialogOverlay()
    {
        return dynamic_cast<OverlayType*> (editor->getDialogOverlay());
    }

    void confirmName (const juce::String& name)
    {
        auto* overlay = openDialogOverlay<AddUserPresetOverlay>();
        ASSERT_NE (overlay, nullptr);
        overlay->getNameEditor().selectAll();
        overlay->getNameEditor().insertTextAtCaret (name);
        pumpMessages (20);
        overlay->getConfirmButton().triggerClick();
        pumpMessages (50);
    }

    void confirmDialog()
    {
        auto* overlay = dynamic_cast<ConfirmationOverlay*> (editor->getDialogOverlay());
        ASSERT_NE (overlay, nullptr);
        overlay->getConfirmButton().triggerClick();
        pumpMessages (50);
    }

    void liftCurtain()
    {
        while (editor->isCurtainShowing())
            editor->timerCallback();
    }

    // Shows the editor past its curtain, opens the preset box's list and returns it
    // (null when it does not open).
    juce::Component* openPresetList (XTestInput& input)
    {
        if (! input.showOnDesktop (*editor, { 200, 200 }))
            return nullptr;
        liftCurtain();
        if (! input.click (editor->getPresetBox().getScreenBounds().getCentre()))
            return nullptr;
        juce::Component* list = nullptr;
        pumpMessagesUntil ([&] { return (list = frontWindowOtherThan (*editor)) != nullptr; });
        return list;
    }

    // The editor on the desktop past its curtain, its preset box holding the keyboard
    // focus: a click opens the list and gives the box the focus, Escape closes the list.
    void focusPresetBox (XTestInput& input)
    {
        ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
        ASSERT_TRUE (input.focus (*editor));
        liftCurtain();
        auto& box = editor->getPresetBox();
        ASSERT_TRUE (input.click (box.getScreenBounds().getCentre()));
        ASSERT_TRUE (box.isPopupActive());
        ASSERT_TRUE (input.strikeKey (juce::KeyPress::escapeKey, [&box] { return ! box.isPopupActive(); }));
        ASSERT_TRUE (box.hasKeyboardFocus (false));
    }

    // Clicks the slider's value box, types the text into the field it opens and presses
    // Return; the field is gone afterwards.
    void typeValue (XTestInput& input, juce::Slider& slider, const juce::String& text)
    {
        auto* box = valueBoxOf (slider);
        ASSERT_NE (box, nullptr);
        ASSERT_TRUE (input.click (box->getScreenBounds().getCentre()));
        auto* field = box->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);

        for (auto character : text)
            ASSERT_TRUE (input.typeKey (*field, character));

        ASSERT_TRUE (input.strikeKey (juce::KeyPress::returnKey, [box] { return ! box->isBeingEdited(); }));
    }

    // Ctrl+C copies the state code; Ctrl+V brings a changed value back. Where in the
    // window JUCE starts the key is what is under test, so nothing listens for it there:
    // the keys are waited for by what they do.
    void expectStateKeysWork (XTestInput& input)
    {
        const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
        const auto copies = editor->copies;
        juce::SystemClipboard::copyTextToClipboard ("nothing");
        ASSERT_TRUE (input.strikeKey (
            'c', [this, copies] { return editor->copies > copies; }, ctrl));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), StateCode::makeStateCode (controller()));

        // The code carries values as text: a typed value comes back to within its digits.
        const auto before = value (0);
        controller().setParameterFromEditor (0, 0.9);
        ASSERT_NE (value (0), before);
        ASSERT_TRUE (input.strikeKey (
            'v', [this, before] { return std::abs (value (0) - before) < 1e-5; }, ctrl));
    }

    std::unique_ptr<VennbrookTemplateAudioProcessor> processor = std::make_unique<VennbrookTemplateAudioProcessor>();
    std::unique_ptr<CountingEditor> editor;
};
}   // namespace

TEST_F (EditorCommands, ContextMenuAtEachScale)
{
    const auto instance = processor->getInstanceName();
    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        editor->setUiScale (scale);
        const std::vector<MenuRow> expected {
            { 0, "User Interface Scale", false },   { 20, "100%", scale == 1.0f },
            { 21, "125%", scale == 1.25f },         { 22, "150%", scale == 1.5f },
            { 99, "Instance: " + instance, false }, { 5, "Copy State (Ctrl+C)", false },
            { 6, "Paste State (Ctrl+V)", false },   { 7, "Share State...", false },
        };
        EXPECT_EQ (walk (VennbrookEditor::buildContextMenu (editor->getUiScale(), instance)), expected) << scale;
    }
    EXPECT_EQ (std::get<1> (walk (VennbrookEditor::buildContextMenu (1.0f, "VBK KEL LustreEQ (1)"))[4]),
               "Instance: VBK KEL LustreEQ (1)");
}

TEST_F (EditorCommands, ScaleCommandIsStoredAndResizes)
{
    editor->handleMenuCommand (21);
    juce::String stored;
    controller().getSettingWithReload ("ui_scale", "scale", stored);
    EXPECT_EQ (stored, "1.25");
    EXPECT_EQ (editor->getWidth(), 894);
    EXPECT_EQ (editor->getHeight(), 279);
}

TEST_F (EditorCommands, RightClickOnADisabledEditorShowsNoMenu)
{
    editor->setVisible (true);
    editor->addToDesktop (0);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    editor->setEnabled (false);
    sendMouseDown (*editor, { 300.0f, 100.0f }, right);
    pumpMessages (50);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    editor->setEnabled (true);
    sendMouseDown (*editor, { 300.0f, 100.0f }, right);
    pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 500);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (50);
}

TEST_F (EditorCommands, CtrlCAndCtrlVThroughThePeer)
{
    editor->setVisible (true);
    editor->addToDesktop (0);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    juce::SystemClipboard::copyTextToClipboard ("nothing");
    const auto before = value (0);
    EXPECT_TRUE (peer->handleKeyPress (
        juce::KeyPress ('C', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'C')));
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (copied, StateCode::makeStateCode (controller()));

    controller().setParameterFromEditor (0, 0.9);
    ASSERT_NE (value (0), before);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('V', juce::ModifierKeys::ctrlModifier, 'v')));
    EXPECT_EQ (value (0), before);
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('X', juce::ModifierKeys::ctrlModifier, 'x')));
}

TEST_F (EditorCommands, CtrlCAndCtrlVFromTheKeyboardWithAndWithoutShift)
{
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
    ASSERT_TRUE (input.focus (*editor));
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

    // A letter without ctrl is no command.
    juce::SystemClipboard::copyTextToClipboard ("nothing");
    ASSERT_TRUE (input.typeKey (*editor, 'c'));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "nothing");

    for (const auto& modifiers : { ctrl, ctrlShift })
    {
        SCOPED_TRACE (modifiers.isShiftDown() ? "ctrl+shift" : "ctrl");
        juce::SystemClipboard::copyTextToClipboard ("nothing");
        ASSERT_TRUE (input.typeKey (*editor, 'c', modifiers));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), StateCode::makeStateCode (controller()));

        const auto before = value (0);
        controller().setParameterFromEditor (0, 0.9);
        ASSERT_NE (value (0), before);
        ASSERT_TRUE (input.typeKey (*editor, 'v', modifiers));
        EXPECT_EQ (value (0), before);
    }
}

TEST_F (EditorCommands, CopyChangePasteRestoresWithOneUndoEntry)
{
    editor->handleMenuCommand (5);
    const auto before = value (0);
    controller().setParameterFromEditor (0, 0.8);
    controller().endGesture (0);
    const auto undoable = controller().getUndoHistory().undoCount();

    editor->handleMenuCommand (6);
    EXPECT_EQ (value (0), before);
    EXPECT_EQ (controller().getUndoHistory().undoCount(), undoable + 1);
    EXPECT_EQ (editor->getDialog(), nullptr);
}

TEST_F (EditorCommands, PasteTable)
{
    const auto code = StateCode::makeStateCode (controller());
    const auto attributes = code.fromFirstOccurrenceOf ("<VBKKELLustreEQ", false, false);
    juce::String junk;
    for (int i = 0; i < 5000; ++i)
        junk << " junk" << i << "=\"1\"";

    struct Case
    {
        const char* what;
        juce::String text;
        bool applied;
    };
    const std::vector<Case> cases {
        { "mail body around a code", "Hello,\nhere it is:\n" + code + "\nCheers", true },
        { "paid edition", "<VBKKELLustreEQPE" + attributes, true },
        { "maker's root", "<Vennbrook" + attributes, true },
        { "truncated", code.substring (0, code.length() - 20), false },
        { "plain text", "no code here", false },
        // Outside text the parser must never see: it would overflow the stack or expand entities.
        { "deep nesting", "<VBKKELLustreEQ>" + juce::String::repeatedString ("<a>", 40000), false },
        { "DOCTYPE inside the code",
          "<VBKKELLustreEQ" + attributes.upToLastOccurrenceOf ("/>", false, false) + "><!DOCTYPE x></VBKKELLustreEQ>",
          false },
        { "entity declarations inside the code",
          "<VBKKELLustreEQ" + attributes.upToLastOccurrenceOf ("/>", false, false)
              + "><!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\"><c v=\"&b;\"/></VBKKELLustreEQ>",
          false },
        // Far more than any code of this product carries.
        { "thousands of junk attributes", code.replaceFirstOccurrenceOf ("/>", junk + "/>"), false },
        { "an expression far beyond what the engine takes",
          code.replaceFirstOccurrenceOf ("/>", " CUSTOM_MODEL_American_EXPRESSION=\""
                                                   + juce::String::repeatedString ("f+", 100000) + "\"/>"),
          false },
    };

    for (const auto& c : cases)
    {
        controller().setParameterFromEditor (0, 0.85);
        const auto changed = value (0);
        const auto undoable = controller().getUndoHistory().undoCount();
        editor->pasteState (c.text);
        EXPECT_EQ (value (0) != changed, c.applied) << c.what;
        EXPECT_EQ (controller().getUndoHistory().undoCount(), undoable + (c.applied ? 1 : 0)) << c.what;
        EXPECT_EQ (editor->getDialog(), nullptr) << c.what;
        EXPECT_TRUE (controller().getDataString ("CUSTOM_MODEL_American_EXPRESSION").isEmpty()) << c.what;
    }
}

TEST_F (EditorCommands, PastedPresetNameOffersToCreateThePreset)
{
    const auto code = StateCode::makeStateCode (controller());
    const auto named = code.replaceFirstOccurrenceOf ("<VBKKELLustreEQ ", "<VBKKELLustreEQ _preset_name=\"Mix 2_.\" ");
    const auto original = value (0);

    controller().setParameterFromEditor (0, 0.85);
    editor->pasteState (named);
    EXPECT_EQ (value (0), original);
    auto* add = openDialogOverlay<AddUserPresetOverlay>();
    ASSERT_NE (add, nullptr);
    EXPECT_EQ (add->getWindowTitle(), "CREATE USER PRESET");
    EXPECT_EQ (add->getNameEditor().getText(), "Mix 2");
    EXPECT_TRUE (add->getConfirmButton().isEnabled());

    // Every user slot taken: the notice, and the values still arrive.
    for (int guard = 0; guard < 500 && controller().findFreeUserPresetSlot() >= 0; ++guard)
        controller().saveAsUserPreset (controller().findFreeUserPresetSlot(), "Taken " + juce::String (guard));
    ASSERT_LT (controller().findFreeUserPresetSlot(), 0);

    controller().setParameterFromEditor (0, 0.85);
    editor->pasteState (named);
    EXPECT_EQ (value (0), original);
    auto* notice = openDialogOverlay<CannotCreatePresetOverlay>();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getWindowTitle(), "ALL USER PRESET SLOTS IN USE");
    editor->handleMenuCommand (2);
    EXPECT_NE (openDialogOverlay<CannotCreatePresetOverlay>(), nullptr);
}

TEST_F (EditorCommands, PresetActionsReachTheSettingsFile)
{
    // Add: the first free user slot.
    EXPECT_EQ (controller().findFreeUserPresetSlot(), 20);
    editor->handleMenuCommand (2);
    confirmName ("  My Mix ");
    EXPECT_EQ (editor->getDialog(), nullptr);
    auto added = presetEntryNamed ("My Mix");
    ASSERT_NE (added, nullptr) << settingsText();
    EXPECT_EQ (controller().getParamManager().getCurrentSlot(), 20);
    EXPECT_EQ (controller().getCurrentPresetName(), "My Mix");

    // Rename the current user preset.
    editor->handleMenuCommand (3);
    auto* overwrite = openDialogOverlay<OverwriteUserPresetOverlay>();
    ASSERT_NE (overwrite, nullptr);
    EXPECT_EQ (overwrite->getNameEditor().getText(), "My Mix");
    confirmName ("My Mix 2");
    EXPECT_EQ (presetEntryNamed ("My Mix"), nullptr);
    ASSERT_NE (presetEntryNamed ("My Mix 2"), nullptr) << settingsText();
    EXPECT_EQ (controller().getCurrentPresetName(), "My Mix 2");

    // Delete: the entry stays, marked deleted.
    editor->handleMenuCommand (4);
    confirmDialog();
    EXPECT_EQ (presetEntryNamed ("My Mix 2"), nullptr);
    auto deleted = presetEntryNamed ("My Mix 2", false);
    ASSERT_NE (deleted, nullptr) << settingsText();
    EXPECT_TRUE (deleted->getBoolAttribute ("_Deleted_"));

    // Store the Default, then revert it.
    controller().selectPreset (0);
    controller().setParameterFromEditor (0, 0.9);
    const auto stored = value (0);
    editor->handleMenuCommand (8);
    confirmDialog();
    ASSERT_NE (presetEntryNamed ("Default"), nullptr) << settingsText();
    controller().selectPreset (1);
    controller().selectPreset (0);
    EXPECT_EQ (value (0), stored);

    editor->handleMenuCommand (9);
    confirmDialog();
    controller().selectPreset (1);
    controller().selectPreset (0);
    EXPECT_NE (value (0), stored);
}

TEST_F (EditorCommands, APresetTheHostSelectsWhileTheDeleteOrOverwriteDialogIsOpenIsLeftAlone)
{
    // The dialog is modal only for this plug-in's windows: the host's own preset list
    // still works, and its choice reaches the plug-in as a program change.
    XTestInput input;
    for (const int command : { (int) PresetComboBox::deleteUserPreset, (int) PresetComboBox::overwriteUserPreset })
    {
        SCOPED_TRACE (command);
        const juce::String named ("Named " + juce::String (command)), chosen ("Chosen " + juce::String (command));
        const auto namedSlot = controller().findFreeUserPresetSlot();
        controller().saveAsUserPreset (namedSlot, named);
        const auto chosenSlot = controller().findFreeUserPresetSlot();
        controller().saveAsUserPreset (chosenSlot, chosen);
        controller().selectPreset (namedSlot);
        editor->timerCallback();

        editor->handleMenuCommand (command);
        ASSERT_NE (editor->getDialog(), nullptr);
        auto* overlay = editor->getDialogOverlay();
        juce::Button* confirm = nullptr;
        if (auto* confirmation = dynamic_cast<ConfirmationOverlay*> (overlay))
            confirm = &confirmation->getConfirmButton();
        else if (auto* nameEntry = dynamic_cast<NameEntryOverlay*> (overlay))
            confirm = &nameEntry->getConfirmButton();
        ASSERT_NE (confirm, nullptr);
        ASSERT_TRUE (confirm->isEnabled());

        processor->setCurrentProgram (chosenSlot);
        ASSERT_EQ (controller().getParamManager().getCurrentSlot(), chosenSlot);

        ASSERT_TRUE (input.focus (*editor->getDialog()));
        ASSERT_TRUE (input.click (confirm->getScreenBounds().getCentre()));
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editor->getDialog() == nullptr; }));
        pumpMessages (50);

        // Neither the preset the dialog named nor the one the host chose was touched.
        EXPECT_NE (presetEntryNamed (chosen), nullptr) << settingsText();
        EXPECT_NE (presetEntryNamed (named), nullptr) << settingsText();
        EXPECT_EQ (controller().getPresetName (chosenSlot), chosen);
        EXPECT_EQ (controller().getPresetName (namedSlot), named);
        EXPECT_EQ (controller().getParamManager().getCurrentSlot(), chosenSlot);
    }
}

TEST_F (EditorCommands, APresetCommandChosenAfterTheHostSelectedAnotherPresetActsOnNeither)
{
    // The preset menu closes asynchronously, and the host's own preset list works while
    // it is open: a row chosen then was offered for the preset current when it opened.
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
    liftCurtain();
    auto& box = editor->getPresetBox();
    const auto userSlot = controller().findFreeUserPresetSlot();
    controller().saveAsUserPreset (userSlot, "Mine");
    const int factorySlot = 1;
    const auto factoryName = controller().getPresetName (factorySlot);

    // Rows of the menu, separators counted.
    for (const int row : { 0, 3, 4 })
    {
        SCOPED_TRACE (row);
        controller().selectPreset (userSlot);
        controller().setParameterFromEditor (0, 0.9);
        editor->timerCallback();
        ASSERT_TRUE (box.flags.resetEnabled && box.flags.overwriteEnabled && box.flags.deleteEnabled);

        ASSERT_TRUE (input.click (box.getScreenBounds().getCentre(), 3));
        juce::Component* menu = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (menu = frontWindowOtherThan (*editor)) != nullptr; }));
        ASSERT_EQ (menu->getNumChildComponents(), 12);
        pumpMessages (400);   // a menu takes no click in its first quarter second

        // The host selects a factory preset and moves a value of it.
        processor->setCurrentProgram (factorySlot);
        processor->getParameters()[1]->setValueNotifyingHost (0.2f);
        const auto hostValue = value (1);
        ASSERT_TRUE (controller().getPresetModified());

        ASSERT_TRUE (input.click (menu->getChildComponent (row)->getScreenBounds().getCentre()));
        pumpMessages (100);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);

        EXPECT_EQ (editor->getDialog(), nullptr);
        // Had a dialog opened for the preset now current, the user's yes is given.
        if (auto* confirmation = dynamic_cast<ConfirmationOverlay*> (editor->getDialogOverlay()))
            confirmation->getConfirmButton().triggerClick();
        else if (auto* nameEntry = dynamic_cast<NameEntryOverlay*> (editor->getDialogOverlay()))
            nameEntry->getConfirmButton().triggerClick();
        pumpMessages (50);
        editor->closeDialog();

        EXPECT_EQ (controller().getParamManager().getCurrentSlot(), factorySlot);
        EXPECT_EQ (value (1), hostValue);
        EXPECT_EQ (controller().getPresetName (factorySlot), factoryName);
        EXPECT_EQ (presetEntryNamed (factoryName), nullptr) << settingsText();
        EXPECT_NE (presetEntryNamed ("Mine"), nullptr) << settingsText();
    }
}

namespace
{
// The host's call, on a thread of its own, holds the parameter lock when the user's
// action on this thread has looked at the current preset and waits for the lock: the
// host's program is chosen then, and the action finds it current.
void runWhileAHostCallHoldsTheLock (ParamController& controller, const std::function<void()>& userAction,
                                    const std::function<void()>& hostCall)
{
    constexpr int waitBoundMs = 10000;
    std::atomic<pid_t> user { 0 };
    juce::WaitableEvent taken;
    std::thread host (
        [&]
        {
            const juce::ScopedLock lock (controller.getLock());
            taken.signal();
            EXPECT_TRUE (SleepingThread::waitUntilSleeping (user, waitBoundMs));
            hostCall();
        });
    EXPECT_TRUE (taken.wait (waitBoundMs));
    user = SleepingThread::currentId();
    userAction();
    host.join();
}
}   // namespace

TEST_F (EditorCommands, APresetActionCarriedOutAsTheHostSelectsAnotherPresetActsOnNeither)
{
    // The user's preset and the one the host chooses, both edited.
    const auto mineSlot = controller().findFreeUserPresetSlot();
    controller().saveAsUserPreset (mineSlot, "Mine");
    const auto chosenSlot = controller().findFreeUserPresetSlot();
    controller().saveAsUserPreset (chosenSlot, "Chosen");
    controller().setParameterFromEditor (0, 0.9);
    const auto chosenValue = value (0);

    struct Case
    {
        const char* name;
        std::function<void()> prepare, act;
    };
    std::vector<Case> cases {
        { "overwrite",
          [this]
          {
              editor->handleMenuCommand (PresetComboBox::overwriteUserPreset);
              auto* overwrite = openDialogOverlay<OverwriteUserPresetOverlay>();
              ASSERT_NE (overwrite, nullptr);
              overwrite->getNameEditor().selectAll();
              overwrite->getNameEditor().insertTextAtCaret ("Renamed");
          },
          [this] { editor->actionListenerCallback ("overwriteUserPresetOverlay_add"); } },
        { "delete", [this] { editor->handleMenuCommand (PresetComboBox::deleteUserPreset); },
          [this] { editor->actionListenerCallback ("deleteUserPresetOverlay_delete"); } },
        { "reset", [] {},
          [this, mineSlot] { editor->handlePresetMenuCommand (PresetComboBox::resetToOriginal, mineSlot); } },
    };
    // The menu's rows that open a dialog open none for the host's program.
    for (const int row : { (int) PresetComboBox::overwriteUserPreset, (int) PresetComboBox::deleteUserPreset })
        cases.push_back ({ "dialog from the menu", [] {},
                           [this, mineSlot, row]
                           {
                               editor->handlePresetMenuCommand (row, mineSlot);
                               EXPECT_EQ (editor->getDialog(), nullptr);
                           } });

    for (const auto& action : cases)
    {
        SCOPED_TRACE (action.name);
        controller().selectPreset (mineSlot);
        controller().setParameterFromEditor (0, 0.2);
        editor->timerCallback();
        action.prepare();
        pumpMessages (20);

        runWhileAHostCallHoldsTheLock (controller(), action.act, [&] { processor->setCurrentProgram (chosenSlot); });
        editor->closeDialog();

        EXPECT_EQ (controller().getParamManager().getCurrentSlot(), chosenSlot);
        EXPECT_EQ (value (0), chosenValue);
        EXPECT_EQ (controller().getPresetName (chosenSlot), "Chosen");
        EXPECT_EQ (controller().getPresetName (mineSlot), "Mine");
        EXPECT_EQ (presetEntryNamed ("Renamed"), nullptr) << settingsText();
        EXPECT_NE (presetEntryNamed ("Chosen"), nullptr) << settingsText();
        EXPECT_NE (presetEntryNamed ("Mine"), nullptr) << settingsText();
    }
}

TEST_F (EditorCommands, ADialogConfirmedRightBeforeTheHostClosesTheEditorIsCarriedOut)
{
    // The host closes the editor before the message loop turns again after the user's
    // click or Return (its close came in the same batch): what the dialog confirmed is
    // done all the same, in the bank and on disk. Only the name dialogs take the keys.
    XTestInput input;
    const auto selectUserPreset = [this] (const juce::String& name)
    {
        const auto slot = controller().findFreeUserPresetSlot();
        controller().saveAsUserPreset (slot, name);
        controller().selectPreset (slot);
    };
    const auto storeDefault = [this] (bool stored)
    {
        controller().selectPreset (0);
        controller().setParameterFromEditor (0, stored ? 0.8 : 0.2);
        if (stored)
            controller().overwriteDefaultPreset();
    };

    struct Case
    {
        const char* what;
        int command;
        juce::String name;   // typed into the dialog's name field; empty: a yes-or-no dialog
        std::function<void (const juce::String& way)> prepare;
        std::function<bool (const juce::String& way)> holds;
    };
    const Case cases[] = {
        { "save as", PresetComboBox::saveAsNewUserPreset, "Saved", [] (auto&) {},
          [this] (auto& way) {
              return presetEntryNamed ("Saved " + way) != nullptr
                     && controller().getCurrentPresetName() == "Saved " + way;
          } },
        { "rename", PresetComboBox::overwriteUserPreset, "Renamed",
          [=] (auto& way) { selectUserPreset ("Named " + way); },
          [this] (auto& way)
          { return presetEntryNamed ("Renamed " + way) != nullptr && presetEntryNamed ("Named " + way) == nullptr; } },
        { "delete",
          PresetComboBox::deleteUserPreset,
          {},
          [=] (auto& way) { selectUserPreset ("Doomed " + way); },
          [this] (auto& way) {
              return presetEntryNamed ("Doomed " + way) == nullptr
                     && presetEntryNamed ("Doomed " + way, false) != nullptr;
          } },
        { "save as Default",
          PresetComboBox::saveAsDefault,
          {},
          [=] (auto&) { storeDefault (false); },
          [this] (auto&) { return presetEntryNamed ("Default") != nullptr; } },
        { "revert Default",
          PresetComboBox::revertDefault,
          {},
          [=] (auto&) { storeDefault (true); },
          [this] (auto&) { return presetEntryNamed ("Default") == nullptr; } },
        { "rename instance", 99, "Instance", [] (auto&) {},
          [this] (auto& way) { return processor->getInstanceName() == "Instance " + way; } },
    };

    // Closes the editor as soon as the click is done: after the button took the release
    // and before any message it posted runs.
    struct CloseOnRelease : juce::MouseListener
    {
        explicit CloseOnRelease (std::function<void()> f) : close (std::move (f)) {}
        void mouseUp (const juce::MouseEvent&) override { close(); }
        std::function<void()> close;
    };
    // Posts the close when Return reaches the focused field or button, ahead of whatever
    // that posts for it.
    struct CloseOnReturn : juce::KeyListener
    {
        explicit CloseOnReturn (std::function<void()> f) : close (std::move (f)) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override
        {
            juce::MessageManager::callAsync (close);
            return false;
        }
        std::function<void()> close;
    };
    const auto closeEditor = [this] { editor.reset(); };

    for (const juce::String way : { "clicked", "returned", "tabbed" })
    {
        for (const auto& c : cases)
        {
            const bool byKey = way != "clicked";
            if (byKey && c.name.isEmpty())
                continue;

            SCOPED_TRACE (juce::String (c.what) + " " + way);
            if (editor == nullptr)
            {
                editor = std::make_unique<CountingEditor> (*processor);
                editor->stopFrames();
                editor->timerCallback();
            }
            c.prepare (way);
            editor->timerCallback();
            editor->handleMenuCommand (c.command);
            auto* overlay = editor->getDialogOverlay();
            ASSERT_NE (overlay, nullptr);
            ASSERT_TRUE (input.focus (*editor->getDialog()));

            if (auto* confirmation = dynamic_cast<ConfirmationOverlay*> (overlay))
            {
                CloseOnRelease closer (closeEditor);
                juce::Desktop::getInstance().addGlobalMouseListener (&closer);
                const bool clicked = input.click (confirmation->getConfirmButton().getScreenBounds().getCentre());
                juce::Desktop::getInstance().removeGlobalMouseListener (&closer);
                ASSERT_TRUE (clicked);
            }
            else
            {
                auto* nameEntry = dynamic_cast<NameEntryOverlay*> (overlay);
                ASSERT_NE (nameEntry, nullptr);
                auto& field = nameEntry->getNameEditor();
                field.setText (c.name + " " + way, true);
                auto& confirm = nameEntry->getConfirmButton();
                ASSERT_TRUE (pumpMessagesUntil ([&confirm] { return confirm.isEnabled(); }));

                if (byKey)
                {
                    // Return in the field, or on the confirm button Tab moves to.
                    ASSERT_TRUE (input.click (field.getScreenBounds().getCentre()));
                    ASSERT_TRUE (field.hasKeyboardFocus (false));
                    for (int tabs = 0; way == "tabbed" && ! confirm.hasKeyboardFocus (false) && tabs < 3; ++tabs)
                    {
                        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
                        ASSERT_TRUE (input.strikeKey (
                            '\t', [focused] { return juce::Component::getCurrentlyFocusedComponent() != focused; }));
                    }
                    auto& receiver = way == "tabbed" ? (juce::Component&) confirm : field;
                    ASSERT_TRUE (receiver.hasKeyboardFocus (false));
                    CloseOnReturn closer (closeEditor);
                    receiver.addKeyListener (&closer);
                    ASSERT_TRUE (input.strikeKey ('\r', [this] { return editor == nullptr; }));
                }
                else
                {
                    CloseOnRelease closer (closeEditor);
                    juce::Desktop::getInstance().addGlobalMouseListener (&closer);
                    const bool clicked = input.click (confirm.getScreenBounds().getCentre());
                    juce::Desktop::getInstance().removeGlobalMouseListener (&closer);
                    ASSERT_TRUE (clicked);
                }
            }

            ASSERT_EQ (editor, nullptr);
            pumpMessages (50);
            EXPECT_TRUE (c.holds (way)) << settingsText();
        }
    }
}

TEST_F (EditorCommands, ADialogsButtonDoubleClickedAnswersOnce)
{
    // Both clicks of a double click reach the dialog before its close request does: the
    // second must find the question answered.
    XTestInput input;
    const auto liveNamed = [this] (const juce::String& name)
    {
        int count = 0;
        if (auto presets = UserPresetFile (controller().getSettingsFileName()).readPresetsElement())
            for (auto* entry : presets->getChildIterator())
                count += entry->getStringAttribute ("_Name_") == name && ! entry->getBoolAttribute ("_Deleted_");
        return count;
    };

    struct Case
    {
        const char* what;
        int command;
        juce::String name;   // typed into the dialog's name field; empty: a yes-or-no dialog
        std::function<void()> prepare;
        std::function<bool()> holds;
        int undoSteps;
    };
    const Case cases[] = {
        { "save as", PresetComboBox::saveAsNewUserPreset, "Once", [] {}, [&] { return liveNamed ("Once") == 1; }, 1 },
        { "revert Default",
          PresetComboBox::revertDefault,
          {},
          [this]
          {
              controller().selectPreset (0);
              controller().setParameterFromEditor (0, 0.8);
              controller().overwriteDefaultPreset();
          },
          [&] { return liveNamed ("Default") == 0; },
          1 },
        { "rename instance", 99, "Renamed", [] {}, [this] { return processor->getInstanceName() == "Renamed"; }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.prepare();
        editor->timerCallback();
        editor->handleMenuCommand (c.command);
        auto* overlay = editor->getDialogOverlay();
        ASSERT_NE (overlay, nullptr);
        juce::Button* confirm = nullptr;
        if (auto* confirmation = dynamic_cast<ConfirmationOverlay*> (overlay))
            confirm = &confirmation->getConfirmButton();
        else if (auto* nameEntry = dynamic_cast<NameEntryOverlay*> (overlay))
        {
            nameEntry->getNameEditor().setText (c.name, true);
            confirm = &nameEntry->getConfirmButton();
        }
        ASSERT_NE (confirm, nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([confirm] { return confirm->isEnabled(); }));
        const auto undoable = controller().getUndoHistory().undoCount();

        ASSERT_TRUE (input.focus (*editor->getDialog()));
        ASSERT_TRUE (input.doubleClick (confirm->getScreenBounds().getCentre()));
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editor->getDialog() == nullptr; }));
        pumpMessages (50);

        EXPECT_TRUE (c.holds()) << settingsText();
        EXPECT_EQ (controller().getUndoHistory().undoCount(), undoable + c.undoSteps);
    }
}

TEST_F (EditorCommands, AUserPresetAHostStateTakesAwayWhileThePresetListIsOpenIsNotLoaded)
{
    // A user preset that only the host's session holds: saved, changed and left here,
    // then the settings file is gone, as on another machine.
    juce::MemoryBlock stateWithout, stateWith;
    processor->getStateInformation (stateWithout);
    const auto slot = controller().findFreeUserPresetSlot();
    controller().saveAsUserPreset (slot, "Session Mix");
    controller().setParameterFromEditor (0, 0.9);
    controller().selectPreset (0);
    processor->getStateInformation (stateWith);
    editor.reset();
    SetUp();
    processor->setStateInformation (stateWith.getData(), (int) stateWith.getSize());
    ASSERT_TRUE (controller().getParamManager().slotExists (slot));
    ASSERT_EQ (controller().getParamManager().getCurrentSlot(), 0);

    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
    liftCurtain();
    editor->timerCallback();
    auto& box = editor->getPresetBox();
    ASSERT_TRUE (box.isItemEnabled (slot + 1));
    const auto defaultValue = value (0);

    ASSERT_TRUE (input.click (box.getScreenBounds().getCentre()));
    juce::Component* list = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (list = frontWindowOtherThan (*editor)) != nullptr; }));
    pumpMessages (400);   // a menu takes no click in its first quarter second

    // The host brings back the session from before the preset, on a thread of its own,
    // and a frame passes while the list is still open.
    std::thread host ([this, &stateWithout]
                      { processor->setStateInformation (stateWithout.getData(), (int) stateWithout.getSize()); });
    host.join();
    editor->timerCallback();
    ASSERT_FALSE (controller().getParamManager().slotExists (slot));

    // The factory presets, a separator, then the user presets.
    auto* row = list->getChildComponent (slot + 1);
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (input.click (row->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpMessagesUntil ([&box] { return ! box.isPopupActive(); }));
    pumpMessages (50);

    EXPECT_EQ (controller().getParamManager().getCurrentSlot(), 0);
    EXPECT_EQ (value (0), defaultValue);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getText(), controller().getPresetName (0));
}

TEST_F (EditorCommands, ThePresetBoxMarksTheCurrentPresetAmongPresetsOfOneName)
{
    // Two instances open side by side each save a preset of one name: the next
    // instance's bank holds both.
    VennbrookTemplateAudioProcessor other;
    const auto first = controller().findFreeUserPresetSlot();
    controller().saveAsUserPreset (first, "Vocals");
    const auto second = other.getParamController().findFreeUserPresetSlot();
    other.getParamController().saveAsUserPreset (second, "Vocals");
    editor.reset();
    processor = std::make_unique<VennbrookTemplateAudioProcessor>();
    editor = std::make_unique<CountingEditor> (*processor);
    editor->stopFrames();
    ASSERT_EQ (controller().getPresetName (first), controller().getPresetName (second));

    // The second one renamed and the rename undone: the bank's names change.
    controller().selectPreset (second);
    editor->timerCallback();
    editor->handleMenuCommand (PresetComboBox::overwriteUserPreset);
    confirmName ("Vox");
    editor->timerCallback();
    ASSERT_TRUE (controller().undo());
    editor->timerCallback();
    ASSERT_EQ (controller().getParamManager().getCurrentSlot(), second);

    auto& box = editor->getPresetBox();
    EXPECT_EQ (box.getSelectedId(), second + 1);
    EXPECT_EQ (box.getText(), "Vocals");

    // The other preset of that name can be chosen from the list.
    box.setSelectedId (first + 1, juce::sendNotificationSync);
    EXPECT_EQ (controller().getParamManager().getCurrentSlot(), first);
}

TEST_F (EditorCommands, RevertDefaultIsOfferedOnlyWhileTheSettingsFileHoldsAStoredDefault)
{
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
    while (editor->isCurtainShowing())
        editor->timerCallback();
    auto& box = editor->getPresetBox();
    const auto factoryValue = value (0);

    // The preset box's own menu, opened and used with the pointer; "Revert Default State
    // To Factory Setting" is its eighth row, separators counted.
    auto chooseRevertDefault = [&]
    {
        editor->timerCallback();
        EXPECT_TRUE (input.click (box.getScreenBounds().getCentre(), 3));
        juce::Component* menu = nullptr;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return (menu = frontWindowOtherThan (*editor)) != nullptr; }));
        if (menu == nullptr || menu->getNumChildComponents() != 12)
            return ADD_FAILURE() << "the preset menu with its user rows";
        pumpMessages (400);   // a menu takes no click in its first quarter second
        EXPECT_TRUE (input.click (menu->getChildComponent (7)->getScreenBounds().getCentre()));
        pumpMessages (100);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
    };

    // A fresh home: the Default is the factory's, also after it was changed in place.
    controller().setParameterFromEditor (0, 0.9);
    for (int pass = 0; pass < 2; ++pass)
    {
        chooseRevertDefault();
        EXPECT_FALSE (box.flags.revertDefaultEnabled);
        EXPECT_EQ (editor->getDialog(), nullptr) << "a disabled row opens nothing";
    }

    // Save As Default: now the file holds the user's Default.
    editor->handleMenuCommand (8);
    confirmDialog();
    const auto stored = value (0);
    ASSERT_NE (stored, factoryValue);
    ASSERT_NE (presetEntryNamed ("Default"), nullptr) << settingsText();
    chooseRevertDefault();
    EXPECT_TRUE (box.flags.revertDefaultEnabled);
    ASSERT_NE (dynamic_cast<RevertDefaultPresetOverlay*> (editor->getDialogOverlay()), nullptr);

    // Confirmed: the factory Default is back, in the bank and for every new instance.
    confirmDialog();
    EXPECT_EQ (value (0), factoryValue);
    EXPECT_EQ (presetEntryNamed ("Default"), nullptr) << settingsText();
    editor->timerCallback();
    EXPECT_FALSE (box.flags.revertDefaultEnabled);
    VennbrookTemplateAudioProcessor next;
    EXPECT_EQ (next.getParamController().getParamManager().getParam (0).getValue(), factoryValue);
}

TEST_F (EditorCommands, EmptyAddIsIgnored)
{
    editor->handleMenuCommand (2);
    auto* add = openDialogOverlay<AddUserPresetOverlay>();
    ASSERT_NE (add, nullptr);
    editor->actionListenerCallback ("addUserPresetOverlay_add");
    EXPECT_EQ (controller().getParamManager().getCurrentSlot(), 0);
    EXPECT_EQ (UserPresetFile (controller().getSettingsFileName()).liveNumbers().size(), 0u);
}

TEST_F (EditorCommands, SliderDragGivesOneGestureAndEmptyUndoSendsNothing)
{
    HostRecorder host;
    processor->addListener (&host);

    BetterSlider slider;
    slider.attach (controller().getParamManager().getParam (0), 0);
    slider.setBounds (0, 40, 100, 100);
    slider.addListener (editor.get());
    editor->addAndMakeVisible (slider);

    sendMouseDown (slider, { 50.0f, 50.0f });
    sendMouseDrag (slider, { 50.0f, 50.0f }, { 50.0f, 20.0f });
    EXPECT_TRUE (editor->isSliderDragging());
    sendMouseUp (slider, { 50.0f, 20.0f }, { 50.0f, 50.0f });
    EXPECT_FALSE (editor->isSliderDragging());
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    editor->removeChildComponent (&slider);
    while (controller().undo())
        ;
    // Whatever the drag and the undo left for the host goes out first.
    processor->notifyHostOfChangedParameters();
    pumpMessages (20);
    host.changes = 0;
    auto* undo = dynamic_cast<juce::Button*> (editor->findChildWithID ("undo"));
    ASSERT_NE (undo, nullptr);
    undo->triggerClick();
    pumpMessages (20);
    EXPECT_EQ (host.changes, 0);
    processor->removeListener (&host);
}

TEST_F (EditorCommands, CtrlCAndCtrlVWorkInAHostsWindowAfterAValueADialogNameAndAMenu)
{
    XTestInput input;
    liftCurtain();
    auto& lowGain = editor->getBands().lowGainKnob;
    const auto lowGainIndex = lowGain.getParameterIndex();

    for (const bool insideAnotherWindow : { false, true })
    {
        SCOPED_TRACE (insideAnotherWindow ? "inside a host's window" : "in a window of its own, in a wrapper");
        HostedWindow window (*editor, input, insideAnotherWindow);
        ASSERT_TRUE (window.shown);
        ASSERT_TRUE (input.focus (window.top));

        {
            SCOPED_TRACE ("after a value typed into a value box");
            typeValue (input, lowGain, "2.5");
            EXPECT_NEAR (value (lowGainIndex), 2.5, 1e-5);
            // The key goes to the plug-in's window, which still has the focus.
            ASSERT_TRUE (window.top.getPeer()->isFocused());
            expectStateKeysWork (input);
        }

        {
            SCOPED_TRACE ("after a name typed into a dialog");
            editor->handleMenuCommand (99);
            auto* rename = openDialogOverlay<EditInstanceNameOverlay>();
            ASSERT_NE (rename, nullptr);
            auto& field = rename->getNameEditor();
            // A click on a window makes the window manager give it the focus.
            ASSERT_TRUE (input.focus (*editor->getDialog()));
            ASSERT_TRUE (input.click (field.getScreenBounds().getCentre()));
            ASSERT_TRUE (input.typeKey (field, 'a', juce::ModifierKeys::ctrlModifier));
            for (auto character : juce::String ("bus"))
                ASSERT_TRUE (input.typeKey (field, character));
            ASSERT_TRUE (
                input.strikeKey (juce::KeyPress::returnKey, [this] { return editor->getDialog() == nullptr; }));
            EXPECT_EQ (processor->getInstanceName(), "bus");

            // The window manager gives the focus back to the window the dialog came from.
            ASSERT_TRUE (input.focus (window.top));
            expectStateKeysWork (input);
        }

        {
            SCOPED_TRACE ("after a menu");
            auto& presetBox = editor->getPresetBox();
            ASSERT_TRUE (input.click (presetBox.getScreenBounds().getCentre()));
            ASSERT_TRUE (presetBox.isPopupActive());
            ASSERT_TRUE (
                input.strikeKey (juce::KeyPress::escapeKey, [&presetBox] { return ! presetBox.isPopupActive(); }));
            expectStateKeysWork (input);
        }
    }
}

TEST_F (EditorCommands, ATextFieldBeingEditedKeepsItsOwnCtrlCAndCtrlV)
{
    XTestInput input;
    liftCurtain();
    HostedWindow window (*editor, input, false);
    ASSERT_TRUE (window.shown);
    ASSERT_TRUE (input.focus (window.top));
    auto& lowGain = editor->getBands().lowGainKnob;
    const auto lowGainIndex = lowGain.getParameterIndex();
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    auto* box = valueBoxOf (lowGain);
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (input.click (box->getScreenBounds().getCentre()));
    auto* field = box->getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    const auto shownText = field->getText();
    ASSERT_TRUE (shownText.isNotEmpty());

    // The field opens with its text selected: Ctrl+C copies that text, not the state.
    juce::SystemClipboard::copyTextToClipboard ("nothing");
    ASSERT_TRUE (input.typeKey (*field, 'c', ctrl));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), shownText);

    // Ctrl+V pastes text into the field; the state stays as it is until Return.
    const auto state = StateCode::makeStateCode (controller());
    juce::SystemClipboard::copyTextToClipboard ("4.5");
    ASSERT_TRUE (input.typeKey (*field, 'a', ctrl));
    ASSERT_TRUE (input.typeKey (*field, 'v', ctrl));
    EXPECT_EQ (field->getText(), "4.5");
    EXPECT_EQ (StateCode::makeStateCode (controller()), state);

    ASSERT_TRUE (input.strikeKey (juce::KeyPress::returnKey, [box] { return ! box->isBeingEdited(); }));
    EXPECT_NEAR (value (lowGainIndex), 4.5, 1e-5);
}

// A double click on the heart or on an update notice opens its page once: the heart is
// clicked on each release, and the notice stays after a click.
TEST_F (EditorCommands, ADoubleClickOnTheHeartOrAnUpdateNoticeOpensItsPageOnce)
{
    OpenerStub opener;
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
    liftCurtain();
    const auto doubleClickOpensOnce = [&] (juce::Component& clicked)
    {
        // Left in the notice, away from its close button.
        const auto bounds = clicked.getScreenBounds();
        const auto before = opener.calls().size();
        ASSERT_TRUE (input.doubleClick (
            juce::Point (bounds.getX() + juce::jmin (10, bounds.getWidth() / 2), bounds.getCentreY())));
        ASSERT_TRUE (opener.waitForCalls (before + 1));
        pumpMessages (300);   // a second page would have been asked for by now
        EXPECT_EQ (opener.calls().size(), before + 1) << clicked.getComponentID();
    };

    auto* heart = editor->findChildWithID ("patronEdition");
    ASSERT_NE (heart, nullptr);
    doubleClickOpensOnce (*heart);

    // The notice lies over the top bar.
    editor->showBanner (juce::Colours::yellowgreen, "Version 9 now available!", "updateNotificationBanner_download", 0);
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    ASSERT_NE (editor->getBanner(), nullptr);
    doubleClickOpensOnce (*editor->getBanner());
}

// Each click of a double click on the A/B button switches the state, as two clicks with
// a frame between them do: the button of the other state stands in its place at once.
TEST_F (EditorCommands, EachClickOfADoubleClickOnTheABButtonSwitchesTheState)
{
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
    liftCurtain();
    // The states switch once they are no longer linked.
    controller().copyAToB();
    editor->timerCallback();
    auto& manager = controller().getParamManager();
    auto* stateA = editor->findChildWithID ("stateA");
    ASSERT_NE (stateA, nullptr);
    ASSERT_TRUE (stateA->isEnabled());
    const auto where = stateA->getScreenBounds().getCentre();

    ASSERT_TRUE (input.doubleClick (where));
    pumpMessages (30);
    EXPECT_FALSE (manager.isBActive());
    EXPECT_TRUE (stateA->isVisible());

    // A single click then switches to B; each switch is one undo step.
    pumpMessages (500);
    ASSERT_TRUE (input.click (where));
    EXPECT_TRUE (manager.isBActive());
    EXPECT_FALSE (stateA->isVisible());
    ASSERT_TRUE (controller().undo());
    EXPECT_FALSE (manager.isBActive());
    ASSERT_TRUE (controller().undo());
    EXPECT_TRUE (manager.isBActive());
}

// The host's window closes the editor as soon as the preset list has taken the click on
// a preset, before anything else reaches the message thread: the preset is loaded.
TEST_F (EditorCommands, ClosingTheEditorRightAfterAPresetChosenFromTheListLoadsIt)
{
    CloseOnListRelease closer;
    XTestInput input;
    ASSERT_EQ (controller().getParamManager().getCurrentSlot(), 0);
    auto* list = openPresetList (input);
    ASSERT_NE (list, nullptr);
    const auto row = list->getChildComponent (1)->getScreenBounds().getCentre();
    ASSERT_TRUE (input.moveTo (row));
    pumpMessages (400);   // a menu takes no click in its first quarter second
    // Told after the list itself, which hears its rows' events first.
    closer.close = [this] { editor.reset(); };
    list->addMouseListener (&closer, true);

    ASSERT_TRUE (input.click (row));
    pumpMessages (30);
    ASSERT_EQ (editor, nullptr);
    EXPECT_EQ (controller().getParamManager().getCurrentSlot(), 1);
}

namespace
{
// A point of the editor's own background, where a right click opens its menu.
juce::Point<int> backgroundOf (juce::Component& editor)
{
    for (int y = 2; y < editor.getHeight(); y += 4)
        for (int x = 2; x < editor.getWidth(); x += 4)
            if (editor.getComponentAt (x, y) == &editor)
                return editor.localPointToGlobal (juce::Point<int> { x, y });
    return {};
}
}   // namespace

// The host's window closes the editor as soon as a menu opened with a right click has
// taken the click on a command, before anything else reaches the message thread: the
// command is carried out.
TEST_F (EditorCommands, ClosingTheEditorRightAfterAMenuCommandCarriesItOut)
{
    struct Case
    {
        const char* name;
        bool presetMenu;
        int row;   // separators and headings counted
        std::function<void()> prepare;
        std::function<void()> expect;
    };
    const auto stateCode = StateCode::makeStateCode (controller());
    const auto before = value (0);
    const std::vector<Case> cases {
        { "a scale", false, 3, [] {},
          [this]
          {
              juce::String stored;
              controller().getSettingWithReload ("ui_scale", "scale", stored);
              EXPECT_EQ (stored, "1.50");
          } },
        { "Paste State", false, 8, [stateCode] { juce::SystemClipboard::copyTextToClipboard (stateCode); },
          [this, before] { EXPECT_NEAR (value (0), before, 1e-5); } },
        { "the preset menu's Reset", true, 0, [] {}, [this, before] { EXPECT_EQ (value (0), before); } },
    };

    XTestInput input;
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        controller().setParameterFromEditor (0, 0.9);
        ASSERT_NE (value (0), before);
        row.prepare();
        editor = std::make_unique<CountingEditor> (*processor);
        editor->stopFrames();
        editor->timerCallback();
        ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
        liftCurtain();
        const auto at = row.presetMenu ? editor->getPresetBox().getScreenBounds().getCentre() : backgroundOf (*editor);
        ASSERT_FALSE (at.isOrigin());

        ASSERT_TRUE (input.click (at, 3));
        juce::Component* menu = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (menu = frontWindowOtherThan (*editor)) != nullptr; }));
        ASSERT_GT (menu->getNumChildComponents(), row.row);
        const auto command = menu->getChildComponent (row.row)->getScreenBounds().getCentre();
        ASSERT_TRUE (input.moveTo (command));
        pumpMessages (400);   // a menu takes no click in its first quarter second
        // Told after the menu itself, which hears its rows' events first.
        CloseOnListRelease closer;
        closer.close = [this] { editor.reset(); };
        menu->addMouseListener (&closer, true);

        ASSERT_TRUE (input.click (command));
        pumpMessages (30);
        ASSERT_EQ (editor, nullptr);
        row.expect();
    }
}

namespace
{
// Runs its action once, on the first key let go of where it listens.
struct CloseOnKeyUp : juce::KeyListener
{
    std::function<void()> close;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        if (! isKeyDown && close != nullptr)
            std::exchange (close, nullptr)();
        return false;
    }
};
}   // namespace

// The host's window closes the editor as soon as an arrow key on the preset box has
// stepped to the next preset: the preset is loaded.
TEST_F (EditorCommands, ClosingTheEditorRightAfterAnArrowKeyOnThePresetBoxLoadsThePreset)
{
    XTestInput input;
    ASSERT_NO_FATAL_FAILURE (focusPresetBox (input));
    auto& box = editor->getPresetBox();
    ASSERT_EQ (controller().getParamManager().getCurrentSlot(), 0);
    CloseOnKeyUp closer;
    closer.close = [this] { editor.reset(); };
    box.addKeyListener (&closer);

    ASSERT_TRUE (input.strikeKey (juce::KeyPress::downKey, [this] { return editor == nullptr; }));
    pumpMessages (30);
    EXPECT_EQ (controller().getParamManager().getCurrentSlot(), 1);
}

TEST_F (EditorCommands, AnArrowKeyOnThePresetBoxRightAfterTheHostChoseAPresetStepsFromThatPreset)
{
    // The host chooses its program on its own thread, and the key comes before the
    // editor's next frame shows that preset in the box: the key steps from the preset
    // that is loaded, as the previous and next buttons do.
    XTestInput input;
    ASSERT_NO_FATAL_FAILURE (focusPresetBox (input));
    auto& box = editor->getPresetBox();
    ASSERT_GT (controller().getParamManager().getFirstUserSlot(), 5);

    // The host's choice lies after the shown preset, right before it (the key's step
    // is then the preset the box shows), and well before it.
    const std::tuple<int, int, int> steps[] = { { juce::KeyPress::downKey, 4, 5 },
                                                { juce::KeyPress::downKey, 4, 5 },
                                                { juce::KeyPress::upKey, 1, 0 } };
    for (const auto& [key, chosen, expected] : steps)
    {
        SCOPED_TRACE (chosen);
        editor->timerCallback();
        std::thread host ([this, chosen = chosen] { processor->setCurrentProgram (chosen); });
        host.join();
        ASSERT_NE (box.getSelectedId(), chosen + 1);

        ASSERT_TRUE (input.typeKey (box, key));
        EXPECT_EQ (controller().getParamManager().getCurrentSlot(), expected);
        editor->timerCallback();
        EXPECT_EQ (box.getSelectedId(), expected + 1);
    }
}

TEST_F (EditorCommands, APresetChosenFromTheListRightAfterTheHostChoseAnotherIsLoaded)
{
    // The host chooses its program on its own thread while the list is open, and the
    // preset the box still shows is chosen before the editor's next frame shows the
    // host's: to the box the choice looked like no change, and it was dropped.
    XTestInput input;
    ASSERT_EQ (controller().getParamManager().getCurrentSlot(), 0);
    auto* list = openPresetList (input);
    ASSERT_NE (list, nullptr);
    auto& box = editor->getPresetBox();
    const auto row = list->getChildComponent (0)->getScreenBounds().getCentre();
    ASSERT_TRUE (input.moveTo (row));
    pumpMessages (400);   // a menu takes no click in its first quarter second
    std::thread host ([this] { processor->setCurrentProgram (3); });
    host.join();

    ASSERT_TRUE (input.click (row));
    ASSERT_TRUE (pumpMessagesUntil ([&box] { return ! box.isPopupActive(); }));
    EXPECT_EQ (controller().getParamManager().getCurrentSlot(), 0);
    editor->timerCallback();
    EXPECT_EQ (box.getSelectedId(), 1);
}

// A paste, a switch to the other A/B state, a copy onto the state in use and the revert
// of the Default change many values at once: all of them reach the engine before the next audio block's first
// sample. Left to the frames, one value a frame, bands raised by 18 dB played before the
// output gain that takes the 18 dB back.
TEST_F (EditorCommands, ValuesAPasteTheABButtonsOrARevertChangeReachTheEngineWithinTheNextBlock)
{
    const auto setGains = [this] (double bandGain, double outputGain)
    {
        const auto set = [this] (int index, double v)
        {
            const auto normalised = controller().getParamManager().getParam (index).valueToNormalised (v);
            controller().setParameterFromEditor (index, normalised);
        };
        for (const auto& band : ProductParameters::bands)
            set (band.gainIndex, bandGain);
        set (ProductParameters::outGain, outputGain);
    };
    juce::String code;
    const auto click = [this] (const char* id)
    {
        editor->timerCallback();
        auto* button = dynamic_cast<juce::Button*> (editor->findChildWithID (id));
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        pumpMessagesUntil ([this] { return value (ProductParameters::outGain) < -17.9; });
    };
    const struct
    {
        const char* what;
        std::function<void()> before, change;
        double outGainAfter;
    } rows[] = {
        { "paste",
          [&]
          {
              setGains (18.0, -18.0);
              code = StateCode::makeStateCode (controller());
              setGains (0.0, 0.0);
          },
          [&] { editor->pasteState (code); }, -18.0 },
        { "A/B switch",
          [&]
          {
              setGains (18.0, -18.0);
              controller().copyAToB();
              setGains (0.0, 0.0);
          },
          [&] { click ("stateA"); }, -18.0 },
        { "A/B copy",
          [&]
          {
              setGains (18.0, -18.0);
              controller().copyAToB();
              controller().switchToB();
              setGains (0.0, 0.0);
          },
          [&] { click ("copyAToB"); }, -18.0 },
        // Back to the factory Default from a stored one of the raised values.
        { "Default reverted",
          [&]
          {
              setGains (18.0, -18.0);
              controller().overwriteDefaultPreset();
          },
          [&]
          {
              editor->handleMenuCommand (PresetComboBox::revertDefault);
              confirmDialog();
          },
          0.0 },
    };

    for (const auto& row : rows)
    {
        SetUp();
        row.before();
        processor->setRateAndBufferSizeDetails (44100.0, 64);
        processor->prepareToPlay (44100.0, 64);
        row.change();
        EXPECT_NEAR (value (ProductParameters::outGain), row.outGainAfter, 0.01) << row.what;

        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        {
            const juce::ScopedLock lock (processor->getCallbackLock());
            processor->processBlock (block, midi);
        }
        for (const auto index : { ProductParameters::lowBandGain, ProductParameters::midBandGain,
                                  ProductParameters::highBandGain, ProductParameters::outGain })
            EXPECT_FALSE (controller().getParamManager().getParam (index).isChanged (Parameter::changedEngine))
                << row.what << ": " << index;
    }
}
