#pragma once

// Makes JUCE's Desktop of this plug-in soon after the plug-in is loaded, on JUCE's
// message thread, rather than when the user first opens the editor.
//
// The first use of the Desktop asks the system for its theme and display scale, and
// on a Linux desktop without a settings daemon JUCE asks by starting a child process
// (gsettings, dconf). Starting a process forks the host's: for a while afterwards
// every page the host's audio thread writes costs it a copy-on-write fault, and the
// first editor opening during playback made blocks late. A plug-in is usually loaded
// before playback starts; the Desktop lives as long as JUCE in the plug-in does.
//
// Nothing happens without a message manager (tools, tests of the processor alone) or
// without an X display to show an editor on.
void prepareDesktopAheadOfEditor();
