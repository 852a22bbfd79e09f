#pragma once

#include <atomic>
#include <thread>

namespace GuiTestSupport
{
/** Another program on the display, from construction to destruction: over and over, on
    a connection and a thread of its own, it shows a window, gives it the input focus
    and destroys it, so whoever asks the server about the focused window may find that
    window gone by the next request. */
class FocusChurn
{
public:
    FocusChurn();
    ~FocusChurn();

    FocusChurn (const FocusChurn&) = delete;
    FocusChurn& operator= (const FocusChurn&) = delete;

    /** Windows that held the focus so far. */
    int focusedWindows() const noexcept { return count.load(); }

private:
    void run();

    std::atomic<bool> stopping { false };
    std::atomic<int> count { 0 };
    std::thread thread;
};
}
