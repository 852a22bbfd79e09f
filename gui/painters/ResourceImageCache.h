#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The embedded images, each decoded once and kept under the address and size of
    its data until the last editor closes. Unlike JUCE's ImageCache it runs no timer:
    JUCE's keeps one running until its images have gone unused for a while, and a
    plug-in unloaded before then has that timer torn down at JUCE's shut-down on the
    host's thread. Message thread, like all drawing; the lock only keeps a stray
    caller from corrupting the table. */
class ResourceImageCache
{
public:
    /** The image decoded from the data, from the cache when it was decoded before;
        invalid (and not cached) when the data is missing or does not decode. */
    static juce::Image get (const void* data, int size);

    /** Drops every decoded image; images still drawn elsewhere live on in their
        holders. Called when the last editor closes. */
    static void releaseAll();

    /** How many decoded images the cache holds. */
    static int getNumImages();
};
