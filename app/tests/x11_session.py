"""An X11 session for the end-to-end runs: an X server on a display it picks itself (Xvfb
unless another server is named), under a window manager that has announced itself, the
program's window found by its title, and everything ended with the session.
  with X11Session(work, wm="openbox") as x11:     # DISPLAY is set while it runs
      process, window = x11.program([executable], env)
The window manager is jwm by default, with the tests' own configuration (no key bindings,
so that Alt+F4 and Alt+Down reach the program), a name (openbox: its shipped settings),
a command list, or None for a bare server. `python3 x11_session.py hold WORK [WM]` keeps a
session for a shell script until it is sent SIGTERM (x11_session.sh)."""
import os
import select
import signal
import subprocess
import sys
import time

from e2e_session import Session, end_with_parent, require_tool, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
XVFB = ["Xvfb", "-screen", "0", "1024x768x24"]
TITLE = "^Kurswandler$"


class X11Session(Session):
    def __init__(self, work, wm="jwm", server=None):
        super().__init__(work)
        self.wm = wm
        self.server = server or XVFB
        self.display = None
        self._caller_display = os.environ.get("DISPLAY")
        require_tool(self.server[0], "xvfb" if self.server[0] == "Xvfb" else self.server[0])
        require_tool("xprop", "x11-utils")
        require_tool("xdotool", "xdotool")
        if wm:
            require_tool(self.wm_command()[0], self.wm_command()[0])

    def wm_command(self):
        if isinstance(self.wm, list):
            return self.wm
        if self.wm == "jwm":
            return ["jwm", "-f", os.path.join(HERE, "jwmrc")]
        return [self.wm]

    def begin(self):
        self._start_server()
        if self.wm:
            self._start_wm()

    def _start_server(self):
        # The server picks a free display and writes its number to the pipe once it
        # accepts clients: sessions of other tests may run beside this one.
        reader, writer = os.pipe()
        server = self.start([*self.server, "-displayfd", str(writer), "-nolisten", "tcp"], "xserver.log",
                            pass_fds=(writer,))
        os.close(writer)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline and server.poll() is None:
            if select.select([reader], [], [], 0.2)[0]:
                chunk = os.read(reader, 16)
                if not chunk:
                    break
                number += chunk
        os.close(reader)
        if not number.strip().isdigit():
            print(open(os.path.join(self.work, "xserver.log"), errors="replace").read(), flush=True)
            raise SystemExit(f"FAIL: {self.server[0]} did not start")
        self.display = ":" + number.strip().decode()
        os.environ["DISPLAY"] = self.display

    def _start_wm(self):
        # Now and then on a busy machine the window manager cannot open the display that the
        # server has just announced ("could not open display") and ends; the programs
        # started next then came up without any window manager. Started again, it opens it.
        name = os.path.basename(self.wm_command()[0])
        for attempt in (1, 2, 3):
            wm = self.start(self.wm_command(), f"{name}.log")
            deadline = time.monotonic() + 60
            while wm.poll() is None and time.monotonic() < deadline:
                if "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                 capture_output=True, text=True).stdout:
                    return
                time.sleep(0.05)
            if wm.poll() is None:
                raise SystemExit(f"FAIL: {name} runs but did not announce itself on the display within 60 s")
            log = open(os.path.join(self.work, f"{name}.log"), errors="replace").read()
            print(f"{name} ended at its start (attempt {attempt}): {' '.join(log.split())}", flush=True)
            time.sleep(0.5)
        raise SystemExit(f"FAIL: {name} did not start on {self.display}")

    def windows(self, title=TITLE):
        """The visible windows of that title (a regular expression), oldest first."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                              capture_output=True, text=True).stdout.split()

    def window(self, process, title=TITLE, timeout=60.0):
        """The process's first visible window of that title, once it is mapped."""
        return wait_for(lambda: (self.windows(title) or [None])[0], f'a window titled "{title}"', timeout,
                        running=[(process, "the program")])

    def program(self, command, env=None, log=None, title=TITLE, timeout=60.0, **options):
        """Starts the program on the display and gives it with its window."""
        process = self.start(command, log, env=env, **options)
        return process, self.window(process, title, timeout)

    def end(self):
        super().end()
        if self._caller_display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self._caller_display


def hold(work, wm="jwm"):
    """Keeps a session for a shell script: its display goes to standard output once the
    window manager runs; SIGTERM, or the end of the script that started it, ends it."""
    script = os.getppid()
    end_with_parent()
    with X11Session(work, wm=None if wm == "none" else wm) as session:
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        print(session.display, flush=True)
        while os.getppid() == script:
            time.sleep(0.5)


if __name__ == "__main__":
    if len(sys.argv) in (3, 4) and sys.argv[1] == "hold":
        hold(*sys.argv[2:])
    else:
        sys.exit("usage: x11_session.py hold WORK [WM|none]")
