/*
 * Runs the settings window: a column of tab buttons on the left and a content area that shows one
 * section at a time. selectTab swaps the shown section and keeps the choice in a process-wide
 * variable, so the next page opens on the same tab. setCurrentValues pushes the editor's values
 * into the sections' controls without notifications, and the getters read the user's choices back.
 * Scale changes are passed on to the owned looks and, through resized, to every section. The write
 * check runs asynchronously, once, after construction.
 */
#include "editor/settings/SettingsOverlay.h"

#include "editor/settings/SettingsTexts.h"
#include "editor/shell/VennbrookEditor.h"
#include "params/control/ParamController.h"

namespace
{
// Shared by every page of every instance in the process, so a page reopens where
// the user left the last one.
int lastSettingsTab = 0;

// The three window scales, indexed the same way by showScale and getSelectedScale. They are
// compared exactly, so a scale outside this list leaves all three toggles off.
constexpr float scales[] = { 1.0f, 1.25f, 1.5f };
}   // namespace

// The index into this array is the tab index used by selectTab, layoutTabs, isTabAvailable and the
// sections array.
const char* const SettingsOverlay::tabNames[numTabs] = { "Sliders",    "Graphics", "Processing", "AAX Config",
                                                         "Local Data", "Updates",  "Help",       "About" };

int SettingsOverlay::getLastSettingsTab() noexcept { return lastSettingsTab; }

SettingsOverlay::SettingsOverlay (const juce::String& windowTitle, juce::AudioProcessor::WrapperType wrapper,
                                  ParamController& paramController, VennbrookEditor& owner,
                                  std::shared_ptr<FilePicker> picker, std::shared_ptr<AlertSink> alerts)
    : WindowOverlay (windowTitle), wrapperType (wrapper), controller (paramController), editor (owner),
      filePicker (picker != nullptr ? std::move (picker) : std::shared_ptr<FilePicker> (makeSystemFilePicker())),
      alertSink (alerts != nullptr ? std::move (alerts) : std::shared_ptr<AlertSink> (makeAlertWindowSink()))
{
    // These listeners are removed again in the destructor, before the sections go away.
    graphicsSection.frameRateSlider.addListener (this);
    slidersSection.sensitivitySlider.addListener (this);
    // Sets the slider with dontSendNotification, so this read does not reach the listener added
    // just above.
    readFrameRate();

    buildTabs();

    // Added hidden; updateUpdateMarker shows it only while the editor reports an available update.
    addChildComponent (updateMarker);
    updateUpdateMarker();

    addAndMakeVisible (contentArea);
    setSize (scaleCoordinate (460), scaleCoordinate (360));
    // An index stored by an AAX instance can point to the AAX tab; selectTab turns that into the
    // sliders tab here.
    selectTab (lastSettingsTab);

    // The write check may raise an alert, which must lie above the modal dialog window
    // the page is about to be shown in: an alert made modal before that window lies
    // under it, and the window takes every click and key meant for the alert.
    triggerAsyncUpdate();
}

SettingsOverlay::~SettingsOverlay()
{
    // A page closed mid-drag (the host closing the editor) never hears the release: the
    // rate the user left the slider at, which the editor already runs at, is kept.
    if (frameRateDragging)
        writeFrameRate();

    graphicsSection.frameRateSlider.removeListener (this);
    slidersSection.sensitivitySlider.removeListener (this);
}

void SettingsOverlay::handleAsyncUpdate() { checkWriteAccess(); }

void SettingsOverlay::readFrameRate()
{
    // A missing setting leaves the slider at its minimum; anything else is limited
    // to the slider's range ("250" shows 100).
    juce::String text;
    // Text that is not a number gives getIntValue 0, which jlimit turns into 1.
    if (controller.getSettingWithReload ("refreshRate", "fps", text))
        graphicsSection.frameRateSlider.setValue (juce::jlimit (1, 100, text.getIntValue()),
                                                  juce::dontSendNotification);
}

