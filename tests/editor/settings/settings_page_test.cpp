// The settings page as the user meets it: opened from the editor's settings button,
// its size and tabs at each scale, the tab it reopens on, what its controls change
// in the editor and in the files, and the frame rate it reads and writes.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/settings/SettingsOverlay.h"
#include "params/control/ParamController.h"
#include "params/settings/GlobalParamList.h"
#include "processor/ProductParameters.h"
#include "processor/VennbrookAudioProcessorParameter.h"
#include "processor/VennbrookTemplateAudioProcessor.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/XTestInput.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

#include <thread>

using namespace GuiTestSupport;

namespace
{
// Each test gets one processor and an editor on it with frames stopped; helpers read settings back
// through the processor's controller and preferences either from its memory or from a separately
// loaded file.
class SettingsPage : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        // The base class's SetUp runs before the processor and editor exist, and its TearDown runs
        // after both are gone, so they live wholly inside whatever the base prepares.
        FreshHomeTest::SetUp();
        processor = std::make_unique<VennbrookTemplateAudioProcessor>();
        editor = openEditor (*processor);
    }

    void TearDown() override
    {
        // The editor is built on the processor, so it is destroyed first.
        editor.reset();
        processor.reset();
        FreshHomeTest::TearDown();
    }

    static std::unique_ptr<VennbrookTemplateAudioProcessorEditor> openEditor (VennbrookTemplateAudioProcessor& p)
    {
        auto e = std::make_unique<VennbrookTemplateAudioProcessorEditor> (p);
        // With frames stopped, tests that need the editor's periodic work call timerCallback
        // themselves, which makes the order of events fixed.
        e->stopFrames();
        return e;
    }

    // Clicks the top bar's settings button and returns the page it opened.
    static SettingsOverlay* clickSettings (VennbrookEditor& e)
    {
        // Helpers that return a value cannot use ASSERT, so the missing button is recorded with
        // EXPECT and null is returned for the caller's ASSERT_NE to stop on.
        auto* button = dynamic_cast<juce::Button*> (e.findChildWithID ("settings"));
        EXPECT_NE (button, nullptr);
        if (button == nullptr)
            return nullptr;
        button->triggerClick();
        // The outcome of the wait is ignored: if no overlay appears, or it is not a settings page,
        // the cast gives null and the caller fails there.
        pumpMessagesUntil ([&] { return e.getDialogOverlay() != nullptr; });
        return dynamic_cast<SettingsOverlay*> (e.getDialogOverlay());
    }

    static void click (juce::Button& button)
    {
        button.triggerClick();
        // Pumping the message loop lets the click's asynchronous effects, such as writes and
        // layout, happen before the caller checks them.
        pumpMessages (30);
    }

    std::unique_ptr<SettingsOverlay> makePage (juce::AudioProcessor::WrapperType wrapper)
    {
        // The page is built outside the editor's dialog but shares this processor's controller and
        // this editor, so it is never the editor's open page.
        return std::make_unique<SettingsOverlay> ("SETTINGS", wrapper, processor->getParamController(), *editor);
    }

    juce::String setting (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        // Any reload the call does happens before reading, so the value reflects what the page or
        // another instance stored.
        processor->getParamController().getSettingWithReload (section, key, value);
        return value;
    }

    // Reads the value held in this processor's memory; preferenceOnDisk reads the file instead.
    int preference (int index) { return processor->getGlobalParams().getParam (index).getValueAsInt(); }

    // What the page says of the latency the processor reports and the host's sample rate.
    juce::String latencyText()
    {
        // Rebuilt with the same format the page uses, e.g. 183 samples at 44100 Hz give "4.150 ms"
        // and "44100 Hz".
        const auto samples = processor->getLatencySamples();
        const auto rate = processor->getHostSampleRate();
        return juce::String ("Plugin Latency: ") + juce::String (samples) + " samples ("
               + juce::String (1000.0 / rate * samples, 3)
               + " ms)\n\nI/O Sample-Rate: " + juce::String (juce::roundToInt (rate)) + " Hz";
    }

    // The preference as the file on disk holds it, as any other plug-in would read it.
    int preferenceOnDisk (int index)
    {
        // A separate list loaded from the default file, so the value is what was written to disk
        // and not what this processor holds.
        GlobalParamList fresh;
        fresh.createPreferences();
        fresh.load (GlobalParamList::defaultFileName);
        return fresh.getParam (index).getValueAsInt();
    }

    std::unique_ptr<VennbrookTemplateAudioProcessor> processor;
    std::unique_ptr<VennbrookTemplateAudioProcessorEditor> editor;
};
}   // namespace

