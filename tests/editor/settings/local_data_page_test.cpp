// The settings page's local-data buttons, driven through a stand-in file picker and
// alert sink: what the user is asked and told, and what ends up on disk under the
// test's HOME, also when the user cancels or the page closes before the answer.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/settings/SettingsOverlay.h"
#include "params/control/ParamController.h"
#include "processor/VennbrookTemplateAudioProcessor.h"
#include "tests/editor/settings/local_data_support.h"
#include "tests/editor/support/close_on_release_support.h"
#include "tests/editor/support/opener_stub_support.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/XTestInput.h"
#include "tests/support/FreshHomeTest.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

using namespace GuiTestSupport;

namespace
{
// Keeps every chooser request instead of showing a dialog, so a test can answer it later, or
// never, by calling the stored callback. Requests are only appended, so requests.back() is always
// the one from the latest click.
struct FakePicker : FilePicker
{
    // One chooser request as the page made it. save is true for chooseFileToSave and false for
    // chooseFileToOpen. answer is the page's own callback: a test calls it with a file, or with an
    // empty juce::File to act as Cancel.
    struct Request
    {
        juce::String title;
        juce::File start;
        juce::String pattern;
        bool save;
        Callback answer;
    };

    // Nothing is written when the page asks; the export runs only once the test calls the stored
    // callback.
    void chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           Callback onChosen) override
    {
        requests.push_back ({ title, start, pattern, true, std::move (onChosen) });
    }

    // Kept the same way as a save request, told apart only by save being false.
    void chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           Callback onChosen) override
    {
        requests.push_back ({ title, start, pattern, false, std::move (onChosen) });
    }

    // Its size counts the clicks that reached a chooser. After global.conf is deleted, an export
    // click shows an alert instead, so the size stays at 2.
    std::vector<Request> requests;
};

// Records alerts in the order the page raised them. showMessage and askQuestion both append, so
// shown.size() counts messages and questions together.
struct FakeAlerts : AlertSink
{
    struct Shown
    {
        Alert alert;
        // A test calls this with true for the first, affirmative button and with false for Cancel.
        std::function<void (bool)> answer;   // empty for a message
    };

    // A message is stored with an empty std::function. Calling answer on it would throw
    // std::bad_function_call, so tests answer only entries added by askQuestion.
    void showMessage (const Alert& alert) override { shown.push_back ({ alert, {} }); }
    // The question stays open until a test calls the stored callback. The page's action waits on
    // that call.
    void askQuestion (const Alert& alert, std::function<void (bool)> onAnswer) override
    {
        shown.push_back ({ alert, std::move (onAnswer) });
    }

    std::vector<Shown> shown;
};

// Each test gets a processor and an editor under a fresh HOME, and a data folder holding a preset
// and a text file. readTree(data) taken before an action is what the test compares against after
// it.
class LocalDataPage : public FreshHomeTest
{
protected:
    void SetUp() override
    {
        FreshHomeTest::SetUp();
        // The editor is built from *processor, so the processor has to exist first.
        processor = std::make_unique<VennbrookTemplateAudioProcessor>();
        editor = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
        editor->stopFrames();
        data = LocalDataManager::getDataFolder();
        // The two entries give the export and the deletion something to carry or remove.
        writeTree (data, { { "presets/Mine.xml", "<preset/>" }, { "notes.txt", "mine" } });
    }

    // Destruction runs in the reverse order of dependence. The page was given the processor's
    // ParamController and the editor, so it goes first; the editor then goes before the processor
    // it was built from.
    void TearDown() override
    {
        page.reset();
        editor.reset();
        processor.reset();
        FreshHomeTest::TearDown();
    }

    // Replaces any page already open, so page always refers to the latest one. The default is
    // VST3; the AAX tests pass wrapperType_AAX to reach the AAX config section.
    SettingsOverlay& openPage (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
    {
        // Every page of a test gets the same picker and alerts objects, so requests and alerts
        // pile up across pages until a test clears them.
        page = std::make_unique<SettingsOverlay> ("SETTINGS", wrapper, processor->getParamController(), *editor, picker,
                                                  alerts);
        // The page checks the data folder once its opener has shown it.
        pumpMessages (20);
        return *page;
    }

    // The page handles a click through posted messages; pumping lets that handling reach the
    // picker or the alerts before the test inspects them.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages (20);
    }

