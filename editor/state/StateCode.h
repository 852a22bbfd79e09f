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

// What a pasted code may carry. A code of this product holds one attribute per
// stored parameter and per data key and the preset name (about 130 in all), and its
// longest value is a custom-model expression, which the engine takes up to 8192
// bytes. Far above both, yet a crafted code can neither hold the message thread in
// the parser nor store a text that every later state and code would carry.
constexpr int maximumCodeAttributes = 1024;
constexpr int maximumCodeValueLength = 16384;

// The element written on a single line, without the XML declaration.
juce::String writeSingleLine (const juce::XmlElement& element);

// The code of the controller's current values (takes the parameter lock).
juce::String makeStateCode (const ParamController& controller);

// The code element found in a pasted text (a mail body around a code is fine), or
// nothing when the text holds no well-formed code of this product or the paid
// edition. A generic maker element is renamed to the product's tag.
std::unique_ptr<juce::XmlElement> extractStateCodeElement (const juce::String& text);
}   // namespace StateCode
