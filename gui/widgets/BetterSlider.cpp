#include "gui/widgets/BetterSlider.h"

#include "params/parameters/Parameter.h"

#include <utility>

namespace
{
// One notch of a classic (non-smooth) wheel, as JUCE reports it on each platform.
// Dividing by it makes one notch exactly one fine step everywhere.
#if JUCE_WINDOWS
constexpr double wheelNotch = 60.0 / 256.0;
#elif JUCE_MAC
constexpr double wheelNotch = 10.0 / 256.0;
#else
constexpr double wheelNotch = 50.0 / 256.0;
#endif

// A trackpad's smooth deltas: a scroll as long as a 120/256 notch moves two fine steps.
constexpr double smoothWheelSteps = 2.0 * 256.0 / 120.0;

// Holding shift on the wheel moves a tenth as far (unless ctrl is held too).
constexpr double shiftWheelFactor = 0.1;

// The modifier flags that reverse the increment mode while dragging.
constexpr int reverseModeFlags = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier;

// A click with this held returns the slider to its default, as a double-click does.
constexpr auto resetClickModifier = juce::ModifierKeys::altModifier;
}   // namespace

BetterSlider::BetterSlider (const juce::String& sliderName) : juce::Slider (sliderName)
{
    setRepaintsOnMouseActivity (false);
    // A drag moves the value by the distance the pointer travels, as the drag sensitivity
    // sets it, on the bars as on the knobs. JUCE's bars otherwise take the value from
    // where the pointer stands in them: the whole range lay within a bar's few pixels,
    // and a pixel moved the value by a different amount at each scale.
    setSliderSnapsToMousePosition (false);
    setOpaque (false);
    setBufferedToImage (true);
    addMouseListener (&valueFieldClicks, true);
}

BetterSlider::~BetterSlider() { removeMouseListener (&valueFieldClicks); }

//==============================================================================
void BetterSlider::attachParameter (Parameter* newParameter, int index)
{
    ParamManagerComponent::attachParameter (newParameter, index);

    if (parameter == nullptr)
        return;

    auto& p = *parameter;
    const auto low = isInverted() ? p.getVisibleHigh() : p.getVisibleLow();
    const auto high = isInverted() ? p.getVisibleLow() : p.getVisibleHigh();
    const auto lo = p.valueToNormalised (low);
    const auto hi = p.valueToNormalised (high);
    ruler.setValueRange (lo, hi);

    const auto numSteps = p.getNumSteps();
    setRange (lo, hi, numSteps > 1 ? 1.0 / (numSteps - 1) : 0.0);
    setValue (snapValue (p.getNormalisedValue(), notDragging), juce::dontSendNotification);
    wheelStep = p.getNormalisedStep (true);

    // Double-click or alt-click returns to the parameter's default.
    setDoubleClickReturnValue (true, p.valueToNormalised (p.getDefault()), resetClickModifier);

    if (numSteps == 0)
        setTextBoxIsEditable (true);
}

void BetterSlider::refreshFromParameter()
{
    attachParameter (parameter, parameterIndex);
    updateText();
    repaint();
}

void BetterSlider::followParameter()
{
    if (parameter == nullptr || isValueBoxBeingEdited() || ! parameter->testAndClearChanged (Parameter::changedEditor))
        return;

    takeParameterValue();
}

void BetterSlider::showRuler()
{
    if (! isRotary())
        return;

    addAndMakeVisible (ruler);
    ruler.toFront (false);
}

void BetterSlider::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    ruler.setScale (newScale);
    resized();
}

bool BetterSlider::isInverted() const
{
    return parameter != nullptr && (parameter->getFlags() & Parameter::flagInverted) != 0;
}

float BetterSlider::readParameter() const { return parameter != nullptr ? parameter->getNormalisedValue() : 0.0f; }

void BetterSlider::takeParameterValue()
{
    if (parameter != nullptr)
        setValue (snapValue (readParameter(), notDragging), juce::dontSendNotification);
}