    // Precondition: alerts->shown must not be empty, since back() on an empty vector is undefined.
    // Tests assert the size first where an alert may be missing.
    const AlertSink::Alert& lastAlert() const { return alerts->shown.back().alert; }

    // Tests that set alerts to nullptr before openPage hand the page a null sink. They then look
    // for JUCE's AlertWindow on screen instead of in shown.
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::shared_ptr<FakeAlerts> alerts = std::make_shared<FakeAlerts>();
    std::unique_ptr<VennbrookTemplateAudioProcessor> processor;
    std::unique_ptr<VennbrookTemplateAudioProcessorEditor> editor;
    std::unique_ptr<SettingsOverlay> page;
    juce::File data;
};
}   // namespace

// Walks through Cancel, an export to a chosen file, and an export refused because global.conf is
// gone.
TEST_F (LocalDataPage, ExportWritesThePackageTheUserChose)
{
    auto& exportButton = openPage().getLocalDataSection().exportButton;
    EXPECT_TRUE (alerts->shown.empty()) << "the folder can be written: the page says nothing when it opens";
    EXPECT_FALSE (data.getChildFile (".tmp").exists());
    const auto tree = readTree (data);

    click (exportButton);
    ASSERT_EQ (picker->requests.size(), 1u);
    const auto& request = picker->requests.back();
    EXPECT_EQ (request.title, "File to be exported");
    EXPECT_TRUE (request.save);
    EXPECT_EQ (request.pattern, "*.zip");
    // The fresh HOME has no Desktop folder, so the suggested file sits in HOME itself.
    EXPECT_EQ (request.start, home.getChildFile ("Vennbrook Works Local Data.zip")) << "a home without a desktop";

    // An empty juce::File is how the picker reports Cancel.
    request.answer ({});
    EXPECT_TRUE (alerts->shown.empty()) << "Cancel does nothing";

    const auto package = home.getChildFile ("chosen.zip");
    click (exportButton);
    picker->requests.back().answer (package);

    // The expected names are the tree's relative paths, sorted case-sensitively (sort(false)),
    // compared with the entry names of the package.
    juce::StringArray expected;
    for (const auto& [path, text] : tree)
        expected.add (path);
    expected.sort (false);
    EXPECT_EQ (entryNames (package), expected);
    ASSERT_EQ (alerts->shown.size(), 1u);
    EXPECT_EQ (lastAlert().title, "Local data export complete");
    EXPECT_EQ (lastAlert().message, "The local data package has been exported.");
    EXPECT_EQ (lastAlert().buttons, juce::StringArray ("Ok"));
    // The completion message is tied to the page that asked. The deletion message below is tied to
    // no component.
    EXPECT_EQ (lastAlert().associatedComponent, page.get());

    // Without global.conf the folder fails the structure check. The click raises an alert and
    // opens no chooser.
    data.getChildFile ("global.conf").deleteFile();
    click (exportButton);
    EXPECT_EQ (picker->requests.size(), 2u) << "no chooser without local data";
    EXPECT_EQ (lastAlert().title, "Can't find local data");
    EXPECT_EQ (lastAlert().message, "Error: Invalid local data structure.");
}

TEST_F (LocalDataPage, ImportPutsThePackageInPlaceAndRefusesAnotherFile)
{
    const auto package = home.getChildFile ("package.zip");
    // The package is exported before notes.txt changes, so the two trees differ and show which one
    // ends up in place.
    ASSERT_TRUE (LocalDataManager::exportLocalData (package).succeeded);
    const auto exported = readTree (data);
    data.getChildFile ("notes.txt").replaceWithText ("changed since");
    const auto changed = readTree (data);

    auto& importButton = openPage().getLocalDataSection().importButton;
    click (importButton);
    ASSERT_EQ (picker->requests.size(), 1u);
    EXPECT_EQ (picker->requests.back().title, "Select local data package to be imported");
    EXPECT_FALSE (picker->requests.back().save);
    EXPECT_EQ (picker->requests.back().pattern, "*.zip");
    // Cancel leaves the changed tree in place and shows no alert.
    picker->requests.back().answer ({});
    EXPECT_EQ (readTree (data), changed);
    EXPECT_TRUE (alerts->shown.empty());

    click (importButton);
    picker->requests.back().answer (package);
    EXPECT_EQ (readTree (data), exported);
    // The tree that was in place moves to the previous-data folder, and the completion message
    // names that folder's path.
    EXPECT_EQ (readTree (LocalDataManager::getPreviousDataFolder()), changed);
    EXPECT_EQ (lastAlert().title, "Local data import complete");
    EXPECT_TRUE (lastAlert().message.contains (LocalDataManager::getPreviousDataFolder().getFullPathName()));

    // A .zip name holding plain text is refused, and the data in place is kept.
    const auto notAPackage = home.getChildFile ("notes.zip");
    notAPackage.replaceWithText ("not a zip");
    click (importButton);
    picker->requests.back().answer (notAPackage);
    EXPECT_EQ (readTree (data), exported);
    EXPECT_EQ (lastAlert().title, "Invalid local data package");
}

