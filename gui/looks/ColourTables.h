#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The colour tables of the toolkit's four look families. Each family sets the
    same 98 JUCE colour ids in the same order, so one row per id holds all four
    values and their differences can be read across a line. Ids a table does not
    list keep what LookAndFeel_V4's constructor gives them. */
namespace ColourTables
{
enum class Family
{
    mainPanel,
    overlay,
    contextMenu,
    topBar
};

struct Entry
{
    int colourId;
    juce::uint32 mainPanel, overlay, contextMenu, topBar;

    juce::uint32 argbFor (Family family) const noexcept;
};

constexpr size_t numEntries = 98;

const std::array<Entry, numEntries>& entries();

/** Sets every colour of the family's table on the look, in table order, then gives
    JUCE's file chooser window (its path and file-name fields and its selected rows)
    text that stands out from the family's dialog and text-field backgrounds. */
void apply (juce::LookAndFeel& look, Family family);
}   // namespace ColourTables
