"""GNOME's and KDE Plasma's window managers as test sessions: on a real X server (Xvfb) as
its X11 window manager (mutter, kwin_x11), or nested in a window of that X server as a
Wayland compositor (mutter, gnome-shell, kwin_wayland) with an Xwayland of its own. Real
input goes to the X server (xdotool); a nested compositor takes it from its window there.
  with desktop("kwin-wayland", work) as session:   # session.outer, session.env
      ...
`session.env` is what a program of that desktop's session gets: its X display (the
compositor's Xwayland, where there is one), its Wayland socket and its session variables."""
import contextlib
import glob
import os
import re
import shutil
import subprocess
import time
from e2e_accessible import outline
from e2e_session import SKIPPED, Session, require_tool, wait_for
from x11_session import X11Session

# Per desktop: the X11 window manager's command, or the nested compositor's class (below),
# and what its sessions tell their programs.
DESKTOPS = {
    "mutter-x11": ("GNOME", ["mutter", "--x11", "--replace"]),
    "kwin-x11": ("KDE", ["kwin_x11", "--replace"]),
    "mutter-wayland": ("GNOME", "NestedMutter"),
    "gnome-shell-wayland": ("GNOME", "NestedGnomeShell"),
    "kwin-wayland": ("KDE", "NestedKwin"),
    # kwin_wayland, mutter and gnome-shell with the program on Wayland itself, as where there
    # is no Xwayland or the user asks for it (QT_QPA_PLATFORM=wayland).
    "kwin-wayland-native": ("KDE", "NestedKwin"),
    "mutter-wayland-native": ("GNOME", "NestedMutter"),
    "gnome-shell-wayland-native": ("GNOME", "NestedGnomeShell"),
}
# The nested compositor's screen, in the X server's top left corner.
WIDTH, HEIGHT = 1024, 768
SERVER = ["Xvfb", "-screen", "0", "1280x900x24"]
SYSTEM_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path={path}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/>
<allow send_type="method_call"/><allow send_type="signal"/><allow send_type="method_return"/><allow send_type="error"/>
<allow receive_type="method_call"/><allow receive_type="signal"/><allow receive_type="method_return"/>
<allow receive_type="error"/></policy></busconfig>
"""


class Nested(Session):
    """A Wayland compositor in a window of the X server that DISPLAY names."""
    SOCKET = "kurswandler-nested"

    def __init__(self, work):
        super().__init__(work)
        self.outer = os.environ["DISPLAY"]
        self.env = None  # a program's environment, once the compositor runs

    def log(self):
        try:
            return open(os.path.join(self.work, "desktop.log"), errors="replace").read()
        except FileNotFoundError:
            return ""

    def running(self, compositor, what):
        if compositor.poll() is not None:
            raise SystemExit(f"FAIL: the compositor ended with exit code {compositor.returncode} while waiting for "
                             f"{what}:\n{self.log()[-2000:]}")
        return True

    def wait_for_socket(self, compositor):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], self.SOCKET)
        wait_for(lambda: self.running(compositor, "its socket") and os.path.exists(path), "the compositor's socket",
                 timeout=60)


class NestedMutter(Nested):
    """mutter nested, with the Xwayland it starts itself and the key to it."""
    COMMAND = ["mutter", "--nested", "--wayland"]

    def __init__(self, work):
        super().__init__(work)
        require_tool(self.COMMAND[0], self.COMMAND[0])

    def begin(self):
        env = dict(os.environ, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{WIDTH}x{HEIGHT}", **self.extra_env())
        compositor = self.start([*self.COMMAND, f"--wayland-display={self.SOCKET}"], "desktop.log", env=env)
        found = wait_for(lambda: self.running(compositor, "its X display") and re.search(
            r"public X11 display (:\d+)", self.log()), "the compositor's X display", timeout=60)
        self.wait_for_socket(compositor)
        self.ready(compositor)
        self.env = dict(os.environ, DISPLAY=found.group(1), WAYLAND_DISPLAY=self.SOCKET)
        keys = glob.glob(os.path.join(os.environ["XDG_RUNTIME_DIR"], ".mutter-Xwaylandauth.*"))
        if keys:
            self.env["XAUTHORITY"] = keys[0]

    def extra_env(self):
        return {}

    def ready(self, compositor):
        pass


class NestedGnomeShell(NestedMutter):
    """gnome-shell nested, on a system bus of its own (it does not start without one), past
    the overview it opens with."""
    COMMAND = ["gnome-shell", "--nested", "--wayland"]

    def __init__(self, work):
        super().__init__(work)
        require_tool("dbus-daemon", "dbus")

    def extra_env(self):
        path = os.path.join(self.work, "system_bus")
        with open(os.path.join(self.work, "system_bus.conf"), "w") as config:
            config.write(SYSTEM_BUS.format(path=path))
        self.start(["dbus-daemon", "--nofork", f"--config-file={self.work}/system_bus.conf"], "system_bus.log")
        wait_for(lambda: os.path.exists(path), "the session's system bus", timeout=10)
        return {"DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={path}"}

    def ready(self, compositor):
        wait_for(lambda: self.running(compositor, "gnome-shell") and "GNOME Shell started" in self.log(),
                 "gnome-shell to start", timeout=60)
        time.sleep(1.0)  # its opening animation
        # A key leaves the overview, as a user would.
        subprocess.run(["xdotool", "mousemove", "--sync", str(WIDTH // 2), str(HEIGHT // 2), "key", "Escape"],
                       check=True)
        time.sleep(1.0)


def runs(binary):
    try:
        return subprocess.run([binary, "--version"], capture_output=True, timeout=30).returncode == 0
    except OSError:  # the kernel refuses to run it
        return False


class NestedKwin(Nested):
    """kwin_wayland nested, with its Xwayland, whose display kwin hands to the programs it
    starts (here one that writes it down); `windows(pid)` reads kwin's own view of them."""

    def __init__(self, work):
        super().__init__(work)
        require_tool("kwin_wayland", "kwin-wayland")
        require_tool("dbus-send", "dbus")
        self.binary = self.runnable()
        self.scripts = 0

    def runnable(self):
        """kwin_wayland as Debian ships it carries the file capability cap_sys_resource,
        which a container may refuse to grant ("Operation not permitted"): a copy without
        it, under the same name, runs the same. Skipped, saying why, where neither runs."""
        shipped = shutil.which("kwin_wayland")
        if runs(shipped):
            return shipped
        copy = os.path.join(self.work, "kwin", "kwin_wayland")
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        shutil.copy(shipped, copy)  # a copy has no file capabilities
        if runs(copy):
            return copy
        print("SKIPPED: kwin_wayland runs here neither as shipped (with cap_sys_resource) nor as a copy", flush=True)
        raise SystemExit(SKIPPED)

    def begin(self):
        found = os.path.join(self.work, "kwin.display")
        recorder = f"sh -c 'echo $DISPLAY > {found}.new && mv {found}.new {found}'"
        compositor = self.start(
            [self.binary, "--x11-display", self.outer, "--socket", self.SOCKET, "--xwayland", "--width", str(WIDTH),
             "--height", str(HEIGHT), "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities", recorder],
            "desktop.log", env=dict(os.environ, QT_LOGGING_RULES="kwin_scripting.debug=true"))
        self.wait_for_socket(compositor)
        display = wait_for(lambda: self.running(compositor, "its X display") and os.path.exists(found) and open(
            found).read().strip(), "kwin's X display", timeout=60)
        self.env = dict(os.environ, DISPLAY=display, WAYLAND_DISPLAY=self.SOCKET)

    def windows(self, pid):
        """The process's windows as kwin has them, oldest first: frame (x, y, width,
        height), minimised, active; a script that kwin runs prints them to its log."""
        self.scripts += 1
        mark = f"kurswandler-{self.scripts}"
        script = os.path.join(self.work, f"{mark}.js")
        with open(script, "w") as out:
            out.write(f'workspace.clientList().forEach(function (c) {{ if (c.pid == {pid}) print("{mark} " + '
                      'c.frameGeometry.x + " " + c.frameGeometry.y + " " + c.frameGeometry.width + " " + '
                      f'c.frameGeometry.height + " " + c.minimized + " " + c.active); }}); print("{mark} end");\n')
        call = ["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin"]
        loaded = subprocess.run([*call, "/Scripting", "org.kde.kwin.Scripting.loadScript", f"string:{script}",
                                 f"string:{mark}"], capture_output=True, text=True, check=True).stdout
        subprocess.run([*call, f"/{loaded.split()[-1]}", "org.kde.kwin.Script.run"], capture_output=True, check=True)
        lines = wait_for(lambda: (lambda found: found if f"js: {mark} end" in found else None)(
            [line for line in self.log().splitlines() if line.startswith(f"js: {mark} ")]), "kwin's answer", timeout=10)
        subprocess.run([*call, "/Scripting", "org.kde.kwin.Scripting.unloadScript", f"string:{mark}"],
                       capture_output=True)
        found = []
        for line in lines[:-1]:
            x, y, width, height, minimised, active = line.split()[2:]
            found.append({"frame": (int(x), int(y), int(width), int(height)), "minimised": minimised == "true",
                          "active": active == "true"})
        return found


