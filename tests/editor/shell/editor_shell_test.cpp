// The editor shell in-process under Xvfb: stored scale and version bookkeeping, frame
// pacing and the registry, the curtain, the top bar's geometry and states, the preset
// box and its menu, the latency hand-off and the control map.
#include "editor/product/VennbrookTemplateAudioProcessorEditor.h"
#include "editor/settings/SettingsOverlay.h"
#include "editor/shell/EditorRegistry.h"
#include "editor/shell/SharedDefaultLook.h"
#include "editor/shell/StoredScale.h"
#include "params/settings/GlobalParamList.h"
#include "params/settings/SharedSettings.h"

#include "gui/painters/ResourceImageCache.h"
#include "gui/resources/BinaryData.h"

#include "processor/VennbrookAudioProcessorParameter.h"
#include "processor/VennbrookTemplateAudioProcessor.h"

#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenCapture.h"
#include "tests/gui/support/XTestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace GuiTestSupport;

namespace
{
// How many more new versions of the settings file the disk takes before it refuses
// them, as none is written after a crash (negative: no limit).
int settingsWritesLeft = -1;
}   // namespace

// The stand-in for fsync(), which JUCE's file stream calls as a written file is
// flushed: a new settings file refused there is never moved in place.
extern "C" int fsync (int fd)
{
    // The buffer starts zeroed and keeps one byte spare, because readlink does not end what it
    // writes with a terminator; the path is then built from the returned length only.
    char path[4096] = {};
    const auto link = "/proc/self/fd/" + std::to_string (fd);
    // The descriptor's path is read back from /proc/self/fd. A failed readlink returns -1, and
    // then length > 0 is false, so such a flush is never treated as one of the settings file's.
    const auto length = ::readlink (link.c_str(), path, sizeof (path) - 1);
    const auto isSettings =
        length > 0 && std::string (path, (size_t) length).find ("/VBK KEL LustreEQ_temp") != std::string::npos;
    // Only flushes whose path holds the marker substring count, and a value of -1 refuses none. A
    // worked case: with 1, the first settings flush sees 1, passes, and leaves 0. The next one
    // sees 0 and is refused.
    if (isSettings && settingsWritesLeft >= 0 && settingsWritesLeft-- == 0)
    {
        // The post-decrement has just taken the counter from 0 to -1, which means "no limit".
        // Setting it back to 0 keeps every later settings flush refused as well.
        settingsWritesLeft = 0;
        // The call fails the way fsync reports a failed flush: it returns -1 with errno set.
        errno = EIO;
        return -1;
    }
    // This definition takes the place of the library's fsync symbol, so calling fsync here would
    // recurse. The raw system call reaches the kernel directly.
    return (int) ::syscall (SYS_fsync, fd);
}

namespace
{
// Parameter index that the latency tests move between 0.5 (Eco) and 0.0 (Full).
constexpr int qualityIndex = 20;

// Records the menu commands that reach the editor, also after it was deleted.
std::vector<int> menuCommands;

// Editor used by most tests. It exposes the inherited protected controlMap and takes over the base
// constructors unchanged.
class RecordingEditor : public VennbrookTemplateAudioProcessorEditor
{
public:
    using VennbrookEditor::controlMap;
    using VennbrookTemplateAudioProcessorEditor::VennbrookTemplateAudioProcessorEditor;

    // The id is pushed into the file-level vector before the base handler runs. The record
    // therefore survives the editor, so a command reaching an editor that was already deleted
    // still shows up.
    void handleMenuCommand (int itemId) override
    {
        menuCommands.push_back (itemId);
        VennbrookTemplateAudioProcessorEditor::handleMenuCommand (itemId);
    }
};

// Each test gets a fresh processor. The editor is created only when a test calls open.
class EditorShell : public ::testing::Test
{
protected:
    // The editor is built from *processor, so it is destroyed first. menuCommands is global and is
    // cleared so the next test starts from an empty record.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        menuCommands.clear();
    }

    // Assigning a new editor destroys any previous one only after the new one is built. The
    // looping tests therefore reset the old editor explicitly before opening again.
    void open() { editor = std::make_unique<RecordingEditor> (*processor); }

    // Frames by hand: the timer thread is stopped, every call is one frame.
    void openWithoutFrameThread()
    {
        open();
        // Frames that ran during construction have already happened; later frames run only through
        // explicit timerCallback calls.
        editor->stopFrames();
    }

    void store (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        // Settings are written through the processor's controller, the same path the editor reads
        // them from.
        processor->getParamController().setSetting (section, key, value);
    }

    juce::String stored (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        // The empty default means a missing key reads back as an empty string.
        processor->getParamController().getSetting (section, key, {}, value);
        return value;
    }

    juce::Component& child (const juce::String& id)
    {
        // JUCE's findChildWithID looks only at the editor's direct children. The failure message
        // names the id that was not found.
        auto* found = editor->findChildWithID (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // Built once per test, because gtest creates a new fixture object for each TEST_F.
    std::unique_ptr<VennbrookTemplateAudioProcessor> processor = std::make_unique<VennbrookTemplateAudioProcessor>();
    std::unique_ptr<RecordingEditor> editor;
};
}

// Stored text is read as a scale within [1.0, 1.5]. A comma works as the decimal point, "2" is
// held at 1.5, and text that is not a number gives 1.0. The size follows the base 715×223: for
// example 715 × 1.25 = 893.75 gives 894, and 223 × 1.5 = 334.5 gives 335.
TEST_F (EditorShell, StoredScaleIsReadOnceEverywhereAndWrittenBack)
{
    struct Row
    {
        const char* storedText;   // nullptr: the key is missing
        float scale;
        int width, height;
    };

    const Row rows[] = {
        { "1,25", 1.25f, 894, 279 }, { "2", 1.5f, 1073, 335 },    { "abc", 1.0f, 715, 223 }, { "1.5", 1.5f, 1073, 335 },
        { "", 1.0f, 715, 223 },      { nullptr, 1.0f, 715, 223 }, { "nan", 1.0f, 715, 223 }, { "-inf", 1.0f, 715, 223 },
    };

    for (const auto& row : rows)
    {
        // The trace labels each failure with its row's stored text, or with "missing".
        SCOPED_TRACE (row.storedText == nullptr ? "missing" : row.storedText);
        if (row.storedText != nullptr)
        {
            store ("ui_scale", "scale", row.storedText);
            // The parser is checked directly as well as through an opened editor, so a
            // disagreement between the two shows up.
            EXPECT_EQ (parseStoredUiScale (row.storedText), row.scale) << "read within [1.0, 1.5]";
        }

        open();
        EXPECT_EQ (editor->getUiScale(), row.scale);
        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);
        // juce::String (float, 2) writes two decimals, so 1.25f is stored back as "1.25" and 1.0f
        // as "1.00". The file holds the clamped value, not the text that was read.
        EXPECT_EQ (stored ("ui_scale", "scale"), juce::String (row.scale, 2));
        // The editor is closed before the next row opens, so each row starts from what the
        // previous editor wrote back.
        editor.reset();
    }
}

