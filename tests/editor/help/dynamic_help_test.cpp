// The dynamic help mode under a virtual display: hover timing, dismissal, focus,
// the user's own help file, sides and screen fit, the documents' coverage of every
// registered area, and pictures of a tip to look at.
#include "editor/help/DynamicHelpOverlay.h"
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"

#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/gui/support/FocusChurn.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenCapture.h"
#include "tests/gui/support/XTestInput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace GuiTestSupport;

namespace
{
// Waits that end as soon as their condition holds: generous, so a loaded machine (or a
// sanitizer build) only makes them slower, never fail.
constexpr int conditionDeadline = 10000;

// Every help id the documents must carry, with its headline.
const std::pair<const char*, const char*> helpTable[] = {
    { "undoRedo", "Undo/Redo" },
    { "presetManagement", "Preset management" },
    { "abStates", "A/B States" },
    { "settings", "Settings" },
    { "patronEdition", "Patron Edition" },
    { "help", "Dynamic help mode" },
    { "autoGain", "Auto Gain" },
    { "bypass", "Bypass" },
    { "eqModel", "EQ Model" },
    { "eqSat", "EQ Saturation" },
    { "highBandFreq", "High Band Frequency" },
    { "highBandGain", "High Band Gain" },
    { "highBandOnOff", "High Band On/Off" },
    { "highBandShape", "High Band Shape" },
    { "hpFreq", "Highpass Frequency" },
    { "lowBandFreq", "Low Band Frequency" },
    { "lowBandGain", "Low Band Gain" },
    { "lowBandOnOff", "Low Band On/Off" },
    { "lowBandShape", "Low Band Shape" },
    { "midBandFreq", "Mid Band Frequency" },
    { "midBandGain", "Mid Band Gain" },
    { "midBandOnOff", "Mid Band On/Off" },
    { "outGain", "Output Gain" },
    { "outGainTrim", "Output Gain Trim" },
    { "outSat", "Output Stage" },
    { "outSatDrive", "Output Stage Calibration" },
    { "processMode", "Process Mode" },
    { "qualityMode", "Quality Mode" },
};

const juce::XmlElement* findEntry (const DynamicHelpOverlay& overlay, const juce::String& id)
{
    for (auto* document : { overlay.getProductHelp(), overlay.getCommonHelp() })
        if (document != nullptr)
            for (auto* entry : document->getChildIterator())
                if (entry->getTagName().equalsIgnoreCase (id))
                    return entry;
    return nullptr;
}

void parkPointer (juce::Rectangle<int> screenArea) { juce::Desktop::setMousePosition (screenArea.getCentre()); }

// A plain focused window with the help overlay over it, for the overlay on its own.
struct HelpWindow
{
    explicit HelpWindow (juce::Rectangle<int> screenBounds, float scale = 1.0f)
    {
        window.setBounds (screenBounds);
        window.addToDesktop (0);
        window.setVisible (true);
        overlay = std::make_unique<DynamicHelpOverlay>();
        overlay->setScale (scale);
        overlay->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*overlay);
        window.toFront (true);
        // Tips need the focus: without it every hover would only time out.
        EXPECT_TRUE (pumpMessagesUntil ([this] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); },
                                        conditionDeadline))
            << "the help window never took the focus";
    }

    ~HelpWindow()
    {
        overlay.reset();
        window.removeFromDesktop();
    }

    // Parks the pointer on the area and waits for its tip.
    bool hover (juce::Rectangle<int> area)
    {
        parkPointer (window.localAreaToGlobal (area));
        return pumpMessagesUntil ([this] { return overlay->getTip().isVisible(); }, conditionDeadline);
    }

    juce::Component window;
    std::unique_ptr<DynamicHelpOverlay> overlay;
};

// The user's own help file for one test. Every test of the process shares one home
// folder, and a file left behind would reach every later overlay: a damaged one opens
// a modal alert each time, which takes the focus from the window under test.
struct UserHelpFile
{
    void write (const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    void writeBytes (const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
    }

    ~UserHelpFile() { file.deleteFile(); }

    const juce::File file = DynamicHelpOverlay::getUserHelpFile();
};

juce::AlertWindow* findAlert()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return alert;
    return nullptr;
}

class EditorHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        editor->stopFrames();
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    void focus()
    {
        editor->toFront (true);
        pumpMessagesUntil ([this] { return editor->getPeer()->isFocused(); }, conditionDeadline);
    }

    void openHelp()
    {
        auto* help = dynamic_cast<juce::Button*> (editor->findChildWithID ("help"));
        ASSERT_NE (help, nullptr);
        help->setToggleState (true, juce::sendNotificationSync);
        ASSERT_NE (helpOverlay(), nullptr);
    }

    DynamicHelpOverlay* helpOverlay() { return dynamic_cast<DynamicHelpOverlay*> (editor->getOverlay()); }

    juce::Rectangle<int> screenBoundsOf (const juce::String& id)
    {
        auto* child = editor->findChildWithID (id);
        EXPECT_NE (child, nullptr) << id;
        return child != nullptr ? child->getScreenBounds() : juce::Rectangle<int>();
    }

    bool tipShows (const juce::String& title, int withinMs)
    {
        return pumpMessagesUntil (
            [&] { return helpOverlay()->getTip().isVisible() && helpOverlay()->getTip().title == title; }, withinMs);
    }

    // The overlay looks at the pointer ten times a second. Its ticks are given by hand
    // here, without pumping the message loop in between, so the delays are counted
    // exactly however slowly the machine runs (the pointer is read from the server).
    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            helpOverlay()->timerCallback();
    }

    // How many ticks until the tip with this title shows; -1 when not within the limit.
    int ticksUntilTip (const juce::String& title, int limit = 20)
    {
        for (int tick = 1; tick <= limit; ++tick)
        {
            helpOverlay()->timerCallback();

            if (helpOverlay()->getTip().isVisible() && helpOverlay()->getTip().title == title)
                return tick;
        }

        return -1;
    }

    std::unique_ptr<VennbrookTemplateAudioProcessor> processor = std::make_unique<VennbrookTemplateAudioProcessor>();
    std::unique_ptr<VennbrookTemplateAudioProcessorEditor> editor;
};
}   // namespace

TEST_F (EditorHelp, EveryRegisteredAreaAndEveryTableIdHasItsText)
{
    openHelp();
    auto& overlay = *helpOverlay();
    ASSERT_NE (overlay.getProductHelp(), nullptr);
    ASSERT_NE (overlay.getCommonHelp(), nullptr);

    editor->addHelpItems (overlay);
    EXPECT_GE (overlay.getHelpItems().size(), 6);

    for (const auto& item : overlay.getHelpItems())
    {
        const auto* entry = findEntry (overlay, item.helpId);
        ASSERT_NE (entry, nullptr) << item.helpId;
        EXPECT_FALSE (item.area.isEmpty()) << item.helpId;
        EXPECT_TRUE (entry->hasAttribute ("title")) << item.helpId;
        EXPECT_TRUE (entry->getAllSubText().trim().isNotEmpty()) << item.helpId;
    }

    for (const auto& [id, title] : helpTable)
    {
        const auto* entry = findEntry (overlay, id);
        ASSERT_NE (entry, nullptr) << id;
        EXPECT_EQ (entry->getStringAttribute ("title"), juce::String (title)) << id;
    }

    EXPECT_TRUE (findEntry (overlay, "eqSat")->getAllSubText().contains ("This function affects EQ boosts only."));
    EXPECT_TRUE (findEntry (overlay, "bypass")->getAllSubText().contains ("Alt-click"));
}

TEST_F (EditorHelp, ParkedPointerShowsTheTipBelowAndMovesClicksAndWheelsBehave)
{
    focus();
    openHelp();
    // A while away from every area first: a tip that follows a recent one comes at once.
    parkPointer (editor->getScreenBounds().withTrimmedTop (editor->getHeight() / 2));
    ticks (5);
    const auto settings = screenBoundsOf ("settings");
    parkPointer (settings);

    // Shown after resting about half a second, not at once and not after a long wait.
    const auto waited = ticksUntilTip ("Settings");
    EXPECT_GE (waited, 5);
    EXPECT_LE (waited, 11);
    EXPECT_GT (helpOverlay()->getTip().getScreenBounds().getCentreY(), settings.getBottom());

    // Another area while a tip is up: the tip follows at the next tick.
    parkPointer (screenBoundsOf ("help"));
    EXPECT_EQ (ticksUntilTip ("Dynamic help mode", 3), 1);

    // A wheel step hides it, and it stays hidden while the pointer rests.
    auto* peer = editor->getPeer();
    const auto local = peer->globalToLocal (screenBoundsOf ("help").getCentre().toFloat());
    juce::MouseWheelDetails wheel { 0.0f, 0.1f, false, false, false };
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, local, juce::Time::currentTimeMillis(),
                            wheel);
    ticks (1);
    EXPECT_FALSE (helpOverlay()->getTip().isVisible());
    ticks (9);
    EXPECT_FALSE (helpOverlay()->getTip().isVisible());
}

// A rescale while a tip is up (from the context menu, or another instance's settings
// followed at a frame) lays the editor out anew: the next tip is the one under the
// pointer, laid out and placed at the new scale.
TEST_F (EditorHelp, AfterARescaleTheTipFollowsThePointerAtTheNewScale)
{
    struct ScaleBack
    {
        VennbrookEditor& editor;
        ~ScaleBack() { editor.setUiScale (1.0f); }
    } scaleBack { *editor };

    focus();
    openHelp();

    for (const float scale : { 1.25f, 1.5f, 1.0f })
    {
        SCOPED_TRACE (scale);
        parkPointer (screenBoundsOf ("undo"));
        ASSERT_GT (ticksUntilTip ("Undo/Redo"), 0);

        // The frames are stopped: the areas must follow the new layout at once.
        editor->setUiScale (scale);
        const auto settings = screenBoundsOf ("settings");
        parkPointer (settings);
        EXPECT_GT (ticksUntilTip ("Settings"), 0);

        const auto& tip = helpOverlay()->getTip();
        EXPECT_EQ (tip.scale, scale);
        EXPECT_EQ (tip.targetArea, editor->getLocalArea (nullptr, settings));
        EXPECT_GT (tip.getScreenBounds().getCentreY(), settings.getBottom());
        EXPECT_GE (tip.getWidth(), juce::roundToInt (180 * scale));
    }
}

