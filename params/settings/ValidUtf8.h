#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Text from outside (a host's state chunk, files, the clipboard, a server's reply)
// may hold bytes that are not UTF-8, or a character cut off at the end. JUCE's
// strings take UTF-8 on trust: stepping over a character cut short at the end
// reads past the string, and an over-long form re-encodes to another size than it
// was counted at. Such text is made valid before anything else reads it: every
// ill-formed sequence (a stray or cut byte, an over-long form, a surrogate, a
// value beyond U+10FFFF) becomes U+FFFD, as a web browser decodes it. Valid text
// comes back as the same string.
juce::String toValidUtf8 (const juce::String& text);

// The same for raw bytes (a file's name as the system gives it), up to the first zero
// byte: they never pass through a JUCE string before they are valid.
juce::String toValidUtf8 (const char* bytes, size_t size);

// Bytes from outside (a file, a server's reply) as text: decoded as JUCE decodes a
// file (a byte-order mark, else UTF-8, else Windows-1252), then made valid as above.
// A byte-order mark with nothing after it is empty text; after a UTF-16 mark, a pair
// of surrogates is the one character it stands for.
juce::String decodeOutsideBytes (const void* data, size_t size);

// The character a UTF-16 surrogate pair stands for, or nothing when the two units are
// not a high and a low surrogate in that order.
std::optional<juce::juce_wchar> joinSurrogatePair (juce::uint32 high, juce::uint32 low) noexcept;

// Whether the bytes are UTF-8 as they are, by the same reading: raw bytes from the
// system (a file's name) are checked before they become a string at all.
bool isValidUtf8 (const char* bytes, size_t size) noexcept;