// At each scale the page and its parts scale together: at 1.25 the page is 460 x 360 times 1.25,
// i.e. 575 x 450.
TEST_F (SettingsPage, SizeTabsAndSectionsAtEachScale)
{
    auto* page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getWindowTitle(), "SETTINGS");

    // Tab rows are one pitch apart, 23 pixels at 1.0, so the fifth tab, Updates, sits at 15 + 4 *
    // 23 = 107.
    struct Case
    {
        float scale;
        juce::Rectangle<int> bounds, firstTab, updatesTab, contentArea, importButton;
    };
    // Outside AAX seven tabs show; "Updates" is the fifth of them.
    const Case cases[] = {
        { 1.0f, { 460, 360 }, { 15, 15, 100, 22 }, { 15, 107, 100, 22 }, { 120, 15, 325, 340 }, { 0, 284, 325, 22 } },
        { 1.25f, { 575, 450 }, { 19, 19, 125, 28 }, { 19, 135, 125, 28 }, { 150, 19, 406, 425 }, { 0, 357, 406, 28 } },
        { 1.5f, { 690, 540 }, { 23, 23, 150, 33 }, { 23, 163, 150, 33 }, { 180, 23, 487, 510 }, { 0, 427, 487, 33 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        // Changing the scale with the page open lays the open page out again, so the bounds below
        // belong to the new scale.
        editor->setUiScale (c.scale);
        EXPECT_EQ (page->getLocalBounds(), c.bounds);
        EXPECT_EQ (page->getTabButton (SettingsOverlay::slidersTab).getBounds(), c.firstTab);
        EXPECT_EQ (page->getTabButton (SettingsOverlay::updatesTab).getBounds(), c.updatesTab);
        // Outside AAX the AAX tab is kept but given empty bounds rather than a place in the
        // column.
        EXPECT_TRUE (page->getTabButton (SettingsOverlay::aaxConfigTab).getBounds().isEmpty());
        EXPECT_EQ (page->getContentArea().getBounds(), c.contentArea);
        EXPECT_EQ (page->getLocalDataSection().importButton.getBounds(), c.importButton);
        // The local-data section fills the content area at its own origin, as a child of it.
        EXPECT_EQ (page->getLocalDataSection().getBounds(), c.contentArea.withZeroOrigin());
    }
}

TEST_F (SettingsPage, AaxBuildShowsEightTabsAndNamesItsFormat)
{
    // The wrapper type applies to the next processor built, so it is set just before this one and
    // reset right after, keeping later processors from being AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    VennbrookTemplateAudioProcessor aaxProcessor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (aaxProcessor.wrapperType, juce::AudioProcessor::wrapperType_AAX);

    auto aaxEditor = openEditor (aaxProcessor);
    auto* page = clickSettings (*aaxEditor);
    ASSERT_NE (page, nullptr);

    for (int i = 0; i < SettingsOverlay::numTabs; ++i)
    {
        // In AAX all tabs show in one column at 1.0: index i sits at 15 + 23 * i, e.g. the last of
        // eight at 176.
        EXPECT_EQ (page->getTabButton (i).getBounds(), juce::Rectangle<int> (15, 15 + 23 * i, 100, 22)) << i;
        EXPECT_EQ (page->getTabButton (i).getButtonText(), SettingsOverlay::tabNames[i]);
    }

    page->selectTab (SettingsOverlay::aaxConfigTab);
    // The AAX tab can be chosen, and the about text names the AAX format.
    EXPECT_TRUE (page->getAaxConfigSection().isShowing());
    EXPECT_TRUE (page->getAboutSection().aboutText.getText().contains ("\nFormat:  AAX 64bit\n"));

    // Outside AAX the same tab cannot be chosen.
    auto plain = makePage (juce::AudioProcessor::wrapperType_VST3);
    // The AAX tab chosen above is the stored tab, but a VST3 page cannot show it and opens on the
    // sliders tab.
    EXPECT_EQ (plain->getSelectedTab(), SettingsOverlay::slidersTab);
    // A page built this way has no about text until setCurrentValues fills it in.
    EXPECT_TRUE (plain->getAboutSection().aboutText.getText().isEmpty());
    plain->setCurrentValues (1, 100, 0, false, 1.0f, 0, 48000.0, false);
    EXPECT_TRUE (plain->getAboutSection().aboutText.getText().contains ("\nFormat:  VST3 64bit\n"));
    aaxEditor.reset();
}

// The chosen tab is shared: another instance's page opens on it, and a tab picked there is the one
// this editor reopens on.
TEST_F (SettingsPage, ReopensOnTheLastTabAlsoInAnotherInstance)
{
    auto* page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);
    click (page->getTabButton (SettingsOverlay::helpTab));
    EXPECT_TRUE (page->getHelpSection().isShowing());
    // Closing the dialog first means the other instance opens its page after the help tab was
    // stored.
    editor->closeDialog();

    VennbrookTemplateAudioProcessor otherProcessor;
    auto otherEditor = openEditor (otherProcessor);
    auto* other = clickSettings (*otherEditor);
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getSelectedTab(), SettingsOverlay::helpTab);
    EXPECT_TRUE (other->getTabButton (SettingsOverlay::helpTab).getToggleState());
    EXPECT_FALSE (other->getTabButton (SettingsOverlay::slidersTab).getToggleState());
    // Only the selected tab's section is a child of the content area.
    EXPECT_EQ (other->getContentArea().getNumChildComponents(), 1);

    click (other->getTabButton (SettingsOverlay::updatesTab));
    otherEditor.reset();
    page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getSelectedTab(), SettingsOverlay::updatesTab);
}

