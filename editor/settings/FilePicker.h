#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Asks the user for a file without blocking. The settings page gets one of these,
    so that tests can answer in place of a desktop dialog. */
class FilePicker
{
public:
    virtual ~FilePicker() = default;

    /** onChosen gets the chosen file, or a default File when the user cancelled. It
        runs on the message thread, after the call has returned. */
    using Callback = std::function<void (const juce::File&)>;

    /** A save dialog that warns before it lets the user pick an existing file. start
        is the folder to open, or a file in it whose name the dialog proposes. */
    virtual void chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                   Callback onChosen) = 0;
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                   Callback onChosen) = 0;
};

/** Which dialog the system picker shows. */
enum class FileDialogKind
{
    desktopWhereAvailable,   // the desktop's own (zenity, kdialog), else JUCE's window
    juceWindow   // always JUCE's window, drawn with the default look
};

/** JUCE's file chooser. A dialog still open when the picker is deleted goes with it
    and calls nobody. */
std::unique_ptr<FilePicker> makeSystemFilePicker (FileDialogKind kind = FileDialogKind::desktopWhereAvailable);
