#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Where the settings page tells the user something or asks a question, without
    blocking. Tests give the page their own sink and answer in place of the user. */
class AlertSink
{
public:
    virtual ~AlertSink() = default;

    enum class Icon
    {
        none,
        question,
        warning
    };

    struct Alert
    {
        Icon icon = Icon::none;
        juce::String title, message;
        juce::StringArray buttons;
        // The window stays in front of this component; null: of nothing in particular.
        juce::Component* associatedComponent = nullptr;
    };

    /** One button; nobody hears when it is pressed. */
    virtual void showMessage (const Alert& alert) = 0;

    /** Two buttons; onAnswer gets true for the first one and false for the other or
        when the window is dismissed. It runs after the call has returned, as the
        button is pressed. */
    virtual void askQuestion (const Alert& alert, std::function<void (bool)> onAnswer) = 0;
};

/** JUCE's alert windows, modal and asynchronous. */
std::unique_ptr<AlertSink> makeAlertWindowSink();