TEST_F (EditorShell, VersionBookkeepingMovesToTheBuiltInVersion)
{
    // Both bookkeeping settings start one version behind the one the expectations name as built
    // in.
    store ("current_version", "version", "1.3.7");
    store ("last_update_check", "version", "1.3.7");
    open();

    EXPECT_EQ (stored ("current_version", "version"), "1.3.8");
    EXPECT_EQ (stored ("last_update_check", "version"), "1.3.8");
    EXPECT_EQ (editor->getLatestVersion(), "1.3.8");
}

// The first start of a new version writes the version bookkeeping one setting at a
// time; a start cut short between the two writes (the host crashed) must leave the
// next start to finish it, not a file that already says the new version is known.
TEST_F (EditorShell, VersionBookkeepingCutShortIsFinishedByTheNextStart)
{
    store ("current_version", "version", "1.3.7");
    store ("last_update_check", "version", "1.3.7");

    // With 1, the first settings file flush succeeds and every later one is refused. Only the
    // first of the two bookkeeping writes lands on disk, which stands in for a start cut short.
    settingsWritesLeft = 1;
    open();
    // The limit is lifted before the editor is destroyed, so nothing written during or after
    // teardown is refused.
    settingsWritesLeft = -1;
    editor.reset();

    // This start reads the half-written file and has to complete both settings.
    open();
    EXPECT_EQ (stored ("current_version", "version"), "1.3.8");
    EXPECT_EQ (stored ("last_update_check", "version"), "1.3.8");
    EXPECT_EQ (editor->getLatestVersion(), "1.3.8");
}

// Another host's process chooses a setting after this instance last read the file and
// before its editor opens, which stores the default of a setting it finds missing: the
// editor opens with the other's choice, and the file keeps it.
TEST_F (EditorShell, SettingsChosenInAnotherProcessBeforeTheEditorOpensAreKept)
{
    using Setting = std::tuple<const char*, const char*, juce::String>;
    // The current version is stored as the product's own version in every row, so only the chosen
    // settings differ.
    const juce::String version (VennbrookAudioProcessor::productVersion);
    struct Row
    {
        std::vector<Setting> chosen;   // missing from the file this instance read
        std::function<juce::String (const RecordingEditor&)> shown;
        juce::String expected;
    };
    const Row rows[] = {
        { { { "ui_scale", "scale", "1.50" } }, [] (auto& e) { return juce::String (e.getUiScale(), 2); }, "1.50" },
        { { { "refreshRate", "fps", "40" } }, [] (auto& e) { return juce::String (e.getFrameRate()); }, "40" },
        { { { "current_version", "version", version }, { "last_update_check", "version", "9.9.9" } },
          [] (auto& e) { return e.getLatestVersion(); },
          "9.9.9" },
    };

    // The controller stays valid in the forked child, which holds its own copy of this process's
    // memory.
    const auto& controller = processor->getParamController();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::get<0> (row.chosen.front()));
        // lastRead is the file as this instance last saw it. It holds all four settings except
        // those whose section a row chooses in the other process.
        juce::XmlElement lastRead ("Vennbrook");
        for (const auto& [section, key, value] :
             { Setting { "ui_scale", "scale", "1.00" }, Setting { "refreshRate", "fps", "25" },
               Setting { "current_version", "version", version }, Setting { "last_update_check", "version", version } })
            if (std::none_of (row.chosen.begin(), row.chosen.end(),
                              [&] (const Setting& other) { return juce::String (std::get<0> (other)) == section; }))
                lastRead.createNewChildElement (section)->setAttribute (key, value);
        // The file is written and then reloaded, so this instance's copy in memory lacks the
        // chosen settings. The editor would then store their defaults unless it rereads the file.
        ASSERT_TRUE (writeXmlFile (lastRead, controller.getSettingsFile()));
        processor->getParamController().reloadSettingsIfChanged();

        // The child plays the other host's process. It writes its choices to the shared file and
        // exits; the parent waits for it before opening the editor.
        const pid_t child = fork();
        if (child == 0)
        {
            // free drops the child's inherited shared state, so its stores start from the file on
            // disk.
            SharedSettings::free();   // a process of its own reads the file afresh
            bool stored = true;
            for (const auto& [section, key, value] : row.chosen)
                stored = SharedSettings::store (controller.getSettingsFileName(), section, key, value) && stored;
            // _exit ends the child without running static destructors or exit handlers, leaving
            // the gtest and JUCE state copied from the parent untouched.
            _exit (stored ? 0 : 1);
        }
        int status = 0;
        // The parent carries on only after the child has exited normally with status 0, that is,
        // once every store has succeeded.
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

        open();
        // Each row reads the value its own way, through the scale, the frame rate or the latest
        // version.
        EXPECT_EQ (row.shown (*editor), row.expected);
        editor.reset();

        // The file is read after the editor has closed, so anything the editor wrote at open or
        // close is included. The chosen values must have survived it.
        const auto inFile = readXmlFile (controller.getSettingsFile());
        ASSERT_NE (inFile, nullptr);
        for (const auto& [section, key, value] : row.chosen)
        {
            // The section is looked up without regard to case. A missing section compares as an
            // empty string and fails with the section's name.
            const auto* element = findChildIgnoringCase (*inFile, section);
            EXPECT_EQ (element != nullptr ? element->getStringAttribute (key) : juce::String(), value) << section;
        }
    }
}

