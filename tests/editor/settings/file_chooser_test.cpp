// The settings page's export and import through JUCE's own file chooser window, as the
// user gets it on a desktop without zenity or kdialog: where it opens, the name it
// proposes, what its texts look like, and the keys and clicks that answer it.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/settings/SettingsOverlay.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/editor/settings/local_data_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/XTestInput.h"
#include "tests/support/FreshHomeTest.h"

#include <gtest/gtest.h>

using namespace GuiTestSupport;

namespace
{
// Searches depth-first, testing each child before that child's own descendants, and returns the
// first match in child order. An empty matcher accepts any component of the type, and nullptr
// means nothing in the subtree matched.
template <typename Type>
Type* findDescendant (juce::Component& parent, const std::function<bool (Type&)>& matches = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && (! matches || matches (*typed)))
            return typed;
        if (auto* found = findDescendant<Type> (*child, matches))
            return found;
    }
    return nullptr;
}

template <typename Type>
Type* findDesktopWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    // Walks the desktop's components from the last index down and returns the first one of the
    // type that is showing. Windows that exist but are hidden are skipped, so a closed chooser no
    // longer counts.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<Type*> (desktop.getComponent (i)); window != nullptr && window->isShowing())
            return window;
    return nullptr;
}

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast (juce::Colour a, juce::Colour b)
{
    auto luminance = [] (juce::Colour c)
    {
        auto channel = [] (juce::uint8 v)
        {
            // The channel is linearised: values up to 0.03928 are divided by 12.92, and the rest
            // go through the 2.4 power curve.
            const auto s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // Adding 0.05 to both luminances keeps black from dividing by zero. White over black gives (1
    // + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

// How well the text in an area of the picture stands out: the contrast between the
// area's most common colour (its background) and the pixel that differs most from it.
double textContrast (const juce::Image& picture, juce::Rectangle<int> area)
{
    // Counts every pixel's exact ARGB value across the area, so the most frequent value can stand
    // for the background.
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[pixelAt (picture, x, y).getARGB()];
    // An empty area returns 0, which fails any minimum the tests ask for.
    if (counts.empty())
        return 0.0;

    // When counts tie, max_element keeps the first largest entry, which is the lowest ARGB value
    // in the map's order.
    const auto background = juce::Colour (
        std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
    // Starting at 1.0 makes an area of a single colour report no contrast rather than zero.
    double best = 1.0;
    for (const auto& [argb, count] : counts)
        best = juce::jmax (best, contrast (background, juce::Colour (argb)));
    return best;
}

class FileChooserWindow : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        // Keeps the desktop scale at 1 so that screen bounds used for clicks and component areas
        // are not scaled.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        processor = std::make_unique<VennbrookTemplateAudioProcessor>();
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        editor->stopFrames();
        // The data folder gets a known tree; "mine" in notes.txt is what the import test expects
        // to be restored.
        writeTree (LocalDataManager::getDataFolder(), { { "global.conf", "<Vennbrook/>" }, { "notes.txt", "mine" } });
        // An ASSERT failing inside SetUp ends SetUp there, and the test body does not run against
        // a half-built editor.
        ASSERT_TRUE (input.isAvailable());
        ASSERT_TRUE (input.showOnDesktop (*editor, { 60, 60 }));

        // The real page in the editor's dialog, with JUCE's own chooser window whether
        // or not this desktop has zenity or kdialog.
        page = new SettingsOverlay ("SETTINGS", juce::AudioProcessor::wrapperType_VST3, processor->getParamController(),
                                    *editor, makeSystemFilePicker (FileDialogKind::juceWindow));
        editor->openDialog (page);
        page->selectTab (SettingsOverlay::localDataTab);
        // Waits until the local data tab's export button is on screen. The extra pumping then lets
        // pending messages run before the test starts clicking.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return page->getLocalDataSection().exportButton.isShowing(); }));
        pumpMessages (100);
    }

    void TearDown() override
    {
        // Ends the modal state of any alert or chooser the test left open, so that neither is
        // still waiting when the editor goes away.
        if (auto* alert = findDesktopWindow<juce::AlertWindow>())
            alert->exitModalState (0);
        if (auto* chooser = findDesktopWindow<juce::FileChooserDialogBox>())
            chooser->exitModalState (0);
        pumpMessages (50);
        // The editor goes before the processor because it was constructed with a reference to it.
        editor.reset();
        processor.reset();
        pumpMessages (50);
        FreshHomeTest::TearDown();
    }

    // Clicks the button and waits for the chooser window it opens.
    juce::FileChooserDialogBox* openChooser (juce::Button& button)
    {
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void. On failure this returns nullptr, and each caller asserts on that.
        EXPECT_TRUE (input.click (button.getScreenBounds().getCentre()));
        juce::FileChooserDialogBox* chooser = nullptr;
        EXPECT_TRUE (
            pumpMessagesUntil ([&] { return (chooser = findDesktopWindow<juce::FileChooserDialogBox>()) != nullptr; }));
        pumpMessages (200);
        return chooser;
    }

    static juce::TextEditor* fileNameBox (juce::FileBrowserComponent& browser)
    {
        // Looks only at the browser's direct children and takes the first TextEditor there, which
        // the tests treat as the file name field.
        for (auto* child : browser.getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                return box;
        return nullptr;
    }

    static juce::File snapshot (const juce::String& name)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                .getParentDirectory()
                                .getChildFile ("snapshots/file_chooser");
        // createDirectory also succeeds when the folder already exists, so repeated runs write
        // their images into the same place.
        folder.createDirectory();
        return folder.getChildFile (name + ".png");
    }

    XTestInput input;
    std::unique_ptr<VennbrookTemplateAudioProcessor> processor;
    std::unique_ptr<VennbrookTemplateAudioProcessorEditor> editor;
    SettingsOverlay* page = nullptr;
};
}   // namespace

TEST_F (FileChooserWindow, ExportProposesAZipInTheHomeAndReturnSavesWhatWasTyped)
{
    // With no Desktop folder in the fresh home, the chooser has to start in the home folder
    // itself.
    ASSERT_FALSE (juce::File::getSpecialLocation (juce::File::userDesktopDirectory).exists()) << "a home as many are";
    auto* chooser = openChooser (page->getLocalDataSection().exportButton);
    ASSERT_NE (chooser, nullptr);
    auto* browser = findDescendant<juce::FileBrowserComponent> (*chooser);
    ASSERT_NE (browser, nullptr);
    auto* nameBox = fileNameBox (*browser);
    ASSERT_NE (nameBox, nullptr);
    EXPECT_EQ (browser->getRoot(), home);
    EXPECT_EQ (nameBox->getText(), "Vennbrook Works Local Data.zip");
    saveImage (paintComponent (*chooser), snapshot ("export"));

    // A name of the user's, without an extension, and Return in the name field.
    ASSERT_TRUE (input.click (nameBox->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpMessagesUntil ([nameBox] { return nameBox->hasKeyboardFocus (false); }));
    // Selecting the proposed name first makes the typed characters replace it instead of being
    // added to it.
    nameBox->selectAll();
    for (const auto character : juce::String ("backup"))
        ASSERT_TRUE (input.typeKey (*nameBox, character));
    EXPECT_EQ (nameBox->getText(), "backup");
    // '\r' is sent as Return in the name field, which has to confirm the save without anyone
    // pressing the dialog's own button.
    ASSERT_TRUE (input.typeKey (*nameBox, '\r'));

    ASSERT_TRUE (pumpMessagesUntil ([] { return findDesktopWindow<juce::AlertWindow>() != nullptr; }));
    EXPECT_EQ (findDesktopWindow<juce::FileChooserDialogBox>(), nullptr);
    // A name typed without an extension is saved with .zip added. The archive holds one entry per
    // item in the data folder, so "backup" on its own must not exist.
    EXPECT_FALSE (home.getChildFile ("backup").exists());
    EXPECT_EQ (entryNames (home.getChildFile ("backup.zip")).size(),
               (int) readTree (LocalDataManager::getDataFolder()).size());
    EXPECT_TRUE (entryNames (home.getChildFile ("backup.zip")).contains ("notes.txt"));
}

TEST_F (FileChooserWindow, ReturnInTheNameFieldOpensLikeTheOpenButton)
{
    const auto package = home.getChildFile ("package.zip");
    ASSERT_TRUE (LocalDataManager::exportLocalData (package).succeeded);
    // Changing notes.txt after exporting means that finding "mine" again afterwards proves the
    // import really ran.
    LocalDataManager::getDataFolder().getChildFile ("notes.txt").replaceWithText ("changed");

    auto* chooser = openChooser (page->getLocalDataSection().importButton);
    ASSERT_NE (chooser, nullptr);
    auto* browser = findDescendant<juce::FileBrowserComponent> (*chooser);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), home);
    auto* nameBox = fileNameBox (*browser);
    ASSERT_NE (nameBox, nullptr);
    // Import proposes no name, so the typed text is the whole file name and no selectAll is
    // needed.
    EXPECT_TRUE (nameBox->getText().isEmpty()) << "no folder name proposed as a file";

    ASSERT_TRUE (input.click (nameBox->getScreenBounds().getCentre()));
    for (const auto character : juce::String ("package.zip"))
        ASSERT_TRUE (input.typeKey (*nameBox, character));
    ASSERT_TRUE (input.typeKey (*nameBox, '\r'));

    ASSERT_TRUE (pumpMessagesUntil ([] { return findDesktopWindow<juce::AlertWindow>() != nullptr; }));
    EXPECT_EQ (findDesktopWindow<juce::FileChooserDialogBox>(), nullptr);
    EXPECT_EQ (LocalDataManager::getDataFolder().getChildFile ("notes.txt").loadFileAsString(), "mine");
}