// A menu of the editor lies over other controls, and keeps the focus where it was: resting
// on one of its items over a control's area brought that control's tip up over the menu.
// Once the menu is gone, the tip under the pointer comes as before.
TEST_F (EditorHelp, NoTipComesOverAnOpenMenu)
{
    XTestInput input;
    while (editor->isCurtainShowing())
        editor->timerCallback();
    focus();
    openHelp();

    const std::pair<const char*, juce::Component*> boxes[] = { { "preset box", editor->findChildWithID ("presetBox") },
                                                               { "quality box", &editor->getOutput().qualityBox } };
    for (const auto& [name, box] : boxes)
    {
        SCOPED_TRACE (name);
        ASSERT_NE (box, nullptr);
        ASSERT_TRUE (input.click (box->getScreenBounds().getCentre()));
        ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; },
                                        conditionDeadline));
        const auto menu = juce::Component::getCurrentlyModalComponent()->getScreenBounds();

        // An item over the area of another control than the box's own.
        const HelpItem* covered = nullptr;
        for (const auto& item : helpOverlay()->getHelpItems())
            if (! item.area.contains (editor->getLocalPoint (box, box->getLocalBounds().getCentre()))
                && menu.intersects (editor->localAreaToGlobal (item.area)))
                covered = &item;
        ASSERT_NE (covered, nullptr) << menu.toString();
        const auto title = findEntry (*helpOverlay(), covered->helpId)->getStringAttribute ("title");
        ASSERT_TRUE (input.moveTo (menu.getIntersection (editor->localAreaToGlobal (covered->area)).getCentre()));
        EXPECT_EQ (ticksUntilTip (title), -1) << title;
        EXPECT_FALSE (helpOverlay()->getTip().isVisible());

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                        conditionDeadline));
        EXPECT_GT (ticksUntilTip (title), 0) << title;
        ASSERT_TRUE (input.moveTo (editor->getScreenBounds().getBottomRight() - juce::Point<int> (2, 2)));
        ticks (1);
    }
}

TEST_F (EditorHelp, AClickHidesTheTip)
{
    focus();
    openHelp();
    const auto undo = screenBoundsOf ("undo");
    parkPointer (undo);
    ASSERT_TRUE (tipShows ("Undo/Redo", conditionDeadline));

    auto* peer = editor->getPeer();
    const auto local = peer->globalToLocal (undo.getCentre().toFloat());
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local,
                            juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, {}, 1.0f, 0.0f, now + 20);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! helpOverlay()->getTip().isVisible(); }, conditionDeadline));
}

TEST_F (EditorHelp, WithoutFocusNoTipAppears)
{
    openHelp();
    parkPointer (screenBoundsOf ("settings"));
    pumpMessages (1500);
    EXPECT_FALSE (helpOverlay()->getTip().isVisible());
}

TEST_F (EditorHelp, TipsNeedTheFocusInTheEditorsOwnWindow)
{
    XTestInput input;
    while (editor->isCurtainShowing())
        editor->timerCallback();
    openHelp();

    // The settings dialog takes the focus and is closed: the focus has left the
    // process's windows, though JUCE still counts the process as in front.
    ASSERT_TRUE (input.click (screenBoundsOf ("settings").getCentre()));
    ASSERT_NE (editor->getDialog(), nullptr);
    ASSERT_TRUE (input.focus (*editor->getDialog()));
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Process::isForegroundProcess(); }, conditionDeadline));
    ASSERT_TRUE (input.click (editor->getDialog()->getCloseButton()->getScreenBounds().getCentre()));
    ASSERT_EQ (editor->getDialog(), nullptr);

    ASSERT_TRUE (input.moveTo (screenBoundsOf ("undo").getCentre()));
    EXPECT_EQ (ticksUntilTip ("Undo/Redo"), -1);

    ASSERT_TRUE (input.focus (*editor));
    EXPECT_GT (ticksUntilTip ("Undo/Redo"), 0);
}

TEST_F (EditorHelp, InAHostsWindowTheHostsFocusCounts)
{
    XTestInput input;
    juce::Component host;
    host.setSize (editor->getWidth() + 100, editor->getHeight() + 100);
    // At the screen's origin: JUCE learns where a window inside another window is on
    // the screen only from events, and this test is about the focus alone.
    ASSERT_TRUE (input.showOnDesktop (host, {}));

    // The editor's own window inside the host's, as a plug-in host embeds it; it leaves
    // the host's window before that goes.
    struct Embedded
    {
        juce::Component& editor;
        ~Embedded() { editor.removeFromDesktop(); }
    } embedded { *editor };
    editor->removeFromDesktop();
    ASSERT_TRUE (input.showOnDesktop (*editor, {}, host.getPeer()->getNativeHandle()));
    while (editor->isCurtainShowing())
        editor->timerCallback();
    openHelp();

    ASSERT_TRUE (input.focus (host));
    EXPECT_FALSE (editor->getPeer()->isFocused());
    auto* undo = editor->findChildWithID ("undo");
    ASSERT_TRUE (input.moveTo (undo->getBounds().getCentre()));
    EXPECT_GT (ticksUntilTip ("Undo/Redo"), 0);
}

