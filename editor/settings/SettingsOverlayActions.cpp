#include "editor/settings/SettingsOverlay.h"

#include "editor/desktop/ExternalOpener.h"
#include "editor/desktop/MakerPages.h"
#include "editor/desktop/RepeatedClick.h"
#include "editor/shell/VennbrookEditor.h"
#include "params/control/ParamController.h"
#include "processor/VennbrookAudioProcessor.h"

// What a click or a slider move on the page means. Preferences go to the editor as
// action strings, handed over at once; links, the frame rate and the AAX option are
// handled here.

void SettingsOverlay::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numTabs; ++i)
        if (button == tabButtons[(size_t) i].get())
            return selectTab (i);

    auto& sliders = slidersSection;
    auto& graphics = graphicsSection;
    auto& updates = updatesSection;
    auto& localData = localDataSection;

    if (button == &sliders.linearToggle || button == &sliders.velocityToggle)
    {
        sendSetting ("changeSettings_sliderMode");
        repaint();
    }
    else if (button == &sliders.mouseButtonsToggle || button == &sliders.invertToggle)
    {
        // Two views of one setting: they always show opposite states.
        auto& other =
            button == &sliders.invertToggle ? (juce::Button&) sliders.mouseButtonsToggle : sliders.invertToggle;
        other.setToggleState (! button->getToggleState(), juce::dontSendNotification);
        sendSetting ("changeSettings_sliderIncrementMode");
        repaint();
    }
    else if (button == &processingSection.highestQualityToggle)
    {
        sendSetting ("changeSettings_useHighestQualityRendering");
    }
    else if (button == &updates.automaticCheckToggle)
    {
        sendSetting ("changeSettings_checkForUpdate");
        repaint();
    }
    else if (button == &graphics.scale100Toggle || button == &graphics.scale125Toggle
             || button == &graphics.scale150Toggle)
    {
        // The choice the others make way for speaks for them.
        if (! button->getToggleState())
            return;

        if (isSecondClickOnScales())
            showScale (editor.getUiScale());
        else
            sendSetting ("changeSettings_scale");
    }
    else if (button == &updates.checkButton)
    {
        updates.statusText.setText ("Searching...", false);
        sendResult ("infoOverlay_checkForUpdate");
    }
    else if (button == &aaxConfigSection.legacyIdToggle)
    {
        setLegacyPluginId (aaxConfigSection.legacyIdToggle.getToggleState());
    }
    else if (button == &localData.exportButton)
    {
        exportLocalData();
    }
    else if (button == &localData.importButton)
    {
        importLocalData();
    }
    else if (button == &localData.deleteButton)
    {
        askToDeleteLocalData();
    }
    else if (button == &localData.openFolderButton)
    {
        // A second file manager window on the same folder is not wanted either.
        if (! isRepeatedClick (*button))
            openLocalDataFolder();
    }
    else
    {
        handleLinkButton (button);
    }
}

bool SettingsOverlay::isSecondClickOnScales()
{
    // The first click of a double click lays the page out again at the scale it chose,
    // and the second lands on whichever choice lies there now (its press may even have
    // been made before the window moved, and then it does not count as a double click):
    // a press that follows the last one on the scales within the double-click time leaves
    // the scale the user clicked. A press is told by its count, as two can share a
    // millisecond; a click no new press brought (the keyboard's) counts.
    auto& desktop = juce::Desktop::getInstance();
    const std::pair press { desktop.getMainMouseSource().getLastMouseDownTime(), desktop.getMouseButtonClickCounter() };
    const auto follows = press.second != lastScalePress.second
                         && press.first - lastScalePress.first
                                < juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout());
    lastScalePress = press;
    return follows;
}

bool SettingsOverlay::handleLinkButton (juce::Button* button)
{
    const std::pair<juce::Button*, juce::URL> links[] = {
        { &updatesSection.downloadButton, MakerPages::page (MakerPages::productPath) },
        { &aboutSection.websiteButton, MakerPages::page (MakerPages::productPath) },
        { &aboutSection.facebookButton, juce::URL (MakerPages::facebookPage) },
        { &aboutSection.twitterButton, juce::URL (MakerPages::twitterAccount) },
        { &helpSection.manualButton, juce::URL (MakerPages::manual) },
        { &helpSection.videoButton, juce::URL (MakerPages::videoTutorial) },
        { &helpSection.bugReportButton, MakerPages::page (MakerPages::bugReportPath) },
        { &helpSection.supportButton, MakerPages::supportMail (VennbrookAudioProcessor::productName) },
    };

    for (const auto& [linkButton, url] : links)
    {
        if (button == linkButton)
        {
            // A browser that does not start is not worth an alert.
            if (! isRepeatedClick (*button))
                openExternalUrl (url);
            return true;
        }
    }

    return false;
}

void SettingsOverlay::setLegacyPluginId (bool on)
{
    // Pro Tools reads the flag from the settings file: a flag the file did not take is
    // not reported as set, and the toggle shows what the file holds.
    if (! controller.setSetting ("on_load", "AAX_useLegacyPluginID", on ? "1" : "0"))
    {
        aaxConfigSection.legacyIdToggle.setToggleState (! on, juce::dontSendNotification);
        alertSink->showMessage ({ AlertSink::Icon::warning,
                                  "Flag not updated",
                                  "Legacy Plugin ID support could not be saved to "
                                      + controller.getSettingsFile().getFullPathName()
                                      + ". Please verify the access rights and the free disk space for your "
                                        "computer user.",
                                  {},
                                  nullptr });
        return;
    }

    // Pro Tools caches what it found out about its plug-ins; the cache must go for
    // the changed id to be seen.
    const auto cache = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Avid")
                           .getChildFile ("Pro Tools")
                           .getChildFile ("InstalledAAXPlugIns");
    if (cache.existsAsFile())
        cache.deleteFile();

    alertSink->showMessage ({ AlertSink::Icon::none,
                              "Flag updated",
                              "Legacy Plugin ID support is now " + juce::String (on ? "active" : "inactive")
                                  + ". Please restart Pro Tools and reload the affected session.",
                              {},
                              nullptr });
}

//==============================================================================
void SettingsOverlay::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &slidersSection.sensitivitySlider)
    {
        sendSetting ("changeSettings_mouseSensitivity");
    }
    else if (slider == &graphicsSection.frameRateSlider)
    {
        // While dragging only the editor follows; the file is written once the drag
        // ends, rather than at every step (every write makes every open instance
        // reload the settings).
        if (! frameRateDragging)
            writeFrameRate();
        sendSetting ("changeSettings_framerate");
    }
}

void SettingsOverlay::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &graphicsSection.frameRateSlider)
        frameRateDragging = true;
}

void SettingsOverlay::sliderDragEnded (juce::Slider* slider)
{
    if (slider != &graphicsSection.frameRateSlider)
        return;

    frameRateDragging = false;
    writeFrameRate();
}

void SettingsOverlay::sendSetting (const juce::String& action)
{
    // Handed to the editor before the click returns, not posted: a posted message goes
    // with a page that closes before the message loop turns again (the host closing the
    // editor right after the click), and the change the page showed was lost.
    editor.actionListenerCallback (action);
}

void SettingsOverlay::writeFrameRate() { controller.setSetting ("refreshRate", "fps", juce::String (getFrameRate())); }
