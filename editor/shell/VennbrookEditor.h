#pragma once

#include "editor/overlays/AbstractOverlay.h"
#include "editor/overlays/InfoBanner.h"
#include "editor/overlays/VBKDialog.h"
#include "editor/overlays/WindowOverlay.h"
#include "editor/shell/ControlParameterMap.h"
#include "editor/shell/Curtain.h"
#include "editor/shell/DialogPlacement.h"
#include "editor/shell/EditorTooltipWindow.h"
#include "editor/shell/PresetComboBox.h"
#include "editor/shell/SharedDefaultLook.h"
#include "editor/shell/UncoveredAreaRepainter.h"
#include "editor/update/AsyncUrl.h"
#include "editor/update/UpdateCheck.h"

#include "gui/looks/LookAndFeelContextMenu.h"
#include "gui/looks/LookAndFeelToolbar.h"
#include "gui/looks/LookAndFeelToolbarAB.h"
#include "gui/looks/LookAndFeelToolbarBA.h"
#include "gui/looks/LookAndFeelToolbarSymbol.h"
#include "gui/widgets/BetterSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>

class AddUserPresetOverlay;
class DynamicHelpOverlay;
class ParamController;
class SettingsOverlay;
class VennbrookAudioProcessor;

// The product-independent editor window: the top bar (undo, redo, preset box with
// previous and next, A/B state, copy A/B, help, settings, Patron Edition), the looks
// the controls draw with, a black curtain over the first frames, the frame timer
// thread, the update fetcher, and three seats: one overlay inside the editor (help),
// one dialog window with its overlay, one banner. The product editor derives from it
// and adds the product's controls.
//
// Nothing is pushed to the editor: once per frame it reads what the processor and
// the parameter framework flagged for it.
class VennbrookEditor : public juce::AudioProcessorEditor,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::TextEditor::Listener,
                        public juce::ComboBox::Listener,
                        public juce::ChangeListener,
                        public juce::KeyListener,
                        public juce::ActionListener,
                        public AsyncUrl::Listener,
                        public VBKDialog::Listener
{
public:
    // Paces the editor's frames: posts one frame message, waits until the frame ran
    // (at most 500 ms), pauses, repeats. It never touches the editor itself.
    // Not a juce::Timer: JUCE's timers share one thread, so one instance's slow frame
    // would hold up every other instance's; each editor paces itself here.
    class TimerThread : public juce::Thread
    {
    public:
        TimerThread();
        ~TimerThread() override;

        void attach (VennbrookEditor* editorToServe, juce::uint64 generation, unsigned int pauseMs);
        unsigned int getPause() const noexcept { return pause; }
        // Asks the thread to exit, wakes it and waits for it; never kills it.
        void stop();

        void run() override;

    private:
        VennbrookEditor* editor = nullptr;
        juce::uint64 editorGeneration = 0;
        unsigned int pause = 0;
    };

    // One frame: runs the editor's frame callback on the message thread while that
    // editor is still registered under the generation it was posted for.
    class TimerThreadMessage : public juce::MessageManager::MessageBase
    {
    public:
        TimerThreadMessage (VennbrookEditor* editorToServe, juce::uint64 generation);
        void messageCallback() override;

        juce::WaitableEvent done;

    private:
        VennbrookEditor* editor;
        juce::uint64 editorGeneration;
    };

    explicit VennbrookEditor (VennbrookAudioProcessor& owner);
    ~VennbrookEditor() override;

    //==== The shell's virtual operations
    virtual void timerCallback();
    virtual void showContextMenu (const juce::MouseEvent& event);
    virtual void setUiScale (float newScale);
    virtual void applyScaleToLookAndFeels();
    virtual void refreshUiScale();
    virtual void copyStateToClipboard();
    virtual void pasteState (const juce::String& text);
    virtual void pasteStateFromClipboard();
    virtual void updateControlStates();
    virtual void setMouseConfiguration (bool linearMode, int sensitivity, int incrementMode);
    virtual void handleMenuCommand (int itemId);
    // A command of the preset box's menu, which was made for the preset in the given
    // slot: the host may have selected another one before a row was chosen.
    void handlePresetMenuCommand (int itemId, int presetSlot);
    virtual void addHelpItems (DynamicHelpOverlay& helpOverlay);

    //==== juce::Component / AudioProcessorEditor
    void mouseDown (const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex (juce::Component& component) override;

    //==== Listener callbacks
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    // The component's own key handler stays in view beside the key listener's.
    using juce::AudioProcessorEditor::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void actionListenerCallback (const juce::String& message) override;
    void dialogClosed (VBKDialog* dialog) override;
    void urlLoaded (AsyncUrl* source, const juce::String& text) override;
    void urlFailed (AsyncUrl* source, const juce::String& status) override;

    // The right-click menu: scale, instance name, state commands.
    static juce::PopupMenu buildContextMenu (float currentScale, const juce::String& instanceName);
    // Makes the menu's commands whose effect outlives the editor run as the menu closes
    // on them: JUCE hands a menu's result on through the message queue, and an editor
    // closed right after the choice (a host closing its window) would never hear it.
    static void runLastingCommandsAsChosen (juce::PopupMenu& menu, const std::function<void (int)>& run);

    //==== Update check
    // Asks the server now (the settings page's check button).
    void startUpdateCheck();
    // Asks the server unless the last successful check is less than a day old.
    void startAutomaticUpdateCheck();
    // Compares the last version the server named with the running one.
    void refreshUpdateAvailability();
    // The server asked; tests point it at a responder of their own.
    void setUpdateServer (const juce::String& server);
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }
    bool isUpdateAvailable() const noexcept { return updateAvailable; }

    //==== Frames
    // 5..100 frames per second; restarts the timer thread.
    void setFrameRate (int fps);
    int getFrameRate() const noexcept { return framesPerSecond; }
    unsigned int getFramePause() const noexcept { return timerThread.getPause(); }
    int getFrameCounter() const noexcept { return frameCounter; }
    // The generation under which this editor's frames are registered.
    juce::uint64 getFrameGeneration() const noexcept { return registryGeneration; }

    //==== Seats
    void showOverlay (AbstractOverlay* newOverlay);
    void closeOverlay();
    void openDialog (WindowOverlay* newDialogOverlay);
    void closeDialog();
    void showBanner (juce::Colour colour, const juce::String& text, const juce::String& actionName, int durationMs);
    void closeBanner();

    AbstractOverlay* getOverlay() const noexcept { return overlay.get(); }
    VBKDialog* getDialog() const noexcept { return dialog.get(); }
    WindowOverlay* getDialogOverlay() const noexcept { return dialogOverlay; }
    InfoBanner* getBanner() const noexcept { return banner.get(); }

    //==== State the product editor and tests read
    float getUiScale() const noexcept { return scale; }
    int getToolbarHeight() const noexcept { return toolbarHeight; }
    bool isSliderDragging() const noexcept { return sliderDragging; }
    VennbrookAudioProcessor& getProcessor() noexcept { return vennbrookProcessor; }
    ParamController& getParamController() noexcept { return paramController; }
    ControlParameterMap& getControlParameterMap() noexcept { return controlMap; }
    PresetComboBox& getPresetBox() noexcept { return presetBox; }
    bool isCurtainShowing() const { return curtain.getParentComponent() != nullptr; }
    float getCurtainAlpha() const { return curtain.getAlpha(); }

    // Stops frames and leaves the registry; the product editor calls it first in its
    // destructor, before its own members go. Safe to call twice.
    void stopFrames();

protected:
    // Sliders the product editor registers for scale and mouse configuration.
    void registerSlider (BetterSlider* slider);
    const juce::Array<BetterSlider*>& getRegisteredSliders() const noexcept { return registeredSliders; }
    // The content size at scale 1.0 without the top bar.
    void setBaseSize (int width, int height);
    // Rounds an unscaled size at the current scale, in single precision.
    int scaled (float value) const noexcept;

    //==== Looks, in construction order
    LookAndFeelToolbar toolbarLook;
    LookAndFeelToolbarAB abLook;
    LookAndFeelToolbarBA baLook;
    LookAndFeelToolbarSymbol symbolLook;
    SharedDefaultLook overlayLook;
    LookAndFeelContextMenu contextMenuLook;

    juce::String latestVersion;
    bool updateAvailable = false;

    TimerThread timerThread;
    AsyncUrl updateFetcher;
    juce::String updateServer { UpdateCheck::storeServer };

    int baseWidth = 400, baseHeight = 300;
    int toolbarHeight = 28;
    float scale = 1.0f;
    juce::Array<BetterSlider*> registeredSliders;
    bool mouseConfigurationPending = true;
    bool sliderDragging = false;

    // The editor's own controls and its dialog's.
    EditorTooltipWindow tooltipWindow { [this] (juce::Component& c) { return isParentOf (&c) || isDialogPart (c); } };
    Curtain curtain;

    juce::ToggleButton undoButton, redoButton, copyAToBButton, copyBToAButton, helpButton, settingsButton, stateAButton,
        stateBButton, previousButton, nextButton, patronButton;
    PresetComboBox presetBox;
    ControlParameterMap controlMap;

    std::unique_ptr<AbstractOverlay> overlay;
    std::unique_ptr<VBKDialog> dialog;
    WindowOverlay* dialogOverlay = nullptr;
    DialogPlacement dialogPlacement { *this };
    std::unique_ptr<InfoBanner> banner;

    VennbrookAudioProcessor& vennbrookProcessor;
    ParamController& paramController;

    int frameCounter = 0;
    int noticeCounter = 0;
    int framesPerSecond = 25;
    UncoveredAreaRepainter uncoveredAreas;

private:
    void readVersionSettings();
    void readStoredScale();
    void readStoredFrameRate();
    void addTopBarButtons();
    void addPresetBox();
    void layoutTopBar();
    // The key commands also listen at the top component of the window this editor is in.
    void listenForKeysAtTopLevel();

    //==== Frame steps (VennbrookEditorFrame.cpp)
    void runOpeningFrames();
    void followSettingsChangedElsewhere();
    void catchUpEngine();
    void followMouseConfiguration();
    void updateTopBarStates();
    void updateUndoTooltips();
    void updatePresetList();
    void handOverLatency();
    void refreshSliderDefaults();
    void refreshHelpAreas();
    // Help button on: the help overlay over the whole editor; off: closed.
    void toggleHelpMode (bool shouldShow);
    void showUpdateNoticeIfDue();
    // An open settings page shows the state of the last check (or the error).
    void refreshSettingsPageStatus (const juce::String& errorText);
    // The latency the host has been told of, or is about to be: a change still waiting
    // for it is the one to name.
    int latencyToShow();
    // An open settings page shows the latency and the sample rate as they are now: the
    // host may change Quality or prepare at another rate while it is open.
    void refreshSettingsPageLatency();
    void notifyHostAndApply();

    //==== Preset commands (VennbrookEditorCommands.cpp)
    // The create dialog, or the notice that every user slot is taken (then null).
    AddUserPresetOverlay* openAddUserPresetDialog (const juce::String& prefilledName);
    // The settings page with the current preferences, in the dialog window.
    void openSettingsPage();
    // Answers one of the page's "changeSettings_" actions from its controls.
    void applySetting (const juce::String& message, const SettingsOverlay& page);
    void saveAsNewUserPreset (const juce::String& name);
    void renameAndSaveCurrentPreset (const juce::String& name);
    // Whether the preset the open overwrite or delete dialog names is still the current
    // one: the host's own preset list works while the dialog is open, and the user's
    // yes was for the named preset only.
    bool isDialogPresetCurrent() const;
    // The overwrite or delete dialog for the preset in the slot, while it is the current one.
    void openPresetDialog (int itemId, int presetSlot);
    bool isDialogPart (juce::Component& component) const;
    // Closes the gestures the slider's drag opened, if any.
    void endDragGestures (const juce::Slider* slider);

    // The parameter on which each slider's running drag holds the gestures, by the
    // slider's address: a slider deleted mid-drag (the host closing the editor) reports
    // the end of its drag from its destructor, when it can no longer say which
    // parameter it was bound to. Drags still open when the editor goes end with it.
    std::map<const juce::Slider*, int> draggedParameters;
    // The preset slot the overwrite or delete dialog was opened for.
    int dialogPresetSlot = -1;

    juce::uint64 registryGeneration = 0;
    bool framesStopped = false;
    // The history's change flag is the processor's: an editor closed before this one
    // may have taken it, so the first frame names the steps whatever it says.
    bool undoTooltipsPending = true;
    // The window's top component above this editor that the key commands listen at.
    juce::Component::SafePointer<juce::Component> keyCommandsTopLevel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VennbrookEditor)
};
