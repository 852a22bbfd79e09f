#pragma once

#include "gui/widgets/ParamManagerComponent.h"
#include "gui/widgets/RotaryRuler.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's knob and bar control, bound to one Parameter. It works in the
    parameter's normalised units over the parameter's visible range, so logarithmic,
    inverted and warped parameters all move linearly under the mouse. Texts come from
    the parameter, drags snap to its snap values (stepped mode, or ctrl / the right
    button in continuous mode), and each wheel event that moves the value is one drag
    gesture of its own, so the owner's Slider::Listener turns it into exactly one undo
    step. A double-click or an alt-click returns it to the parameter's default as one
    gesture; on a bar, whose value box opens a text field on a click, it leaves no field
    open. The slider never writes the parameter itself: its listener does. */
class BetterSlider : public juce::Slider, public ParamManagerComponent
{
public:
    explicit BetterSlider (const juce::String& sliderName = {});
    ~BetterSlider() override;

    void attachParameter (Parameter* newParameter, int index) override;
    /** Takes over the parameter's range, value and steps again (after its range or
        visible range changed) and refreshes the text box. */
    void refreshFromParameter();
    /** Shows the parameter's value when it changed since the last look. A value being
        typed into the value box stays there meanwhile: showing the new value would close
        the field and drop what was typed, so the change shows once the field has closed. */
    void followParameter();

    RotaryRuler& getRuler() noexcept { return ruler; }
    /** Shows the tick ring behind the knob; only rotary styles have one. */
    void showRuler();

    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    /** Stepped mode: drags and the wheel move between the parameter's snap values,
        ctrl or the right button drags freely. Continuous mode reverses this. */
    void setSteppedIncrement (bool shouldStep) noexcept { steppedIncrement = shouldStep; }
    bool getSteppedIncrement() const noexcept { return steppedIncrement; }

    /** Whether the value box has its text field open for typing. */
    bool isValueBoxBeingEdited() const;

    /** The wheel's fine step in normalised units (the parameter's fine step). */
    double getWheelStep() const noexcept { return wheelStep; }

    /** One notch of a classic (non-smooth) wheel as JUCE reports it on this platform;
        such a notch moves exactly one fine step. */
    static double getWheelNotch() noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

private:
    // A bar's value box covers the whole bar and opens its text field on the first click
    // of a double-click, so the second click lands in that field; this hears it there.
    class ValueFieldClicks : public juce::MouseListener
    {
    public:
        explicit ValueFieldClicks (BetterSlider& sliderToReset) : slider (sliderToReset) {}
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;

    private:
        BetterSlider& slider;
    };

    juce::Label* findValueBox() const;
    // The press JUCE's slider answers with the default (alt-click).
    bool isResetPress (const juce::MouseEvent& e) const;
    // A reset from a click leaves no text field open on a bar.
    void closeValueField();
    void resetFromClick (const juce::MouseEvent& e);
    // The pointer whose drag began on the value box, if one does now.
    juce::MouseInputSource* findDragOnValueBox() const;
    // Ends the drag as the pointer's release would.
    void endDragAsReleased (const juce::MouseInputSource& source);

    // The bound parameter's normalised value (0 while unbound).
    float readParameter() const;
    // Shows the bound parameter's value now, whatever the owner's last frame showed.
    void takeParameterValue();
    bool hasSnapValues() const;
    double wheelTarget (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) const;
    double snapStepTarget (double current, int direction) const;
    double fineStepDelta (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) const;
    int wheelDirection (const juce::MouseWheelDetails& wheel) const;
    bool isInverted() const;
    void applyWheelGesture (const juce::MouseEvent& e, double target);
    // +1 or -1 for the keys JUCE's slider steps on, 0 for any other.
    static int keyStepDirection (const juce::KeyPress& key);

    RotaryRuler ruler;
    float scale = 1.0f;
    double wheelStep = 0.05;
    bool steppedIncrement = false;
    bool dragging = false;
    int lastModifiers = 0;
    // Set while a wheel event runs the slider's press: that press only opens the
    // gesture and must not move the value to the pointer.
    bool pressOpensGestureOnly = false;
    // Set from an alt-click's press to its release, which closes the text field the
    // value box opens on it.
    bool pressResets = false;
    // What the running drag left the parameter at, and whether something else has moved
    // it since: then the drag has ended and the motion up to the release does nothing.
    float valueLeftByDrag = 0.0f;
    bool dragOvertaken = false;
    // The desktop's press count at the last two presses on this slider or its value box.
    // JUCE counts a double click by the window alone: a control that gives this slider
    // its place when clicked would hand that click on as the slider's first, and the
    // second would reset the value the first click had just set.
    int lastPress = 0, pressBefore = 0;
    ValueFieldClicks valueFieldClicks { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterSlider)
};