TEST_F (LocalDataPage, DeleteAsksTwiceAndEitherCancelDeletesNothing)
{
    auto& deleteButton = openPage().getLocalDataSection().deleteButton;
    // The previous and temporary folders each get a file, so a full deletion must remove all three
    // folders. juce::File::create makes the missing parent folder.
    LocalDataManager::getPreviousDataFolder().getChildFile ("old.txt").create();
    LocalDataManager::getTemporaryFolder().getChildFile ("temp.txt").create();
    const auto tree = readTree (data);

    // Two ways to cancel: No at the first question, or Yes then No at the second. Each answer goes
    // to shown.back(), which after a Yes is the confirmation question the Yes raised.
    for (const auto& answers : { std::vector<bool> { false }, std::vector<bool> { true, false } })
    {
        alerts->shown.clear();
        click (deleteButton);
        for (const auto answer : answers)
            alerts->shown.back().answer (answer);

        // One entry per answer: a cancelled deletion raises no message.
        EXPECT_EQ (alerts->shown.size(), answers.size()) << "one question per answer, no message";
        EXPECT_EQ (readTree (data), tree);
        EXPECT_TRUE (LocalDataManager::getPreviousDataFolder().exists());
        EXPECT_TRUE (LocalDataManager::getTemporaryFolder().exists());
    }

    const auto& first = alerts->shown[0].alert;
    EXPECT_EQ (first.title, "Deletion of local data");
    EXPECT_EQ (first.icon, AlertSink::Icon::question);
    EXPECT_EQ (first.buttons, juce::StringArray ({ "Yes", "Cancel" }));
    // The first question names the logon user and both side folders, each in double quotes.
    for (const auto& named : { "\"" + juce::SystemStats::getLogonName() + "\"",
                               juce::String ("\"Vennbrook Works.old\""), juce::String ("\"Vennbrook Works.temp\"") })
        EXPECT_TRUE (first.message.contains (named)) << named;
    EXPECT_TRUE (first.message.endsWith ("\n\nDo you really want to proceed?"));
    const auto& second = alerts->shown[1].alert;
    EXPECT_EQ (second.title, "Confirm deletion of local data");
    EXPECT_EQ (second.message, "You are absolutely sure?");
    EXPECT_EQ (second.buttons, juce::StringArray ({ "Yes, totally!", "Cancel" }));

    alerts->shown.clear();
    click (deleteButton);
    // The second answer goes to the confirmation question appended by the first, so two Yes
    // answers are what delete.
    alerts->shown.back().answer (true);
    alerts->shown.back().answer (true);
    for (const auto& folder :
         { data, LocalDataManager::getPreviousDataFolder(), LocalDataManager::getTemporaryFolder() })
        EXPECT_FALSE (folder.exists()) << folder.getFullPathName();
    EXPECT_EQ (lastAlert().title, "Local data deleted");
    EXPECT_EQ (lastAlert().message, "Local data has been deleted.");
    EXPECT_EQ (lastAlert().associatedComponent, nullptr);
}