// Values set in the processor and controller before the page opens must be the ones it shows.
TEST_F (SettingsPage, OpensWithTheEditorsValues)
{
    processor->getGlobalParams().getParam (GlobalParamList::sliderMode).setValue (1, true);
    processor->getGlobalParams().getParam (GlobalParamList::mouseSensitivity).setValue (140, true);
    // Stored mode 1 shows as mouse buttons off and invert on.
    processor->getParamController().setSetting ("sliderIncrement", "mode", "1");
    processor->getParamController().setSetting ("on_load", "AAX_useLegacyPluginID", "1");
    editor->setUiScale (1.25f);

    auto* page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);

    EXPECT_TRUE (page->isLinearDragMode());
    EXPECT_FALSE (page->getSlidersSection().velocityToggle.getToggleState());
    EXPECT_EQ (page->getMouseSensitivity(), 140);
    EXPECT_FALSE (page->getMouseButtonsToggle());
    EXPECT_TRUE (page->getSlidersSection().invertToggle.getToggleState());
    EXPECT_EQ (page->getSelectedScale(), 1.25f);
    EXPECT_TRUE (page->getAaxConfigSection().legacyIdToggle.getToggleState());
    EXPECT_EQ (page->getProcessingSection().latencyText.getText(), latencyText());
    EXPECT_TRUE (page->getAboutSection().aboutText.getText().startsWith (
        juce::String ("Version: ") + VennbrookAudioProcessor::productVersion + "\nBuild date: "));
}

