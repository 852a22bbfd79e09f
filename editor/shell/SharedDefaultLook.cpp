#include "editor/shell/SharedDefaultLook.h"

#include "gui/painters/ResourceImageCache.h"

namespace
{
int references = 0;
std::unique_ptr<LookAndFeelOverlay> sharedLook;

// JUCE caches typefaces by name through the default look; a new default look must
// not be served the previous one's faces.
void makeDefault (juce::LookAndFeel* newDefault)
{
    juce::LookAndFeel::setDefaultLookAndFeel (newDefault);
    juce::Typeface::clearTypefaceCache();
}
}

SharedDefaultLook::SharedDefaultLook()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (references++ == 0)
    {
        sharedLook = std::make_unique<LookAndFeelOverlay>();
        makeDefault (sharedLook.get());
    }

    look = sharedLook.get();
}

SharedDefaultLook::~SharedDefaultLook()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (--references == 0)
    {
        makeDefault (nullptr);
        sharedLook.reset();
        ResourceImageCache::releaseAll();
    }
}

int SharedDefaultLook::getReferenceCount() noexcept { return references; }
