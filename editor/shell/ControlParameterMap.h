#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The editor's controls that are not parameter-bound widgets, each with the index of
// the parameter it stands for, so a host can ask which parameter a control belongs to.
class ControlParameterMap
{
public:
    void add (juce::Component* component, int parameterIndex);

    // The index of the first entry of that component, counted only while the component
    // is showing; -1 otherwise.
    int findShowing (const juce::Component* component) const;

private:
    std::vector<std::pair<juce::Component*, int>> entries;
};