// The latency text is rebuilt on the editor's timer, so a change the host makes from another
// thread shows after the next timerCallback.
TEST_F (SettingsPage, TheLatencyShownFollowsWhatTheHostChangesWhileThePageIsOpen)
{
    auto* page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);
    const auto& shown = page->getProcessingSection().latencyText;
    const auto opened = shown.getText();

    // Quality set from the host's own thread, then a prepare at another sample rate.
    std::thread automation ([&] { processor->getHostParameter (ProductParameters::quality)->setValue (0.5f); });
    automation.join();
    editor->timerCallback();
    EXPECT_NE (shown.getText(), opened);
    EXPECT_EQ (shown.getText(), latencyText());

    // Preparing at 96000 Hz changes the sample rate part of the text as well.
    std::thread prepare ([&] { processor->prepareToPlay (96000.0, 512); });
    prepare.join();
    editor->timerCallback();
    EXPECT_EQ (shown.getText(), latencyText());
}

// Cases run in order, each on the state the previous ones left; "Velocity" expects 0 on disk only
// because "Linear" just stored 1.
TEST_F (SettingsPage, ControlsReachTheEditorAndTheFiles)
{
    auto* page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);
    auto& sliders = page->getSlidersSection();

    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        { "150%", [&] { click (page->getGraphicsSection().scale150Toggle); },
          [&] { return editor->getUiScale() == 1.5f && setting ("ui_scale", "scale") == "1.50"; } },
        { "Linear", [&] { click (sliders.linearToggle); },
          [&] {
              // Both the processor's value and the file are checked, so a change kept only in
              // memory fails.
              return preference (GlobalParamList::sliderMode) == 1
                     && preferenceOnDisk (GlobalParamList::sliderMode) == 1;
          } },
        { "Velocity", [&] { click (sliders.velocityToggle); },
          [&] { return preferenceOnDisk (GlobalParamList::sliderMode) == 0; } },
        { "mouse buttons off", [&] { click (sliders.mouseButtonsToggle); },
          [&] { return sliders.invertToggle.getToggleState() && setting ("sliderIncrement", "mode") == "1"; } },
        { "invert off", [&] { click (sliders.invertToggle); },
          [&] { return sliders.mouseButtonsToggle.getToggleState() && setting ("sliderIncrement", "mode") == "0"; } },
        { "sensitivity",
          [&]
          {
              sliders.sensitivitySlider.setValue (37.0);
              pumpMessages (30);
          },
          [&] { return preferenceOnDisk (GlobalParamList::mouseSensitivity) == 37; } },
        { "automatic check on", [&] { click (page->getUpdatesSection().automaticCheckToggle); },
          [&]
          {
              // The automatic-check toggle stores two preferences, the check and its
              // notifications.
              return preferenceOnDisk (GlobalParamList::checkForUpdate) == 1
                     && preferenceOnDisk (GlobalParamList::showUpdateNotifications) == 1;
          } },
        { "highest quality on", [&] { click (page->getProcessingSection().highestQualityToggle); },
          [&] {
              // This setting is stored as the word "yes", not as 1.
              return processor->getAlwaysHighestQuality() && setting ("rendering", "always_highest_quality") == "yes";
          } },
        { "frame rate typed",
          [&]
          {
              // A value set directly on the slider, not by a drag, is written at once and reaches
              // the editor's frame rate.
              page->getGraphicsSection().frameRateSlider.setValue (50.0);
              pumpMessages (30);
          },
          [&] { return editor->getFrameRate() == 50 && setting ("refreshRate", "fps") == "50"; } },
    };

    // The order of cases matters, so a failure names its case but the loop carries on.
    for (const auto& c : cases)
    {
        c.act();
        EXPECT_TRUE (c.holds()) << c.what;
    }

    // A page that is no longer the open one changes nothing.
    auto stray = makePage (juce::AudioProcessor::wrapperType_VST3);
    // The stray page even has the editor as its listener, yet its 100% click leaves the scale at
    // 1.5.
    stray->addActionListener (editor.get());
    click (stray->getGraphicsSection().scale100Toggle);
    EXPECT_EQ (editor->getUiScale(), 1.5f);
}

