// What the settings page hands to the desktop: every link button's address exactly as
// the stand-in opener receives it, and the local-data folder.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/settings/LocalDataManager.h"
#include "editor/settings/SettingsOverlay.h"
#include "processor/VennbrookTemplateAudioProcessor.h"
#include "tests/editor/support/opener_stub_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/XTestInput.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

TEST_F (FreshHomeTest, SettingsLinksOpenExactlyTheirAddresses)
{
    OpenerStub opener;
    VennbrookTemplateAudioProcessor processor;
    VennbrookTemplateAudioProcessorEditor editor (processor);
    editor.stopFrames();
    SettingsOverlay page ("SETTINGS", processor.wrapperType, processor.getParamController(), editor);

    const std::pair<juce::Button*, juce::String> links[] = {
        { &page.getHelpSection().manualButton, "https://docs.vennbrook.com/lustreeq-manual/" },
        { &page.getHelpSection().bugReportButton, "https://www.vennbrook.com/fill-a-bug-report/" },
        { &page.getHelpSection().supportButton,
          "mailto:support@vennbrook.com?subject=Technical%20support%20for%20VBK%20KEL%20LustreEQ" },
        { &page.getHelpSection().videoButton, "https://www.youtube.com/@vennbrookworks" },
        { &page.getUpdatesSection().downloadButton, "https://www.vennbrook.com/vbk-kel-lustreeq/" },
        { &page.getAboutSection().websiteButton, "https://www.vennbrook.com/vbk-kel-lustreeq/" },
        { &page.getAboutSection().facebookButton, "https://www.facebook.com/vennbrookworks" },
        { &page.getAboutSection().twitterButton, "https://twitter.com/vennbrookworks" },
        { &page.getLocalDataSection().openFolderButton, LocalDataManager::getDataFolder().getFullPathName() },
    };

    size_t expectedCalls = 0;
    for (const auto& [button, address] : links)
    {
        // One at a time, so the log's order is the clicks' order.
        button->setEnabled (true);
        button->triggerClick();
        ASSERT_TRUE (opener.waitForCalls (++expectedCalls)) << address;
        const auto call = opener.calls().back();
        EXPECT_EQ (call.arguments, address);
        EXPECT_EQ (call.argumentCount, "1");
    }
}

// A double click on a link opens its page once, and one on the local-data folder's
// button the folder once: JUCE clicks the button on each release. A click that follows
// from the keyboard opens it again.
TEST_F (FreshHomeTest, ADoubleClickOnALinkOpensItOnce)
{
    OpenerStub opener;
    VennbrookTemplateAudioProcessor processor;
    VennbrookTemplateAudioProcessorEditor editor (processor);
    editor.stopFrames();
    SettingsOverlay page ("SETTINGS", processor.wrapperType, processor.getParamController(), editor);
    GuiTestSupport::XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (page, { 50, 50 }));
    page.selectTab (SettingsOverlay::helpTab);
    auto& help = page.getHelpSection();
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([&help] { return help.manualButton.isShowing(); }));

    ASSERT_TRUE (input.doubleClick (help.manualButton.getScreenBounds().getCentre()));
    help.manualButton.triggerClick();
    ASSERT_TRUE (opener.waitForCalls (2));
    // The next link's page comes right after them.
    help.videoButton.triggerClick();
    ASSERT_TRUE (opener.waitForCalls (3));

    // The local-data folder opens once too.
    page.selectTab (SettingsOverlay::localDataTab);
    auto& openFolder = page.getLocalDataSection().openFolderButton;
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([&openFolder] { return openFolder.isShowing(); }));
    ASSERT_TRUE (input.doubleClick (openFolder.getScreenBounds().getCentre()));
    // Each opener logs itself as it runs: the next one starts once the folder's has.
    ASSERT_TRUE (opener.waitForCalls (4));
    help.videoButton.triggerClick();
    ASSERT_TRUE (opener.waitForCalls (5));

    juce::StringArray opened;
    for (const auto& call : opener.calls())
        opened.add (call.arguments);
    EXPECT_EQ (opened.joinIntoString (" "), "https://docs.vennbrook.com/lustreeq-manual/ "
                                            "https://docs.vennbrook.com/lustreeq-manual/ "
                                            "https://www.youtube.com/@vennbrookworks "
                                                + LocalDataManager::getDataFolder().getFullPathName()
                                                + " https://www.youtube.com/@vennbrookworks");
}