// A page opened after a deletion reads the settings anew and finds no file; a second
// deletion then leaves nothing that reads them again. A frame rate chosen after one or
// after two deletions is in the settings file all the same.
TEST_F (LocalDataPage, ASettingChosenAfterTheDataWasDeletedIsWritten)
{
    // The settings file is looked up once. The first pass deletes once and picks 30 fps; the
    // second deletes twice more and picks 40.
    const auto settings = processor->getParamController().getSettingsFile();
    for (const auto& [deletions, rate] : { std::pair { 1, 30 }, std::pair { 2, 40 } })
    {
        for (int i = 0; i < deletions; ++i)
        {
            // Each deletion opens a new page, which replaces the one before, so page-> below is
            // the page of the last deletion.
            click (openPage().getLocalDataSection().deleteButton);
            alerts->shown.back().answer (true);
            alerts->shown.back().answer (true);
            ASSERT_FALSE (data.exists());
        }
        page->getGraphicsSection().frameRateSlider.setValue (rate);
        // Pumping lets the slider change be written before the file is read.
        pumpMessages (20);
        EXPECT_TRUE (settings.loadFileAsString().contains ("fps=\"" + juce::String (rate) + "\""))
            << deletions << " deletions";
    }
}

TEST_F (LocalDataPage, ChoosersStartOnTheDesktopOnlyWhereThereIsOne)
{
    auto& section = openPage().getLocalDataSection();
    const auto desktop = home.getChildFile ("Desktop");

    for (const bool hasDesktop : { false, true })
    {
        // The first pass runs with no Desktop folder, and the second creates it.
        ASSERT_TRUE (! hasDesktop || desktop.createDirectory());
        const auto folder = hasDesktop ? desktop : home;
        // The special location resolves to HOME/Desktop whether or not the folder exists, so the
        // page has to check that the folder is there.
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDesktopDirectory), desktop);

        click (section.exportButton);
        EXPECT_EQ (picker->requests.back().start, folder.getChildFile ("Vennbrook Works Local Data.zip")) << hasDesktop;
        click (section.importButton);
        // The export suggests a file inside the folder, while the import starts at the folder
        // itself.
        EXPECT_EQ (picker->requests.back().start, folder) << hasDesktop;
    }
}

TEST_F (LocalDataPage, ExportAddsTheExtensionAndAsksBeforeReplacingWhatItNames)
{
    auto& exportButton = openPage().getLocalDataSection().exportButton;
    const auto expected = readTree (data);
    const auto zip = home.getChildFile ("backup.zip");

    // A name without an extension: the package gets one.
    click (exportButton);
    // "backup" has no extension, so the package is written as backup.zip and no file named
    // "backup" appears.
    picker->requests.back().answer (home.getChildFile ("backup"));
    EXPECT_FALSE (home.getChildFile ("backup").exists());
    EXPECT_EQ (entryNames (zip).size(), (int) expected.size());
    EXPECT_EQ (lastAlert().title, "Local data export complete");

    // The chooser did not warn about backup.zip: the page asks before replacing it.
    ASSERT_TRUE (zip.replaceWithText ("keep me"));
    // Cancel comes first and keeps the text; Overwrite then replaces it with a package. entryNames
    // of a plain-text file is 0.
    for (const bool overwrite : { false, true })
    {
        alerts->shown.clear();
        click (exportButton);
        picker->requests.back().answer (home.getChildFile ("backup"));
        ASSERT_EQ (alerts->shown.size(), 1u);
        EXPECT_EQ (lastAlert().title, "File already exists");
        EXPECT_TRUE (lastAlert().message.contains (zip.getFullPathName()));
        EXPECT_EQ (lastAlert().buttons, juce::StringArray ({ "Overwrite", "Cancel" }));
        // The question is raised before anything is written, so the file is intact until the
        // answer.
        EXPECT_EQ (zip.loadFileAsString(), "keep me") << "nothing replaced before the answer";

        alerts->shown.back().answer (overwrite);
        EXPECT_EQ (zip.loadFileAsString() == "keep me", ! overwrite);
        EXPECT_EQ (entryNames (zip).size(), overwrite ? (int) expected.size() : 0);
    }

    // A name with an extension of its own stays as the user typed it.
    click (exportButton);
    // A name with its own extension is kept as typed, and no .zip is added.
    picker->requests.back().answer (home.getChildFile ("backup.data"));
    EXPECT_EQ (entryNames (home.getChildFile ("backup.data")).size(), (int) expected.size());
    EXPECT_FALSE (home.getChildFile ("backup.data.zip").exists());
}

