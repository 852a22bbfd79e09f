/*
 * Lays out a fixed-size name dialog and keeps its confirm button in step with the subclass's
 * isAcceptable rule for the field's text. Typing runs updateConfirmButton; the confirm button,
 * Return in the field, and Return on the focused button all go through confirmOnce, which lets
 * confirm() run only once for the life of the dialog. Cancel sends a change message and no result.
 * This class takes Return as a key listener on the field and the button, before they handle it
 * themselves.
 */
#include "editor/overlays/NameEntryOverlay.h"

#include "editor/state/PresetNameRules.h"
#include "gui/text/SharedTypefaces.h"

namespace
{
constexpr float overlayWidth = 360.5f;
constexpr float overlayHeight = 140.5f;
}   // namespace

NameEntryOverlay::NameEntryOverlay (const juce::String& windowTitle, const juce::String& confirmText)
    : WindowOverlay (windowTitle)
{
    // The field takes no more characters than a preset name may have, and only the characters such
    // a name may contain.
    nameEditor.setInputRestrictions (PresetNameRules::maximumLength, PresetNameRules::allowedCharacters);
    nameEditor.setWantsKeyboardFocus (true);
    nameEditor.setLookAndFeel (&overlayLook);
    nameEditor.addListener (this);
    // Registered as a key listener on both the field and the button, so keyPressed sees Return
    // before they do.
    nameEditor.addKeyListener (this);
    confirmButton.addKeyListener (this);
    addAndMakeVisible (nameEditor);

    confirmButton.setButtonText (confirmText);
    for (auto* button : { &confirmButton, &cancelButton })
    {
        button->setLookAndFeel (&overlayLook);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // The size is fixed in base units and is set again on every scale change.
    setSize (scaled (overlayWidth), scaled (overlayHeight));
}

NameEntryOverlay::~NameEntryOverlay()
{
    // Each widget drops its pointer to overlayLook before the dialog's members are destroyed.
    nameEditor.setLookAndFeel (nullptr);
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void NameEntryOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // The size is set after the base call, so the base class has already applied the new scale
    // when the size is computed.
    setSize (scaled (overlayWidth), scaled (overlayHeight));
}

void NameEntryOverlay::resized()
{
    WindowOverlay::resized();
    // The look's scale is set here on each layout, after the base has computed margin and
    // contentY.
    overlayLook.setScale (scale);
    // Also on the name filled in before the dialog took its scale, not only on typed text.
    nameEditor.applyFontToAllText (getRegularFont (14.0f * scale));

    const auto w = getWidth();
    const auto h = getHeight();
    // The field's right edge sits scaled(2.5) inside the margin, with its caption painted to its
    // left by paint.
    nameEditor.setBounds (w - scaled (232.5f) - margin, contentY + scaled (66.5f), scaled (230.5f), scaled (20.5f));
    confirmButton.setBounds (w - margin - scaled (120.5f), h - scaled (25.5f) - scaled (13.5f), scaled (120.5f),
                             scaled (26.5f));
    // Cancel sits left of confirm with a scaled(2.5) gap, on the same row, so it follows the
    // confirm button's position.
    cancelButton.setBounds (confirmButton.getX() - scaled (80.5f) - scaled (2.5f), confirmButton.getY(), scaled (80.5f),
                            scaled (26.5f));
}

void NameEntryOverlay::paint (juce::Graphics& g)
{
    paintWindowFrame (g, title);
    const juce::Colour black (0xff000000u);
    drawShadowedText (g, getMessage(), contentX, contentY + scaled (30.5f), getWidth() - scaled (30.5f), black);
    // The caption is drawn on the field's row, in a box scaled(110.5) wide starting at the content
    // origin.
    drawShadowedBoxText (g, getCaption(), contentX, contentY + scaled (67.5f), scaled (110.5f), scaled (21.5f), false,
                         juce::Justification::centredLeft, true, black, 14.0f * scale);
}

void NameEntryOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        confirmOnce();
    else if (button == &cancelButton)
        sendChangeMessage();
}

void NameEntryOverlay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &nameEditor)
        updateConfirmButton();
}

void NameEntryOverlay::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The same test as the button's enable rule is run again here, because Return reaches this
    // method even while the button is disabled.
    if (&editor == &nameEditor && isAcceptable (nameEditor.getText()))
        confirmOnce();
}

void NameEntryOverlay::confirmOnce()
{
    // The close request is posted: a second click or Return (a double click, a key's
    // repeat) comes before it, and would save or rename a second time.
    if (confirmed)
        return;

    // The flag is never cleared, so a dialog confirms at most once.
    confirmed = true;
    confirm();
}

bool NameEntryOverlay::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // The very keys the field and the button take for Return, which they then consume.
    if (origin == &nameEditor && key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        textEditorReturnKeyPressed (nameEditor);
        return true;
    }

    // Checking isEnabled keeps Return on a disabled button from confirming text the rule rejects.
    if (origin == &confirmButton && key.isKeyCode (juce::KeyPress::returnKey) && confirmButton.isEnabled())
    {
        buttonClicked (&confirmButton);
        return true;
    }

    return false;
}

// Called on every text change and by subclasses after they set the text without a change message.
void NameEntryOverlay::updateConfirmButton() { confirmButton.setEnabled (isAcceptable (nameEditor.getText())); }
