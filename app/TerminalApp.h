#pragma once

#include <functional>

class QApplication;
class Client_Terminal;

// The program between the application object and its end: the services,
// the main window, the event loop and the shut-down order. `onShown` runs
// once the window is shown, `onWindowGone` once the window and the services
// are gone (helpers of the process tests use them).
int runTerminal(QApplication& app, const std::function<void(Client_Terminal&)>& onShown = {},
                const std::function<void()>& onWindowGone = {});
