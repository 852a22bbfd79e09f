/*
 * Snapshots the showing desktop windows each call and compares them with the previous snapshot.
 */
#include "editor/shell/UncoveredAreaRepainter.h"

void UncoveredAreaRepainter::update (std::initializer_list<juce::Component*> windowsToRepaint)
{
    std::map<const juce::Component*, juce::Rectangle<int>> covers;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            covers[window] = window->getScreenBounds();

    // Any window of the last frame that is gone, hidden or has new bounds yields its old area.
    for (const auto& [window, area] : lastCovers)
    {
        const auto now = covers.find (window);
        if (now != covers.end() && now->second == area)
            continue;

        // A window's old area is never repainted in that same window.
        for (auto* target : windowsToRepaint)
            if (target != nullptr && target != window && target->isShowing())
                if (const auto local = target->getLocalArea (nullptr, area).getIntersection (target->getLocalBounds());
                    ! local.isEmpty())
                    target->repaint (local);
    }

    lastCovers = std::move (covers);
}