TEST_F (EditorShell, FramePauseFollowsTheClampedRate)
{
    open();
    // The pause is 1000 / fps, truncated, after the rate is limited: 30 gives 33 and 5 gives 200.
    // 0 gives the 5-fps pause, while 1000 and -3 both give the 10 ms pause of 100 fps.
    const std::pair<int, unsigned int> rows[] = { { 25, 40 }, { 30, 33 },   { 5, 200 },
                                                  { 0, 200 }, { 1000, 10 }, { -3, 10 } };

    for (auto [fps, pause] : rows)
    {
        editor->setFrameRate (fps);
        EXPECT_EQ (editor->getFramePause(), pause) << fps;
    }
}

TEST_F (EditorShell, StoredFrameRateStartsTheFramesAndCurtainLiftsAtTheFourthFrame)
{
    // The stored rate is read when the editor opens: 100 fps gives a 10 ms pause.
    store ("refreshRate", "fps", "100");
    open();
    EXPECT_EQ (editor->getFramePause(), 10u);
    EXPECT_TRUE (editor->isCurtainShowing());

    // The curtain covers the whole editor in opaque black.
    const auto snapshot = paintComponent (*editor);
    // One pixel at the centre and one near the corner, both opaque black, stand for the whole
    // painted area.
    EXPECT_EQ (pixelAt (snapshot, editor->getWidth() / 2, editor->getHeight() / 2), juce::Colour (0xff000000));
    EXPECT_EQ (pixelAt (snapshot, 10, 10), juce::Colour (0xff000000));

    // Waiting for six frames rather than four leaves a margin past the frame that lifts the
    // curtain; the wait gives up after 3000 ms.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return editor->getFrameCounter() >= 6; }, 3000));
    EXPECT_FALSE (editor->isCurtainShowing());
}

TEST_F (EditorShell, CurtainStepsFrameByFrame)
{
    openWithoutFrameThread();
    // Frames 1 and 2 show the curtain fully opaque, frame 3 at half alpha, and frame 4 lifts it.
    const std::tuple<int, bool, float> rows[] = {
        { 1, true, 1.0f }, { 2, true, 1.0f }, { 3, true, 0.5f }, { 4, false, 0.5f }
    };

    // The product editor runs its first frame while it opens, so its controls show
    // the parameters at once.
    const int framesWhileOpening = editor->getFrameCounter();
    EXPECT_LE (framesWhileOpening, 1);

    for (auto [frame, showing, alpha] : rows)
    {
        // Rows for frames that ran while the editor was opening are skipped, since timerCallback
        // cannot run them again.
        if (frame <= framesWhileOpening)
            continue;

        // With the frame thread stopped, each call runs exactly one frame on this thread.
        editor->timerCallback();
        EXPECT_EQ (editor->getFrameCounter(), frame);
        EXPECT_EQ (editor->isCurtainShowing(), showing) << frame;
        if (showing)
        {
            // Half alpha stored in 8 bits comes back as 127/255 or 128/255, within the 1/255
            // tolerance.
            EXPECT_NEAR (editor->getCurtainAlpha(), alpha, 1.0f / 255.0f) << frame;   // alpha is kept in 8 bits
        }
    }
}

TEST_F (EditorShell, TheCurtainTakesClicksAndWheelNotchesUntilItLifts)
{
    openWithoutFrameThread();
    XTestInput input;
    ASSERT_TRUE (input.showOnDesktop (*editor, { 200, 200 }));
    ASSERT_TRUE (editor->isCurtainShowing());
    // The knob's value is noted before the wheel turns, so any change the curtain fails to block
    // shows up.
    auto& outGain = editor->getOutput().outGainSlider;
    const auto gain = outGain.getValue();
    const auto settings = child ("settings").getScreenBounds().getCentre();

    // Real X input goes through the desktop, so the curtain gets the chance to take the click and
    // the wheel notch.
    ASSERT_TRUE (input.click (settings));
    ASSERT_TRUE (input.turnWheel (outGain.getScreenBounds().getCentre(), 1));
    EXPECT_EQ (editor->getDialog(), nullptr);
    EXPECT_EQ (outGain.getValue(), gain);

    // Once the frames have lifted the curtain, the same click on the same point opens the settings
    // dialog.
    while (editor->isCurtainShowing())
        editor->timerCallback();
    ASSERT_TRUE (input.click (settings));
    EXPECT_NE (editor->getDialog(), nullptr);
}

TEST_F (EditorShell, DialogsOpenWhollyOnTheScreenAndCentredOnTheEditorWhereTheyFit)
{
    // userArea is the primary display minus areas the desktop reserves, such as panels.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    XTestInput input;

    struct Row
    {
        const char* where;
        float x, y;   // the editor's place in the screen's free room, 0 to 1
        bool fits;
    };

    // The dialogs are taller than the editor: at an edge they would leave the screen.
    const Row rows[] = {
        { "top edge", 0.3f, 0.0f, false },
        { "bottom right corner", 1.0f, 1.0f, false },
        { "middle", 0.5f, 0.5f, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.where);
        openWithoutFrameThread();
        while (editor->isCurtainShowing())
            editor->timerCallback();
        // room holds every top-left point at which the editor fits on the screen, so (0, 0) and
        // (1, 1) put it into opposite corners.
        const auto room = screen.withTrimmedRight (editor->getWidth()).withTrimmedBottom (editor->getHeight());
        ASSERT_TRUE (input.showOnDesktop (*editor, room.getRelativePoint (row.x, row.y)));

        const std::pair<const char*, std::function<void()>> openers[] = {
            { "settings", [&] { EXPECT_TRUE (input.click (child ("settings").getScreenBounds().getCentre())); } },
            { "share", [&] { editor->handleMenuCommand (7); } },
        };

        for (const auto& [name, openDialog] : openers)
        {
            SCOPED_TRACE (name);
            openDialog();
            auto* dialog = editor->getDialog();
            ASSERT_NE (dialog, nullptr);

            const auto bounds = dialog->getScreenBounds();
            // Each dialog must stay at least 12 pixels inside the screen's free area.
            EXPECT_TRUE (screen.reduced (12).contains (bounds)) << bounds.toString();
            if (row.fits)
            {
                // Where the dialog fits, its centre must lie within 1 pixel of the editor's
                // centre.
                EXPECT_LE (bounds.getCentre().getDistanceFrom (editor->getScreenBounds().getCentre()), 1);
            }

            // Its close button is on the screen: the user can close it.
            ASSERT_TRUE (input.click (dialog->getCloseButton()->getScreenBounds().getCentre()));
            EXPECT_EQ (editor->getDialog(), nullptr);
        }

        editor.reset();
    }
}