class Desktop:
    """What a driver has of a running desktop: `outer`, the environment of the X server it
    is shown on, which takes the input; `env`, a program's environment in its session."""

    def __init__(self, work, outer, env, wayland, compositor=None):
        self.work, self.outer, self.env, self.wayland, self.compositor = work, outer, env, wayland, compositor
        self.pointer = None

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.outer, check=True, capture_output=True)

    def point_at(self, x, y, click=True):
        # A synced move to where the pointer already is waits in vain.
        move = ["mousemove", *(["--sync"] if self.pointer != (x, y) else []), str(x), str(y)]
        self.pointer = (x, y)
        self.xdotool(*move, *(["click", "1"] if click else []))

    def save_screen(self, path):
        """The desktop's screen (the compositor's, for a nested one) as a picture."""
        whole = os.path.join(self.work, "screen.png")
        subprocess.run(["import", "-window", "root", whole], env=self.outer, check=True)
        subprocess.run(["convert", whole, "-crop", f"{WIDTH}x{HEIGHT}+0+0", "+repage", path], check=True)

    @contextlib.contextmanager
    def program(self, executable):
        """The program in the session under German settings, its Wayland traffic in
        WORK/program.log; what the screen reader saw is printed should the block fail."""
        with open(os.path.join(self.work, "program.log"), "wb") as out:
            process = subprocess.Popen([executable], env=dict(self.env, LC_ALL="de_DE.UTF-8", WAYLAND_DEBUG="1"),
                                       stdout=out, stderr=subprocess.STDOUT)
        try:
            yield process
        except BaseException:
            try:
                print(outline(), flush=True)
            except Exception as error:  # the diagnostics must not hide the failure itself
                print("no diagnostics:", error, flush=True)
            raise
        finally:
            if process.poll() is None:
                process.kill()

    def program_log(self):
        return open(os.path.join(self.work, "program.log"), errors="replace").read()


@contextlib.contextmanager
def desktop(name, work):
    """The desktop's session on a fresh X server; ended, all of it, when the block ends."""
    kind, how = DESKTOPS[name]
    session = {"XDG_CURRENT_DESKTOP": kind, "XDG_SESSION_TYPE": "x11" if isinstance(how, list) else "wayland"}
    with X11Session(work, wm=how if isinstance(how, list) else None, server=SERVER) as x11:
        outer = dict(os.environ, DISPLAY=x11.display)
        if isinstance(how, list):
            yield Desktop(work, outer, dict(outer, **session), wayland=False)
            return
        with globals()[how](work) as nested:
            env = dict(nested.env, **session)
            if name.endswith("-native"):
                env["QT_QPA_PLATFORM"] = "wayland"
                env.pop("DISPLAY")
            yield Desktop(work, outer, env, wayland=True, compositor=nested)