TEST_F (FileChooserWindow, TextsStandOutFromWhatTheyAreDrawnOn)
{
    // A folder and an older zip give the list rows to draw, including one that can be selected.
    home.getChildFile ("a folder").createDirectory();
    home.getChildFile ("older.zip").replaceWithText ("x");
    auto* chooser = openChooser (page->getLocalDataSection().exportButton);
    ASSERT_NE (chooser, nullptr);
    auto* browser = findDescendant<juce::FileBrowserComponent> (*chooser);
    ASSERT_NE (browser, nullptr);
    auto* list = findDescendant<juce::FileListComponent> (*browser);
    ASSERT_NE (list, nullptr);
    list->selectRow (0);   // a selected row draws its own colours
    pumpMessages (100);

    const auto picture = paintComponent (*chooser);
    saveImage (picture, snapshot ("texts"));
    // Maps each part's bounds into the chooser's coordinates, which match the painted picture's
    // pixels.
    auto areaOf = [chooser] (juce::Component& part) { return chooser->getLocalArea (&part, part.getLocalBounds()); };

    auto* pathBox = findDescendant<juce::ComboBox> (*browser);
    auto* fileLabel = findDescendant<juce::Label> (*browser, [] (juce::Label& l) { return l.getText() == "file:"; });
    ASSERT_NE (pathBox, nullptr);
    ASSERT_NE (fileLabel, nullptr);
    // Each area is shrunk by a few pixels so that the borders around the text are left out of the
    // colour counts.
    const std::vector<std::pair<const char*, juce::Rectangle<int>>> texts {
        { "path", areaOf (*pathBox).reduced (4, 3) },
        { "file name", areaOf (*fileNameBox (*browser)).reduced (4, 3) },
        { "file: label", areaOf (*fileLabel).reduced (2, 2) },
        { "selected row", areaOf (*list).withHeight (list->getRowHeight()).reduced (2, 1) },
    };
    // 4.5 is the WCAG minimum contrast for normal text, and each failure is reported under the
    // text's name.
    for (const auto& [name, area] : texts)
        EXPECT_GE (textContrast (picture, area), 4.5) << name;

    // The label reads as a caption of the field, not as a field of its own.
    auto labelArea = areaOf (*fileLabel);
    // Only the label's top pixel row is checked: any pixel with a perceived brightness below 0.2
    // there would draw a dark edge around the caption.
    EXPECT_EQ (countPixels (picture, labelArea.removeFromTop (1),
                            [] (juce::Colour c) { return c.getPerceivedBrightness() < 0.2f; }),
               0)
        << "no dark frame around the label";
}
