#pragma once

#include "editor/overlays/WindowOverlay.h"
#include "editor/settings/AaxConfigSection.h"
#include "editor/settings/AboutSection.h"
#include "editor/settings/AlertSink.h"
#include "editor/settings/FilePicker.h"
#include "editor/settings/GraphicsSection.h"
#include "editor/settings/HelpSection.h"
#include "editor/settings/LocalDataManager.h"
#include "editor/settings/LocalDataSection.h"
#include "editor/settings/ProcessingSection.h"
#include "editor/settings/SettingsLooks.h"
#include "editor/settings/SlidersSection.h"
#include "editor/settings/UpdatesSection.h"
#include "gui/widgets/MenuMarker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class ParamController;
class VennbrookEditor;

/** The settings page the editor shows in its dialog window: a column of tabs on the
    left, one section on the right. Apart from the frame rate and the AAX option it
    applies nothing itself: each change goes to the editor at once as a
    "changeSettings_..." action, and the editor reads the page's state through the
    accessors below. The local-data buttons run their operations here, through an
    injectable file picker and alert sink. */
class SettingsOverlay : public WindowOverlay, public juce::Slider::Listener, private juce::AsyncUpdater
{
public:
    enum Tab
    {
        slidersTab,
        graphicsTab,
        processingTab,
        aaxConfigTab,
        localDataTab,
        updatesTab,
        helpTab,
        aboutTab,
        numTabs
    };

    static const char* const tabNames[numTabs];

    /** The tab selected last by any page in this process; the next page opens on it. */
    static int getLastSettingsTab() noexcept;

    /** Without a picker or a sink the page uses JUCE's file chooser and alert windows. */
    SettingsOverlay (const juce::String& title, juce::AudioProcessor::WrapperType wrapperType,
                     ParamController& controller, VennbrookEditor& editor, std::shared_ptr<FilePicker> picker = {},
                     std::shared_ptr<AlertSink> alerts = {});
    ~SettingsOverlay() override;

    /** The editor's values when it opens the page; sets the controls without
        notification and fills the texts. sliderMode: 0 velocity, 1 linear;
        incrementMode: 0 for the normal mouse-button mapping. */
    void setCurrentValues (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate, float scale,
                           int latencySamples, double sampleRate, bool highestQualityRendering);

    void selectTab (int index);
    int getSelectedTab() const noexcept { return selectedTab; }
    bool isTabAvailable (int index) const noexcept;

    /** The status of the last update check, or the error when errorText is not empty. */
    void updateUpdateStatusText (const juce::String& errorText);
    /** Shows the marker beside "Updates" while the editor knows of a newer version. */
    void updateUpdateMarker();
    /** Fills the about and the latency texts. */
    void buildAboutText();
    /** The latency and the host's sample rate as they are now; the text follows a change. */
    void showLatency (int latencySamples, double currentSampleRate);

    //==== What the editor reads when it answers an action
    float getSelectedScale() const;
    int getFrameRate() const;
    /** True while the frame-rate slider is held: its rate is not stored until the release. */
    bool isFrameRateDragging() const noexcept { return frameRateDragging; }
    bool isLinearDragMode() const;
    int getMouseSensitivity() const;
    bool getMouseButtonsToggle() const;
    bool isHighestQualityRendering() const;
    bool isUpdateCheckEnabled() const;

    void setScale (float newScale) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    //==== The parts, for the editor's tests and snapshots
    juce::ToggleButton& getTabButton (int index) { return *tabButtons[(size_t) index]; }
    juce::Component& getContentArea() noexcept { return contentArea; }
    MenuMarker& getUpdateMarker() noexcept { return updateMarker; }
    SlidersSection& getSlidersSection() noexcept { return slidersSection; }
    GraphicsSection& getGraphicsSection() noexcept { return graphicsSection; }
    ProcessingSection& getProcessingSection() noexcept { return processingSection; }
    AaxConfigSection& getAaxConfigSection() noexcept { return aaxConfigSection; }
    LocalDataSection& getLocalDataSection() noexcept { return localDataSection; }
    UpdatesSection& getUpdatesSection() noexcept { return updatesSection; }
    HelpSection& getHelpSection() noexcept { return helpSection; }
    AboutSection& getAboutSection() noexcept { return aboutSection; }

private:
    void buildTabs();
    void readFrameRate();
    void layoutTabs();
    void writeFrameRate();
    void sendSetting (const juce::String& action);
    void showScale (float chosenScale);
    bool isSecondClickOnScales();
    bool handleLinkButton (juce::Button* button);
    void setLegacyPluginId (bool on);

    //==== Local data (SettingsOverlayLocalData.cpp)
    void exportLocalData();
    void exportLocalDataTo (const juce::File& target, const juce::File& chosen);
    void importLocalData();
    void askToDeleteLocalData();
    void confirmDeleteLocalData();
    void openLocalDataFolder();
    // The write check, once the page's opener has shown it (posted by the constructor).
    void checkWriteAccess();
    void handleAsyncUpdate() override;
    void tell (const LocalDataManager::Result& result);

    const juce::AudioProcessor::WrapperType wrapperType;
    ParamController& controller;
    VennbrookEditor& editor;
    int latency = 0;
    double sampleRate = 0.0;
    int selectedTab = 0;
    bool frameRateDragging = false;
    std::pair<juce::Time, int> lastScalePress;

    std::shared_ptr<FilePicker> filePicker;
    std::shared_ptr<AlertSink> alertSink;

    LfTextEditor textFieldLook;
    LookAndFeelOverlayCheckbox checkboxLook;
    LookAndFeelOverlaySymbol symbolLook;
    const SettingsLooks looks { overlayLook, buttonLook, bigLabelLook, textFieldLook, checkboxLook, symbolLook };

    SlidersSection slidersSection { looks, *this };
    GraphicsSection graphicsSection { looks, *this };
    ProcessingSection processingSection { looks, *this };
    AaxConfigSection aaxConfigSection { looks, *this };
    LocalDataSection localDataSection { looks, *this };
    UpdatesSection updatesSection { looks, *this };
    HelpSection helpSection { looks, *this };
    AboutSection aboutSection { looks, *this };
    const std::array<SettingsSection*, numTabs> sections { &slidersSection,   &graphicsSection,  &processingSection,
                                                           &aaxConfigSection, &localDataSection, &updatesSection,
                                                           &helpSection,      &aboutSection };

    std::array<std::unique_ptr<juce::ToggleButton>, numTabs> tabButtons;
    juce::Component contentArea;
    MenuMarker updateMarker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