TEST_F (LocalDataPage, AnswersAfterThePageClosedDoNothing)
{
    // Opens one chooser of each kind and one delete question, then closes the page before any
    // answer. requests[0] is the export and requests[1] the import.
    auto& section = openPage().getLocalDataSection();
    click (section.exportButton);
    click (section.importButton);
    click (section.deleteButton);
    const auto tree = readTree (data);
    page.reset();

    picker->requests[0].answer (home.getChildFile ("late.zip"));
    picker->requests[1].answer (home.getChildFile ("late.zip"));
    alerts->shown.back().answer (true);

    EXPECT_FALSE (home.getChildFile ("late.zip").exists());
    EXPECT_EQ (readTree (data), tree);
    // Late answers raise nothing new, not even the delete's second question.
    EXPECT_EQ (alerts->shown.size(), 1u) << "only the question that was already open";
}

TEST_F (LocalDataPage, UnwritableFolderIsReportedAndShown)
{
    // The page reports the folder through this opener; waitForCalls shows it received the data
    // folder's parent.
    OpenerStub opener;
    // A file where the folder should be: no repair can make it writable.
    data.deleteRecursively();
    // A plain file in place of the data folder, which no repair turns into a writable folder.
    ASSERT_TRUE (data.replaceWithText ("in the way"));

    openPage();

    ASSERT_EQ (alerts->shown.size(), 1u);
    EXPECT_EQ (lastAlert().icon, AlertSink::Icon::warning);
    EXPECT_EQ (lastAlert().title, "VBK KEL LustreEQ");
    EXPECT_EQ (lastAlert().message, "Can't get write access to config directory: " + data.getFullPathName()
                                        + "\n\nPlease verify the access rights for your computer user.");
    EXPECT_EQ (lastAlert().buttons, juce::StringArray ("OK"));
    EXPECT_EQ (lastAlert().associatedComponent, nullptr);
    ASSERT_TRUE (opener.waitForCalls (1));
    EXPECT_EQ (opener.calls()[0].arguments, data.getParentDirectory().getFullPathName());
    // The file in the way is still intact after the page has opened.
    EXPECT_EQ (data.loadFileAsString(), "in the way");
}

TEST_F (LocalDataPage, LegacyIdToggleWritesTheFlagAndClearsTheProToolsCache)
{
    // The cache path lies under the user's application data folder. Its parent is created so the
    // cache file can be written.
    const auto cache = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Avid/Pro Tools/InstalledAAXPlugIns");
    ASSERT_TRUE (cache.getParentDirectory().createDirectory());
    auto& toggle = openPage (juce::AudioProcessor::wrapperType_AAX).getAaxConfigSection().legacyIdToggle;

    // The first click turns the flag on and stores "1", and the second turns it off and stores
    // "0". The cache file is written again before each click and must be gone after it.
    for (const auto& [state, value] : { std::pair { "active", "1" }, std::pair { "inactive", "0" } })
    {
        ASSERT_TRUE (cache.replaceWithText ("cached"));
        click (toggle);

        juce::String stored;
        // Reads the flag back from the settings file on disk into stored.
        processor->getParamController().getSettingWithReload ("on_load", "AAX_useLegacyPluginID", stored);
        EXPECT_EQ (stored, value);
        EXPECT_FALSE (cache.exists());
        EXPECT_EQ (lastAlert().title, "Flag updated");
        EXPECT_EQ (lastAlert().message, juce::String ("Legacy Plugin ID support is now ") + state
                                            + ". Please restart Pro Tools and reload the affected session.");
    }
}

// A flag the settings file does not take (the disk is full) is not reported as updated:
// the toggle goes back to what the file holds, and a click once the disk takes it again
// writes the flag.
TEST_F (LocalDataPage, LegacyIdToggleTheDiskRefusesIsNotReportedAsUpdated)
{
    auto& toggle = openPage (juce::AudioProcessor::wrapperType_AAX).getAaxConfigSection().legacyIdToggle;
    const auto settings = processor->getParamController().getSettingsFile();
    const auto before = settings.loadFileAsString();
    // The flag starts at "0", so the first click tries to turn it on.
    ASSERT_TRUE (before.contains ("AAX_useLegacyPluginID=\"0\""));

    {
        // The disk is full only inside this block, and the click happens while it is.
        const FullDisk disk (64);
        ASSERT_TRUE (disk.isFull());
        click (toggle);
    }
    EXPECT_EQ (settings.loadFileAsString(), before);
    // The toggle goes back to what the file holds, so the next click tries to turn it on again and
    // writes "1".
    EXPECT_FALSE (toggle.getToggleState());
    ASSERT_FALSE (alerts->shown.empty());
    EXPECT_EQ (lastAlert().title, "Flag not updated");

    click (toggle);
    EXPECT_TRUE (settings.loadFileAsString().contains ("AAX_useLegacyPluginID=\"1\""));
    EXPECT_EQ (lastAlert().title, "Flag updated");
}

