#include "editor/shell/VennbrookEditor.h"

#include "editor/settings/SettingsOverlay.h"
#include "editor/shell/EditorRegistry.h"
#include "editor/shell/StoredScale.h"

#include "params/settings/GlobalParamList.h"
#include "processor/LatencyHandOff.h"
#include "processor/VennbrookAudioProcessor.h"

// The frame timer and the shell's per-frame work: everything the editor learns from
// the processor and the parameter framework, it learns here.

namespace
{
// Editors of one process spread their posts so they never land in the same
// millisecond.
std::atomic<juce::uint32> lastPostTime { 0 };

constexpr int frameWaitStepMs = 10;
constexpr int frameWaitSteps = 50;

// The frames per second a stored or chosen rate gives. Taken as unsigned, as the
// setting is: a negative rate becomes the fastest.
int limitFrameRate (int fps) { return (int) juce::jlimit (5u, 100u, (unsigned int) fps); }
}

//==============================================================================
VennbrookEditor::TimerThread::TimerThread() : juce::Thread (juce::String()) {}

VennbrookEditor::TimerThread::~TimerThread() { stop(); }

void VennbrookEditor::TimerThread::attach (VennbrookEditor* editorToServe, juce::uint64 generation,
                                           unsigned int pauseMs)
{
    jassert (! isThreadRunning());
    editor = editorToServe;
    editorGeneration = generation;
    pause = pauseMs;
}

