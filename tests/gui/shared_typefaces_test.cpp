/*
 * Checks the embedded resource lookup and the shared typeface holder: a known resource name yields
 * data, while unknown, empty or null names yield null, and the holder is a single instance whose
 * fonts take the asked height and keep their typeface after the holder is released.
 */
#include "gui/SharedTypefaces.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

TEST (EmbeddedResources, LookupByNameHashesSignedBytes)
{
    int size = -1;
    EXPECT_NE (BinaryData::getNamedResource ("presets_xml", size), nullptr);
    EXPECT_GT (size, 10000);

    EXPECT_EQ (BinaryData::getNamedResource ("help_json", size), nullptr);
    // After a miss the size is expected back at 0, not left at the previous hit's size.
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryData::getNamedResource ("", size), nullptr);
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
}

TEST (SharedTypefaces, EmbeddedOpenSansAtTheAskedHeightAndReleasedByTheLastOwner)
{
    juce::ScopedJuceInitialiser_GUI gui;

    auto* holder = SharedTypefaces::getInstance();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (SharedTypefaces::getInstance(), holder);
    EXPECT_EQ (holder->regular->getName(), "Open Sans");

    const auto semiBold = getSemiBoldFont (22.5f);
    EXPECT_FLOAT_EQ (semiBold.getHeight(), 22.5f);
    EXPECT_EQ (semiBold.getTypefacePtr(), holder->semiBold);
    // A zero height is expected to come back as 0.1 rather than zero.
    EXPECT_FLOAT_EQ (getRegularFont (0.0f).getHeight(), 0.1f);

    // A font in use keeps its typeface alive past the release.
    const auto regular = getRegularFont (14.0f);
    SharedTypefaces::release();
    EXPECT_FALSE (SharedTypefaces::exists());
    EXPECT_EQ (regular.getTypefacePtr()->getName(), "Open Sans");

    // Asking again after a release builds a fresh holder, and the second release leaves none
    // behind for later tests.
    EXPECT_NE (SharedTypefaces::getInstance(), nullptr);
    SharedTypefaces::release();
}
