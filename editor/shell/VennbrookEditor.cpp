#include "editor/shell/VennbrookEditor.h"

#include "editor/shell/EditorRegistry.h"
#include "editor/shell/StoredScale.h"

#include "gui/text/IconGlyphs.h"

#include "processor/VennbrookAudioProcessor.h"

namespace
{
juce::String glyph (int codePoint) { return juce::String::charToString ((juce::juce_wchar) codePoint); }
}

VennbrookEditor::VennbrookEditor (VennbrookAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), vennbrookProcessor (owner), paramController (owner.getParamController())
{
    // The settings this process read may be older than the file: another host's
    // instance may have chosen a scale or a frame rate since. The readers below store a
    // default where they find none, which would put it over the other's choice.
    paramController.reloadSettingsIfChanged();
    readVersionSettings();

    setOpaque (true);
    setPaintingIsUnclipped (false);
    updateFetcher.addListener (this);

    toolbarHeight = scaled (28.0f);
    readStoredScale();

    tooltipWindow.setLookAndFeel (&toolbarLook);
    tooltipWindow.setOpaque (false);

    addTopBarButtons();
    addPresetBox();

    curtain.setAlwaysOnTop (true);
    addAndMakeVisible (curtain);

    addKeyListener (this);
    // The editor takes the keyboard focus that no control of it was given: JUCE hands
    // focus that falls to the window (its window gaining the focus, a focused control
    // hidden or taken out) to the first control that takes it, the undo button or the
    // preset box, where the next Return or arrow key meant for the host would act.
    setWantsKeyboardFocus (true);
    paramController.markAllChanged (Parameter::changedEditor);
    registryGeneration = EditorRegistry::getInstance().add (this);

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->unfocusAllComponents();

    readStoredFrameRate();
}

VennbrookEditor::~VennbrookEditor()
{
    stopFrames();
    juce::PopupMenu::dismissAllActiveMenus();

    if (keyCommandsTopLevel != nullptr)
        keyCommandsTopLevel->removeKeyListener (this);

    // The host must not be left inside a gesture it will never see end.
    while (! draggedParameters.empty())
        endDragGestures (draggedParameters.begin()->first);

    // The fetcher's own destructor cancels and waits; nothing more to do here.
    closeDialog();
    closeOverlay();
    closeBanner();
    tooltipWindow.setLookAndFeel (nullptr);

    for (auto* button : { &undoButton, &redoButton, &copyAToBButton, &copyBToAButton, &helpButton, &settingsButton,
                          &stateAButton, &stateBButton, &previousButton, &nextButton, &patronButton })
        button->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);

    // A latency left for this editor's next frame reaches the host without it.
    vennbrookProcessor.editorClosed();
}

void VennbrookEditor::stopFrames()
{
    if (framesStopped)
        return;

    framesStopped = true;
    timerThread.stop();
    // Frames run on the message thread, as this does: a frame still counted busy here
    // is the one that (through a host call) is deleting this editor. Waiting for it
    // would never end; leaving the registry makes it bail out after that call.
    EditorRegistry::getInstance().remove (this);
}

//==============================================================================
void VennbrookEditor::readVersionSettings()
{
    const juce::String builtIn (VennbrookAudioProcessor::productVersion);
    latestVersion = builtIn;

    juce::String lastSeen, current;
    paramController.getSetting ("last_update_check", "version", {}, lastSeen);
    paramController.getSetting ("current_version", "version", {}, current);

    if (current != builtIn)
    {
        // The version is recorded last: a start cut short between the two writes
        // leaves it old, so the next start makes both again.
        paramController.setSetting ("last_update_check", "version", builtIn);
        paramController.setSetting ("current_version", "version", builtIn);
        lastSeen = builtIn;
    }

    if (lastSeen != latestVersion)
        latestVersion = lastSeen;
}

void VennbrookEditor::readStoredScale()
{
    juce::String text;
    if (! paramController.getSetting ("ui_scale", "scale", {}, text) || text.isEmpty())
    {
        paramController.setSetting ("ui_scale", "scale", "1.0");
        return;
    }

    // Snapped and applied by setUiScale, which the product editor calls last.
    scale = parseStoredUiScale (text);
}

void VennbrookEditor::readStoredFrameRate()
{
    juce::String text;
    if (! paramController.getSetting ("refreshRate", "fps", {}, text))
    {
        paramController.setSetting ("refreshRate", "fps", "25");
        text = "25";
    }

    setFrameRate (text.getIntValue());
}

