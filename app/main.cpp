// Kurswandler: converts amounts between the euro and the currencies it replaced. The
// program's entry on every system but Windows.
#include "StartUp.h"

int main(int argc, char** argv) { return kurswandler::StartUp(argc, argv); }
