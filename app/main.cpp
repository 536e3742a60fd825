// Kurswandler: converts amounts between the euro and the currencies it replaced.
#include "WinMain.h"

int main(int argc, char** argv) { return kurswandler::WinMain(argc, argv); }