// A double click on a scale chooses that scale: the first click lays the page out
// again at the new scale, and the second lands where another choice may lie now.
TEST_F (SettingsPage, ADoubleClickOnAScaleChoosesIt)
{
    // Real pointer input on the desktop, so the clicks go through the same path as a user's.
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 40, 40 }));
    // With frames stopped, the curtain only goes away when the timer's work is run by hand.
    while (editor->isCurtainShowing())
        editor->timerCallback();
    const float scales[] = { 1.0f, 1.25f, 1.5f };
    // Each pair is a starting scale and the index of the scale chosen, e.g. from 1.0 choose index
    // 2, 150%.
    const std::pair<float, int> cases[] = { { 1.0f, 1 }, { 1.0f, 2 }, { 1.25f, 2 }, { 1.25f, 0 }, { 1.5f, 0 } };

    for (const auto& [from, chosen] : cases)
    {
        SCOPED_TRACE (juce::String (from) + " to " + juce::String (scales[chosen]));
        editor->setUiScale (from);
        ASSERT_TRUE (input.click (editor->findChildWithID ("settings")->getScreenBounds().getCentre()));
        auto* page = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
        ASSERT_NE (page, nullptr);
        // The graphics tab is clicked on the page as it is laid out at the starting scale.
        ASSERT_TRUE (input.click (page->getTabButton (SettingsOverlay::graphicsTab).getScreenBounds().getCentre()));
        auto& graphics = page->getGraphicsSection();
        juce::Button* const toggles[] = { &graphics.scale100Toggle, &graphics.scale125Toggle,
                                          &graphics.scale150Toggle };
        ASSERT_TRUE (toggles[chosen]->isShowing());
        // Clear of the last click, which would make the next one its second.
        pumpMessages (500);

        // Both clicks reach the server together, as a user's double click does.
        const auto clicks = juce::Desktop::getInstance().getMouseButtonClickCounter();
        // The point is taken at the starting scale; after the first click relays the page, the
        // second click lands on the same screen point.
        const auto where = toggles[chosen]->getScreenBounds().getCentre();
        // Sent without waiting between them, both clicks reach the server together and count as a
        // double click.
        ASSERT_TRUE (input.clickUnseen (where) && input.clickUnseen (where));
        // Waits until both clicks have been counted and the mouse is no longer dragging, so the
        // second release has been handled.
        ASSERT_TRUE (pumpMessagesUntil (
            [clicks]
            {
                const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
                return juce::Desktop::getInstance().getMouseButtonClickCounter() >= clicks + 2 && ! mouse.isDragging();
            }));
        pumpMessages (30);
        EXPECT_EQ (editor->getUiScale(), scales[chosen]);
        EXPECT_EQ (setting ("ui_scale", "scale").getFloatValue(), scales[chosen]);
        // Exactly one toggle is on, the chosen one, even if the second click fell on another.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (toggles[i]->getToggleState(), i == chosen) << i;
        // Closing the dialog lets the next case open a fresh page at its own starting scale.
        editor->closeDialog();
    }
}