namespace
{
// Scans every top-level window for a showing AlertWindow whose name equals the title. Returns the
// first match, or nullptr, which also covers a window that is hidden but not yet destroyed.
juce::AlertWindow* openAlertTitled (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title && alert->isShowing())
                return alert;
    return nullptr;
}

// The labels of the TextButtons among the alert's direct children, in child order.
juce::StringArray buttonLabels (juce::AlertWindow& alert)
{
    juce::StringArray labels;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            labels.add (button->getButtonText());
    return labels;
}

// Waits for the real alert window with this title and presses its button.
juce::StringArray answerAlert (const juce::String& title, const juce::String& buttonText)
{
    juce::AlertWindow* alert = nullptr;
    pumpMessagesUntil ([&] { return (alert = openAlertTitled (title)) != nullptr; });
    // A single error text in place of labels, so a comparison with real labels fails and names the
    // missing title.
    if (alert == nullptr)
        return { "no alert \"" + title + "\"" };

    // The labels are read before the click, since the window goes away after it.
    const auto labels = buttonLabels (*alert);
    alert->triggerButtonClick (buttonText);
    // Waits until the window is gone, so a later search for the same title does not find this one.
    pumpMessagesUntil ([&] { return openAlertTitled (title) == nullptr; });
    return labels;
}

// Opens the first delete question in JUCE's own window and gives that the keyboard focus.
bool focusFirstDeleteQuestion (XTestInput& input, juce::Button& deleteButton)
{
    // triggerClick without pumping: pumpMessagesUntil runs the messages that open the question.
    // The function returns false if the question never shows or cannot take focus.
    deleteButton.triggerClick();
    juce::AlertWindow* first = nullptr;
    return pumpMessagesUntil ([&] { return (first = openAlertTitled ("Deletion of local data")) != nullptr; })
           && input.focus (*first);
}
}   // namespace

// JUCE's own alert windows as the user meets them: every button carries a label,
// also where the page asks for JUCE's default one.
TEST_F (LocalDataPage, RealAlertWindowsLabelEveryButton)
{
    // With a null sink the page shows JUCE's own alert windows.
    alerts = nullptr;
    auto& deleteButton = openPage().getLocalDataSection().deleteButton;
    click (deleteButton);

    EXPECT_EQ (answerAlert ("Deletion of local data", "Yes"), juce::StringArray ({ "Yes", "Cancel" }));
    EXPECT_EQ (answerAlert ("Confirm deletion of local data", "Yes, totally!"),
               juce::StringArray ({ "Yes, totally!", "Cancel" }));
    EXPECT_FALSE (data.exists());
    // The deletion message uses JUCE's default button, which must still read "OK".
    EXPECT_EQ (answerAlert ("Local data deleted", "OK"), juce::StringArray ("OK"));

    // The first page is closed before an AAX page is opened for the toggle.
    page.reset();
    auto& toggle = openPage (juce::AudioProcessor::wrapperType_AAX).getAaxConfigSection().legacyIdToggle;
    click (toggle);
    EXPECT_EQ (answerAlert ("Flag updated", "OK"), juce::StringArray ("OK"));
}

