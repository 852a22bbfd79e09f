#pragma once

#include <juce_core/juce_core.h>

/** The one way the editor hands something to the desktop: web pages, mail and
    folders all go through xdg-open, started with an argument vector and no shell,
    and the child is reaped later on the message thread. A failure to launch
    (for example no xdg-open installed) is ignored.

    Returns true when the target was allowed and xdg-open was started.
*/

/** Opens an https: page or a mailto: link; any other address is refused. */
bool openExternalUrl (const juce::URL& url);

/** Shows an existing local folder; anything else is refused. */
bool openExternalFolder (const juce::File& folder);
