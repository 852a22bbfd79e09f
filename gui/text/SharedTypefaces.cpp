/*
 * Creates and hands out the plug-in's shared typefaces. The two text faces live in one lazily
 * built holder published through an atomic pointer. getInstance builds the holder under a lock,
 * and the font helpers read it, falling back to a plain font of the same height when the holder or
 * a face is missing. release destroys the holder, after which the next getInstance builds a fresh
 * one. The icon face is separate: a function-local static kept until unload.
 */
#include "gui/text/SharedTypefaces.h"

#include "gui/resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace IconFontData
{
extern const char* fontAwesome_otf;
extern const int fontAwesome_otfSize;
}

namespace
{
juce::CriticalSection& typefaceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// Read without the lock on the fast path while another thread may publish it.
std::atomic<SharedTypefaces*> instance { nullptr };
// juce::CriticalSection is re-entrant, so this flag is what stops a nested getInstance on the
// creating thread from building a second holder; such a call returns null instead.
bool creationInProgress = false;   // guarded by typefaceLock

juce::Typeface::Ptr typefaceFromResource (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    jassert (data != nullptr);
    // A missing resource leaves that face null, and fontOf then falls back to a default font.
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
}

// Takes a pointer to member so both font getters share one lookup, for example
// &SharedTypefaces::regular.
juce::Font fontOf (juce::Typeface::Ptr SharedTypefaces::*face, float height)
{
    if (auto* holder = SharedTypefaces::getInstance())
        if (auto typeface = holder->*face)
            return juce::Font (typeface).withHeight (height);

    return juce::Font (height);
}
}

SharedTypefaces* SharedTypefaces::getInstance()
{
    // Once the holder is published, callers return here without taking the lock.
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock lock (typefaceLock());

    // Checked again under the lock, because another thread may have published between the first
    // load and taking the lock.
    if (instance.load() == nullptr && ! creationInProgress)
    {
        creationInProgress = true;
        std::unique_ptr<SharedTypefaces> holder (new SharedTypefaces());
        holder->semiBold = typefaceFromResource ("opensanssemiboldwebfont_ttf");
        holder->regular = typefaceFromResource ("opensansregularwebfont_ttf");
        // Published only after both faces are set, so a fast-path reader never sees a half-filled
        // holder.
        instance.store (holder.release());
        creationInProgress = false;
    }

    return instance.load();
}

void SharedTypefaces::release()
{
    const juce::ScopedLock lock (typefaceLock());
    // Unpublishes and takes ownership in one step. The holder is deleted at the end of this scope,
    // before the lock is released.
    std::unique_ptr<SharedTypefaces> holder (instance.exchange (nullptr));

    if (holder != nullptr)
    {
        holder->semiBold = nullptr;
        holder->regular = nullptr;
    }
}

bool SharedTypefaces::exists() { return instance.load() != nullptr; }

juce::Font getRegularFont (float height) { return fontOf (&SharedTypefaces::regular, height); }

juce::Font getSemiBoldFont (float height) { return fontOf (&SharedTypefaces::semiBold, height); }

juce::Typeface::Ptr getIconTypeface()
{
    // Made once, thread-safely, and kept until the plug-in is unloaded.
    static const juce::Typeface::Ptr icons = juce::Typeface::createSystemTypefaceFor (
        IconFontData::fontAwesome_otf, (size_t) IconFontData::fontAwesome_otfSize);
    return icons;
}

void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area)
{
    g.setFont (juce::Font (getIconTypeface()).withHeight (height));
    // The code point becomes a one-character string in the icon font, centred in the area with no
    // ellipsis.
    g.drawText (juce::String::charToString ((juce::juce_wchar) codePoint), area, juce::Justification::centred, false);
}

void setDefaultLookAndFeelAndClearFontCache (juce::LookAndFeel* look)
{
    juce::LookAndFeel::setDefaultLookAndFeel (look);
    // JUCE's typeface cache is cleared right after the default look changes.
    juce::Typeface::clearTypefaceCache();
}
