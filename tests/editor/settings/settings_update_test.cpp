// The page's update check against a responder on 127.0.0.1: what the status field
// says after each kind of reply, and which buttons it leaves enabled.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/settings/SettingsOverlay.h"
#include "params/control/ParamController.h"
#include "processor/VennbrookTemplateAudioProcessor.h"
#include "tests/editor/update/local_http_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

using namespace GuiTestSupport;

// Each case sets up its own processor, responder and editor, and clicks the page's check button
// once.
TEST_F (FreshHomeTest, CheckButtonShowsTheOutcomeOfTheCheck)
{
    struct Case
    {
        int status;
        const char* body;
        const char* shows;
        bool downloadEnabled;
    };
    // A 200 reply of "Unknown product" leaves the never-searched text, while an empty 200 body is
    // shown as an error with status 200 and enables download.
    const Case cases[] = {
        { 200, "1.4", "A product update is available!\nPlease download version 1.4", true },
        { 200, "1.3.7", "Product is up to date.\nSearched for updates just a moment ago.", false },
        { 200, "Unknown product", "Haven't searched for updates yet", false },
        { 200, "", "Can't check update, http error status: 200\n", true },
        { 503, "1.9", "Can't check update, http error status: 503\n", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        VennbrookTemplateAudioProcessor processor;
        // Clearing the stored check time makes every page open on the never-searched text.
        processor.getParamController().setSetting ("last_update_check", "time", {});
        LocalHttpResponder responder ({ { "/api/version.php?p=VBK%20KEL%20LustreEQ",
                                          HttpReply { c.status, c.body, {}, false, false, false, true } } });

        VennbrookTemplateAudioProcessorEditor editor (processor);
        editor.stopFrames();
        // The editor's update requests go to the local responder's port.
        editor.setUpdateServer ("http://127.0.0.1:" + juce::String (responder.getPort()));
        dynamic_cast<juce::Button*> (editor.findChildWithID ("settings"))->triggerClick();
        ASSERT_TRUE (
            pumpMessagesUntil ([&] { return dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay()) != nullptr; }));
        auto& updates = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay())->getUpdatesSection();
        EXPECT_EQ (updates.statusText.getText(), "Haven't searched for updates yet");

        updates.checkButton.triggerClick();
        // The status must first show "Searching..." while the reply is held back.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return updates.statusText.getText() == "Searching..."; }));
        // The reply waits until the page has been seen searching.
        responder.release();
        // Up to 5000 for the reply to arrive and the status to change.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return updates.statusText.getText() != "Searching..."; }, 5000));
        EXPECT_EQ (updates.statusText.getText(), c.shows);
        // The check button is enabled again after every outcome.
        EXPECT_TRUE (updates.checkButton.isEnabled());
        EXPECT_EQ (updates.downloadButton.isEnabled(), c.downloadEnabled);
        // Exactly one request per click, so the page does not retry or check twice.
        EXPECT_EQ (responder.getRequestCount(), 1);
    }
}