bool BetterSlider::hasSnapValues() const { return parameter != nullptr && ! parameter->getSnapValues()->empty(); }

//==============================================================================
void BetterSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    dragOvertaken = false;
    lastModifiers = e.mods.getRawFlags();
    pressResets = isResetPress (e);

    // JUCE's drag goes from the value shown, which the owner's frame brings up to date
    // only later: a preset, a paste or the host that moved the parameter since would be
    // written over by the drag's first step with the old value moved. A value being typed
    // stays in its field.
    if (! isValueBoxBeingEdited())
        takeParameterValue();

    juce::Slider::mouseDown (e);
    valueLeftByDrag = readParameter();
}

void BetterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragOvertaken)
        return;

    // JUCE measures each step of a drag from the value its press found. A preset, a paste
    // or the host that moved the parameter since the last step would be written over with
    // that old value: the drag ends there instead, and leaves the new value alone.
    if (dragging && readParameter() != valueLeftByDrag)
    {
        endDragAsReleased (e.source);
        dragOvertaken = true;
        return;
    }

    dragging = true;
    lastModifiers = e.mods.getRawFlags();

    if (isEnabled())
        juce::Slider::mouseDrag (e);

    valueLeftByDrag = readParameter();
}

void BetterSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    dragging = false;
    dragOvertaken = false;

    // The value box hears the release before this does and has opened its field.
    if (std::exchange (pressResets, false))
        closeValueField();
}

void BetterSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // On a bar the first click has opened the value box's text field (or this click's
    // release has); the reset closes it again.
    resetFromClick (e);
}

void BetterSlider::ValueFieldClicks::mouseDown (const juce::MouseEvent&)
{
    // Every press on the slider and its value box comes by here once.
    slider.pressBefore = std::exchange (slider.lastPress, juce::Desktop::getInstance().getMouseButtonClickCounter());
}

void BetterSlider::ValueFieldClicks::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on the slider itself or its value box reach the slider's own handler;
    // a knob's text field keeps its own double-click (it selects a word).
    if (! slider.isBar())
        return;

    auto* box = slider.findValueBox();
    auto* field = box != nullptr ? box->getCurrentTextEditor() : nullptr;

    if (field != nullptr && (e.originalComponent == field || field->isParentOf (e.originalComponent)))
        slider.resetFromClick (e);
}

juce::Label* BetterSlider::findValueBox() const
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;

    return nullptr;
}

bool BetterSlider::isValueBoxBeingEdited() const
{
    auto* box = findValueBox();
    return box != nullptr && box->isBeingEdited();
}

bool BetterSlider::isResetPress (const juce::MouseEvent& e) const
{
    return isDoubleClickReturnEnabled() && e.mods.withoutMouseButtons() == juce::ModifierKeys (resetClickModifier);
}

void BetterSlider::closeValueField()
{
    // Only a bar's value box opens on the click that resets: a knob's box lies below it.
    if (! isBar())
        return;

    if (auto* box = findValueBox(); box != nullptr && box->isBeingEdited())
        hideTextBox (true);
}

void BetterSlider::resetFromClick (const juce::MouseEvent& e)
{
    // A double click whose first press landed elsewhere resets nothing.
    if (lastPress - pressBefore > 1)
        return;

    // Closed first: the field must not hand its text back to the slider afterwards.
    closeValueField();
    juce::Slider::mouseDoubleClick (e);
}

void BetterSlider::lookAndFeelChanged()
{
    // JUCE makes the value box anew here (a new scale changes its size). A drag that
    // began on the box, as every drag on a bar does, would never hear its release: the
    // pointer's events went to the box that is gone. The drag ends first, so the gesture
    // it opened closes and the wheel works again.
    if (auto* source = findDragOnValueBox())
        endDragAsReleased (*source);

    juce::Slider::lookAndFeelChanged();
}