// The page opened from the editor lies in its modal dialog window: the alert it raises
// as it opens must lie above that window, where the user can answer it.
TEST_F (LocalDataPage, TheWriteAccessAlertOfThePageTheEditorOpensTakesTheUsersClick)
{
    OpenerStub opener;
    data.deleteRecursively();
    ASSERT_TRUE (data.replaceWithText ("in the way"));
    XTestInput input;

    // The editor's settings button, found by its component ID, opens the page as the editor's
    // dialog overlay.
    auto* settingsButton = dynamic_cast<juce::Button*> (editor->findChildWithID ("settings"));
    ASSERT_NE (settingsButton, nullptr);
    click (*settingsButton);
    ASSERT_NE (dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay()), nullptr);

    const juce::String title ("VBK KEL LustreEQ");
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (alert = openAlertTitled (title)) != nullptr; }));
    juce::Button* ok = nullptr;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            ok = button;
    ASSERT_NE (ok, nullptr);
    // A real pointer click at the centre of OK reaches the alert only if the alert lies above the
    // dialog window.
    ASSERT_TRUE (input.click (ok->getScreenBounds().getCentre()));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return openAlertTitled (title) == nullptr; }));

    // Then the page takes the user's clicks.
    auto* shown = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
    ASSERT_NE (shown, nullptr);
    auto& localDataTab = shown->getTabButton (SettingsOverlay::localDataTab);
    // A second real click, on the local data tab, shows the page itself still takes clicks after
    // the alert has closed.
    ASSERT_TRUE (input.click (localDataTab.getScreenBounds().getCentre()));
    EXPECT_TRUE (pumpMessagesUntil ([shown] { return shown->getSelectedTab() == SettingsOverlay::localDataTab; }));
    editor->closeDialog();
    // The page reports the unwritable folder through the opener once.
    ASSERT_TRUE (opener.waitForCalls (1));
}

// Return held down on the first delete question answers that one: its auto-repeat
// does not answer the second question too and delete the user's data.
TEST_F (LocalDataPage, AHeldReturnAnswersOneDeleteQuestion)
{
    alerts = nullptr;
    XTestInput input;
    ASSERT_TRUE (input.isAvailable());
    const auto tree = readTree (data);
    ASSERT_TRUE (focusFirstDeleteQuestion (input, openPage().getLocalDataSection().deleteButton));
    // Return is pressed and held on the first question. The Yes it triggers raises the second
    // question, which then receives the key's auto-repeat.
    ASSERT_TRUE (input.setKey ('\r', true));
    // Let go also when an assertion ends the test early: later tests share the display.
    const juce::ScopeGuard letGo { [&input] { input.setKey ('\r', false); } };

    // Held until the key has repeated twice on the second question (or it is gone).
    const juce::String second ("Confirm deletion of local data");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openAlertTitled (second) != nullptr; }));
    // Counts the key presses that reach the second question's focused component. It returns false
    // so that each press is still handled as usual.
    struct Counter : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { return ++presses, false; }
        int presses = 0;
    } counter;
    // A SafePointer, because the focused component is destroyed if the question closes.
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (focused, nullptr);
    focused->addKeyListener (&counter);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return counter.presses >= 2 || openAlertTitled (second) == nullptr; }));
    if (focused != nullptr)
        focused->removeKeyListener (&counter);
    ASSERT_TRUE (input.setKey ('\r', false));
    // Waits until JUCE sees the key go up, so no held Return carries into the later answer.
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::returnKey); }));
    pumpMessages (20);

    EXPECT_EQ (readTree (data), tree);
    // The second question is still open and is answered with Cancel here, leaving the data intact.
    EXPECT_EQ (answerAlert (second, "Cancel"), juce::StringArray ({ "Yes, totally!", "Cancel" }));
}

namespace
{
// Posts its action as the first key press reaches it, ahead of what the key's own
// handling posts: the host's close that comes right after the key.
struct CloseAfterKey : juce::KeyListener
{
    // std::exchange empties close at the first key press, so only one close is posted. It is
    // posted from the listener, ahead of what the key's own handling posts.
    std::function<void()> close;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override
    {
        if (close != nullptr)
            juce::MessageManager::callAsync (std::exchange (close, nullptr));
        // Returning false leaves the key for the alert, which handles it as its answer.
        return false;
    }
};
}   // namespace

