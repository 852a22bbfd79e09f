/*
 * Wraps juce::FileChooser. Both choose calls go through launch, which adds either the
 * save-with-overwrite-warning flags or the open flag, always adds canSelectFiles, and starts a
 * freshly built chooser asynchronously. The picker holds that single chooser.
 */
#include "editor/settings/FilePicker.h"

namespace
{
class SystemFilePicker : public FilePicker
{
public:
    explicit SystemFilePicker (FileDialogKind dialogKind) : kind (dialogKind) {}

    void chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           Callback onChosen) override
    {
        launch (title, start, pattern,
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                std::move (onChosen));
    }

    void chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           Callback onChosen) override
    {
        launch (title, start, pattern, juce::FileBrowserComponent::openMode, std::move (onChosen));
    }

private:
    void launch (const juce::String& title, const juce::File& start, const juce::String& pattern, int mode,
                 Callback onChosen)
    {
        // One dialog at a time: a new request replaces (and so cancels) the old one.
        chooser =
            std::make_unique<juce::FileChooser> (title, start, pattern, kind == FileDialogKind::desktopWhereAvailable);
        chooser->launchAsync (mode | juce::FileBrowserComponent::canSelectFiles,
                              [callback = std::move (onChosen)] (const juce::FileChooser& finished)
                              { callback (finished.getResult()); });
    }

    const FileDialogKind kind;
    std::unique_ptr<juce::FileChooser> chooser;
};
}   // namespace

std::unique_ptr<FilePicker> makeSystemFilePicker (FileDialogKind kind)
{
    return std::make_unique<SystemFilePicker> (kind);
}
