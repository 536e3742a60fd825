"""A Wine session for the end-to-end runs: the caller's Wine prefix (WINEPREFIX, one made
for the test) on an X11 session (x11_session) under jwm, with the German locale that Wine
takes the decimal comma from; the program's window once the window manager has framed
it; and at the end the Wine processes of that prefix ended (wineserver -k), then the X
session.
  with WineSession(work, keep=screenshot) as wine:
      window = wine.program(["wine", exe], dict(os.environ, LOCPATH=wine.locale, ...), "wine.log", what, 180)
A shell script makes the same locale with `python3 e2e_session.py locale DIR`."""
import os
import subprocess
import time

from e2e_session import generate_locale, require_tool, wait_for
from x11_session import X11Session


def stop_wine():
    """Ends every process of this prefix and waits until its server is gone."""
    subprocess.run(["wineserver", "-k"], capture_output=True)
    subprocess.run(["wineserver", "-w"], check=True)


class WineSession(X11Session):
    """`keep`: the path (the screenshot's) beside which what the screen showed is kept when
    the window manager leaves a window unmanaged or a wait times out."""

    def __init__(self, work, keep=None, wm="jwm"):
        super().__init__(work, wm)
        require_tool("wine", "wine")
        require_tool("localedef", "libc-bin")
        if not os.environ.get("WINEPREFIX"):
            raise SystemExit("FAIL: WINEPREFIX names no prepared Wine prefix")
        self.keep = keep or os.path.join(work, "screen")
        self.locale = os.path.join(work, "locale")
        self.process = None

    def begin(self):
        if not generate_locale(self.locale):
            raise SystemExit("FAIL: localedef made no de_DE.UTF-8")
        super().begin()

    def save_screen(self, why):
        """Keeps what the screen shows now beside `keep`."""
        target = f"{self.keep}.{why}.png"
        if subprocess.run(["import", "-window", "root", target], capture_output=True).returncode == 0:
            print(f"  the screen at that moment: {target}", flush=True)

    def wait_for(self, find, what, timeout=60.0):
        """As e2e_session.wait_for, failing as soon as the program has ended, and keeping
        the screen when the wait times out."""
        try:
            return wait_for(find, what, timeout, running=[(self.process, "the program")] if self.process else [])
        except SystemExit as failure:
            if "timed out" in str(failure):
                self.save_screen("timeout")
            raise

    def management(self, window):
        """How the window manager holds the window, from what X shows: whether it put the
        window into a frame of its own and lists it, whether Wine made the window one that
        the window manager never sees (override-redirect), and whether a window manager
        still runs."""
        def output(*command):
            return subprocess.run(command, capture_output=True, text=True).stdout

        parent = next((line for line in output("xwininfo", "-children", "-id", window).splitlines()
                       if "Parent window id:" in line), "")
        attributes = output("xwininfo", "-id", window)
        check_window = output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").split()
        running = bool(check_window) and check_window[-1].startswith("0x") and subprocess.run(
            ["xwininfo", "-id", check_window[-1]], capture_output=True).returncode == 0
        clients = output("xprop", "-root", "_NET_CLIENT_LIST").replace(",", " ").split()
        state = {
            "framed": bool(parent) and "(the root window)" not in parent,
            "WM_STATE": "window state: Normal" in output("xprop", "-id", window, "WM_STATE"),
            "in _NET_CLIENT_LIST": any(word.startswith("0x") and int(word, 16) == int(window) for word in clients),
            "override-redirect": "Override Redirect State: yes" in attributes,
            "window manager running": running,
        }
        state["managed"] = state["framed"] and state["WM_STATE"] and state["in _NET_CLIENT_LIST"]
        return state

    def _managed(self, window):
        """The window's state once the window manager has framed it, or it gave up."""
        # Reparenting takes the window manager a moment, more on a busy machine.
        deadline = time.monotonic() + 30
        while not (state := self.management(window))["managed"] and time.monotonic() < deadline:
            if not state["window manager running"] or self.process.poll() is not None:
                break
            time.sleep(0.2)
        return state

    def _keep_unmanaged(self, window, state, what, attempt):
        shown = ", ".join(f"{key}: {'yes' if value else 'no'}" for key, value in state.items())
        print(f"{what}: the window manager does not hold the window ({shown})", flush=True)
        self.save_screen(f"unmanaged-{attempt}")
        with open(f"{self.keep}.unmanaged-{attempt}.txt", "w") as kept:
            for query in (["xwininfo", "-root", "-tree"], ["xprop", "-root"], ["xprop", "-id", window]):
                kept.write("$ " + " ".join(query) + "\n" + subprocess.run(query, capture_output=True, text=True).stdout
                           + "\n")

    def program(self, command, env, log, what, timeout, **options):
        """Starts the program and gives its window once the window manager has framed it: its
        place on the screen and its outer size are only then what a person sees. A window
        that Wine leaves unmanaged (neither framed nor listed by the window manager) is
        reported with its state, kept, and the program started once more in a fresh Wine
        session; a window manager that is gone is a failure of its own, which no new start
        mends."""
        for attempt in (1, 2):
            with open(os.path.join(self.work, log), "a") as errors:
                self.process = self.start(command, env=env, stdout=subprocess.DEVNULL, stderr=errors, **options)
            window = self.wait_for(lambda: (self.windows() or [None])[0], what, timeout=timeout)
            state = self._managed(window)
            if state["managed"]:
                return window
            self._keep_unmanaged(window, state, what, attempt)
            if not state["window manager running"]:
                raise SystemExit("FAIL: the window manager ended before it framed the window")
            self.process.kill()
            stop_wine()
            if attempt == 1:
                print(f"{what}: the program once more, in a fresh Wine session", flush=True)
        raise SystemExit(f"FAIL: {what}: twice the window came up without the window manager's frame")

    def end(self):
        try:
            if self.process:  # while the display still runs
                self.stop(self.process)
            subprocess.run(["wineserver", "-k"], capture_output=True)
            subprocess.run(["wineserver", "-w"])
        finally:
            super().end()

