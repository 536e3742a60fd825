// The program's start on every system: brings up the application object, creates the main
// window and runs the message loop, inside the handler of last resort.
#pragma once

#include <functional>

namespace kurswandler {

class TApplication;

// The command line is handed to Qt for its own options; the program reads none. Returns
// the exit status: 0 once the window is closed, 1 after an error that escaped start-up.
int StartUp(int& argc, char** argv);

// The handler of last resort: runs `steps`, shows whatever they throw as an event handler's
// exception is shown, and gives the exit status.
int RunGuarded(TApplication& application, const std::function<void()>& steps);

}  // namespace kurswandler
