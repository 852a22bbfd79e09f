#include "editor/settings/AlertSink.h"

namespace
{
class AlertWindowSink : public AlertSink
{
public:
    ~AlertWindowSink() override
    {
        // Windows still open go with the page that opened them: their callbacks are
        // code of this plug-in, which the host may unload next.
        for (auto& window : windows)
            delete window.getComponent();
    }

    void showMessage (const Alert& alert) override { show (alert, nullptr); }

    void askQuestion (const Alert& alert, std::function<void (bool)> onAnswer) override
    {
        // JUCE numbers two buttons 1 (the first) and 0.
        show (alert, juce::ModalCallbackFunction::create ([callback = std::move (onAnswer)] (int result)
                                                          { callback (result == 1); }));
    }

private:
    void show (const Alert& alert, juce::ModalComponentManager::Callback* callback)
    {
        const auto icon = alert.icon == Icon::question  ? juce::MessageBoxIconType::QuestionIcon
                          : alert.icon == Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                                        : juce::MessageBoxIconType::NoIcon;

        // The window is told of no component: it would keep a plain pointer to it for
        // later layouts, and the page may close first. It is only placed over it.
        const auto buttons = labelledButtons (alert.buttons);
        auto* window = juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
            alert.title, alert.message, buttons[0], buttons[1], buttons[2], icon, buttons.size(), nullptr);
        if (alert.associatedComponent != nullptr && alert.associatedComponent->isShowing())
            window->centreAroundComponent (alert.associatedComponent, window->getWidth(), window->getHeight());

        windows.removeIf ([] (const auto& w) { return w == nullptr; });
        windows.add (window);
        window->enterModalState (true, callback, true);
    }

    // createAlertWindow draws an empty label as a blank button; JUCE's own message
    // boxes fall back to "OK" (and "Cancel" for a second button), and so does this.
    static juce::StringArray labelledButtons (juce::StringArray buttons)
    {
        if (buttons.isEmpty())
            buttons.add ({});

        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i].isEmpty())
                buttons.set (i, i == 0 ? TRANS ("OK") : TRANS ("Cancel"));

        return buttons;
    }

    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
};
}   // namespace

std::unique_ptr<AlertSink> makeAlertWindowSink() { return std::make_unique<AlertWindowSink>(); }