// The alert about a damaged help file opens over the editor, once the help overlay
// lies there, and names the file and what is shown in its place.
TEST_F (EditorHelp, ADamagedHelpFileIsNamedInAnAlertOverTheEditor)
{
    UserHelpFile userFile;
    userFile.write ("{\"help\": {\"eqSat\": {\"title\": \"X\"}\n");
    focus();
    openHelp();

    ASSERT_TRUE (pumpMessagesUntil ([] { return findAlert() != nullptr; }, conditionDeadline));
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), "Help.json Error");
    const auto text = alert->getDescription();
    EXPECT_TRUE (text.contains ("\"" + userFile.file.getFullPathName() + "\" is damaged")) << text;
    EXPECT_TRUE (text.contains ("Expected")) << text << " (the parser's own words)";
    EXPECT_TRUE (text.contains ("The built-in help texts are shown instead.")) << text;

    const auto editorCentre = editor->getScreenBounds().getCentre();
    const auto alertBounds = alert->getScreenBounds();
    EXPECT_LE (std::abs (alertBounds.getCentreX() - editorCentre.x), 1) << alertBounds.toString();
    EXPECT_LE (std::abs (alertBounds.getCentreY() - editorCentre.y), 1) << alertBounds.toString();

    alert->exitModalState (0);
    EXPECT_TRUE (pumpMessagesUntil ([] { return findAlert() == nullptr; }, conditionDeadline));

    // Closing the help mode with an alert still open takes the alert along.
    auto* help = dynamic_cast<juce::Button*> (editor->findChildWithID ("help"));
    help->setToggleState (false, juce::sendNotificationSync);
    openHelp();
    ASSERT_TRUE (pumpMessagesUntil ([] { return findAlert() != nullptr; }, conditionDeadline));
    help->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (findAlert(), nullptr);
}

// Every editor has a tooltip window, and JUCE's shows the tip of whatever lies under the
// pointer: another instance's editor showed the tips of this one a second time, and
// showed them over its help mode too.
TEST_F (EditorHelp, WithAnotherEditorOpenATooltipShowsOnceAndNotOverTheHelpMode)
{
    XTestInput input;
    auto otherProcessor = std::make_unique<VennbrookTemplateAudioProcessor>();
    auto other = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*otherProcessor);
    other->stopFrames();
    other->setTopLeftPosition (editor->getRight() + 50, 100);
    other->addToDesktop (0);
    other->setVisible (true);
    while (editor->isCurtainShowing())
        editor->timerCallback();
    focus();

    const auto stateA = screenBoundsOf ("stateA").getCentre();
    const auto away = editor->getScreenBounds().getCentre();
    ASSERT_TRUE (input.moveTo (stateA));
    ASSERT_TRUE (pumpMessagesUntil ([] { return countVisibleTooltipWindows() > 0; }, conditionDeadline));
    pumpMessages (500);
    EXPECT_EQ (countVisibleTooltipWindows(), 1);

    ASSERT_TRUE (input.moveTo (away));
    ASSERT_TRUE (pumpMessagesUntil ([] { return countVisibleTooltipWindows() == 0; }, conditionDeadline));
    openHelp();
    ASSERT_TRUE (input.moveTo (stateA));
    // Past the tooltip's delay: the help tip comes after as long a rest.
    ASSERT_TRUE (tipShows ("A/B States", conditionDeadline));
    pumpMessages (1500);
    EXPECT_EQ (countVisibleTooltipWindows(), 0);
}

TEST_F (EditorHelp, TheHelpButtonClosesTheOverlayAndTooltipsReturn)
{
    openHelp();
    auto* help = dynamic_cast<juce::Button*> (editor->findChildWithID ("help"));
    help->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (editor->getOverlay(), nullptr);
}

TEST (DynamicHelp, UserFileEntriesOverrideAndMissingFieldsAreNamed)
{
    UserHelpFile userFile;
    userFile.write (R"({"help":{"eqSat":{"title":"X"},"bypass":{"title":"*BLIND*","description":"d"}}})");
    HelpWindow help ({ 200, 200, 700, 300 });
    help.overlay->addHelpItem ({ 300, 120, 40, 40 }, "eqSat", 0);
    help.overlay->addHelpItem ({ 400, 120, 40, 40 }, "bypass", 0);
    help.overlay->addHelpItem ({ 500, 120, 40, 40 }, "autoGain", 0);

    ASSERT_TRUE (help.hover ({ 300, 120, 40, 40 }));
    EXPECT_EQ (help.overlay->getTip().title, "X");
    EXPECT_EQ (help.overlay->getTip().textEditor.getText(), "Error: description");
    EXPECT_EQ (help.overlay->getTip().getAlpha(), 1.0f);

    ASSERT_TRUE (help.hover ({ 400, 120, 40, 40 }));
    pumpMessagesUntil ([&] { return help.overlay->getTip().title == "*BLIND*"; }, conditionDeadline);
    EXPECT_EQ (help.overlay->getTip().title, "*BLIND*");
    EXPECT_EQ (help.overlay->getTip().getAlpha(), 0.0f);

    // Entries the file does not name keep the embedded texts.
    parkPointer (help.window.localAreaToGlobal (juce::Rectangle<int> { 500, 120, 40, 40 }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return help.overlay->getTip().title == "Auto Gain"; }, conditionDeadline));
    EXPECT_EQ (findAlert(), nullptr);
}

