#include "editor/shell/VennbrookEditor.h"

#include "editor/settings/SettingsOverlay.h"
#include "editor/update/UpdateCheck.h"
#include "params/control/ParamController.h"
#include "params/settings/GlobalParamList.h"
#include "processor/VennbrookAudioProcessor.h"

// The check for a newer version on the maker's server. The replies arrive on the
// fetcher's thread under the message manager's lock, so they may touch the editor.

namespace
{
const char* const checkSection = "last_update_check";

juce::int64 storedTime (ParamController& controller, const char* key)
{
    juce::String text;
    controller.getSettingWithReload (checkSection, key, text);
    return text.getLargeIntValue();
}
}   // namespace

void VennbrookEditor::refreshSettingsPageStatus (const juce::String& errorText)
{
    if (auto* page = dynamic_cast<SettingsOverlay*> (dialogOverlay))
        page->updateUpdateStatusText (errorText);
}

void VennbrookEditor::startUpdateCheck()
{
    // A check already running makes the fetcher ignore this one.
    updateFetcher.fetchText (UpdateCheck::makeRequest (updateServer, VennbrookAudioProcessor::productName));
}

void VennbrookEditor::startAutomaticUpdateCheck()
{
    // Every editor that opens would ask otherwise; once a day is plenty.
    if (UpdateCheck::isAutomaticCheckDue (storedTime (paramController, "time"), juce::Time::currentTimeMillis()))
        startUpdateCheck();
}

void VennbrookEditor::setUpdateServer (const juce::String& server) { updateServer = server; }

void VennbrookEditor::refreshUpdateAvailability()
{
    juce::String seen;
    paramController.getSetting (checkSection, "version", {}, seen);
    const auto result = UpdateCheck::compareWithRunning (seen, VennbrookAudioProcessor::productVersion);
    updateAvailable = result.updateAvailable;
    latestVersion = result.latestVersion;
}

void VennbrookEditor::showUpdateNoticeIfDue()
{
    const auto notificationsOn =
        vennbrookProcessor.getGlobalParams().getParam (GlobalParamList::showUpdateNotifications).getValueAsInt() == 1;
    if (! updateAvailable || banner != nullptr || overlay != nullptr || ! notificationsOn)
        return;

    const auto now = juce::Time::currentTimeMillis();
    if (! UpdateCheck::isNoticeDue (storedTime (paramController, "last_popup_time"), now))
        return;

    paramController.setSetting (checkSection, "last_popup_time", juce::String (now));
    showBanner (juce::Colours::yellowgreen,
                "Version " + latestVersion + " now available! Click here to open the product page.",
                "updateNotificationBanner_download", 0);
    updateAvailable = false;
}

void VennbrookEditor::urlLoaded (AsyncUrl*, const juce::String& body)
{
    // Server scripts often end their output with a line end.
    const auto text = body.trim();

    if (UpdateCheck::classifyReply (text) != UpdateCheck::Reply::version)
    {
        // "Unknown" or anything that is no version: nothing is stored, but an open
        // page must not go on saying "Searching...".
        updateAvailable = false;
        refreshSettingsPageStatus ({});
        return;
    }

    paramController.setSetting (checkSection, "version", text);
    paramController.setSetting (checkSection, "time", juce::String (juce::Time::currentTimeMillis()));
    refreshUpdateAvailability();
    refreshSettingsPageStatus ({});
}

void VennbrookEditor::urlFailed (AsyncUrl* source, const juce::String&)
{
    refreshSettingsPageStatus ("http error status: " + juce::String (source->getStatusCode()));
}
