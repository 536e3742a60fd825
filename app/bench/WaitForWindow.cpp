// Starts a program and reports how long it took until its first window was mapped, and
// its peak resident memory up to then; then ends it. Watches the X server, so the program
// needs no hook of its own.   wait_for_window PROGRAM [ARGS...]
// Prints: milliseconds <TAB> peak kilobytes
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long WindowPid(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count == 1) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows may vanish meanwhile

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    Window window = None;
    if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
      // Follow each new top-level window itself: after the window manager reparents it,
      // its MapNotify goes to the frame, not to the root.
      XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xcreatewindow.window, &attributes) &&
          attributes.map_state != IsUnmapped) {
        window = event.xcreatewindow.window;
      }
    } else if (event.type == MapNotify && !event.xmap.override_redirect) {
      window = event.xmap.window;
    }
    if (window == None || WindowPid(display, window) != child) continue;
    const auto mapped = std::chrono::steady_clock::now();
    const long peak = PeakKilobytes(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::printf("%.2f\t%ld\n", std::chrono::duration<double, std::milli>(mapped - start).count(), peak);
    return 0;
  }
}