TEST_F (EditorShell, ADialogThatGrowsWithTheScaleIsPlacedAgainAndRepaintedWhole)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    XTestInput input;

    const std::pair<const char*, std::function<void (SettingsOverlay&)>> routes[] = {
        { "150% chosen on the page", [&] (SettingsOverlay& page)
          { EXPECT_TRUE (input.click (page.getGraphicsSection().scale150Toggle.getScreenBounds().getCentre())); } },
        { "150% stored by another instance",
          [&] (SettingsOverlay&)
          {
              // Storing the scale writes the file, and the frame that follows finds the change;
              // the call also runs the frame that stops at no curtain.
              store ("ui_scale", "scale", "1.50");
              editor->timerCallback();
          } },
    };

    for (const auto& [route, chooseLargestScale] : routes)
    {
        SCOPED_TRACE (route);
        // Each route starts at 100%, since the first route leaves 150% stored.
        store ("ui_scale", "scale", "1.0");
        openWithoutFrameThread();
        while (editor->isCurtainShowing())
            editor->timerCallback();
        // The editor in the bottom right corner: a dialog that grows where it stands
        // leaves the screen.
        const auto room = screen.withTrimmedRight (editor->getWidth()).withTrimmedBottom (editor->getHeight());
        // The bottom-right corner of room puts the editor's bottom-right corner on the screen's
        // corner.
        ASSERT_TRUE (input.showOnDesktop (*editor, room.getBottomRight()));

        ASSERT_TRUE (input.click (child ("settings").getScreenBounds().getCentre()));
        auto* page = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
        ASSERT_NE (page, nullptr);
        // The 150% toggle is on the Graphics tab. The page's size at 100% is taken only once that
        // tab shows.
        ASSERT_TRUE (input.click (page->getTabButton (SettingsOverlay::graphicsTab).getScreenBounds().getCentre()));
        auto* dialog = editor->getDialog();
        const auto smaller = dialog->getLocalBounds();

        chooseLargestScale (*page);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getUiScale() == 1.5f; }));
        // The same dialog object is resized, not replaced, so the pointer taken before the change
        // stays valid.
        ASSERT_EQ (editor->getDialog(), dialog);
        ASSERT_GT (dialog->getWidth(), smaller.getWidth());

        const auto bounds = dialog->getScreenBounds();
        EXPECT_TRUE (screen.reduced (12).contains (bounds)) << bounds.toString();

        // The screen shows the page's whole picture at its new size, also where the
        // smaller one was.
        const auto picture = dialog->createComponentSnapshot (dialog->getLocalBounds());
        const auto onScreen = bounds.getIntersection (screen);
        // Each call grabs the part of the screen the dialog covers anew and compares it pixel by
        // pixel in the dialog's own coordinates.
        const auto mismatches = [&] (juce::Rectangle<int> area)
        {
            const auto shot = grabScreenArea (onScreen);
            int count = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += coloursMatch (pixelAt (shot, x, y), pixelAt (picture, x, y)) ? 0 : 1;
            return count;
        };
        const auto wholeArea = onScreen.withZeroOrigin();
        // Repainting reaches the screen asynchronously, so the test first waits for a full match
        // without asserting. The two checks below then name which area failed.
        pumpMessagesUntil ([&] { return mismatches (wholeArea) == 0; });
        // smaller is in the dialog's coordinates, which start at (0, 0) just as wholeArea does, so
        // their intersection is the area the old size covered.
        EXPECT_EQ (mismatches (smaller.getIntersection (wholeArea)), 0);
        EXPECT_EQ (mismatches (wholeArea), 0);

        // The user can close it.
        ASSERT_TRUE (input.click (dialog->getCloseButton()->getScreenBounds().getCentre()));
        EXPECT_EQ (editor->getDialog(), nullptr);
        editor.reset();
    }

    // 100% is stored again so later tests do not start at 150%.
    store ("ui_scale", "scale", "1.0");
}

TEST_F (EditorShell, QueuedFrameOfADeletedEditorRunsNothing)
{
    open();
    // The registry keys on the base VennbrookEditor pointer, and the same address is checked after
    // deletion.
    auto* address = static_cast<VennbrookEditor*> (editor.get());
    const auto generation = editor->getFrameGeneration();

    // The reference-counted pointer keeps the message alive after delivery, so its done event can
    // still be read.
    juce::ReferenceCountedObjectPtr<VennbrookEditor::TimerThreadMessage> message (
        new VennbrookEditor::TimerThreadMessage (address, generation));
    ASSERT_TRUE (message->post());
    editor.reset();

    // done.wait (0) only polls, and the loop keeps pumping until the message has run on the
    // message thread.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return message->done.wait (0); }));
    // The deleted editor's address has left the registry, so a queued frame with its generation
    // has nothing to acquire.
    EXPECT_FALSE (EditorRegistry::getInstance().contains (address));
}

TEST_F (EditorShell, RegistryRefusesAStaleGeneration)
{
    open();
    auto& registry = EditorRegistry::getInstance();
    const auto generation = editor->getFrameGeneration();

    // A generation other than the editor's current one is refused, and the busy count stays
    // unchanged.
    EXPECT_FALSE (registry.acquire (editor.get(), generation + 1000));
    // acquire with the right generation raises the busy count by one, and release with the same
    // generation lowers it again.
    ASSERT_TRUE (registry.acquire (editor.get(), generation));
    EXPECT_EQ (registry.getBusyCount (editor.get()), 1);
    registry.release (editor.get(), generation);
    EXPECT_EQ (registry.getBusyCount (editor.get()), 0);
}

