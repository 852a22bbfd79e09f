#pragma once

#include <juce_graphics/juce_graphics.h>

/** The process-wide holder of the two embedded text typefaces (Open Sans Regular
    and SemiBold). Created by the first caller that needs a text font; released by
    the last processor of the process, so a plug-in unloaded and loaded again in the
    same host starts afresh. Typefaces still referenced by live fonts outlive it. */
class SharedTypefaces
{
public:
    /** The holder, created on first use under the typeface lock. A call made from
        inside the creation itself gets null. */
    static SharedTypefaces* getInstance();

    /** Detaches and deletes the holder (the last processor calls this). The next
        getInstance creates a new one. */
    static void release();

    /** True while a holder exists (for the processor's shut-down checks and tests). */
    static bool exists();

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr semiBold;

private:
    SharedTypefaces() = default;
};

/** Open Sans Regular at the given height. */
juce::Font getRegularFont (float height);

/** Open Sans SemiBold at the given height. */
juce::Font getSemiBoldFont (float height);