juce::MouseInputSource* BetterSlider::findDragOnValueBox() const
{
    auto* box = findValueBox();
    if (! dragging || box == nullptr)
        return nullptr;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumDraggingMouseSources(); ++i)
        if (auto* source = desktop.getDraggingMouseSource (i))
            if (auto* pressed = source->getComponentUnderMouse(); pressed == box || box->isParentOf (pressed))
                return source;

    return nullptr;
}

void BetterSlider::endDragAsReleased (const juce::MouseInputSource& source)
{
    const auto at = getLocalPoint (nullptr, source.getScreenPosition());
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent release (source, at, juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                    source.getCurrentPressure(), source.getCurrentOrientation(),
                                    source.getCurrentRotation(), source.getCurrentTilt (true),
                                    source.getCurrentTilt (false), this, this, now, at, now, 1, true);
    mouseUp (release);
}

double BetterSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    if (pressOpensGestureOnly)
        return getValue();

    const bool reversed = (lastModifiers & reverseModeFlags) != 0;

    // Only the drag's own steps snap: a value set from outside while the button is
    // held (the host's automation, which the owner shows) is the parameter's as it is.
    if (dragMode != notDragging && dragging && hasSnapValues() && steppedIncrement != reversed)
        return (double) parameter->snapNormalised ((float) attemptedValue);

    return attemptedValue;
}

//==============================================================================
double BetterSlider::getWheelNotch() noexcept { return wheelNotch; }

void BetterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only the vertical delta counts. A wheel turned while a button is held would cut
    // the running drag's gesture in two, so it is left alone.
    if (wheel.deltaY == 0.0f || ! isEnabled() || dragging)
        return;

    // The value box passes its wheel events up to the slider and also hands them to
    // the slider as its mouse listener: only the copy addressed to the slider itself
    // counts, so a notch over the box is one step like a notch over the knob.
    if (e.eventComponent != this)
        return;

    // The step goes from the parameter's value: a preset, a paste or the host may have
    // moved it since the owner last showed it here, and a step from the value shown would
    // write the old value, moved by a step, back over the new one.
    takeParameterValue();

    const auto target = juce::jlimit (getMinimum(), getMaximum(), wheelTarget (e, wheel));

    // A notch that cannot move the value (at an end of the range, or a smooth wheel on a
    // stepped control) is no gesture: the host would see an empty one, and the undo
    // history would lose what it could redo.
    if (target == getValue())
        return;

    applyWheelGesture (e, target);
}

int BetterSlider::wheelDirection (const juce::MouseWheelDetails& wheel) const
{
    if (wheel.isSmooth)
        return 0;

    auto direction = wheel.deltaY > 0.0f ? 1 : -1;

    if (isInverted() && steppedIncrement)
        direction = -direction;

    return wheel.isReversed ? -direction : direction;
}

double BetterSlider::wheelTarget (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) const
{
    const auto current = getValue();

    if (steppedIncrement != e.mods.isCtrlDown() && hasSnapValues())
        return snapStepTarget (current, wheelDirection (wheel));

    return current + fineStepDelta (e, wheel);
}

double BetterSlider::snapStepTarget (double current, int direction) const
{
    const auto snaps = parameter->getSnapValues();
    const auto last = (int) snaps->size() - 1;
    auto index = parameter->getSnapIndex ((float) current);
    const auto nearest = (double) parameter->valueToNormalised ((*snaps)[(size_t) index]);

    // A value short of its nearest snap value moves onto it first.
    if (direction > 0 && ! (current < nearest))
        ++index;
    else if (direction < 0 && ! (nearest < current))
        --index;

    // Past the last snap value that way (a list that stops short of the range's end) the
    // wheel has nowhere further to go: the value stays rather than jump back against it.
    if (index < 0 || index > last)
        return current;

    return (double) parameter->valueToNormalised ((*snaps)[(size_t) index]);
}

