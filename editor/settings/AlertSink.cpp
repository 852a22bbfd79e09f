#include "editor/settings/AlertSink.h"

#include <utility>

namespace
{
// A window takes only the keys struck once it is there: a key that is down when it
// appears belongs to the answer that opened it (the Return or the letter that answered
// the question before), and while such a key is held, its auto-repeat included, the
// window takes no key. Nor does it take the keys read with the input that opened it,
// before the message loop has turned: they were struck before the user could see it (a
// second quick stroke on the question before, read together with the first by a busy
// message thread). So one stroke answers one window.
class AnsweringKeys final : public juce::KeyListener, private juce::AsyncUpdater
{
public:
    explicit AnsweringKeys (juce::AlertWindow& window)
    {
        juce::Array<int> keys { juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::spaceKey };
        window.addKeyListener (this);

        // The focused button hears a key before its window does; a button's letter
        // answers too.
        for (auto* child : window.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                buttons.add (button);
                button->addKeyListener (this);
                keys.add ((int) juce::CharacterFunctions::toLowerCase (button->getButtonText()[0]));
            }
        }

        for (const auto key : keys)
            if (key != 0 && juce::KeyPress::isKeyCurrentlyDown (key))
                held.addIfNotAlreadyThere (key);

        triggerAsyncUpdate();
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override
    {
        if (ignoresKeys())
            return true;

        // A key that answers clicks its button as it is handled, as the mouse does:
        // JUCE's own key handling clicks through the message queue, and a window closed
        // with its page before the queue turned (the host closing the editor right after
        // the key) dropped the answer.
        auto* button = buttonAnswering (key, origin);
        if (button == nullptr)
            return false;

        if (button->onClick != nullptr)
            button->onClick();
        return true;
    }

    // While the window ignores keys, a change of the keys does not reach the buttons
    // either: a shortcut button answers when its key goes up.
    bool keyStateChanged (bool, juce::Component*) override
    {
        const bool wasIgnoring = ! settled || ! held.isEmpty();
        ignoresKeys();
        return wasIgnoring;
    }

private:
    void handleAsyncUpdate() override { settled = true; }

    // The button the key clicks: Return the focused one, else the one it is a shortcut of.
    juce::Button* buttonAnswering (const juce::KeyPress& key, juce::Component* origin) const
    {
        if (auto* focused = dynamic_cast<juce::Button*> (origin);
            focused != nullptr && key == juce::KeyPress::returnKey)
            return focused;

        for (auto* button : buttons)
            if (button->isRegisteredForShortcut (key))
                return button;

        return nullptr;
    }

    bool ignoresKeys()
    {
        held.removeIf ([] (int key) { return ! juce::KeyPress::isKeyCurrentlyDown (key); });
        return ! settled || ! held.isEmpty();
    }

    juce::Array<int> held;
    juce::Array<juce::Button*> buttons;
    bool settled = false;

    JUCE_DECLARE_NON_COPYABLE (AnsweringKeys)
};

class AlertWindowSink : public AlertSink
{
public:
    ~AlertWindowSink() override
    {
        // Windows still open go with the page that opened them: their callbacks are
        // code of this plug-in, which the host may unload next.
        for (auto* shown : windows)
            delete shown->window.getComponent();
    }

    void showMessage (const Alert& alert) override { show (alert, nullptr); }

    void askQuestion (const Alert& alert, std::function<void (bool)> onAnswer) override
    {
        // A button answers as it is clicked: JUCE hands the window's result to its modal
        // callback only through the message queue, and a page closed before the queue
        // turned (the host closing the editor right after the click) never carried out
        // the answer the user had given. The callback answers no for a window dismissed
        // without a button; each question is answered once.
        auto answer = std::make_shared<std::function<void (bool)>> (std::move (onAnswer));
        const auto give = [answer] (bool confirmed)
        {
            if (auto callback = std::exchange (*answer, nullptr))
                callback (confirmed);
        };

        auto& window = show (alert, juce::ModalCallbackFunction::create ([give] (int) { give (false); }));
        for (auto* child : window.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                // JUCE numbers two buttons 1 (the first) and 0.
                button->onClick = [exitAlert = button->onClick, give, confirmed = button->getCommandID() == 1]
                {
                    exitAlert();
                    give (confirmed);
                };
            }
        }
    }

private:
    juce::AlertWindow& show (const Alert& alert, juce::ModalComponentManager::Callback* callback)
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

        for (int i = windows.size(); --i >= 0;)
            if (windows[i]->window == nullptr)
                windows.remove (i);

        windows.add (new Shown (*window));
        window->enterModalState (true, callback, true);
        return *window;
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

    // The listener goes with its window's entry, once the window is gone.
    struct Shown
    {
        explicit Shown (juce::AlertWindow& w) : window (&w), keys (w) {}

        juce::Component::SafePointer<juce::Component> window;
        AnsweringKeys keys;
    };

    juce::OwnedArray<Shown> windows;
};
}   // namespace

std::unique_ptr<AlertSink> makeAlertWindowSink() { return std::make_unique<AlertWindowSink>(); }
