#pragma once

#include <juce_core/juce_core.h>

#include <limits>

// Whether a text may be handed to JUCE's XML parser, which recurses once per
// nesting level and would overflow the stack on a deep enough text.
//
// The text is read the way the parser reads it: whitespace, comments and
// processing instructions between tokens, CDATA sections in element content,
// quoted attribute values and character references are each skipped as one
// unit, so quotes, "/>" or "</" inside them hide no level. Where the parser's
// reading could drift from this one (a malformed tag or reference, an
// unterminated construct, a "<" that starts nothing the parser knows) the text
// is refused, as the parser would reject or misread it anyway. So is a tag or
// attribute name that is no XML name (one starting with a digit, "-" or "."),
// which the parser takes and JUCE's element asserts on, and a reference the parser
// would turn into other text than the document's: an entity other than amp, lt,
// gt, quot and apos, or a character reference to 0 or beyond U+10FFFF, and a
// processing instruction inside an element that text follows, which the parser
// loops on forever. Reading stops where the parser stops, after the root element.
//
// True when the text is read through to the end of its root element and no
// element nests deeper than maxDepth.
bool xmlNestsWithin (const juce::String& text, int maxDepth);

// Bounds on what the elements of a text carry, read in the same pass.
struct XmlTextLimits
{
    int maxDepth;
    // Attributes of all elements together.
    int maxAttributes = std::numeric_limits<int>::max();
    // Characters of one attribute value as the parser gives it (a reference counts as one).
    int maxValueLength = std::numeric_limits<int>::max();
};

// xmlNestsWithin, and no more attributes or no longer values than the limits allow.
bool xmlWithinLimits (const juce::String& text, const XmlTextLimits& limits);
