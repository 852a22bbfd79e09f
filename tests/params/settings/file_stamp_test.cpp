/*
 * Checks that a file stamp calls an absent path or a folder missing, equals itself on an unchanged
 * file and changes on a quick rewrite, and that a poll throttle lets the first call through and
 * then one per interval.
 */
#include "params/settings/FileStamp.h"
#include "params/settings/MakerData.h"

#include "tests/support/FreshHomeTest.h"

using FileStampTest = FreshHomeTest;

TEST_F (FileStampTest, TellsApartQuickRewrites)
{
    const auto file = home.getChildFile ("a.conf");
    EXPECT_TRUE (FileStamp::of (file).isMissing());
    EXPECT_TRUE (FileStamp::of (home).isMissing()) << "a folder is not a file";

    juce::XmlElement tree ("Vennbrook");
    ASSERT_TRUE (writeXmlFile (tree, file));
    const auto first = FileStamp::of (file);
    EXPECT_FALSE (first.isMissing());
    EXPECT_EQ (first, FileStamp::of (file));
    EXPECT_NEAR ((double) first.millis(), (double) juce::Time::currentTimeMillis(), 60000.0);

    tree.setAttribute ("x", "1");   // the same second, most likely the same clock tick
    ASSERT_TRUE (writeXmlFile (tree, file));
    EXPECT_NE (FileStamp::of (file), first);
}

TEST (PollThrottle, FirstCallPassesThenOncePerInterval)
{
    int64_t now = 5;
    PollThrottle throttle ([&] { return now; }, 1000);
    EXPECT_TRUE (throttle.tryPoll());
    // At 1004, 999 ms after the first poll at 5, it is refused; at 1005 the full 1000 ms has
    // passed, so it passes.
    now += 999;
    EXPECT_FALSE (throttle.tryPoll());
    now += 1;
    EXPECT_TRUE (throttle.tryPoll());
    EXPECT_FALSE (throttle.tryPoll());

    PollThrottle realClock;
    EXPECT_TRUE (realClock.tryPoll());
    EXPECT_FALSE (realClock.tryPoll());
}