TEST_F (EditorShell, EveryOpenEditorSharesOneDefaultLookUntilTheLastCloses)
{
    open();
    // A second editor on the same processor shares the one default look.
    auto second = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
    EXPECT_EQ (SharedDefaultLook::getReferenceCount(), 2);
    // The shared look is installed as JUCE's default look for as long as any editor is open.
    auto* shared = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (dynamic_cast<LookAndFeelOverlay*> (shared), nullptr);

    editor.reset();
    // Closing one of the two editors leaves the same object installed.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    second.reset();
    EXPECT_EQ (SharedDefaultLook::getReferenceCount(), 0);
    // After the last editor closes, the default look is no longer the overlay.
    EXPECT_EQ (dynamic_cast<LookAndFeelOverlay*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// The images the editors draw are decoded once and kept until the last editor
// closes; JUCE's image cache, whose timer outlives them, never holds one.
TEST_F (EditorShell, DecodedImagesLastUntilTheLastEditorCloses)
{
    int size = 0;
    // getNamedResource fills size with the resource's byte count, which the cache lookup below
    // needs along with the pointer.
    const auto* background = BinaryData::getNamedResource ("background_100_violet_png", size);
    ASSERT_NE (background, nullptr);

    open();
    auto second = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*processor);
    // Painting makes each editor decode its images.
    paintComponent (*editor);
    paintComponent (*second);
    EXPECT_GT (ResourceImageCache::getNumImages(), 0);
    EXPECT_TRUE (ResourceImageCache::get (background, size).isValid());

    editor.reset();
    EXPECT_GT (ResourceImageCache::getNumImages(), 0);
    second.reset();
    EXPECT_EQ (ResourceImageCache::getNumImages(), 0);
    // JUCE's ImageCache::getFromMemory keys an image by its data pointer. Looking up that key
    // checks that JUCE's cache holds no copy of the background.
    EXPECT_FALSE (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) background).isValid());
}

// Two instances in one host share JUCE's desktop, on which each editor's tooltip
// window looks at whatever is under the mouse: a tip belongs to one of them only.
TEST_F (EditorShell, WithTwoEditorsOpenATipShowsOnceForTheEditorsAndTheDialogsControls)
{
    XTestInput input;
    // The first control in the component with a tip, as the user finds it.
    std::function<juce::Component*(juce::Component&)> withTip = [&] (juce::Component& parent) -> juce::Component*
    {
        for (auto* c : parent.getChildren())
        {
            if (auto* client = dynamic_cast<juce::TooltipClient*> (c);
                client != nullptr && c->isShowing() && client->getTooltip().isNotEmpty())
                return c;
            if (auto* found = withTip (*c))
                return found;
        }
        return nullptr;
    };

    openWithoutFrameThread();
    auto otherProcessor = std::make_unique<VennbrookTemplateAudioProcessor>();
    auto other = std::make_unique<VennbrookTemplateAudioProcessorEditor> (*otherProcessor);
    other->stopFrames();
    // Both curtains are lifted by hand, since neither editor has a running frame thread.
    for (auto* e : { (VennbrookEditor*) editor.get(), (VennbrookEditor*) other.get() })
        while (e->isCurtainShowing())
            e->timerCallback();
    ASSERT_TRUE (input.showOnDesktop (*editor, { 50, 50 }));
    // The first editor starts at y = 50 and ends at 50 + height; the second starts 50 pixels below
    // it.
    ASSERT_TRUE (input.showOnDesktop (*other, { 50, 100 + editor->getHeight() }));

    const auto expectOneTip = [&] (juce::Component& control)
    {
        // The click lands 2 pixels inside the top-left corner of the window that holds the
        // control, before the pointer moves onto the control.
        ASSERT_TRUE (input.click (control.getTopLevelComponent()->getScreenPosition().translated (2, 2)));
        ASSERT_TRUE (input.moveTo (control.getScreenBounds().getCentre()));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return countVisibleTooltipWindows() > 0; }, 5000));
        // Each window shows its tip after the same delay: give a second one the time.
        EXPECT_FALSE (pumpMessagesUntil ([&] { return countVisibleTooltipWindows() > 1; }, 1000));
        // Moving to (1, 1) leaves both editors, which start at x = 50, so every tip has to hide
        // before the next control.
        ASSERT_TRUE (input.moveTo ({ 1, 1 }));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return countVisibleTooltipWindows() == 0; }, 5000));
    };

    for (auto* e : { (VennbrookEditor*) editor.get(), (VennbrookEditor*) other.get() })
    {
        SCOPED_TRACE (e == editor.get() ? "the first editor's button" : "the second editor's button");
        expectOneTip (*e->findChildWithID ("copyAToB"));
    }

    // The dialog (modal, so the editors' own tips wait) is the first editor's.
    ASSERT_TRUE (input.click (child ("settings").getScreenBounds().getCentre()));
    auto* page = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
    ASSERT_NE (page, nullptr);
    // The Sliders tab holds controls with tips, and withTip takes the first one that is showing.
    ASSERT_TRUE (input.click (page->getTabButton (SettingsOverlay::slidersTab).getScreenBounds().getCentre()));
    auto* dialogControl = withTip (*editor->getDialog());
    ASSERT_NE (dialogControl, nullptr);
    SCOPED_TRACE ("a control of the first editor's dialog");
    expectOneTip (*dialogControl);

    // The dialog is closed before the second editor and its processor go; the first editor goes in
    // TearDown.
    editor->closeDialog();
    other.reset();
}

