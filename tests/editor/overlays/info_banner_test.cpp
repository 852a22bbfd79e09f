/*
 * Checks the info banner's body colour, its timed close, where clicks act or close, and its close
 * button's wait for animations. Each banner comes from one helper that fixes its scale and size
 * and hooks it to one shared log. Close requests and action strings therefore land in a single
 * ordered list, and the tests compare that list whole.
 */
#include "editor/overlays/InfoBanner.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Both listener channels feed one list: a change broadcast is logged as the word close, an action
// as its own string, so their order is kept.
struct MessageLog : juce::ChangeListener, juce::ActionListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { messages.add ("close"); }
    void actionListenerCallback (const juce::String& action) override { messages.add (action); }
    juce::StringArray messages;
};

class InfoBannerTest : public ::testing::Test
{
protected:
    // Scale 1 and a 400 by 28 box make the pixel positions below hold, along with a close zone 34
    // pixels from the right edge.
    std::unique_ptr<InfoBanner> makeBanner (juce::Colour colour, const juce::String& action, int durationMs)
    {
        auto banner = std::make_unique<InfoBanner> (colour, "Latency changed", action, durationMs);
        banner->setScale (1.0f);
        banner->setBounds (0, 0, 400, 28);
        banner->addChangeListener (&log);
        banner->addActionListener (&log);
        return banner;
    }

    static void clickAt (juce::Component& c, float x) { GuiTestSupport::sendClick (c, { x, 10.0f }); }

    MessageLog log;
};

TEST_F (InfoBannerTest, BodyIsTheColourTwoThirdsToWhite)
{
    struct Case
    {
        juce::uint32 colour, painted;
    };

    // Each case moves every channel two thirds of the way to 255: red's 0 becomes 255 times two
    // thirds, 170 or 0xaa, so 0xffff0000 paints as 0xffffaaaa.
    for (const auto c :
         { Case { 0xff9acd32u, 0xffddeebau }, Case { 0xffcdff80u, 0xffeeffd4u }, Case { 0xffff0000u, 0xffffaaaau } })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.colour).toStdString());
        auto banner = makeBanner (juce::Colour (c.colour), {}, 0);
        const auto image = GuiTestSupport::paintComponent (*banner);

        // Away from the text at the left and the close button at the right.
        EXPECT_EQ (GuiTestSupport::pixelAt (image, 300, 1).getARGB(), c.painted);
        EXPECT_EQ (GuiTestSupport::pixelAt (image, 2, 26).getARGB(), c.painted);
    }
}

TEST_F (InfoBannerTest, ClosesAfterItsDurationButNeverWithZero)
{
    auto lasting = makeBanner (juce::Colours::red, {}, 0);
    auto brief = makeBanner (juce::Colours::green, {}, 50);

    // Duration 0 means the banner stays, so only the 50 ms banner may close; the further half
    // second would show any second close.
    ASSERT_TRUE (GuiTestSupport::pumpMessagesUntil ([&] { return log.messages.size() > 0; }, 2000));
    GuiTestSupport::pumpMessages (500);
    EXPECT_EQ (log.messages, juce::StringArray { "close" });   // the brief one, once
}

TEST_F (InfoBannerTest, ClicksLeftOfTheCloseZoneActOrClose)
{
    auto withAction = makeBanner (juce::Colours::red, "updateNotificationBanner_download", 0);
    // x 366 is the close zone's left edge and does nothing, while x 365 and x 5 each send the
    // action.
    clickAt (*withAction, 400.0f - 34.0f);   // the close button's zone: ignored
    clickAt (*withAction, 400.0f - 35.0f);
    clickAt (*withAction, 5.0f);
    GuiTestSupport::pumpMessages (100);
    EXPECT_EQ (log.messages,
               (juce::StringArray { "updateNotificationBanner_download", "updateNotificationBanner_download" }));

    log.messages.clear();
    auto plain = makeBanner (juce::Colours::red, {}, 0);
    // Without an action, a click in the close zone still does nothing, but a body click closes the
    // banner.
    clickAt (*plain, 399.0f);
    clickAt (*plain, 20.0f);
    GuiTestSupport::pumpMessages (100);
    EXPECT_EQ (log.messages, juce::StringArray { "close" });
}

TEST_F (InfoBannerTest, CloseButtonClosesUnlessAnAnimationRuns)
{
    auto banner = makeBanner (juce::Colours::red, "updateNotificationBanner_download", 0);
    juce::Button* close = nullptr;

    for (auto* child : banner->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            close = b;

    ASSERT_NE (close, nullptr);
    EXPECT_TRUE (close->getBounds().getX() >= 400 - 34);

    juce::Component moving;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // A dummy component moving on the desktop animator for five seconds keeps the close button
    // from acting; cancelling it lets the same click close.
    animator.animateComponent (&moving, { 10, 10, 10, 10 }, 1.0f, 5000, false, 1.0, 1.0);
    close->triggerClick();
    GuiTestSupport::pumpMessages (100);
    EXPECT_TRUE (log.messages.isEmpty());

    animator.cancelAllAnimations (false);
    close->triggerClick();
    GuiTestSupport::pumpMessages (100);
    EXPECT_EQ (log.messages, juce::StringArray { "close" });
}
}   // namespace
