#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One named value of the plug-in or of the maker-wide preferences: range, visible
// sub-range, default, decimals, edge labels, flags, a normalised mirror of the value,
// a change mask with one bit per consumer, and a list of snap positions.
//
// Value, normalised value and change mask are atomics: the host, the editor and the
// audio thread all touch them. The numeric range fields are atomics as well because
// the audio thread may change band ranges while the editor draws them. The snap list
// is published whole through an atomically swapped shared pointer.
class Parameter
{
public:
    enum Flags : uint32_t
    {
        flagNoRounding = 0x1,
        flagNotAutomatable = 0x4,
        flagRateDependent = 0x8,
        flagNoUndo = 0x10,
        flagInverted = 0x20,
        flagSkipOnRecall = 0x100,
        flagMeta = 0x200,
        flagNotStored = 0x400,
        flagResetGroup = 0x800,
        flagBypass = 0x1000
    };

    enum ChangeBits : uint32_t
    {
        changedEngine = 0x1,
        changedEditor = 0x2,
        changedHost = 0x4,
        changedValue = 0xffff,   // every value change marks all of these
        changedRange = 0x10000,
        changedVisibleRange = 0x20000,
        changedDefault = 0x40000
    };

    // Masks handed to setNormalisedValue: edits from the editor, and changes from the
    // host that must not be echoed back to it.
    static constexpr uint32_t maskEditor = 0xffff;
    static constexpr uint32_t maskHost = 0xfffb;

    using SnapList = std::vector<double>;

    Parameter (const juce::String& idText, const juce::String& name, const juce::String& unit, double minValue,
               double maxValue, double defaultValue, int decimals, const juce::String& labelText, uint32_t flags);
    virtual ~Parameter();

    Parameter (const Parameter&) = delete;
    Parameter& operator= (const Parameter&) = delete;

    // The shared fallback for indices outside a list: id "invalid", range 0..1.
    // It ignores every write, so a bad index never changes it for later callers.
    static Parameter& getInvalid();
    bool isInvalid() const noexcept { return readOnly; }

    virtual juce::String getTypeName() const;
    virtual juce::String getID() const;
    virtual bool hasAltID() const;
    virtual juce::String getAltID() const;
    virtual juce::String getName() const;
    virtual juce::String getUnit() const;
    virtual uint32_t getFlags() const;

    virtual float getNormalisedValue() const;
    virtual void setNormalisedValue (float normalised, bool force, uint32_t mask);
    virtual float getNormalisedStep (bool visible) const;

    virtual double roundToDecimals (double x, int n) const;
    virtual double roundValue (double x) const;
    virtual int getNumSteps() const;

    virtual void setRange (double newMin, double newMax, double newDefault, int newDecimals, bool keepValue);
    virtual void setVisibleRange (double low, double high, double newDefault, int newDecimals);
    virtual void setMinMax (double newMin, double newMax);
    virtual void setValue (double newValue, bool force);

    // The value in the engine's form: linear gain for a gain in dB, a frequency
    // rounded as its text shows it, otherwise the value itself.
    virtual double getDisplayValue() const;
    virtual int getValueAsInt() const;
    virtual bool getValueAsBool() const;
    virtual double getValue() const;

    virtual bool isMin (double x) const;
    virtual bool isValueMin() const;
    virtual bool isMax (double x) const;
    virtual bool isValueMax() const;

    virtual double getMin() const;
    virtual double getMax() const;
    virtual double getDefault() const;
    virtual void setDefaultNormalised (float normalised);
    virtual void setDefault (double newDefault);
    virtual int getMinInt() const;
    virtual int getMaxInt() const;
    virtual int getDefaultInt() const;

    virtual juce::String getValueText() const;
    virtual juce::String getValueTextWithUnit() const;
    virtual bool setValueFromText (const juce::String& text);

