/*
 * Shows a plug-in's editor in a visible host window for this object's lifetime; without an editor
 * the window stays unshown, and destruction detaches the editor before deleting it.
 */
#include "tests/hosts/plugin_window_support.h"

PluginWindow::PluginWindow (juce::AudioPluginInstance& plugin)
{
    editor.reset (plugin.createEditorIfNeeded());

    if (editor == nullptr)
        return;

    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
}

PluginWindow::~PluginWindow()
{
    window.clearContentComponent();
    editor.reset();
}