// The user's answer to the page's question is carried out also when the host closes
// the editor, and with it the page, right after the click or the Return that gave it:
// the export overwrites the file it asked about, the deletion deletes.
TEST_F (LocalDataPage, AnAnswerRightBeforeThePageClosesIsCarriedOut)
{
    alerts = nullptr;
    XTestInput input;
    ASSERT_TRUE (input.isAvailable());
    const auto zip = home.getChildFile ("backup.zip");
    const auto tree = readTree (data);

    // Answers the alert with this title by a real click or by Return, and has the page closed
    // right after. ASSERT failures only end this lambda.
    const auto answerAndClose = [&] (const juce::String& title, const juce::String& buttonText, bool byKey)
    {
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (alert = openAlertTitled (title)) != nullptr; })) << title;
        // Closing means destroying the page; the answer must still be carried out.
        const auto close = [this] { page.reset(); };

        if (byKey)
        {
            ASSERT_TRUE (input.focus (*alert));
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // The Return must reach the alert or one of its children, or the alert would not
            // receive the answer.
            ASSERT_TRUE (focused == alert || alert->isParentOf (focused));
            CloseAfterKey closer;
            closer.close = close;
            focused->addKeyListener (&closer);
            const juce::Component::SafePointer<juce::Component> listening (focused);
            EXPECT_TRUE (input.setKey ('\r', true));
            // The close posted by CloseAfterKey runs while these messages are pumped.
            EXPECT_TRUE (pumpMessagesUntil ([this] { return page == nullptr; }));
            if (listening != nullptr)
                listening->removeKeyListener (&closer);

            // Let go once the editor has closed, as a user's stroke does, in a window of
            // this process, where JUCE sees the key go up: the next question would take
            // it for still held.
            juce::Component catcher;
            catcher.setSize (40, 40);
            catcher.setWantsKeyboardFocus (true);
            EXPECT_TRUE (input.showOnDesktop (catcher, { 0, 0 }));
            EXPECT_TRUE (input.focus (catcher));
            EXPECT_TRUE (input.setKey ('\r', false));
            EXPECT_TRUE (
                pumpMessagesUntil ([] { return ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::returnKey); }));
        }
        else
        {
            juce::Button* button = nullptr;
            for (auto* child : alert->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == buttonText)
                    button = b;
            ASSERT_NE (button, nullptr) << buttonText;

            // After the real click, the page is expected to be gone already.
            CloseOnListRelease closer;
            closer.close = close;
            button->addMouseListener (&closer, false);
            const juce::Component::SafePointer<juce::Component> listening (button);
            EXPECT_TRUE (input.click (button->getScreenBounds().getCentre()));
            if (listening != nullptr)
                listening->removeMouseListener (&closer);
            EXPECT_TRUE (page == nullptr);
        }
        // Lets the work posted for the answer run before the test checks the disk.
        pumpMessages (30);
    };

    for (const bool byKey : { false, true })
    {
        SCOPED_TRACE (byKey ? "Return" : "click");
        // Each pass rebuilds the data deleted by the previous pass and puts "keep me" back, so the
        // Overwrite question is raised again.
        writeTree (data, tree);
        ASSERT_TRUE (zip.replaceWithText ("keep me"));
        click (openPage().getLocalDataSection().exportButton);
        picker->requests.back().answer (home.getChildFile ("backup"));
        answerAndClose ("File already exists", "Overwrite", byKey);
        // As many entries as the tree has: the file that was asked about was overwritten.
        EXPECT_EQ (entryNames (zip).size(), (int) tree.size());

        click (openPage().getLocalDataSection().deleteButton);
        EXPECT_EQ (answerAlert ("Deletion of local data", "Yes"), juce::StringArray ({ "Yes", "Cancel" }));
        answerAndClose ("Confirm deletion of local data", "Yes, totally!", byKey);
        EXPECT_FALSE (data.exists());
    }
}

// Two quick strokes of Return on the first delete question, both read together by a
// busy message thread: the second stroke was struck before the user could see the
// second question, and answers nothing.
TEST_F (LocalDataPage, TwoQuickReturnsAnswerOneDeleteQuestion)
{
    alerts = nullptr;
    XTestInput input;
    const auto tree = readTree (data);
    ASSERT_TRUE (focusFirstDeleteQuestion (input, openPage().getLocalDataSection().deleteButton));

    // Two strokes of Return sent together, so a busy message thread reads both before the second
    // question is shown.
    ASSERT_TRUE (input.strikeKeyTogether ('\r', 2, 40));
    const juce::String second ("Confirm deletion of local data");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openAlertTitled (second) != nullptr; }));
    // Gives the second stroke every chance to reach the second question.
    pumpMessages (100);

    EXPECT_EQ (readTree (data), tree);
    // The data is intact and the second question is still open, so it is answered with Cancel.
    EXPECT_EQ (answerAlert (second, "Cancel"), juce::StringArray ({ "Yes, totally!", "Cancel" }));
}
