/*
 * Holds one table that gives each listed JUCE colour id a value for each of four families, and
 * writes one family's column into a LookAndFeel. entries builds the table once as a function-local
 * static and hands out a reference to it, and Entry::argbFor picks a row's value for a family.
 * apply sets every listed id, then fills the file chooser's unlisted ids from colours it has just
 * set. apply can run again on the same LookAndFeel with another family, since it rewrites every id
 * it touches each time.
 */
#include "gui/looks/ColourTables.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ColourTables
{
// Maps a family to one of the row's four stored values; the table's columns follow these cases in
// order: main panel, overlay, context menu, top bar.
juce::uint32 Entry::argbFor (Family family) const noexcept
{
    // The switch has no default, so compilers that warn on unhandled enumerators flag a family
    // added to Family but not handled here.
    switch (family)
    {
        // Each case returns the field of the same name, so a new family needs a field in Entry, a
        // case here and a value in every row of the table.
        case Family::mainPanel:
            return mainPanel;
        case Family::overlay:
            return overlay;
        case Family::contextMenu:
            return contextMenu;
        case Family::topBar:
            return topBar;
    }

    // Reached only for a Family value outside the four enumerators, such as one cast from an
    // out-of-range integer; that value gets the main panel's colour, and the return keeps every
    // path of the function returning a value.
    return mainPanel;
}

// The table is built on the first call and shared by every later one, and C++ makes that first
// initialisation thread-safe. Each row is a colour id followed by its four family values, which
// argbFor reads. An initializer with more rows than numEntries does not compile, so adding a row
// means raising numEntries to match. A row that repeats one value in all four columns keeps its
// colour when the family changes.
const std::array<Entry, numEntries>& entries()
{
    // The MIDI keyboard's ids are written as numbers, as JUCE's own tables do: its
    // module is not part of this build. So are the lasso's, whose class is a template.
    // clang-format off
    static const std::array<Entry, numEntries> table { {
        //  colour id                                                            main panel  overlay     context     top bar
        { juce::TextButton::buttonColourId,                                      0xffffffff, 0xff111111, 0xffffffff, 0xff666666 },
        { juce::TextButton::buttonOnColourId,                                    0xffffffff, 0xff111111, 0xffffffff, 0xffffffff },
        { juce::TextButton::textColourOnId,                                      0xffffffff, 0xff111111, 0xffffffff, 0xffffffff },
        { juce::TextButton::textColourOffId,                                     0xffffffff, 0xff111111, 0xffffffff, 0xffffffff },
        { juce::ToggleButton::textColourId,                                      0xffffffff, 0xff000000, 0xffffffff, 0xffffffff },
        { juce::TextEditor::backgroundColourId,                                  0xffe0e0e0, 0xfff2f2f2, 0xffe0e0e0, 0xffffffff },
        { juce::TextEditor::textColourId,                                        0xff000000, 0xff222222, 0xff000000, 0xff000000 },
        { juce::TextEditor::highlightColourId,                                   0xffaaaaaa, 0x20000000, 0xffaaaaaa, 0xff000000 },
        { juce::TextEditor::highlightedTextColourId,                             0xff000000, 0xff000000, 0xff000000, 0xffffffff },
        { juce::TextEditor::outlineColourId,                                     0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId,                              0x00000000, 0x00000000, 0x00000000, 0xff666666 },
        { juce::TextEditor::shadowColourId,                                      0x38000000, 0x30000000, 0x38000000, 0x38000000 },
        { juce::CaretComponent::caretColourId,                                   0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::Label::backgroundColourId,                                       0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::Label::textColourId,                                             0xffffffff, 0xff000000, 0xffffffff, 0xffffffff },
        { juce::Label::outlineColourId,                                          0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::Label::textWhenEditingColourId,                                  0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::ScrollBar::backgroundColourId,                                   0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::ScrollBar::thumbColourId,                                        0xffffffff, 0xaa222222, 0xffffffff, 0xffffffff },
        { juce::TreeView::linesColourId,                                         0x4c000000, 0x4c000000, 0x4c000000, 0x4c000000 },
        { juce::TreeView::backgroundColourId,                                    0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::TreeView::dragAndDropIndicatorColourId,                          0x80ff0000, 0x80ff0000, 0x80ff0000, 0x80ff0000 },
        { juce::PopupMenu::backgroundColourId,                                   0xff151515, 0xff383838, 0xffffffff, 0xff323232 },
        { juce::PopupMenu::textColourId,                                         0xffffffff, 0xffffffff, 0xff000000, 0xffffffff },
        { juce::PopupMenu::headerTextColourId,                                   0x66ffffff, 0x66ffffff, 0xff000000, 0x66ffffff },
        { juce::PopupMenu::highlightedTextColourId,                              0xffffffff, 0xffffffff, 0xff000000, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId,                        0xff323232, 0x99222222, 0xffe0e0e0, 0x99222222 },
        { juce::ComboBox::buttonColourId,                                        0xffbbbbff, 0xffbbbbff, 0xffbbbbff, 0xffbbbbff },
        { juce::ComboBox::outlineColourId,                                       0xb2808080, 0x00000000, 0xb2808080, 0x99808080 },
        { juce::ComboBox::textColourId,                                          0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::ComboBox::backgroundColourId,                                    0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::ComboBox::arrowColourId,                                         0x99000000, 0x99000000, 0x99000000, 0x99000000 },
        { juce::TextPropertyComponent::backgroundColourId,                       0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::TextPropertyComponent::textColourId,                             0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::TextPropertyComponent::outlineColourId,                          0xb2808080, 0x00000000, 0xb2808080, 0x99808080 },
        { juce::ListBox::backgroundColourId,                                     0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::ListBox::outlineColourId,                                        0xb2808080, 0x00000000, 0xb2808080, 0x99808080 },
        { juce::ListBox::textColourId,                                           0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::Slider::backgroundColourId,                                      0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::Slider::thumbColourId,                                           0xffffffff, 0x00000000, 0xffffffff, 0xff666666 },
        { juce::Slider::trackColourId,                                           0x7fffffff, 0x00ffffff, 0x7fffffff, 0x7fffffff },
        { juce::Slider::rotarySliderFillColourId,                                0x7f0000ff, 0x7f0000ff, 0x7f0000ff, 0x7f0000ff },
        { juce::Slider::rotarySliderOutlineColourId,                             0x66000000, 0x00000000, 0x66000000, 0x66000000 },
        { juce::Slider::textBoxTextColourId,                                     0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::Slider::textBoxBackgroundColourId,                               0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::Slider::textBoxHighlightColourId,                                0xffaaaaaa, 0x00000000, 0xffaaaaaa, 0xff000000 },
        { juce::Slider::textBoxOutlineColourId,                                  0xb2808080, 0x00000000, 0xb2808080, 0x99808080 },
        { juce::ResizableWindow::backgroundColourId,                             0xff777777, 0xff777777, 0xff777777, 0xff777777 },
        { juce::AlertWindow::backgroundColourId,                                 0xffededed, 0xffededed, 0xffededed, 0xffededed },
        { juce::AlertWindow::textColourId,                                       0xff000000, 0xff111111, 0xff000000, 0xff000000 },
        { juce::AlertWindow::outlineColourId,                                    0xff666666, 0xffffffff, 0xff666666, 0xff666666 },
        { juce::ProgressBar::backgroundColourId,                                 0xffeeeeee, 0xffeeeeee, 0xffeeeeee, 0xffeeeeee },
        { juce::ProgressBar::foregroundColourId,                                 0xffaaaaee, 0xffaaaaee, 0xffaaaaee, 0xffaaaaee },
        { juce::TooltipWindow::backgroundColourId,                               0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::TooltipWindow::textColourId,                                     0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::TooltipWindow::outlineColourId,                                  0x4c000000, 0x4c000000, 0x4c000000, 0x4c000000 },
        { juce::TabbedComponent::backgroundColourId,                             0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::TabbedComponent::outlineColourId,                                0xff777777, 0xff777777, 0xff777777, 0xff777777 },
        { juce::TabbedButtonBar::tabOutlineColourId,                             0x80000000, 0x80000000, 0x80000000, 0x80000000 },
        { juce::TabbedButtonBar::frontOutlineColourId,                           0x90000000, 0x90000000, 0x90000000, 0x90000000 },
        { juce::Toolbar::backgroundColourId,                                     0xfff6f8f9, 0xfff6f8f9, 0xfff6f8f9, 0xfff6f8f9 },
        { juce::Toolbar::separatorColourId,                                      0x4c000000, 0x4c000000, 0x4c000000, 0x20000000 },
        { juce::Toolbar::buttonMouseOverBackgroundColourId,                      0x4c0000ff, 0x4c0000ff, 0x4c0000ff, 0x4c0000ff },
        { juce::Toolbar::buttonMouseDownBackgroundColourId,                      0x800000ff, 0x800000ff, 0x800000ff, 0x800000ff },
        { juce::Toolbar::labelTextColourId,                                      0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::Toolbar::editingModeOutlineColourId,                             0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000 },
        { juce::DrawableButton::textColourId,                                    0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::DrawableButton::textColourOnId,                                  0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::DrawableButton::backgroundColourId,                              0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::DrawableButton::backgroundOnColourId,                            0xaabbbbff, 0xaabbbbff, 0xaabbbbff, 0xaabbbbff },
        { juce::HyperlinkButton::textColourId,                                   0xcc1111ee, 0xcc1111ee, 0xcc1111ee, 0xcc1111ee },
        { juce::GroupComponent::outlineColourId,                                 0x66000000, 0x66000000, 0x66000000, 0x66000000 },
        { juce::GroupComponent::textColourId,                                    0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::BubbleComponent::backgroundColourId,                             0xeeeeeebb, 0xeeeeeebb, 0xeeeeeebb, 0xeeeeeebb },
        { juce::BubbleComponent::outlineColourId,                                0x77000000, 0x77000000, 0x77000000, 0x77000000 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId,            0xffaaaaaa, 0x20000000, 0xffaaaaaa, 0xff000000 },
        { juce::DirectoryContentsDisplayComponent::textColourId,                 0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { 0x1000440 /* LassoComponent::lassoFillColourId */,                     0x66dddddd, 0x66dddddd, 0x66dddddd, 0x66dddddd },
        { 0x1000441 /* LassoComponent::lassoOutlineColourId */,                  0x99111111, 0x99111111, 0x99111111, 0x99111111 },
        { 0x1005000 /* MidiKeyboardComponent::whiteNoteColourId */,              0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { 0x1005001 /* MidiKeyboardComponent::blackNoteColourId */,              0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { 0x1005002 /* MidiKeyboardComponent::keySeparatorLineColourId */,       0x66000000, 0x66000000, 0x66000000, 0x66000000 },
        { 0x1005003 /* MidiKeyboardComponent::mouseOverKeyOverlayColourId */,    0x80ffff00, 0x80ffff00, 0x80ffff00, 0x80ffff00 },
        { 0x1005004 /* MidiKeyboardComponent::keyDownOverlayColourId */,         0xffb6b600, 0xffb6b600, 0xffb6b600, 0xffb6b600 },
        { 0x1005005 /* MidiKeyboardComponent::textLabelColourId */,              0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { 0x1004000 /* MidiKeyboardComponent::upDownButtonBackgroundColourId */, 0xffd3d3d3, 0xffd3d3d3, 0xffd3d3d3, 0xffd3d3d3 },
        { 0x1004001 /* MidiKeyboardComponent::upDownButtonArrowColourId */,      0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::CodeEditorComponent::backgroundColourId,                         0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::CodeEditorComponent::highlightColourId,                          0xffaaaaaa, 0x20000000, 0xffaaaaaa, 0xff000000 },
        { juce::CodeEditorComponent::defaultTextColourId,                        0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::CodeEditorComponent::lineNumberBackgroundId,                     0x44999999, 0x44999999, 0x44999999, 0x44999999 },
        { juce::CodeEditorComponent::lineNumberTextId,                           0x44000000, 0x44000000, 0x44000000, 0x44000000 },
        { juce::ColourSelector::backgroundColourId,                              0xffe5e5e5, 0xffe5e5e5, 0xffe5e5e5, 0xffe5e5e5 },
        { juce::ColourSelector::labelTextColourId,                               0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::KeyMappingEditorComponent::backgroundColourId,                   0x00000000, 0x00000000, 0x00000000, 0x00000000 },
        { juce::KeyMappingEditorComponent::textColourId,                         0xff000000, 0xff000000, 0xff000000, 0xff000000 },
        { juce::FileSearchPathListComponent::backgroundColourId,                 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff },
        { juce::FileChooserDialogBox::titleTextColourId,                         0xff000000, 0xff000000, 0xff000000, 0xff000000 },
    } };
    // clang-format on

    return table;
}

namespace
{
    // JUCE's own file chooser window (used where the desktop has no chooser of its own)
    // asks for colours that no table lists. LookAndFeel_V4's dark scheme would give them
    // white text, which the family's light dialog and text fields make unreadable, so
    // they take the family's own dialog and text-field pairs, readable by design.
    void applyFileChooserColours (juce::LookAndFeel& look)
    {
        using Browser = juce::FileBrowserComponent;
        // The dialog's text colour is read once and used for both the path box's text and its
        // arrow. Because apply writes the table first, these findColour calls return the family's
        // own values, not whatever the LookAndFeel held before.
        const auto dialogText = look.findColour (juce::AlertWindow::textColourId);
        // The path box takes the dialog's background, so its text sits on the background that text
        // colour was chosen for.
        look.setColour (Browser::currentPathBoxBackgroundColourId,
                        look.findColour (juce::AlertWindow::backgroundColourId));
        look.setColour (Browser::currentPathBoxTextColourId, dialogText);
        look.setColour (Browser::currentPathBoxArrowColourId, dialogText);
        // The filename box takes the text-field pair, background and text together, for the same
        // reason.
        look.setColour (Browser::filenameBoxBackgroundColourId, look.findColour (juce::TextEditor::backgroundColourId));
        look.setColour (Browser::filenameBoxTextColourId, look.findColour (juce::TextEditor::textColourId));
        // Highlighted rows keep the list's ordinary text colour, which the table sets per family;
        // the highlight behind them comes from the table's highlightColourId row.
        look.setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId,
                        look.findColour (juce::DirectoryContentsDisplayComponent::textColourId));
    }
}   // namespace

// Only the given LookAndFeel changes; ids that neither the table nor the file chooser set keep
// whatever that LookAndFeel already held.
void apply (juce::LookAndFeel& look, Family family)
{
    // juce::Colour reads each stored 32-bit value as ARGB, with alpha in the top byte; for the
    // overlay family, each id here gets the second of its row's four values.
    for (const auto& entry : entries())
        look.setColour (entry.colourId, juce::Colour (entry.argbFor (family)));

    // The file chooser's colours come last because they are read back from the colours just set.
    // Run before the loop, they would copy whatever the LookAndFeel held before, for example
    // another family's values.
    applyFileChooserColours (look);
}
}   // namespace ColourTables
