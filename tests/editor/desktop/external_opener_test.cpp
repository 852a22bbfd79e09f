/*
 * Tests openExternalUrl and openExternalFolder against an OpenerStub inside a fresh home
 * directory. Accepted https and mailto URLs and existing folders must reach the opener each as one
 * unsplit argument; other schemes, malformed URLs and anything but an existing folder must be
 * refused without a call. The opener process must also be reaped, and a missing opener must make
 * opening fail.
 */
#include "editor/desktop/ExternalOpener.h"
#include "tests/editor/support/opener_stub_support.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

namespace
{
class ExternalOpenerTest : public FreshHomeTest
{
protected:
    // The stub is created after the fresh home is set up and destroyed before it is torn down.
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        stub = std::make_unique<OpenerStub>();
    }

    void TearDown() override
    {
        stub.reset();
        FreshHomeTest::TearDown();
    }

    // Opens a marker page and waits until the stub has logged the expected number
    // of calls (openers run side by side, so in any order) and a little longer;
    // returns the logged arguments, sorted, one per line.
    juce::String argumentsLogged (size_t expectedCalls)
    {
        // The marker's own call is part of expectedCalls: three opens plus the marker make 4 in
        // the first test.
        EXPECT_TRUE (openExternalUrl (juce::URL ("https://127.0.0.1/marker")));
        EXPECT_TRUE (stub->waitForCalls (expectedCalls));
        GuiTestSupport::pumpMessages (200);

        juce::StringArray arguments;

        for (const auto& call : stub->calls())
        {
            EXPECT_EQ (call.argumentCount, "1") << "one argument, no word splitting: " << call.arguments;
            arguments.add (call.arguments);
        }

        // Sorting removes the order in which parallel openers happened to log.
        arguments.sort (false);
        return arguments.joinIntoString ("\n");
    }

    std::unique_ptr<OpenerStub> stub;
};

TEST_F (ExternalOpenerTest, OpensHttpsMailAndFoldersVerbatim)
{
    // The folder name carries shell syntax; if a shell ever ran it, home would gain a file x,
    // which the last check rules out.
    const auto folder = home.getChildFile ("data folder; $(touch x) \"'");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_TRUE (openExternalUrl (juce::URL ("https://example.com/get?v=1&w=2")));
    EXPECT_TRUE (openExternalUrl (juce::URL ("mailto:").withParameter ("subject", "A B")));
    EXPECT_TRUE (openExternalFolder (folder));

    EXPECT_EQ (argumentsLogged (4),
               folder.getFullPathName()
                   + "\nhttps://127.0.0.1/marker\nhttps://example.com/get?v=1&w=2\nmailto:?subject=A%20B");
    EXPECT_FALSE (home.getChildFile ("x").exists());
}

TEST_F (ExternalOpenerTest, RefusesEverythingElse)
{
    const auto plainFile = home.getChildFile ("note.txt");
    plainFile.replaceWithText ("x");

    // Plain http, file, javascript and ftp schemes, https with no host and a leading dash must all
    // be refused.
    for (const auto* url : { "http://example.com/", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/",
                             "https://", "-https://example.com" })
        EXPECT_FALSE (openExternalUrl (juce::URL (url))) << url;

    EXPECT_FALSE (openExternalFolder (home.getChildFile ("missing")));
    EXPECT_FALSE (openExternalFolder (plainFile));
    EXPECT_FALSE (openExternalFolder ({}));

    // Only the marker logged, so none of the refused opens reached the opener.
    EXPECT_EQ (argumentsLogged (1), "https://127.0.0.1/marker");
}

TEST_F (ExternalOpenerTest, ReapsTheOpenerAndIgnoresAMissingOne)
{
    EXPECT_TRUE (openExternalUrl (juce::URL ("https://example.com/")));
    ASSERT_TRUE (stub->waitForCalls (1));

    // A zombie keeps its /proc entry until it is reaped.
    const juce::File procEntry ("/proc/" + stub->calls()[0].pid);
    EXPECT_TRUE (GuiTestSupport::pumpMessagesUntil ([&] { return ! procEntry.exists(); }));

    // With PATH pointing nowhere the opener cannot be found, and opening must report false.
    setenv ("PATH", "/nonexistent", 1);
    EXPECT_FALSE (openExternalUrl (juce::URL ("https://example.com/")));
}
}   // namespace