// Signed numbers, minus signs in texts and the encodings JUCE's file reader knows are
// no damage: a UTF-16 file holds a zero byte in every ASCII character.
TEST (DynamicHelp, SignedNumbersAndEveryEncodingOfAFileAreUsed)
{
    const juce::String text = R"({"n": [-1, - 2.5e-3], "help": {"eqSat": {"title": "-X-", "description": "d"}}})";
    const auto utf16 = [&] (bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (const auto c : text)
            bytes += bigEndian ? std::string { '\0', (char) c } : std::string { (char) c, '\0' };
        return bytes;
    };
    const std::string files[] = { text.toStdString(), "\xef\xbb\xbf" + text.toStdString(), utf16 (false),
                                  utf16 (true) };

    UserHelpFile userFile;
    for (const auto& bytes : files)
    {
        userFile.writeBytes (bytes);
        HelpWindow help ({ 200, 200, 700, 300 });
        help.overlay->addHelpItem ({ 300, 120, 40, 40 }, "eqSat", 0);
        ASSERT_TRUE (help.hover ({ 300, 120, 40, 40 }));
        EXPECT_EQ (help.overlay->getTip().title, "-X-");
        EXPECT_EQ (findAlert(), nullptr);
    }
}

// "." written in two bytes, an over-long form JUCE's file reader takes for UTF-8,
// reads as U+FFFD like any byte that is not UTF-8; the file is used.
TEST (DynamicHelp, BytesOfAUserFileThatAreNotUtf8ReadAsReplacementCharacters)
{
    UserHelpFile userFile;
    userFile.writeBytes ("{\"help\":{\"eqSat\":{\"title\":\"X\xc0\xae\",\"description\":\"d\"}}}");
    HelpWindow help ({ 200, 200, 700, 300 });
    help.overlay->addHelpItem ({ 300, 120, 40, 40 }, "eqSat", 0);

    ASSERT_TRUE (help.hover ({ 300, 120, 40, 40 }));
    EXPECT_EQ (help.overlay->getTip().title,
               "X" + juce::String::repeatedString (juce::String::charToString (0xfffd), 2));
    EXPECT_EQ (findAlert(), nullptr);
}

// JSON writes a character beyond U+FFFF as an escaped surrogate pair: the title shows
// the one character, in either quote kind and with either case of hex digits. An
// escaped backslash before a "u" is a backslash in the text, not the start of a pair.
TEST (DynamicHelp, AnEscapedSurrogatePairShowsItsOneCharacter)
{
    const auto knobs = juce::String::charToString (0x1f39b);
    const std::pair<juce::String, juce::String> cases[] = {
        { R"("X\uD83C\uDF9B")", "X" + knobs },
        { R"('\ud83c\udf9bX')", knobs + "X" },
        { R"("X\\uD83C\\uDF9B")", "X\\uD83C\\uDF9B" },
    };

    UserHelpFile userFile;
    for (const auto& [title, shown] : cases)
    {
        SCOPED_TRACE (title);
        userFile.write (R"({"help": {"eqSat": {"title": )" + title + R"(, "description": "d"}}})");
        HelpWindow help ({ 200, 200, 700, 300 });
        help.overlay->addHelpItem ({ 300, 120, 40, 40 }, "eqSat", 0);
        ASSERT_TRUE (help.hover ({ 300, 120, 40, 40 }));
        EXPECT_EQ (help.overlay->getTip().title, shown);
        EXPECT_EQ (findAlert(), nullptr);
    }
}

TEST (DynamicHelp, DamagedUserFilesGiveOneAlertAndTheEmbeddedTexts)
{
    UserHelpFile userFile;

    const auto deep =
        (juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000)).toStdString();
    const std::string damaged[] = {
        "{\"help\": {",
        juce::String::repeatedString ("[", 5000).toStdString(),
        // A double quote inside single-quoted strings opens nothing: the levels between them count.
        "['\"', " + deep + ", '\"']",
        // An escaped quote ends no string.
        "[\"\\\"\", " + deep + "]",
        // JUCE's parser reads past the end of a text that ends after a minus sign, and
        // takes whatever character follows one for a digit.
        "{\"help\": {}, \"a\": -",
        "{\"help\": {}, \"a\": - x}",
        // Its readers stop at a zero byte, where the file goes on.
        std::string ("{\"help\": {}}") + '\0' + "{\"help\": 5}",
        // Well-formed, but a value of another kind where an object or a text belongs
        // (JUCE calls an array an object, with no members to reach).
        "{\"help\": []}",
        "{\"help\": {\"eqSat\": []}}",
        "{\"help\": 5}",
        "{\"help\": \"eqSat\"}",
        "{\"help\": null}",
        "{\"help\": {\"eqSat\": \"EQ Saturation\"}}",
        "{\"help\": {\"eqSat\": null}}",
        "{\"help\": {\"eqSat\": {\"title\": [], \"description\": \"d\"}}}",
        "{\"help\": {\"eqSat\": {\"title\": \"X\", \"description\": 5}}}",
        "[]",
        "\"help\"",
        "null",
    };
    for (const auto& text : damaged)
    {
        SCOPED_TRACE (text.substr (0, 60));
        userFile.writeBytes (text);
        HelpWindow help ({ 200, 200, 700, 300 });
        ASSERT_TRUE (pumpMessagesUntil ([] { return findAlert() != nullptr; }, conditionDeadline));
        auto* alert = findAlert();
        EXPECT_EQ (alert->getName(), "Help.json Error");
        EXPECT_TRUE (alert->getDescription().contains (userFile.file.getFullPathName())) << alert->getDescription();
        EXPECT_TRUE (alert->getDescription().contains ("The built-in help texts are shown instead."));
        alert->exitModalState (0);
        pumpMessagesUntil ([] { return findAlert() == nullptr; }, conditionDeadline);
        // The alert opened over the window once it was shown, and took the focus; the
        // display has no window manager to hand it back, as a user's click would.
        help.window.toFront (true);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return help.window.getPeer()->isFocused(); }, conditionDeadline));

        help.overlay->addHelpItem ({ 300, 120, 40, 40 }, "eqSat", 0);
        ASSERT_TRUE (help.hover ({ 300, 120, 40, 40 }));
        EXPECT_EQ (help.overlay->getTip().title, "EQ Saturation");
    }
}

