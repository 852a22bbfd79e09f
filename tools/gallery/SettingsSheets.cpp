/*
 * Renders every settings tab in its dialog window at one scale, as a grid of four columns and two
 * rows. ScratchHome first points HOME at an emptied temporary folder. Then two processors are
 * built, one as VST3 and one as AAX, and version and update-check settings are seeded. For each
 * tab, a SettingsOverlay on the VST3 processor's controller is wrapped in a VBKDialog and
 * snapshotted into its cell. Because home is declared first, it is destroyed last, so HOME is
 * restored only after the editor and processors are gone.
 */
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/settings/SettingsOverlay.h"
#include "params/control/ParamController.h"
#include "processor/VennbrookTemplateAudioProcessor.h"
#include "tools/gallery/GallerySheet.h"
#include "tools/gallery/SheetCanvas.h"

#include <cstdlib>

namespace
{
constexpr juce::uint32 pageColour = 0xff2b2f36;

// The page reads and writes the maker's folder: the sheet gives it a home of its own
// so that drawing it never touches the real user's settings.
struct ScratchHome
{
    ScratchHome()
    {
        // If HOME is unset, previous stays empty and the destructor sets HOME to an empty string.
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lustre-gallery-home");
        // The folder is deleted first so that files left from an earlier run do not appear on the
        // page.
        folder.deleteRecursively();
        folder.createDirectory();
        // The final 1 tells setenv to overwrite any existing value.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchHome()
    {
        setenv ("HOME", previous.c_str(), 1);
        folder.deleteRecursively();
    }

    juce::File folder;
    std::string previous;
};

// Every tab of the page in its dialog window, as the editor opens it.
juce::Image renderSettingsSheet (float scale)
{
    const ScratchHome home;
    // As the VST3 plug-in shows it; the last cell shows the AAX layout with its own tab.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    VennbrookTemplateAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    VennbrookTemplateAudioProcessor aaxProcessor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.getParamController().setSetting ("current_version", "version", VennbrookAudioProcessor::productVersion);
    // A newer version known: the marker beside "Updates" shows.
    processor.getParamController().setSetting ("last_update_check", "version", "9.9");
    // The last check is stamped 90 minutes ago, in milliseconds.
    processor.getParamController().setSetting ("last_update_check", "time",
                                               juce::String (juce::Time::currentTimeMillis() - 90 * 60 * 1000));

    juce::Image sheet;
    {
        VennbrookTemplateAudioProcessorEditor editor (processor);
        editor.stopFrames();
        editor.setUiScale (scale);

        const auto px = [scale] (float v) { return juce::roundToInt (v * scale); };
        const int tabs[] = { SettingsOverlay::slidersTab,    SettingsOverlay::graphicsTab,
                             SettingsOverlay::processingTab, SettingsOverlay::localDataTab,
                             SettingsOverlay::updatesTab,    SettingsOverlay::helpTab,
                             SettingsOverlay::aboutTab,      SettingsOverlay::aaxConfigTab };
        const int columns = 4;
        const int cellWidth = px (480), cellHeight = px (420);
        // Four 480-unit columns plus a 16-unit margin. The eight tabs fill exactly two rows.
        sheet = juce::Image (juce::Image::ARGB, columns * cellWidth + px (16), 2 * cellHeight + px (16), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (pageColour));

        int cell = 0;
        for (const auto tab : tabs)
        {
            // Only the AAX tab takes the AAX processor's wrapper type. All tabs still use the VST3
            // processor's controller.
            const auto wrapper =
                tab == SettingsOverlay::aaxConfigTab ? aaxProcessor.wrapperType : processor.wrapperType;
            // The page is created with new and then handed to the unique_ptr that the dialog
            // receives.
            auto* page = new SettingsOverlay ("SETTINGS", wrapper, processor.getParamController(), editor);
            page->setCurrentValues (0, 100, 0, true, scale, 183, 44100.0, false);
            page->selectTab (tab);
            VBKDialog dialog ("SETTINGS", std::unique_ptr<WindowOverlay> (page), scale);
            const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), false, 1.0f);
            // Column is cell % 4 and row is cell / 4, so cell 5 lands in column 1, row 1.
            g.drawImageAt (image, px (16) + (cell % columns) * cellWidth, px (16) + (cell / columns) * cellHeight);
            ++cell;
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return sheet;
}

const GallerySheet::Registration sheet ("editor_settings", renderSettingsSheet);
}   // namespace