TEST_F (SettingsPage, FrameRateReadsLimitedAndIsWrittenWhenTheDragEnds)
{
    auto& controller = processor->getParamController();
    // Stored rates are limited when read: "250" reads as 100, a non-number as 1, and "40" as
    // itself.
    for (const auto& [stored, shown] : { std::pair { "250", 100 }, std::pair { "abc", 1 }, std::pair { "40", 40 } })
    {
        controller.setSetting ("refreshRate", "fps", stored);
        EXPECT_EQ (makePage (juce::AudioProcessor::wrapperType_VST3)->getFrameRate(), shown) << stored;
    }

    auto* page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);
    page->selectTab (SettingsOverlay::graphicsTab);
    auto& slider = page->getGraphicsSection().frameRateSlider;
    const auto settingsFile = controller.getSettingsFile();
    // The file as it stands with 40 stored, to tell later whether anything was written.
    const auto before = settingsFile.loadFileAsString();
    ASSERT_TRUE (before.contains ("40"));

    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    // Synthetic mouse events drag the slider up, raising the rate above 40.
    sendMouseDown (slider, centre);
    sendMouseDrag (slider, centre, centre.translated (0.0f, -8.0f));
    sendMouseDrag (slider, centre, centre.translated (0.0f, -20.0f));
    pumpMessages (30);
    const auto dragged = page->getFrameRate();
    EXPECT_GT (dragged, 40);
    EXPECT_EQ (editor->getFrameRate(), dragged) << "the editor follows while dragging";
    // During a drag the editor follows the slider but the file is left alone.
    EXPECT_EQ (settingsFile.loadFileAsString(), before) << "nothing written during the drag";

    // Another instance writes a setting meanwhile: the editor follows stored rates of
    // other instances, but not while its own page holds the slider.
    VennbrookTemplateAudioProcessor otherProcessor;
    // This write makes the editor's timer see a changed file; following it would set the rate back
    // to the stored 40, which must not happen while the drag holds the slider.
    otherProcessor.getParamController().setSetting ("last_update_check", "version", "9.9.9");
    editor->timerCallback();
    EXPECT_EQ (editor->getFrameRate(), dragged);

    // Only the release writes the dragged rate.
    sendMouseUp (slider, centre.translated (0.0f, -20.0f), centre);
    pumpMessages (30);
    EXPECT_EQ (setting ("refreshRate", "fps"), juce::String (dragged));
    EXPECT_NE (settingsFile.loadFileAsString(), before);

    // The host closes the editor in the middle of another drag: the release never comes,
    // and the rate the user left the slider at is written as the release would have.
    sendMouseDown (slider, centre);
    sendMouseDrag (slider, centre, centre.translated (0.0f, 20.0f));
    pumpMessages (30);
    const auto draggedAgain = page->getFrameRate();
    ASSERT_NE (draggedAgain, dragged);
    // Destroying the editor mid-drag must write the rate as a release would.
    editor.reset();
    EXPECT_EQ (setting ("refreshRate", "fps"), juce::String (draggedAgain));
}

TEST_F (SettingsPage, ADragOnAValueBarMovesItByTheSameAmountPerPixelAtEveryScale)
{
    // JUCE's 250 pixels span the range: 10 pixels up move the sensitivity 8 %.
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 40, 40 }));
    while (editor->isCurtainShowing())
        editor->timerCallback();
    ASSERT_TRUE (input.click (editor->findChildWithID ("settings")->getScreenBounds().getCentre()));
    auto* page = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (input.click (page->getTabButton (SettingsOverlay::slidersTab).getScreenBounds().getCentre()));
    auto& bar = page->getSlidersSection().sensitivitySlider;

    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        editor->setUiScale (scale);
        // A synchronous notification resets the bar to 100 before each drag.
        bar.setValue (100.0, juce::sendNotificationSync);
        // Clear of the last press, which would make this one its second click.
        pumpMessages (500);

        const auto start = bar.getScreenBounds().getCentre();
        // Press, move 10 pixels up, wait until the value changes and only then release, so the
        // move is seen as a drag.
        ASSERT_TRUE (input.moveTo (start));
        ASSERT_TRUE (input.press());
        input.moveTo (start.translated (0, -10));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return page->getMouseSensitivity() != 100; }));
        ASSERT_TRUE (input.release());

        // 100 plus 8 gives 108 at every scale.
        EXPECT_EQ (page->getMouseSensitivity(), 108);
    }

    editor->closeDialog();
    editor->setUiScale (1.0f);   // the scale is stored for the next editor
}