// The size a file gives bounds nothing read from it: the file may have grown since the
// look, or be a pipe or a device behind a link, which give none. Each is refused once
// past the limit, where the reading went on to the end (for /dev/zero, until memory ran
// out).
TEST (DynamicHelp, AHelpFileLongerThanTheLimitIsRefusedWhateverSizeItGives)
{
    UserHelpFile userFile;
    ASSERT_TRUE (userFile.file.getParentDirectory().createDirectory());
    const auto path = userFile.file.getFullPathName();

    const auto expectRefused = [&]
    {
        HelpWindow help ({ 200, 200, 700, 300 });
        ASSERT_TRUE (pumpMessagesUntil ([] { return findAlert() != nullptr; }, conditionDeadline));
        auto* alert = findAlert();
        EXPECT_TRUE (alert->getDescription().contains ("larger than 1024 KB")) << alert->getDescription();
        alert->exitModalState (0);
        pumpMessagesUntil ([] { return findAlert() == nullptr; }, conditionDeadline);
    };

    // Well-formed, and twice as long as a help file may be.
    const auto text = "{\"help\": {}, \"padding\": \""
                      + juce::String::repeatedString ("x", (int) DynamicHelpOverlay::maxUserFileBytes * 2) + "\"}";

    {
        SCOPED_TRACE ("a pipe");
        ASSERT_EQ (mkfifo (path.toRawUTF8(), 0600), 0);
        std::thread writer (
            [&]
            {
                // A reader that stops early fails the writes after it, rather than ending the
                // process with the signal a closed pipe sends.
                sigset_t pipeSignal;
                sigemptyset (&pipeSignal);
                sigaddset (&pipeSignal, SIGPIPE);
                pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);

                // Waits here until the overlay opens the file.
                const int fd = open (path.toRawUTF8(), O_WRONLY);
                for (size_t done = 0; fd >= 0 && done < text.getNumBytesAsUTF8();)
                {
                    const auto written = write (fd, text.toRawUTF8() + done, text.getNumBytesAsUTF8() - done);
                    if (written <= 0)
                        break;
                    done += (size_t) written;
                }
                close (fd);
            });
        expectRefused();
        writer.join();
        ASSERT_FALSE (::testing::Test::HasFatalFailure());
    }
    {
        SCOPED_TRACE ("/dev/zero behind a link");
        ASSERT_TRUE (userFile.file.deleteFile());
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (userFile.file, false));
        expectRefused();
        ASSERT_FALSE (::testing::Test::HasFatalFailure());
    }
    {
        SCOPED_TRACE ("a plain file");
        ASSERT_TRUE (userFile.file.deleteFile());
        userFile.write (text);
        expectRefused();
    }
}

// A user's entry may run long: its tip is no taller than the screen it shows on. The
// window of a tip as tall as the whole text was painted through one image of that
// height, whose size in bytes no int holds.
TEST (DynamicHelp, TheTipOfAHugeEntryStaysWithinTheScreen)
{
    UserHelpFile userFile;
    const auto description = juce::String::repeatedString ("a line\\n", 120000);
    userFile.write (R"({"help":{"eqSat":{"title":"Long","description":")" + description + R"("}}})");
    HelpWindow help ({ 200, 200, 700, 300 });
    help.overlay->addHelpItem ({ 300, 120, 40, 40 }, "eqSat", 0);

    ASSERT_TRUE (help.hover ({ 300, 120, 40, 40 }));
    auto& tip = help.overlay->getTip();
    EXPECT_EQ (tip.title, "Long");
    pumpMessages (200);   // painted

    const auto screen = juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
    EXPECT_LE (tip.getHeight(), screen.getHeight()) << tip.getScreenBounds().toString();
    EXPECT_GT (tip.textEditor.getHeight(), screen.getHeight() / 2);
}