double BetterSlider::fineStepDelta (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) const
{
    double delta = 0.0;
    const auto interval = getInterval();

    if (interval != 0.0)
    {
        if (! wheel.isSmooth)
            delta = wheel.deltaY > 0.0f ? interval : -interval;
    }
    else
    {
        const auto steps = wheel.isSmooth ? wheel.deltaY * smoothWheelSteps : wheel.deltaY / wheelNotch;
        delta = steps * wheelStep;

        if (e.mods.isShiftDown() && ! e.mods.isCtrlDown())
            delta *= shiftWheelFactor;
    }

    if (isInverted() && steppedIncrement)
        delta = -delta;

    return wheel.isReversed ? -delta : delta;
}

void BetterSlider::applyWheelGesture (const juce::MouseEvent& e, double target)
{
    // The slider's own press opens the drag, so listeners see the wheel as one gesture.
    // It runs without modifiers (alt would reset the value, a popup click open a menu)
    // and with the press's drag step held back, so only the wheel changes the value.
    const auto local = e.getEventRelativeTo (this);
    const juce::MouseEvent press (local.source, local.position, juce::ModifierKeys(), local.pressure, local.orientation,
                                  local.rotation, local.tiltX, local.tiltY, this, this, local.eventTime, local.position,
                                  local.eventTime, 1, false);

    const juce::Component::SafePointer<BetterSlider> safeThis (this);
    pressOpensGestureOnly = true;
    juce::Slider::mouseDown (press);
    pressOpensGestureOnly = false;

    if (safeThis == nullptr)
        return;

    setValue (snapValue (target, notDragging), juce::sendNotificationSync);

    if (safeThis != nullptr)
        juce::Slider::mouseUp (press);
}

//==============================================================================
int BetterSlider::keyStepDirection (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return 0;
    if (key == juce::KeyPress::rightKey || key == juce::KeyPress::upKey)
        return 1;
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::downKey)
        return -1;
    return 0;
}

bool BetterSlider::keyPressed (const juce::KeyPress& key)
{
    // A value box that holds the keyboard focus (a bar's, once it was pressed) hands the
    // arrow keys to the slider. JUCE's slider steps the value it shows, outside any
    // gesture: the host's automation may have moved the parameter since the owner last
    // showed it, and the step would write the old value, moved by a step, back over the
    // new one. Here the step goes from the parameter's value, as one gesture, as a wheel
    // notch does. A key during a drag stays within the drag's gesture, as JUCE has it.
    const auto direction = keyStepDirection (key);

    if (direction == 0 || dragging)
        return juce::Slider::keyPressed (key);

    takeParameterValue();

    // JUCE's step for a key: the interval, or a hundredth of the range.
    const auto step = getInterval() != 0.0 ? getInterval() : (getMaximum() - getMinimum()) * 0.01;
    const auto target = juce::jlimit (getMinimum(), getMaximum(), getValue() + direction * step);

    // At an end of the range the key moves nothing, and the host sees no empty gesture.
    if (target != getValue())
    {
        const ScopedDragNotification gesture (*this);
        setValue (target, juce::sendNotificationSync);
    }

    return true;
}

//==============================================================================
void BetterSlider::paintOverChildren (juce::Graphics& g)
{
    // The knob lies above the ruler and any other children.
    juce::Slider::paint (g);
}

void BetterSlider::resized()
{
    juce::Slider::resized();
    ruler.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - getTextBoxHeight()));
}

juce::String BetterSlider::getTextFromValue (double value)
{
    if (parameter != nullptr)
        return parameter->normalisedToTextWithUnit ((float) value);

    return juce::String (value, 2);
}

double BetterSlider::getValueFromText (const juce::String& text)
{
    float normalised = 0.0f;

    if (parameter != nullptr && parameter->textToNormalisedScaled (text, normalised))
        return normalised;

    return getValue();
}
