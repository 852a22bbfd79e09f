/*
 * Keeps one process-wide SharedTypefaces holder. Once the holder exists, getInstance returns it
 * with a lock-free atomic load; otherwise it builds the holder under a lock. release detaches and
 * deletes the holder under the same lock, and the font helpers fall back to the default typeface
 * when no holder comes back.
 */
#include "gui/SharedTypefaces.h"

#include "BinaryData.h"

#include <atomic>

namespace
{
juce::CriticalSection& typefaceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::atomic<SharedTypefaces*> instance { nullptr };
// Guarded by the typeface lock; juce::CriticalSection is re-entrant, so this flag is what makes a
// call from inside the creation return null instead of building a second holder.
bool creationInProgress = false;

juce::Typeface::Ptr typefaceFromResource (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    jassert (data != nullptr);
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
}   // namespace

SharedTypefaces* SharedTypefaces::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock lock (typefaceLock());

    // Checked again under the lock, since another thread may have stored a holder between the
    // first load and taking the lock.
    if (instance.load() == nullptr && ! creationInProgress)
    {
        creationInProgress = true;
        // The holder is filled completely before the single store, so a lock-free reader never
        // sees it half built.
        std::unique_ptr<SharedTypefaces> holder (new SharedTypefaces());
        holder->semiBold = typefaceFromResource ("opensanssemiboldwebfont_ttf");
        holder->regular = typefaceFromResource ("opensansregularwebfont_ttf");
        instance.store (holder.release());
        creationInProgress = false;
    }

    return instance.load();
}

void SharedTypefaces::release()
{
    const juce::ScopedLock lock (typefaceLock());
    // Exchanging in null means a later getInstance builds a new holder; this one is deleted when
    // the unique_ptr leaves scope.
    std::unique_ptr<SharedTypefaces> holder (instance.exchange (nullptr));

    if (holder != nullptr)
    {
        // Dropping the references here leaves each typeface alive only while some font still holds
        // it.
        holder->semiBold = nullptr;
        holder->regular = nullptr;
    }
}

bool SharedTypefaces::exists()
{
    return instance.load() != nullptr;
}

juce::Font getRegularFont (float height)
{
    auto* holder = SharedTypefaces::getInstance();
    // With no holder (a call made during creation), the font keeps the default typeface at the
    // requested height.
    return holder != nullptr ? juce::Font (holder->regular).withHeight (height) : juce::Font (height);
}

juce::Font getSemiBoldFont (float height)
{
    auto* holder = SharedTypefaces::getInstance();
    return holder != nullptr ? juce::Font (holder->semiBold).withHeight (height) : juce::Font (height);
}
