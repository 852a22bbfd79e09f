#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class ParamController;

// The current sound as one line of XML text that a user copies, pastes into another
// instance or sends by mail: one element named after the product, the stored
// parameters in index order, then the data strings. A pasted text is outside input,
// so reading it is strict about what it takes.
namespace StateCode
{
// The root name of this edition's codes; the paid edition's root begins with it.
juce::String getProductTag();
juce::String getPaidEditionTag();

// The attribute a shared code carries with the preset's name.
constexpr const char* presetNameAttribute = "_preset_name";

// A pasted text longer than this is not looked at: no code comes near it.
constexpr int maximumPastedLength = 1 << 20;

// The element written on a single line, without the XML declaration.
juce::String writeSingleLine (const juce::XmlElement& element);

// The code of the controller's current values (takes the parameter lock).
juce::String makeStateCode (const ParamController& controller);

// The code element found in a pasted text (a mail body around a code is fine), or
// nothing when the text holds no well-formed code of this product or the paid
// edition. A generic maker element is renamed to the product's tag.
std::unique_ptr<juce::XmlElement> extractStateCodeElement (const juce::String& text);
}   // namespace StateCode