TEST_F (EditorShell, TopBarGeometryAtTwoScales)
{
    struct Row
    {
        const char* scaleText;
        std::map<juce::String, juce::Rectangle<int>> bounds;
    };

    // Each row's next starts just below previous, at 3 + 11 = 14 at 100% and 4 + 14 = 18 at 125%,
    // so the two share the height of one button.
    const Row rows[] = {
        { "1.0",
          { { "undo", { 3, 3, 24, 22 } },
            { "redo", { 28, 3, 24, 22 } },
            { "presetBox", { 66, 3, 214, 22 } },
            { "previous", { 281, 3, 24, 11 } },
            { "next", { 281, 14, 24, 11 } },
            { "stateA", { 319, 3, 36, 22 } },
            { "copyAToB", { 356, 3, 36, 22 } },
            { "help", { 637, 3, 24, 22 } },
            { "settings", { 662, 3, 24, 22 } },
            { "patronEdition", { 687, 3, 24, 22 } } } },
        { "1.25",
          { { "undo", { 4, 4, 30, 28 } },
            { "redo", { 35, 4, 30, 28 } },
            { "presetBox", { 83, 4, 268, 28 } },
            { "previous", { 352, 4, 30, 14 } },
            { "next", { 352, 18, 30, 14 } },
            { "stateA", { 400, 4, 45, 28 } },
            { "copyAToB", { 446, 4, 45, 28 } },
            { "help", { 797, 4, 30, 28 } },
            { "settings", { 828, 4, 30, 28 } },
            { "patronEdition", { 859, 4, 30, 28 } } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.scaleText);
        // The scale is read when the editor opens, so it is stored first.
        store ("ui_scale", "scale", row.scaleText);
        open();
        for (const auto& [id, expected] : row.bounds)
            EXPECT_EQ (child (id).getBounds(), expected) << id;
        editor.reset();
    }
}

TEST_F (EditorShell, UndoTooltipsFollowTheHistory)
{
    openWithoutFrameThread();
    auto& controller = processor->getParamController();
    // The first frame brings the buttons in line with an empty history, so undo starts disabled.
    editor->timerCallback();
    auto& undo = dynamic_cast<juce::Button&> (child ("undo"));
    auto& redo = dynamic_cast<juce::Button&> (child ("redo"));
    EXPECT_FALSE (undo.isEnabled());

    // A change made from the editor adds one undo step, which the next frame shows.
    controller.setParameterFromEditor (0, 0.75);
    editor->timerCallback();
    EXPECT_TRUE (undo.isEnabled());
    EXPECT_FALSE (redo.isEnabled());
    EXPECT_EQ (undo.getTooltip(), controller.getUndoText());
    EXPECT_TRUE (undo.getTooltip().isNotEmpty());
    EXPECT_TRUE (redo.getTooltip().isEmpty());

    // JUCE's triggerClick acts asynchronously, so messages are pumped before the frame that reads
    // the new history.
    undo.triggerClick();
    pumpMessages (20);
    editor->timerCallback();
    EXPECT_TRUE (redo.isEnabled());
    EXPECT_TRUE (redo.getTooltip().isNotEmpty());
    EXPECT_TRUE (undo.getTooltip().isEmpty());
}

TEST_F (EditorShell, AReopenedEditorNamesTheStepsItsUndoAndRedoWouldTake)
{
    // The second editor opens after the first has taken the history's change flag: it
    // names the steps all the same.
    auto& controller = processor->getParamController();
    // Two steps and one undo leave one step to undo and one to redo.
    controller.setParameterFromEditor (0, 0.75);
    controller.setParameterFromEditor (1, 0.25);
    ASSERT_TRUE (controller.undo());

    // Two openings in a row: the second must name the steps even though the first already took the
    // history's change flag.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        openWithoutFrameThread();
        editor->timerCallback();
        EXPECT_EQ (dynamic_cast<juce::Button&> (child ("undo")).getTooltip(), controller.getUndoText());
        EXPECT_EQ (dynamic_cast<juce::Button&> (child ("redo")).getTooltip(), controller.getRedoText());
        editor.reset();
    }
}

TEST_F (EditorShell, StateButtonsFollowActiveLinkedAndIdentical)
{
    openWithoutFrameThread();
    auto& controller = processor->getParamController();
    auto& stateA = child ("stateA");
    auto& stateB = child ("stateB");
    auto& copyAToB = child ("copyAToB");

    // The first frame sets the buttons from the processor's state.
    editor->timerCallback();   // a fresh instance: A and B linked
    EXPECT_FALSE (stateA.isEnabled());
    EXPECT_TRUE (copyAToB.isEnabled());
    EXPECT_TRUE (stateA.isVisible());
    EXPECT_FALSE (stateB.isVisible());

    // Copying A to B leaves the two states unlinked but equal, so copying again is disabled.
    controller.copyAToB();   // unlinked and identical
    editor->timerCallback();
    EXPECT_TRUE (stateA.isEnabled());
    EXPECT_FALSE (copyAToB.isEnabled());

    controller.setParameterFromEditor (0, 0.8);   // no longer identical
    editor->timerCallback();
    EXPECT_TRUE (copyAToB.isEnabled());

    // triggerClick is asynchronous, so messages are pumped before the frame reads the switched
    // state.
    dynamic_cast<juce::Button&> (stateA).triggerClick();   // State A shown: switches to B
    pumpMessages (20);
    editor->timerCallback();
    EXPECT_FALSE (stateA.isVisible());
    EXPECT_TRUE (stateB.isVisible());
    // Once B is shown, the copy button turns to copyBToA.
    EXPECT_FALSE (copyAToB.isVisible());
    EXPECT_TRUE (child ("copyBToA").isVisible());
}

TEST_F (EditorShell, PresetMenuFollowsItsFlags)
{
    using Item = std::tuple<int, juce::String, bool>;
    auto walk = [] (const PresetComboBox::MenuFlags& flags)
    {
        std::vector<Item> items;
        auto menu = PresetComboBox::buildMenu (flags);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_FALSE (item.isTicked);
            // Separators are recorded as id -1 with empty text, so their places in the menu are
            // compared too.
            items.emplace_back (item.isSeparator ? -1 : item.itemID, item.text, item.isEnabled);
        }
        return items;
    };

    // With no flags set, the menu holds only the reset item, and it is disabled.
    EXPECT_EQ (walk ({}), (std::vector<Item> { { 1, "Reset to Original State", false } }));

    PresetComboBox::MenuFlags factoryPreset;
    factoryPreset.resetEnabled = true;
    factoryPreset.userItemsShown = true;
    const std::vector<Item> expected {
        { 1, "Reset to Original State", true },
        { -1, "", true },
        { 2, "Save As New Global User Preset...", true },
        { 3, "Overwrite/Rename Selected User Preset...", false },
        { 4, "Delete Selected User Preset", false },
        { -1, "", true },
        { 8, "Save As Default State", true },
        { 9, "Revert Default State To Factory Setting", false },
        { -1, "", true },
        { 5, "Copy State (Ctrl+C)", true },
        { 6, "Paste State (Ctrl+V)", true },
        { 7, "Share State...", true },
    };
    EXPECT_EQ (walk (factoryPreset), expected);

    auto userPreset = factoryPreset;
    // The chained assignment sets all three flags to true.
    userPreset.overwriteEnabled = userPreset.deleteEnabled = userPreset.revertDefaultEnabled = true;
    const auto items = walk (userPreset);
    // Each of the items 3, 4 and 9 must be present and enabled.
    for (int id : { 3, 4, 9 })
        EXPECT_TRUE (std::any_of (items.begin(), items.end(),
                                  [id] (const Item& item) { return std::get<0> (item) == id && std::get<2> (item); }))
            << id;
}