void VennbrookEditor::addTopBarButtons()
{
    struct ButtonSetup
    {
        juce::ToggleButton& button;
        juce::LookAndFeel& look;
        juce::String text;
        juce::String tooltip;
        const char* id;
    };

    const ButtonSetup setups[] = {
        { undoButton, symbolLook, glyph (IconGlyphs::arrowLeft), {}, "undo" },
        { redoButton, symbolLook, glyph (IconGlyphs::arrowRight), {}, "redo" },
        { helpButton, symbolLook, glyph (IconGlyphs::question), {}, "help" },
        { settingsButton, symbolLook, glyph (IconGlyphs::cog), {}, "settings" },
        { patronButton, symbolLook, glyph (IconGlyphs::heart), {}, "patronEdition" },
        { stateAButton, abLook, {}, "State A", "stateA" },
        { stateBButton, baLook, {}, "State B", "stateB" },
        { copyAToBButton, toolbarLook, "A > B", "Copy A to B", "copyAToB" },
        { copyBToAButton, toolbarLook, "A < B", "Copy B to A", "copyBToA" },
    };

    for (const auto& setup : setups)
    {
        setup.button.setLookAndFeel (&setup.look);
        setup.button.setButtonText (setup.text);
        setup.button.setTooltip (setup.tooltip);
        setup.button.addListener (this);
        setup.button.setBufferedToImage (false);
        setup.button.setComponentID (setup.id);
        addAndMakeVisible (setup.button);
    }

    helpButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffa500));
    helpButton.setRepaintsOnMouseActivity (true);
}

void VennbrookEditor::addPresetBox()
{
    presetBox.setComponentID ("presetBox");
    presetBox.setLookAndFeel (&toolbarLook);
    presetBox.setEditableText (false);
    presetBox.setJustificationType (juce::Justification::centredLeft);
    presetBox.fillItems (paramController);
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);

    for (auto [button, code, id] : { std::tuple { &previousButton, IconGlyphs::caretUp, "previous" },
                                     std::tuple { &nextButton, IconGlyphs::caretDown, "next" } })
    {
        button->setComponentID (id);
        addAndMakeVisible (*button);
        button->setLookAndFeel (&symbolLook);
        button->setButtonText (glyph (code));
        button->addListener (this);
    }
}

//==============================================================================
void VennbrookEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    listenForKeysAtTopLevel();
}

void VennbrookEditor::listenForKeysAtTopLevel()
{
    // A key starts at the component that holds the keyboard focus and goes up through its
    // parents. When nothing in the window holds it (a value box's text field has just
    // closed), the key starts at the window's top component; in a host that is the
    // wrapper around this editor, and the key never comes down to it.
    auto* top = getTopLevelComponent();
    if (top == this)
        top = nullptr;

    if (keyCommandsTopLevel == top)
        return;

    if (keyCommandsTopLevel != nullptr)
        keyCommandsTopLevel->removeKeyListener (this);

    keyCommandsTopLevel = top;

    if (top != nullptr)
        top->addKeyListener (this);
}

//==============================================================================
int VennbrookEditor::scaled (float value) const noexcept { return (int) std::floor (value * scale + 0.5f); }

void VennbrookEditor::setBaseSize (int width, int height)
{
    baseWidth = width;
    baseHeight = height;
}

void VennbrookEditor::registerSlider (BetterSlider* slider) { registeredSliders.addIfNotAlreadyThere (slider); }

void VennbrookEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff000000)); }

void VennbrookEditor::resized()
{
    curtain.setBounds (getLocalBounds());
    layoutTopBar();

    if (overlay != nullptr)
    {
        overlay->setBounds (getLocalBounds());
        overlay->repaint();
    }

    if (banner != nullptr)
        banner->setBounds (0, 0, getWidth(), toolbarHeight);
}

void VennbrookEditor::layoutTopBar()
{
    const int top = scaled (3.0f), buttonWidth = scaled (24.0f), buttonHeight = scaled (22.0f);
    const int gap = scaled (1.0f), sectionGap = scaled (14.0f), stateWidth = scaled (36.0f);

    patronButton.setBounds (getWidth() - gap - buttonWidth - top, top, buttonWidth, buttonHeight);
    settingsButton.setBounds (patronButton.getX() - gap - buttonWidth, top, buttonWidth, buttonHeight);
    helpButton.setBounds (settingsButton.getX() - gap - buttonWidth, top, buttonWidth, buttonHeight);

    undoButton.setBounds (top, top, buttonWidth, buttonHeight);
    redoButton.setBounds (undoButton.getRight() + gap, top, buttonWidth, buttonHeight);

    const int boxWidth =
        juce::jmin (scaled (214.0f), helpButton.getX() - redoButton.getRight() - 5 * sectionGap - 2 * stateWidth + gap);
    if (presetBox.getScale() != scale)
        presetBox.setScale (scale);
    presetBox.setBounds (redoButton.getRight() + sectionGap, top, boxWidth, buttonHeight);

    const int halfHeight = scaled (11.0f);
    previousButton.setBounds (presetBox.getRight() + gap, top, buttonWidth, halfHeight);
    nextButton.setBounds (previousButton.getX(), previousButton.getBottom(), buttonWidth, halfHeight);

    const juce::Rectangle<int> stateArea (previousButton.getRight() + sectionGap, top, stateWidth, buttonHeight);
    stateAButton.setBounds (stateArea);
    stateBButton.setBounds (stateArea);

    const auto copyArea = stateArea.withX (stateArea.getRight() + gap);
    copyAToBButton.setBounds (copyArea);
    copyBToAButton.setBounds (copyArea);
}