    virtual double normalisedToValue (float normalised) const;
    virtual float valueToNormalised (double x) const;
    virtual juce::String normalisedToText (float normalised) const;
    virtual juce::String normalisedToTextWithUnit (float normalised) const;
    virtual juce::String valueToText (double x) const;
    virtual juce::String valueToTextWithUnit (double x) const;
    virtual bool textToValue (const juce::String& text, double& out) const;
    virtual bool textToValueScaled (const juce::String& text, double& out) const;
    virtual bool textToNormalised (const juce::String& text, float& out) const;
    virtual bool textToNormalisedScaled (const juce::String& text, float& out) const;

    virtual bool isChanged (uint32_t bits) const;
    virtual bool testAndClearChanged (uint32_t bits);
    virtual void markChanged (uint32_t bits);

    virtual void buildDefaultSnapValues();
    virtual bool isLinear() const;

    // Snapping (ParameterSnapping.cpp). setSnapValues rejects hostile colon-form specs
    // (non-positive or non-advancing step, too many points) and keeps the previous
    // list; it returns whether the spec was taken.
    bool setSnapValues (const juce::String& spec);
    float snapNormalised (float position) const;
    int getSnapIndex (float position) const;
    void getNormalisedEnds (float& a, float& b) const;
    // A consistent copy of the current snap list (never null).
    std::shared_ptr<const SnapList> getSnapValues() const;

    // The default given to the constructor; never changes. Preset import measures
    // against it, unlike getDefault, which presets and ranges move.
    double getConstructionDefault() const noexcept { return constructionDefault; }

    // Further read access to the fields.
    double getVisibleLow() const noexcept { return visibleLow.load(); }
    double getVisibleHigh() const noexcept { return visibleHigh.load(); }
    double getCentre() const noexcept { return centre; }
    double getRangeDefault() const noexcept { return rangeDefault.load(); }
    int getDecimals() const noexcept { return decimals.load(); }
    // The value as stored, possibly outside the visible range.
    double getStoredValue() const noexcept { return value.load(); }
    uint32_t getChangeMask() const noexcept { return changeMask.load(); }
    const juce::StringArray& getLabels() const noexcept { return labels; }
    juce::String getLabelAtMin() const { return labelAtMin; }
    juce::String getLabelAtMax() const { return labelAtMax; }
    juce::String getLabelAtCentre() const { return labelAtCentre; }

protected:
    // For subclass constructors: set the type name and adjust edge labels or the
    // normalised mirror right after the base constructor ran.
    void setTypeName (const juce::String& newTypeName) { typeName = newTypeName; }
    void clearEdgeLabels();
    void storeNormalised (float n) noexcept { normalisedValue.store (n); }
    void storeMinMax (double newMin, double newMax) noexcept;
    bool isReadOnly() const noexcept { return readOnly; }

    // Compares text, ignoring case, with the non-empty edge labels at min, at max and
    // (when withCentre) at the centre, in this order; a match sets out to that edge.
    bool matchEdgeLabel (const juce::String& text, double& out, bool withCentre) const;

private:
    struct InvalidTag
    {
    };
    explicit Parameter (InvalidTag);

    void publishSnapValues (std::shared_ptr<const SnapList> list);

    juce::String typeName { "Parameter" };
    juce::String id;
    juce::String altId;
    juce::String name;
    juce::String unit;
    std::atomic<double> minimum;
    std::atomic<double> maximum;
    double centre;
    std::atomic<double> defaultValue;
    std::atomic<double> rangeDefault;
    std::atomic<double> visibleLow;
    std::atomic<double> visibleHigh;
    std::atomic<int> decimals;
    juce::StringArray labels;
    juce::String labelAtMin, labelAtMax, labelAtCentre;
    uint32_t flags;
    std::atomic<float> normalisedValue { 0.0f };
    std::atomic<uint32_t> changeMask { 0 };
    std::shared_ptr<const SnapList> snapValues;   // accessed only through std::atomic_load/store
    std::atomic<double> value;
    double constructionDefault;
    bool readOnly = false;
};