TEST_F (EditorShell, PresetBoxListsTheBankAndOpensListOrMenu)
{
    open();
    // The box needs the editor on the desktop before its popup list can show.
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& box = editor->getPresetBox();
    auto& controller = processor->getParamController();
    const int firstUser = controller.getParamManager().getFirstUserSlot();

    EXPECT_EQ (box.getItemText (0), controller.getPresetName (0));
    EXPECT_EQ (box.getSelectedId(), 1);
    // The box lists firstUser or bankSize items, whichever is larger.
    EXPECT_EQ (box.getNumItems(), juce::jmax (firstUser, ParamManager::bankSize));
    // Item ids are the index plus 1, as the selected id 1 for index 0 shows, so firstUser + 1 is
    // the id of the first user slot.
    EXPECT_FALSE (box.isItemEnabled (firstUser + 1));   // an empty user slot

    sendMouseDown (box, { 10.0f, 5.0f });
    EXPECT_TRUE (box.isPopupActive());
    pumpMessages (50);   // the list opens asynchronously
    box.hidePopup();
    pumpMessages (20);

    // A right click opens the menu instead of the preset list.
    sendMouseDown (box, { 10.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (box.isPopupActive());
    // dismissAllActiveMenus returns true only once it has dismissed a menu that was open, so the
    // loop waits for the menu to appear and closes it.
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! menuCommands.empty(); }));
    // The dismissed menu delivers id 0, meaning no item was chosen.
    EXPECT_EQ (menuCommands, std::vector<int> { 0 });
}

TEST_F (EditorShell, EditorDeletedWithItsMenuOpenRunsNothing)
{
    open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    sendMouseDown (editor->getPresetBox(), { 10.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (50);

    // Only commands arriving after deletion should count, so the record is cleared first.
    menuCommands.clear();
    editor.reset();
    // The menu is left open while the editor is deleted and messages are pumped.
    pumpMessages (100);
    EXPECT_TRUE (menuCommands.empty());
}

TEST_F (EditorShell, ContextMenuOffersScalesAndTheInstance)
{
    // At 1.25 the 125% item, id 21, is the only one ticked; separators are left out of the
    // comparison.
    auto menu = VennbrookEditor::buildContextMenu (1.25f, "VBK KEL LustreEQ (1)");
    std::vector<std::tuple<int, juce::String, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.emplace_back (it.getItem().itemID, it.getItem().text, it.getItem().isTicked);

    const std::vector<std::tuple<int, juce::String, bool>> expected {
        { 0, "User Interface Scale", false },
        { 20, "100%", false },
        { 21, "125%", true },
        { 22, "150%", false },
        { 99, "Instance: VBK KEL LustreEQ (1)", false },
        { 5, "Copy State (Ctrl+C)", false },
        { 6, "Paste State (Ctrl+V)", false },
        { 7, "Share State...", false },
    };
    EXPECT_EQ (items, expected);
}

TEST_F (EditorShell, ScaleWrittenByAnotherInstanceRescalesWithinTwoFrames)
{
    openWithoutFrameThread();
    editor->timerCallback();
    // A second processor stands for another instance that shares this editor's settings file.
    auto other = std::make_unique<VennbrookTemplateAudioProcessor>();
    other->getParamController().setSetting ("ui_scale", "scale", "1.50");

    // Two frames are the most a change from another instance may take to arrive.
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (editor->getUiScale(), 1.5f);
    EXPECT_EQ (editor->getWidth(), 1073);
    EXPECT_EQ (editor->getHeight(), 335);
}

TEST_F (EditorShell, MouseButtonModeChosenInAnotherInstanceReachesTheKnobsWithinTwoFrames)
{
    openWithoutFrameThread();
    editor->timerCallback();
    auto& knob = editor->getOutput().outGainSlider;
    ASSERT_FALSE (knob.getSteppedIncrement());

    // The other instance's settings page writes the mode; this editor's next page
    // shows it, so its knobs must drag that way too.
    auto other = std::make_unique<VennbrookTemplateAudioProcessor>();
    for (const auto& [mode, stepped] : { std::pair { "1", true }, std::pair { "0", false } })
    {
        other->getParamController().setSetting ("sliderIncrement", "mode", mode);
        editor->timerCallback();
        editor->timerCallback();
        EXPECT_EQ (knob.getSteppedIncrement(), stepped) << mode;
    }

    // The preferences shared through "global.conf" arrive by the file's poll.
    ASSERT_TRUE (knob.getVelocityBasedMode());
    auto& linear = other->getGlobalParams().getParam (GlobalParamList::sliderMode);
    linear.setNormalisedValue (1.0f, true, Parameter::maskEditor);
    ASSERT_TRUE (other->getGlobalParams().saveAndStamp());
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            // Each poll also runs one frame, since frames are run by hand here.
            editor->timerCallback();
            return ! knob.getVelocityBasedMode();
        }));
}

