// The program's entry: brings up the application object, creates the main window and
// runs the message loop.
#pragma once

namespace kurswandler {

// The command line is handed to Qt for its own options; the program reads none.
int WinMain(int& argc, char** argv);

}  // namespace kurswandler
