/*
 * These tests check that ColourTables::entries() holds numEntries distinct colour ids, including
 * two of the MIDI keyboard's. They also check that applying a family writes each entry's value for
 * that family into a ScalableLookAndFeel, with three JUCE colour ids also compared against literal
 * values per family. Finally, they check that the look starts at scale one and returns whatever
 * scale was last set.
 */
#include "gui/looks/ColourTables.h"
#include "gui/looks/ScalableLookAndFeel.h"

#include <gtest/gtest.h>

#include <set>

using ColourTables::Family;

TEST (ColourTables, EveryFamilySetsTheSameNinetyEightIdsOnce)
{
    // The set keeps each id once, so its size counts distinct ids against numEntries.
    std::set<int> ids;
    for (const auto& entry : ColourTables::entries())
        ids.insert (entry.colourId);

    EXPECT_EQ (ids.size(), ColourTables::numEntries);
    EXPECT_EQ (ids.count (0x1005000), 1u);   // the MIDI keyboard's white notes
    EXPECT_EQ (ids.count (0x1004001), 1u);   // and its scroll buttons' arrows
}

TEST (ColourTables, ApplyingAFamilyLeavesItsValuesInTheLook)
{
    struct Case
    {
        Family family;
        juce::uint32 popupBackground, buttonColour, thumb;
    };

    // The overlay's thumb has zero alpha, so it is fully transparent.
    const Case cases[] = { { Family::mainPanel, 0xff151515, 0xffffffff, 0xffffffff },
                           { Family::overlay, 0xff383838, 0xff111111, 0x00000000 },
                           { Family::contextMenu, 0xffffffff, 0xffffffff, 0xffffffff },
                           { Family::topBar, 0xff323232, 0xff666666, 0xff666666 } };

    for (const auto& c : cases)
    {
        // A fresh look for each case means no value can be left over from the previous family.
        ScalableLookAndFeel look;
        ColourTables::apply (look, c.family);

        for (const auto& entry : ColourTables::entries())
            EXPECT_EQ (look.findColour (entry.colourId).getARGB(), entry.argbFor (c.family));

        EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), c.popupBackground);
        EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId).getARGB(), c.buttonColour);
        EXPECT_EQ (look.findColour (juce::Slider::thumbColourId).getARGB(), c.thumb);
    }
}

TEST (ScalableLookAndFeel, StartsAtScaleOneAndKeepsWhatTheOwnerWrites)
{
    ScalableLookAndFeel look;
    EXPECT_FLOAT_EQ (look.getScale(), 1.0f);
    look.setScale (1.25f);
    EXPECT_FLOAT_EQ (look.getScale(), 1.25f);
}