TEST_F (EditorShell, FrameRateChosenInAnotherInstanceReachesAnOpenEditorWithinTwoFrames)
{
    store ("refreshRate", "fps", "25");
    openWithoutFrameThread();
    editor->timerCallback();
    ASSERT_EQ (editor->getFrameRate(), 25);

    auto other = std::make_unique<VennbrookTemplateAudioProcessor>();
    // Stored rates are held within 5 to 100 fps: 250 reaches the editor as 100 and 2 as 5.
    for (const auto& [stored, rate] : { std::pair { "60", 60 }, std::pair { "250", 100 }, std::pair { "2", 5 } })
    {
        other->getParamController().setSetting ("refreshRate", "fps", stored);
        editor->timerCallback();
        editor->timerCallback();
        EXPECT_EQ (editor->getFrameRate(), rate) << stored;
    }

    // With its frame thread running, the editor restarts the thread from a frame.
    editor.reset();
    // This editor runs its own frame thread, so the new rate has to restart the thread from within
    // a frame.
    open();
    other->getParamController().setSetting ("refreshRate", "fps", "40");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getFrameRate() == 40; }));
    // The frame counter must keep rising after the restart.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getFrameCounter() >= 10; })) << "frames go on";
}

TEST_F (EditorShell, DeferredLatencyShowsTheNoticeAndTellsTheHost)
{
    struct LatencyListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Only notifications that carry a latency change are counted.
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
        int latencyChanges = 0;
    } listener;

    auto& controller = processor->getParamController();
    controller.setParameterNormalised (qualityIndex, 0.5);   // Eco
    processor->applyAllPendingParameters();
    processor->prepareToPlay (44100.0, 512);
    // At Eco, prepareToPlay reports 16 samples of latency.
    ASSERT_EQ (processor->getLatencySamples(), 16);

    openWithoutFrameThread();
    processor->addListener (&listener);
    // Full, chosen while audio runs, only leaves the new latency pending, at 183 samples.
    controller.setParameterNormalised (qualityIndex, 0.0);   // Full, while audio runs
    processor->applyAllPendingParameters();
    ASSERT_EQ (processor->getPendingLatency(), 183);

    // The frame hands the pending latency to the host and shows the notice banner.
    editor->timerCallback();
    ASSERT_NE (editor->getBanner(), nullptr);
    EXPECT_EQ (processor->getLatencySamples(), 183);
    EXPECT_GE (listener.latencyChanges, 1);
    processor->removeListener (&listener);
}

TEST_F (EditorShell, AHostThatClosesTheEditorOnTheLatencyChangeEndsTheFrame)
{
    // Closes the editor as soon as it is told of a new latency, as some hosts do.
    struct ClosingHost : juce::AudioProcessorListener
    {
        explicit ClosingHost (std::unique_ptr<RecordingEditor>& e) : editor (e) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                editor.reset();
        }
        std::unique_ptr<RecordingEditor>& editor;
    } host (editor);

    auto& controller = processor->getParamController();
    controller.setParameterNormalised (qualityIndex, 0.5);   // Eco
    processor->applyAllPendingParameters();
    processor->prepareToPlay (44100.0, 512);

    openWithoutFrameThread();
    processor->addListener (&host);
    controller.setParameterNormalised (qualityIndex, 0.0);   // Full, while audio runs
    processor->applyAllPendingParameters();
    ASSERT_EQ (processor->getPendingLatency(), 183);

    // The frame runs as its message would run it.
    auto* frameEditor = editor.get();
    frameEditor->timerCallback();
    processor->removeListener (&host);

    // The host's listener deleted the editor during the frame, yet the latency was still applied.
    EXPECT_EQ (editor, nullptr);
    EXPECT_EQ (processor->getLatencySamples(), 183);
}

TEST_F (EditorShell, ALatencyLeftToAnEditorThatClosesBeforeItsFrameStillReachesTheHost)
{
    // The host moves Quality on its own thread while audio runs and the editor is open:
    // the latency is left to the editor's next frame, and the host closes the editor
    // before that frame comes.
    VennbrookTemplateAudioProcessor hosted (
        [] (VennbrookTemplateAudioProcessor& p) -> juce::AudioProcessorEditor*
        {
            // The factory returns editors whose frames are stopped, so no frame can hand the
            // latency on by itself.
            auto* e = new VennbrookTemplateAudioProcessorEditor (p);
            e->stopFrames();
            return e;
        });
    hosted.getParamController().setParameterNormalised (qualityIndex, 0.5);   // Eco
    hosted.applyAllPendingParameters();
    hosted.prepareToPlay (44100.0, 512);
    ASSERT_EQ (hosted.getLatencySamples(), 16);

    std::unique_ptr<juce::AudioProcessorEditor> window (hosted.createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    // The change comes from a thread other than the message thread, the way a host's automation
    // would.
    std::thread hostThread ([&] { hosted.getHostParameter (qualityIndex)->setValue (0.0f); });   // Full
    hostThread.join();
    pumpMessages();
    ASSERT_EQ (hosted.getPendingLatency(), 183);
    // The latency stays at 16 until an editor frame takes it over.
    ASSERT_EQ (hosted.getLatencySamples(), 16);

    // Telling the processor before the delete lets it take the pending latency back from the
    // editor that is closing.
    hosted.editorBeingDeleted (window.get());   // as the wrappers do before they delete it
    window.reset();
    // With no editor left, the pending latency must still reach the processor.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return hosted.getLatencySamples() == 183; }));
}

TEST_F (EditorShell, ControlParameterIndexOfBoundAndMappedControls)
{
    open();
    editor->addToDesktop (0);
    editor->setVisible (true);

    juce::ToggleButton mapped;
    editor->addAndMakeVisible (mapped);
    // A control registered in the map reports its index only while it is showing.
    editor->controlMap.add (&mapped, 7);
    EXPECT_EQ (editor->getControlParameterIndex (mapped), 7);
    mapped.setVisible (false);
    EXPECT_EQ (editor->getControlParameterIndex (mapped), -1);

    BetterSlider slider;
    // The slider is not a child of the editor, yet it reports the index it was attached with.
    slider.attach (processor->getParamController().getParamManager().getParam (3), 3);
    EXPECT_EQ (editor->getControlParameterIndex (slider), 3);

    juce::Label unknown;
    EXPECT_EQ (editor->getControlParameterIndex (unknown), -1);
    // The stack-allocated button is removed from the editor before it goes out of scope.
    editor->removeChildComponent (&mapped);
}