// The overlay asks the server which window holds the focus, then walks up from it. In a
// process without an X error handler (this one, as in a bare host) an error on that walk
// would end the process, and the focused window may be another program's that is gone
// by the second request.
TEST (DynamicHelp, AFocusedWindowOfAnotherProgramVanishingMidQueryLeavesTheProcessRunning)
{
    HelpWindow help ({ 100, 100, 300, 200 });
    FocusChurn churn;

    for (int tick = 0; tick < 2000; ++tick)
        help.overlay->timerCallback();

    EXPECT_GT (churn.focusedWindows(), 0);
}

TEST (DynamicHelp, AnAreaRegisteredUnderTheRestingPointerGetsItsTip)
{
    HelpWindow help ({ 200, 200, 700, 300 });
    const auto area = help.window.localAreaToGlobal (juce::Rectangle<int> { 300, 120, 40, 40 });
    parkPointer (area);
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return juce::Desktop::getMousePosition() == area.getCentre(); }, conditionDeadline));

    // The overlay has seen the pointer rest over no area; then the area arrives under it.
    help.overlay->timerCallback();
    help.overlay->addHelpItem ({ 300, 120, 40, 40 }, "eqSat", 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return help.overlay->getTip().isVisible(); }, conditionDeadline));
    EXPECT_EQ (help.overlay->getTip().title, "EQ Saturation");
}

TEST (DynamicHelp, AutomaticSideGoesLeftOrFlipsWhenOffScreen)
{
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Rectangle<int> knob { 20, 100, 50, 80 };

    {
        HelpWindow help ({ 400, 100, 715, 300 });
        help.overlay->addHelpItem (knob, "hpFreq", -1);
        ASSERT_TRUE (help.hover (knob));
        EXPECT_LT (help.overlay->getTip().getScreenBounds().getCentreX(), help.window.localAreaToGlobal (knob).getX());
    }
    {
        HelpWindow help ({ display.getX(), 100, 715, 300 });
        help.overlay->addHelpItem (knob, "hpFreq", -1);
        ASSERT_TRUE (help.hover (knob));
        const auto tipBounds = help.overlay->getTip().getScreenBounds();
        EXPECT_GT (tipBounds.getCentreX(), help.window.localAreaToGlobal (knob).getRight());
        EXPECT_GE (tipBounds.getX(), display.getX());
    }
}

// A control just inside a corner of the screen: its tip on the side it asks for would lie
// wholly beyond one edge, so the tip goes to the other side, and there it must still move
// along the other edge onto the screen, not run off it with its headline cut.
TEST (DynamicHelp, AFlippedTipNearACornerStaysOnTheScreen)
{
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    struct Row
    {
        const char* corner;
        juce::Rectangle<int> window;   // the window in the screen's corner
        juce::Rectangle<int> control;   // within the gap of a tip from two edges
        int side;
    };

    const Row rows[] = {
        { "bottom left, tip below", { display.getX(), display.getBottom() - 300, 715, 300 }, { 10, 270, 40, 25 }, 0 },
        { "bottom right, tip right",
          { display.getRight() - 715, display.getBottom() - 300, 715, 300 },
          { 665, 270, 40, 25 },
          3 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.corner);
        HelpWindow help (row.window);
        help.overlay->addHelpItem (row.control, "outGainTrim", row.side);
        ASSERT_TRUE (help.hover (row.control));

        // The bubble: where windows can be see-through, its frame shows nothing.
        auto& shown = help.overlay->getTip();
        const auto tip = shown.getScreenBounds().reduced (shown.getFrameWidth());
        EXPECT_TRUE (display.contains (tip)) << tip.toString();
    }
}

// Two monitors side by side, the left one shorter: below it lies a corner that no monitor
// shows. A tip that turns to the left of a control on the right monitor reaches across the
// seam, and must not hang down into that corner, where part of its text is lost.
TEST (DynamicHelp, ATipAcrossTheSeamOfTwoMonitorsOfDifferentHeightsStaysWhereBothShowIt)
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    const auto realDisplays = displays.displays;
    const auto restore = juce::ScopeGuard { [&] { displays.displays = realDisplays; } };

    const auto primary = displays.getPrimaryDisplay()->userArea;
    const int seam = primary.getCentreX();
    auto left = *displays.getPrimaryDisplay();
    left.totalArea = left.userArea = primary.withRight (seam).withTrimmedBottom (80);
    left.topLeftPhysical = left.totalArea.getTopLeft();
    auto right = left;
    right.isMain = false;
    right.totalArea = right.userArea = primary.withLeft (seam);
    right.topLeftPhysical = right.totalArea.getTopLeft();
    displays.displays = { left, right };

    // The tip's own side, to the right, is too wide for the left monitor: it turns left.
    HelpWindow help ({ seam - 300, primary.getBottom() - 300, 715, 300 });
    const juce::Rectangle<int> control { 340, 270, 40, 25 };
    help.overlay->addHelpItem (control, "outGainTrim", 3);
    ASSERT_TRUE (help.hover (control));

    auto& shown = help.overlay->getTip();
    const auto tip = shown.getScreenBounds().reduced (shown.getFrameWidth());
    EXPECT_LT (tip.getX(), seam);
    EXPECT_TRUE (displays.getRectangleList (true).containsRectangle (tip)) << tip.toString();
}