void SettingsOverlay::buildTabs()
{
    for (int i = 0; i < numTabs; ++i)
    {
        // The array owns each button, and each one draws with the page's button look.
        auto& tab = *(tabButtons[(size_t) i] = std::make_unique<juce::ToggleButton> (tabNames[i]));
        tab.setLookAndFeel (&buttonLook);
        tab.setRepaintsOnMouseActivity (true);
        tab.addListener (this);
        addAndMakeVisible (tab);
    }

    // Only a starting state; the constructor's selectTab sets the toggles again for the tab
    // actually shown.
    tabButtons[0]->setToggleState (true, juce::dontSendNotification);
}

// The range check also covers a stored index that is out of range, which selectTab then replaces.
bool SettingsOverlay::isTabAvailable (int index) const noexcept
{
    // The AAX options mean nothing outside Pro Tools.
    return index >= 0 && index < numTabs
           && (index != aaxConfigTab || wrapperType == juce::AudioProcessor::wrapperType_AAX);
}

void SettingsOverlay::selectTab (int index)
{
    if (! isTabAvailable (index))
        index = slidersTab;

    for (int i = 0; i < numTabs; ++i)
        tabButtons[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);

    // removeAllChildren only detaches the previous section; the overlay keeps owning it.
    contentArea.removeAllChildren();
    contentArea.addAndMakeVisible (*sections[(size_t) index]);
    selectedTab = index;
    lastSettingsTab = index;
}

//==============================================================================
void SettingsOverlay::setCurrentValues (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate,
                                        float currentScale, int latencySamples, double currentSampleRate,
                                        bool highestQualityRendering)
{
    // Any other mode leaves both toggles as they were.
    if (sliderMode == 0 || sliderMode == 1)
    {
        slidersSection.velocityToggle.setToggleState (sliderMode == 0, juce::dontSendNotification);
        slidersSection.linearToggle.setToggleState (sliderMode == 1, juce::dontSendNotification);
    }

    showScale (currentScale);
    // Exactly one of the two increment toggles ends up on: mode 0 selects mouse buttons, and any
    // other value selects invert.
    slidersSection.mouseButtonsToggle.setToggleState (incrementMode == 0, juce::dontSendNotification);
    slidersSection.invertToggle.setToggleState (incrementMode != 0, juce::dontSendNotification);
    slidersSection.sensitivitySlider.setValue (mouseSensitivity, juce::dontSendNotification);
    updatesSection.automaticCheckToggle.setToggleState (checkForUpdate, juce::dontSendNotification);
    processingSection.highestQualityToggle.setToggleState (highestQualityRendering, juce::dontSendNotification);

    // Kept so that showLatency can tell whether anything changed, and so the latency text can be
    // rebuilt.
    latency = latencySamples;
    sampleRate = currentSampleRate;

    juce::String legacyId;
    controller.getSetting ("on_load", "AAX_useLegacyPluginID", {}, legacyId);
    // Only the stored text "1" turns the toggle on; a missing setting or any other value leaves it
    // off.
    aaxConfigSection.legacyIdToggle.setToggleState (legacyId == "1", juce::dontSendNotification);

    buildAboutText();
    // An empty error text asks for the plain status built from the last check stored in the
    // settings.
    updateUpdateStatusText ({});
    updateUpdateMarker();
}

void SettingsOverlay::buildAboutText()
{
    aboutSection.aboutText.setText (SettingsTexts::buildAboutText (wrapperType), false);
    processingSection.latencyText.setText (SettingsTexts::buildLatencyText (latency, sampleRate), false);
}

void SettingsOverlay::showLatency (int latencySamples, double currentSampleRate)
{
    // Returns early when nothing changed, so repeated calls with the same values do not reset the
    // texts.
    if (latencySamples == latency && currentSampleRate == sampleRate)
        return;

    latency = latencySamples;
    sampleRate = currentSampleRate;
    buildAboutText();
}

void SettingsOverlay::updateUpdateStatusText (const juce::String& errorText)
{
    juce::String latest, checkTime;
    controller.getSettingWithReload ("last_update_check", "version", latest);
    controller.getSettingWithReload ("last_update_check", "time", checkTime);

    const auto status = SettingsTexts::buildUpdateStatus (errorText, latest, checkTime, editor.isUpdateAvailable(),
                                                          juce::Time::currentTimeMillis());
    // When the status does not change the buttons, they keep their current enabled state.
    if (status.changesButtons)
    {
        updatesSection.checkButton.setEnabled (status.checkEnabled);
        updatesSection.downloadButton.setEnabled (status.downloadEnabled);
    }

    updatesSection.statusText.setText (status.text, false);
}

