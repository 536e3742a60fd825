"""GNOME's and KDE Plasma's window managers as a test session: on a real X server (Xvfb) as
its X11 window manager (mutter, kwin_x11), or nested in a window of that X server as a
Wayland compositor (mutter, gnome-shell, kwin_wayland) with its own Xwayland. Real input
goes to the X server (xdotool); the compositor takes it from its window there. Started,
made ready and always ended by `DesktopSession`, inside the caller's session bus."""
import glob
import os
import re
import shutil
import subprocess
import time

from e2e_accessible import wait_for

# Per desktop: how it runs, and what a session of it tells its programs.
DESKTOPS = {
    "mutter-x11": {"wayland": False, "desktop": "GNOME"},
    "kwin-x11": {"wayland": False, "desktop": "KDE"},
    "mutter-wayland": {"wayland": True, "desktop": "GNOME"},
    "gnome-shell-wayland": {"wayland": True, "desktop": "GNOME"},
    "kwin-wayland": {"wayland": True, "desktop": "KDE"},
}
# The nested compositor's screen, in the X server's top left corner.
WIDTH, HEIGHT = 1024, 768
SYSTEM_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path={path}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/>
<allow send_type="method_call"/><allow send_type="signal"/><allow send_type="method_return"/><allow send_type="error"/>
<allow receive_type="method_call"/><allow receive_type="signal"/><allow receive_type="method_return"/>
<allow receive_type="error"/></policy></busconfig>
"""


def runs(binary):
    try:
        return subprocess.run([binary, "--version"], capture_output=True, timeout=30).returncode == 0
    except OSError:  # the kernel refuses to run it
        return False


def kwin_wayland(work):
    """kwin_wayland as Debian ships it carries the file capability cap_sys_resource, which
    a container may refuse to grant (the start then fails with "Operation not permitted"):
    a copy without it, under the same name, runs the same. None where neither runs."""
    shipped = shutil.which("kwin_wayland")
    if runs(shipped):
        return shipped
    copy = os.path.join(work, "kwin", "kwin_wayland")
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    shutil.copy(shipped, copy)  # a copy has no file capabilities
    return copy if runs(copy) else None


class DesktopSession:
    """The X server, the desktop on it and what the program needs to join it; `close()`
    ends every process the session started, in reverse order."""

    def __init__(self, name, work):
        self.name, self.work = name, work
        self.wayland = DESKTOPS[name]["wayland"]
        self.processes = []
        self.outer = self.start_x_server()
        self.env = dict(os.environ, DISPLAY=self.outer)
        try:
            self.program_env = self.start_desktop()
        except BaseException:
            self.close()
            raise

    def start(self, command, log, **env):
        with open(os.path.join(self.work, log), "wb") as out:
            process = subprocess.Popen(command, env=dict(os.environ, **env), stdout=out, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def alive(self, process, what):
        if process.poll() is not None:
            raise SystemExit(f"FAIL: {what} ended with exit code {process.returncode}:\n{self.log('desktop.log')[-2000:]}")
        return True

    def start_x_server(self):
        read, write = os.pipe()
        with open(os.path.join(self.work, "xvfb.log"), "wb") as out:
            self.processes.append(subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                pass_fds=(write,), stdout=out, stderr=subprocess.STDOUT))
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SystemExit("FAIL: Xvfb did not start")
        return f":{number}"

    def log(self, name):
        try:
            return open(os.path.join(self.work, name), errors="replace").read()
        except FileNotFoundError:
            return ""

    def start_desktop(self):
        """Starts the desktop; gives the environment a program of its session gets."""
        runtime = os.environ["XDG_RUNTIME_DIR"]
        session = {"XDG_CURRENT_DESKTOP": DESKTOPS[self.name]["desktop"],
                   "XDG_SESSION_TYPE": "wayland" if self.wayland else "x11"}
        if not self.wayland:
            command = ["mutter", "--x11", "--replace"] if self.name == "mutter-x11" else ["kwin_x11", "--replace"]
            wm = self.start(command, "desktop.log", DISPLAY=self.outer)
            wait_for(lambda: self.alive(wm, self.name) and "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                text=True).stdout, f"{self.name} to manage the display", timeout=60)
            return dict(os.environ, DISPLAY=self.outer, **session)
        socket = f"kurswandler-{self.name}"
        if self.name == "kwin-wayland":
            display = self.start_kwin(socket)
            xauthority = None
        else:
            display = self.start_mutter(socket)
            found = glob.glob(os.path.join(runtime, ".mutter-Xwaylandauth.*"))
            xauthority = found[0] if found else None
        env = dict(os.environ, DISPLAY=display, WAYLAND_DISPLAY=socket, **session)
        if xauthority:
            env["XAUTHORITY"] = xauthority
        return env

    def start_mutter(self, socket):
        """mutter or gnome-shell nested, with its Xwayland; gives its X display."""
        env = {"DISPLAY": self.outer, "MUTTER_DEBUG_DUMMY_MODE_SPECS": f"{WIDTH}x{HEIGHT}"}
        if self.name == "gnome-shell-wayland":
            # gnome-shell does not start without a system bus: one of the session's own.
            path = os.path.join(self.work, "system_bus")
            with open(os.path.join(self.work, "system_bus.conf"), "w") as config:
                config.write(SYSTEM_BUS.format(path=path))
            self.start(["dbus-daemon", "--nofork", f"--config-file={self.work}/system_bus.conf"], "system_bus.log")
            wait_for(lambda: os.path.exists(path), "the private system bus", timeout=10)
            env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={path}"
            command = ["gnome-shell", "--nested", "--wayland", f"--wayland-display={socket}"]
        else:
            command = ["mutter", "--nested", "--wayland", f"--wayland-display={socket}"]
        compositor = self.start(command, "desktop.log", **env)
        number = wait_for(lambda: self.alive(compositor, self.name) and re.search(
            r"public X11 display (:\d+)", self.log("desktop.log")), f"{self.name} to open its X display", timeout=60)
        self.wait_for_socket(compositor, socket)
        if self.name == "gnome-shell-wayland":
            wait_for(lambda: self.alive(compositor, self.name) and "GNOME Shell started" in self.log("desktop.log"),
                     "gnome-shell to start", timeout=60)
            time.sleep(1.0)
            # gnome-shell starts in its overview: a key leaves it, as a user would.
            subprocess.run(["xdotool", "mousemove", "--sync", str(WIDTH // 2), str(HEIGHT // 2), "key", "Escape"],
                           env=self.env, check=True)
            time.sleep(1.0)
        return number.group(1)

    def start_kwin(self, socket):
        """kwin_wayland nested, with its Xwayland; gives its X display, which kwin hands to
        the programs it starts (here one that writes it down)."""
        binary = kwin_wayland(self.work)
        if binary is None:
            print("SKIP: kwin_wayland cannot run here, neither as shipped (with cap_sys_resource) nor as a copy")
            raise SystemExit(77)
        found = os.path.join(self.work, "kwin.display")
        recorder = f"sh -c 'echo $DISPLAY > {found}.new && mv {found}.new {found}'"
        compositor = self.start(
            [binary, "--x11-display", self.outer, "--socket", socket, "--xwayland", "--width", str(WIDTH),
             "--height", str(HEIGHT), "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities", recorder],
            "desktop.log", DISPLAY=self.outer)
        self.wait_for_socket(compositor, socket)
        return wait_for(lambda: self.alive(compositor, self.name) and os.path.exists(found) and
                        open(found).read().strip(), "kwin's X display", timeout=60)

    def wait_for_socket(self, compositor, socket):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], socket)
        wait_for(lambda: self.alive(compositor, self.name) and os.path.exists(path), f"{self.name}'s socket",
                 timeout=60)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