TEST (DynamicHelp, TipWidthFollowsTheEditorWidth)
{
    HelpWindow help ({ 100, 100, 700, 300 });
    EXPECT_EQ (help.overlay->getTip().maxWidth, 291);
    help.overlay->setSize (1000, 300);
    EXPECT_EQ (help.overlay->getTip().maxWidth, 360);
}

TEST (DynamicHelp, SnapshotsOfATipAtTwoScales)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        HelpWindow help ({ 100, 100, 715, 300 }, scale);
        help.overlay->getTip().seeThrough = true;   // as on a desktop that composites its windows
        help.overlay->addHelpItem ({ 300, 40, 40, 40 }, "eqSat", 0);
        ASSERT_TRUE (help.hover ({ 300, 40, 40, 40 }));

        auto& tip = help.overlay->getTip();
        const auto image = paintComponent (tip);
        const auto name = "help_tip_" + juce::String (juce::roundToInt (scale * 100)) + ".png";
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("help_snapshots");
        folder.createDirectory();
        EXPECT_TRUE (saveImage (image, folder.getChildFile (name)));

        // White body, dark headline inside it, transparent around the frame.
        EXPECT_EQ (pixelAt (image, tip.getFrameWidth() + 4, image.getHeight() / 2).getARGB(), 0xffffffffu);
        EXPECT_EQ (pixelAt (image, 2, 2).getAlpha(), 0);
        const auto ink =
            inkBounds (image, [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.3f; });
        EXPECT_FALSE (ink.isEmpty());
        EXPECT_GE (tip.getWidth(), juce::roundToInt (180 * scale));
    }
}

// Where windows can be see-through, the tip's window reaches past the bubble by a frame
// for the arrow and the soft shadow, as wide as the gap to the control at every scale:
// the bubble fills the window less that frame, and the arrow crosses it to the control.
TEST (DynamicHelp, WithASeeThroughFrameTheBubbleKeepsToItsPlaceAtEveryScale)
{
    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        HelpWindow help ({ 100, 100, 715, 300 }, scale);
        auto& tip = help.overlay->getTip();
        tip.seeThrough = true;
        const juce::Rectangle<int> control { 300, 40, 40, 40 };
        help.overlay->addHelpItem (control, "eqSat", 0);
        ASSERT_TRUE (help.hover (control));

        const auto image = paintComponent (tip);
        const int frame = tip.getFrameWidth(), w = image.getWidth(), h = image.getHeight();
        const auto isBody = [&] (int x, int y) { return pixelAt (image, x, y).getARGB() == 0xffffffffu; };
        const int side = frame + 20, middle = h / 2;
        EXPECT_FALSE (isBody (frame - 1, middle));
        EXPECT_TRUE (isBody (frame, middle));
        EXPECT_TRUE (isBody (w - frame - 1, middle));
        EXPECT_FALSE (isBody (w - frame, middle));
        EXPECT_FALSE (isBody (side, frame - 1));
        EXPECT_TRUE (isBody (side, frame));
        EXPECT_TRUE (isBody (side, h - frame - 1));
        EXPECT_FALSE (isBody (side, h - frame));

        // The tip lies below the control, its window's top on the control's bottom edge,
        // and the arrow runs from there into the bubble.
        const auto target = help.window.localAreaToGlobal (control);
        EXPECT_EQ (tip.getScreenY(), target.getBottom());
        const int arrowX = target.getCentreX() - tip.getScreenX();
        for (const int y : { frame / 2, frame - 1 })
            EXPECT_TRUE (isBody (arrowX, y)) << y;
    }
}

// This virtual display composites nothing, as X11 without a compositor: a window has no
// see-through parts there, and the frame a tip's window kept transparent around its
// bubble showed as a black band over the editor.
TEST (DynamicHelp, WhereWindowsCannotBeSeeThroughTheTipShowsNoDarkFrame)
{
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows());
    const auto isDark = [] (juce::Colour c) { return c.getBrightness() < 0.25f; };

    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        HelpWindow help ({ 100, 100, 715, 300 }, scale);
        help.overlay->addHelpItem ({ 300, 40, 40, 40 }, "eqSat", 0);
        ASSERT_TRUE (help.hover ({ 300, 40, 40, 40 }));
        auto& tip = help.overlay->getTip();

        // The window's outer band, inside which no text starts, as the screen shows it.
        int darkInBand = -1;
        pumpMessagesUntil (
            [&]
            {
                const auto shot = grabScreenArea (tip.getScreenBounds());
                const auto all = shot.getBounds();
                darkInBand = countPixels (shot, all, isDark) - countPixels (shot, all.reduced (4), isDark);
                return shot.isValid() && darkInBand == 0;
            },
            3000);
        EXPECT_EQ (darkInBand, 0) << tip.getScreenBounds().toString();

        // The headline and the text stay inside the window, clear of the band.
        const auto headline = inkBounds (paintComponent (tip), [] (juce::Colour c)
                                         { return c.getAlpha() > 200 && c.getBrightness() < 0.3f; });
        EXPECT_TRUE (tip.getLocalBounds().reduced (4).contains (headline)) << headline.toString();
    }
}