//==============================================================================
void VennbrookEditor::setUiScale (float newScale)
{
    scale = snapUiScale (newScale);
    toolbarHeight = scale == 1.25f ? 35 : (scale == 1.5f ? 42 : 28);

    applyScaleToLookAndFeels();
    setSize (scaled ((float) baseWidth), scaled ((float) baseHeight) + toolbarHeight);
    paramController.setSetting ("ui_scale", "scale", formatUiScale (scale));

    if (overlay != nullptr)
        overlay->setScale (scale);
    if (banner != nullptr)
        banner->setScale (scale);
    if (dialog != nullptr)
    {
        dialog->setScale (scale);
        if (dialogOverlay != nullptr)
            dialogOverlay->setScale (scale);
    }

    // The help areas follow the new layout now: the overlay's next look may come
    // before the next frame, and would find the pointer among the old areas.
    refreshHelpAreas();
    repaint();
}

void VennbrookEditor::applyScaleToLookAndFeels()
{
    for (auto* look : std::initializer_list<juce::ScalableLookAndFeel*> { &toolbarLook, &abLook, &baLook, &symbolLook,
                                                                          &overlayLook.get(), &contextMenuLook })
        look->setScale (scale);

    for (auto* slider : registeredSliders)
        if (slider->getScale() != scale)
            slider->setScale (scale);
}

void VennbrookEditor::refreshUiScale() { setUiScale (scale); }

void VennbrookEditor::setMouseConfiguration (bool linearMode, int sensitivity, int incrementMode)
{
    const float s = (float) sensitivity / 200.0f;
    const bool velocityMode = ! linearMode && incrementMode != 1;
    const int pixelsForFullDrag = 150 - (int) ((1.0f - s) * -800.0f);
    const double velocitySensitivity = (double) ((1.0f - (1.0f - s)) * 1.5f + 0.6f);

    for (auto* slider : registeredSliders)
    {
        slider->setVelocityBasedMode (velocityMode);
        slider->setMouseDragSensitivity (pixelsForFullDrag);
        slider->setVelocityModeParameters (velocitySensitivity, 1, 0.02, false,
                                           juce::ModifierKeys::ctrlAltCommandModifiers);
        slider->setSteppedIncrement (incrementMode == 1);
    }
}

int VennbrookEditor::getControlParameterIndex (juce::Component& component)
{
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (&component))
        return bound->getParameterIndex();

    return controlMap.findShowing (&component);
}

//==============================================================================
void VennbrookEditor::showOverlay (AbstractOverlay* newOverlay)
{
    closeOverlay();
    overlay.reset (newOverlay);
    overlay->addChangeListener (this);
    overlay->addActionListener (this);
    overlay->setScale (scale);
    overlay->setBounds (getLocalBounds());
    addAndMakeVisible (*overlay);
    overlay->toFront (false);
    tooltipWindow.setSuppressed (true);
}

void VennbrookEditor::closeOverlay()
{
    if (overlay == nullptr)
        return;

    removeChildComponent (overlay.get());
    overlay.reset();
    tooltipWindow.setSuppressed (false);
}

void VennbrookEditor::openDialog (WindowOverlay* newDialogOverlay)
{
    closeDialog();
    dialogOverlay = newDialogOverlay;
    dialog = std::make_unique<VBKDialog> (newDialogOverlay->getWindowTitle(),
                                          std::unique_ptr<WindowOverlay> (newDialogOverlay), scale,
                                          [this] (juce::Point<int> size) { return dialogPlacement.placeFor (size); });
    dialogPlacement.follow (dialog.get());
    newDialogOverlay->addChangeListener (this);
    newDialogOverlay->addActionListener (this);
    dialog->addListener (this);
}

bool VennbrookEditor::isDialogPart (juce::Component& component) const
{
    return dialog != nullptr && (&component == dialog.get() || dialog->isParentOf (&component));
}

void VennbrookEditor::closeDialog()
{
    dialogPlacement.follow (nullptr);
    dialogOverlay = nullptr;
    dialog.reset();
}

void VennbrookEditor::showBanner (juce::Colour colour, const juce::String& text, const juce::String& actionName,
                                  int durationMs)
{
    auto newBanner = std::make_unique<InfoBanner> (colour, text, actionName, durationMs);
    newBanner->setBounds (0, 0, getWidth(), toolbarHeight);
    closeBanner();
    banner = std::move (newBanner);
    banner->addChangeListener (this);
    banner->addActionListener (this);
    banner->setScale (scale);
    banner->resized();
    addAndMakeVisible (*banner);
    banner->toFront (false);
}

void VennbrookEditor::closeBanner()
{
    if (banner == nullptr)
        return;

    removeChildComponent (banner.get());
    banner->setLookAndFeel (nullptr);
    banner.reset();
}
