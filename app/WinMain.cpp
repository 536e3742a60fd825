// The program's entry on Windows: the GUI entry, which reads none of its arguments.
#include <windows.h>

#include "StartUp.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  // Qt on Windows takes the program's name and arguments from the system itself; the
  // program reads no command line, so it hands Qt none.
  char name[] = "kurswandler";
  char* argv[] = {name, nullptr};
  int argc = 1;
  return kurswandler::StartUp(argc, argv);
}