void VennbrookEditor::TimerThread::stop()
{
    // Every wait of run() wakes within 10 ms of the exit signal, so this returns
    // promptly; the thread is never killed.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void VennbrookEditor::TimerThread::run()
{
    while (! threadShouldExit())
    {
        wait ((int) pause);
        if (threadShouldExit())
            return;

        const auto now = juce::Time::getMillisecondCounter();
        const auto last = lastPostTime.load();
        if (now == last || now == last + 1)
            wait (2);
        if (threadShouldExit())
            return;

        juce::ReferenceCountedObjectPtr<TimerThreadMessage> message (new TimerThreadMessage (editor, editorGeneration));
        if (! message->post())
            return;   // the message loop is gone

        for (int step = 0; step < frameWaitSteps && ! threadShouldExit(); ++step)
            if (message->done.wait (frameWaitStepMs))
                break;

        lastPostTime.store (juce::Time::getMillisecondCounter());
    }
}

VennbrookEditor::TimerThreadMessage::TimerThreadMessage (VennbrookEditor* editorToServe, juce::uint64 generation)
    : editor (editorToServe), editorGeneration (generation)
{
}

void VennbrookEditor::TimerThreadMessage::messageCallback()
{
    auto& registry = EditorRegistry::getInstance();
    if (registry.acquire (editor, editorGeneration))
    {
        editor->timerCallback();
        // A frame may have deleted its own editor through a host call: release is
        // then a no-op, as the registry no longer knows the editor.
        registry.release (editor, editorGeneration);
    }

    done.signal();
}

void VennbrookEditor::setFrameRate (int fps)
{
    framesPerSecond = limitFrameRate (fps);

    if (framesStopped)
        return;

    timerThread.stop();
    timerThread.attach (this, registryGeneration, 1000u / (unsigned int) framesPerSecond);
    timerThread.startThread();
}

//==============================================================================
void VennbrookEditor::timerCallback()
{
    juce::Component::SafePointer<VennbrookEditor> self (this);

    runOpeningFrames();
    followSettingsChangedElsewhere();
    catchUpEngine();
    if (self == nullptr)
        return;

    vennbrookProcessor.getGlobalParams().reloadIfChanged();
    followMouseConfiguration();
    updateTopBarStates();
    updateUndoTooltips();
    updatePresetList();
    updateControlStates();

    handOverLatency();
    if (self == nullptr)
        return;

    refreshSettingsPageLatency();

    noticeCounter = (noticeCounter + 1) % 200;
    if (noticeCounter == 100)
        showUpdateNoticeIfDue();

    refreshHelpAreas();
    refreshSliderDefaults();
    vennbrookProcessor.sendRequests();
    uncoveredAreas.update ({ this, dialog.get() });
}

void VennbrookEditor::runOpeningFrames()
{
    if (frameCounter >= 50)
        return;

    ++frameCounter;
    if (frameCounter == 3)
        curtain.setAlpha (0.5f);
    else if (frameCounter == 4)
        removeChildComponent (&curtain);
    else if (frameCounter == 30
             && vennbrookProcessor.getGlobalParams().getParam (GlobalParamList::checkForUpdate).getValueAsInt() == 1)
        startAutomaticUpdateCheck();
}

void VennbrookEditor::followSettingsChangedElsewhere()
{
    if (! paramController.settingsChangedSinceLastLook())
        return;

    juce::String text;
    const bool present = paramController.getSettingWithReload ("ui_scale", "scale", text);
    setUiScale (present ? parseStoredUiScale (text) : 1.0f);

    // Another instance's settings page may have chosen a new frame rate. While this
    // editor's own page is dragging its rate, the editor runs ahead of the stored one
    // and is left to the drag.
    const auto* page = dynamic_cast<SettingsOverlay*> (dialogOverlay);
    juce::String fpsText;
    if ((page == nullptr || ! page->isFrameRateDragging())
        && paramController.getSetting ("refreshRate", "fps", {}, fpsText)
        && limitFrameRate (fpsText.getIntValue()) != framesPerSecond)
        setFrameRate (fpsText.getIntValue());

    // The mouse-button mode may be what changed (another instance's settings page):
    // the sliders take it again, as the page this editor opens next will show it.
    mouseConfigurationPending = true;
}

void VennbrookEditor::catchUpEngine()
{
    auto& manager = paramController.getParamManager();
    for (int i = 0; i < manager.getCount(); ++i)
    {
        if ((manager.getParam (i).getChangeMask() & Parameter::changedEngine) == 0)
            continue;

        vennbrookProcessor.applyPendingParametersOffAudio();
        return;
    }
}

void VennbrookEditor::followMouseConfiguration()
{
    auto& globals = vennbrookProcessor.getGlobalParams();
    bool changed = globals.getParam (GlobalParamList::sliderMode).testAndClearChanged (Parameter::changedEditor);
    if (! changed)
        changed = globals.getParam (GlobalParamList::mouseSensitivity).testAndClearChanged (Parameter::changedEditor);

    if (! changed && ! mouseConfigurationPending)
        return;

    juce::String incrementText;
    paramController.getSetting ("sliderIncrement", "mode", {}, incrementText);
    setMouseConfiguration (globals.getParam (GlobalParamList::sliderMode).getValueAsInt() != 0,
                           globals.getParam (GlobalParamList::mouseSensitivity).getValueAsInt(),
                           incrementText.getIntValue());
    mouseConfigurationPending = false;
}

void VennbrookEditor::updateTopBarStates()
{
    auto& manager = paramController.getParamManager();
    const bool linked = manager.isLinked();
    const bool bActive = manager.isBActive();
    const int current = manager.getCurrentSlot();

    undoButton.setEnabled (paramController.canUndo());
    redoButton.setEnabled (paramController.canRedo());

    const bool copyEnabled = linked || ! paramController.getABEqual();
    copyAToBButton.setEnabled (copyEnabled);
    copyBToAButton.setEnabled (copyEnabled);
    stateAButton.setEnabled (! linked);
    stateBButton.setEnabled (! linked);
    stateAButton.setVisible (! bActive);
    copyAToBButton.setVisible (! bActive);
    stateBButton.setVisible (bActive);
    copyBToAButton.setVisible (bActive);

    presetBox.flags.resetEnabled = paramController.getPresetModified();
    presetBox.flags.overwriteEnabled = manager.isUserSlot (current);
    presetBox.flags.deleteEnabled = manager.isUserSlot (current) && manager.slotExists (current);
    presetBox.flags.userItemsShown = paramController.getUserPresetCount() > 0;
    presetBox.flags.revertDefaultEnabled = paramController.hasStoredDefault();
    presetBox.flags.presetSlot = current;

    previousButton.setEnabled (manager.hasPreviousPreset());
    nextButton.setEnabled (manager.hasNextPreset());
}

void VennbrookEditor::updateUndoTooltips()
{
    const bool changed = paramController.takeUndoChanged();
    if (! changed && ! undoTooltipsPending)
        return;

    undoTooltipsPending = false;

    undoButton.setTooltip (paramController.canUndo() ? paramController.getUndoText() : juce::String());
    redoButton.setTooltip (paramController.canRedo() ? paramController.getRedoText() : juce::String());
}

void VennbrookEditor::updatePresetList()
{
    auto& manager = paramController.getParamManager();
    bool bankChanged = false, presetChanged = false;
    {
        const juce::ScopedLock sl (paramController.getLock());
        bankChanged = manager.takeDirty();
        presetChanged = manager.takePresetChanged();
    }

    if (bankChanged)
        presetBox.refreshItems (paramController);
    if (presetChanged)
        presetBox.setSelectedId (manager.getCurrentSlot() + 1, juce::dontSendNotification);
}

void VennbrookEditor::handOverLatency()
{
    if (! vennbrookProcessor.takeLatencyChangeDeferred (false))
        return;

    // The host may close the editor when it hears of the new latency.
    juce::Component::SafePointer<VennbrookEditor> self (this);
    const auto notice = handOverDeferredLatency (vennbrookProcessor);
    if (self == nullptr)
        return;

    if (notice.isEmpty())
        closeBanner();
    else
        showBanner (juce::Colour (0xffcdff80), notice, {}, 2000);
}

int VennbrookEditor::latencyToShow()
{
    return vennbrookProcessor.takeLatencyChangeDeferred (false) ? vennbrookProcessor.getPendingLatency()
                                                                : vennbrookProcessor.getLatencySamples();
}

void VennbrookEditor::refreshSettingsPageLatency()
{
    if (auto* page = dynamic_cast<SettingsOverlay*> (dialogOverlay))
        page->showLatency (latencyToShow(), vennbrookProcessor.getHostSampleRate());
}

void VennbrookEditor::refreshSliderDefaults()
{
    for (auto* slider : registeredSliders)
    {
        const int index = slider->getParameterIndex();
        if (index >= 0 && paramController.testAndClearChanged (index, Parameter::changedDefault))
            slider->refreshFromParameter();
    }
}