// The delete button asks a modal question first; closing the page must dismiss it without running
// the deletion.
TEST_F (SettingsPage, ClosingThePageTakesItsOpenQuestionWithIt)
{
    auto* page = clickSettings (*editor);
    ASSERT_NE (page, nullptr);
    const auto data = LocalDataManager::getDataFolder();
    ASSERT_TRUE (data.isDirectory());
    const auto modalBefore = juce::ModalComponentManager::getInstance()->getNumModalComponents();

    click (page->getLocalDataSection().deleteButton);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalBefore + 1)
        << "the question is up";

    editor->closeDialog();
    pumpMessages (100);
    // No modal component is left, and the data folder still exists, so the question was not
    // answered yes.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (data.isDirectory());
}

// Each instance writes only what its own page changed, so neither write drops the other's change.
TEST_F (SettingsPage, PreferencesChangedInTwoEditorsAreBothKept)
{
    // A second instance whose editor has not polled "global.conf" since the first
    // one wrote it (editors poll at most once a second).
    VennbrookTemplateAudioProcessor otherProcessor;
    auto otherEditor = openEditor (otherProcessor);
    auto* page = clickSettings (*editor);
    auto* otherPage = clickSettings (*otherEditor);
    ASSERT_NE (page, nullptr);
    ASSERT_NE (otherPage, nullptr);

    // The first page stores linear mode; the second page, whose preferences still hold the old
    // mode, then writes sensitivity and the update check.
    click (page->getSlidersSection().linearToggle);
    otherPage->getSlidersSection().sensitivitySlider.setValue (37.0);
    pumpMessages (30);
    click (otherPage->getUpdatesSection().automaticCheckToggle);

    const std::pair<int, int> expected[] = { { GlobalParamList::sliderMode, 1 },
                                             { GlobalParamList::mouseSensitivity, 37 },
                                             { GlobalParamList::checkForUpdate, 1 } };
    for (const auto& [index, value] : expected)
    {
        EXPECT_EQ (preferenceOnDisk (index), value) << index;
        // The other processor's memory holds the first page's change too, not only the file.
        EXPECT_EQ (otherProcessor.getGlobalParams().getParam (index).getValueAsInt(), value) << index;
    }
    otherEditor.reset();
}

// Each case clicks a toggle and destroys the editor before the message loop runs again; the
// setting must still reach the file.
TEST_F (SettingsPage, AChangeRightBeforeTheEditorClosesIsKept)
{
    // The host closes the editor before the message loop turns again after the click
    // (both events came in one batch).
    struct Case
    {
        const char* what;
        int tab;
        std::function<juce::Button&(SettingsOverlay&)> button;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        { "Linear", SettingsOverlay::slidersTab,
          [] (SettingsOverlay& p) -> juce::Button& { return p.getSlidersSection().linearToggle; },
          [&] { return preferenceOnDisk (GlobalParamList::sliderMode) == 1; } },
        { "150%", SettingsOverlay::graphicsTab,
          [] (SettingsOverlay& p) -> juce::Button& { return p.getGraphicsSection().scale150Toggle; },
          [&] { return setting ("ui_scale", "scale") == "1.50"; } },
        { "highest quality", SettingsOverlay::processingTab,
          [] (SettingsOverlay& p) -> juce::Button& { return p.getProcessingSection().highestQualityToggle; },
          [&] { return setting ("rendering", "always_highest_quality") == "yes"; } },
        { "invert", SettingsOverlay::slidersTab,
          [] (SettingsOverlay& p) -> juce::Button& { return p.getSlidersSection().invertToggle; },
          [&] { return setting ("sliderIncrement", "mode") == "1"; } },
    };

    for (const auto& c : cases)
    {
        auto* page = clickSettings (*editor);
        ASSERT_NE (page, nullptr);
        page->selectTab (c.tab);
        auto& button = c.button (*page);
        // A synthetic click on the button's centre; the toggle state changes at once, before any
        // message is pumped.
        sendClick (button, button.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (button.getToggleState()) << c.what;
        // The editor goes before any pumping, so whatever the click would write later must already
        // be done or done on destruction.
        editor.reset();
        pumpMessages (30);
        EXPECT_TRUE (c.holds()) << c.what;
        // A new editor for the next case, as the fixture's TearDown expects one.
        editor = openEditor (*processor);
    }
}
