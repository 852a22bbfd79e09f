#include "editor/settings/FilePicker.h"

namespace
{
class SystemFilePicker : public FilePicker
{
public:
    void chooseFileToSave (const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                           Callback onChosen) override
    {
        launch (title, startFolder, pattern,
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                std::move (onChosen));
    }

    void chooseFileToOpen (const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                           Callback onChosen) override
    {
        launch (title, startFolder, pattern, juce::FileBrowserComponent::openMode, std::move (onChosen));
    }

private:
    void launch (const juce::String& title, const juce::File& startFolder, const juce::String& pattern, int mode,
                 Callback onChosen)
    {
        // One dialog at a time: a new request replaces (and so cancels) the old one.
        chooser = std::make_unique<juce::FileChooser> (title, startFolder, pattern);
        chooser->launchAsync (mode | juce::FileBrowserComponent::canSelectFiles,
                              [callback = std::move (onChosen)] (const juce::FileChooser& finished)
                              { callback (finished.getResult()); });
    }

    std::unique_ptr<juce::FileChooser> chooser;
};
}   // namespace

std::unique_ptr<FilePicker> makeSystemFilePicker() { return std::make_unique<SystemFilePicker>(); }