void SettingsOverlay::updateUpdateMarker()
{
    // Asks the editor to refresh first, so the marker follows the current availability and not an
    // older answer.
    editor.refreshUpdateAvailability();
    updateMarker.setVisible (editor.isUpdateAvailable());
}

void SettingsOverlay::showScale (float chosenScale)
{
    auto& graphics = graphicsSection;
    graphics.scale100Toggle.setToggleState (chosenScale == scales[0], juce::dontSendNotification);
    graphics.scale125Toggle.setToggleState (chosenScale == scales[1], juce::dontSendNotification);
    graphics.scale150Toggle.setToggleState (chosenScale == scales[2], juce::dontSendNotification);
}

//==============================================================================
float SettingsOverlay::getSelectedScale() const
{
    // The 125 % toggle is checked before the 150 % one; when neither is on, the result is 1.0,
    // even if no toggle is on at all.
    if (graphicsSection.scale125Toggle.getToggleState())
        return scales[1];
    if (graphicsSection.scale150Toggle.getToggleState())
        return scales[2];
    return scales[0];
}

// The cast truncates the slider value toward zero.
int SettingsOverlay::getFrameRate() const { return (int) graphicsSection.frameRateSlider.getValue(); }
bool SettingsOverlay::isLinearDragMode() const { return slidersSection.linearToggle.getToggleState(); }
int SettingsOverlay::getMouseSensitivity() const { return (int) slidersSection.sensitivitySlider.getValue(); }
bool SettingsOverlay::getMouseButtonsToggle() const { return slidersSection.mouseButtonsToggle.getToggleState(); }
bool SettingsOverlay::isHighestQualityRendering() const
{
    return processingSection.highestQualityToggle.getToggleState();
}
bool SettingsOverlay::isUpdateCheckEnabled() const { return updatesSection.automaticCheckToggle.getToggleState(); }

//==============================================================================
void SettingsOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    checkboxLook.setScale (newScale);
    symbolLook.setScale (newScale);
    overlayLook.setScale (newScale);
    bigLabelLook.setScale (newScale);
    // The text-field look stays at 1.0: the fields get their fonts directly.
    setSize (scaleCoordinate (460), scaleCoordinate (360));
}

void SettingsOverlay::resized()
{
    WindowOverlay::resized();
    // Applied again here with the member scale, since a resize can happen without setScale.
    overlayLook.setScale (scale);
    layoutTabs();

    // The tab column runs from 15 to 115 scaled units, so the content area starts at 120. It
    // leaves a 15-unit margin on the right and a 5-unit margin at the bottom.
    contentArea.setBounds (scaleCoordinate (120), scaleCoordinate (15), getWidth() - scaleCoordinate (135),
                           getHeight() - scaleCoordinate (20));
    for (auto* section : sections)
    {
        // Every section gets the content area's bounds, even the hidden ones, so a tab switch
        // needs no new layout.
        section->setBounds (0, 0, contentArea.getWidth(), contentArea.getHeight());
        section->setScale (scale);
    }
}

void SettingsOverlay::layoutTabs()
{
    auto y = scaleCoordinate (15);
    for (int i = 0; i < numTabs; ++i)
    {
        auto& tab = *tabButtons[(size_t) i];
        if (! isTabAvailable (i))
        {
            // Kept on the page with no size: nothing to click, and the tabs below move up.
            tab.setBounds ({});
            continue;
        }

        tab.setBounds (scaleCoordinate (15), y, scaleCoordinate (100), scaleCoordinate (22));
        // Each step is one unit more than the 22-unit tab height, which leaves a 1-unit gap
        // between tabs.
        y += scaleCoordinate (23);
    }

    // The marker takes the updates tab's current y, so it stays beside that tab whether or not the
    // AAX tab takes a slot above it.
    updateMarker.setBounds (scaleCoordinate (66), tabButtons[updatesTab]->getY() + scaleCoordinate (6),
                            scaleCoordinate (10), scaleCoordinate (10));
}
