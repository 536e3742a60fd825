"""Wayland sessions for the end-to-end runs, in the caller's private XDG_RUNTIME_DIR: a
compositor that answers on its socket, the program started natively on it, its windows as
the compositor holds them, and everything ended with the session.
  with Sway(logs, config) as sway:        # headless; WAYLAND_DISPLAY and SWAYSOCK set
      process = sway.program([executable], env); window = sway.window(process)
  with X11Session(work, wm=None), Weston(work) as weston:   # weston's screen in an X window
      process = weston.program([executable], env); window = weston.window(process)"""
import glob
import json
import os
import re
import subprocess
import time

from e2e_session import Session, require_tool, wait_for


class Sway(Session):
    """sway, headless (no screen, GPU or input devices; pixman renders the same on every
    machine), with a keyboard that stays plugged in."""

    def __init__(self, logs, config):
        super().__init__(logs)
        self.config = config
        self.sockets = []
        for tool in ("sway", "swaymsg"):
            require_tool(tool, "sway")
        require_tool("wtype", "wtype")

    def begin(self):
        runtime = os.environ["XDG_RUNTIME_DIR"]
        sway = self.start(["sway", "--config", self.config], "sway.log", env=dict(
            os.environ, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman"))
        # Sway names its sockets after its user and process; the runtime directory is ours alone.
        os.environ["SWAYSOCK"] = os.path.join(runtime, f"sway-ipc.{os.getuid()}.{sway.pid}.sock")
        wait_for(lambda: self.alive(sway, "sway") and os.path.exists(os.environ["SWAYSOCK"]) and subprocess.run(
            ["swaymsg", "--type", "get_version"], capture_output=True).returncode == 0, "sway to start")
        self.sockets = glob.glob(os.path.join(runtime, "wayland-*[0-9]"))
        os.environ["WAYLAND_DISPLAY"] = os.path.basename(self.sockets[0])
        # Each wtype call brings its own keyboard and takes it away after; a seat left
        # without any takes the keyboard focus from the window, which closes an open list
        # and drops the keys of the next call. This one stays, as a person's does.
        keyboard = self.start(["wtype", "-s", "3600000"], "keyboard.log")
        wait_for(lambda: self.alive(keyboard, "the keyboard") and any(
            device["type"] == "keyboard" for device in self.message("get_inputs")), "the keyboard to reach the seat")

    @staticmethod
    def message(kind):
        return json.loads(subprocess.run(["swaymsg", "--raw", "--type", kind], check=True, capture_output=True,
                                         text=True).stdout)

    def program(self, command, env=None, log="program.log"):
        return self.start(command, log, env=env)

    def views(self, process):
        """The process's windows as sway holds them, boxes included."""
        def walk(node):
            if node.get("pid") == process.pid:
                yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)
        return list(walk(self.message("get_tree")))

    def window(self, process, timeout=20.0):
        """The process's one window, once it has its title."""
        return wait_for(lambda: (lambda found: found[0] if len(found) == 1 and found[0]["name"] else None)(
            self.views(process)), "the window in sway's tree", timeout, running=[(process, "the program")])


class Weston(Session):
    """weston with its X11 backend (so that a real X pointer moves over its screen), in
    software, with its debug protocol on to read its scene graph; needs an X display."""
    SOCKET = "kurswandler-weston"

    def __init__(self, work, width=1000, height=740):
        super().__init__(work)
        self.size = (width, height)
        require_tool("weston", "weston")
        require_tool("weston-debug", "weston")
        self.env = dict(os.environ, WAYLAND_DISPLAY=self.SOCKET)

    def begin(self):
        self.env = dict(os.environ, WAYLAND_DISPLAY=self.SOCKET)
        weston = self.start(["weston", "--backend=x11-backend.so", f"--socket={self.SOCKET}", f"--width={self.size[0]}",
                             f"--height={self.size[1]}", "--no-config", "--idle-time=0", "--use-pixman", "--debug"],
                            "weston.log", env=os.environ)
        socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], self.SOCKET)
        wait_for(lambda: self.alive(weston, "weston") and os.path.exists(socket) and subprocess.run(
            ["weston-debug", "-l"], env=self.env, capture_output=True).returncode == 0, "weston to start")

    def program(self, command, env=None, log="program.log"):
        """The program natively on weston: there is X beside it (for the pointer), which it
        must not take."""
        native = dict(self.env, **(env or {}))
        native["QT_QPA_PLATFORM"] = "wayland"
        native.pop("DISPLAY", None)
        return self.start(command, log, env=native)

    def views(self, process):
        """The process's windows that weston shows (a minimised one is in no layer of its
        scene graph): per window its surface, layer and rectangle (title bar and sides
        included), the oldest first."""
        graph = subprocess.run(["timeout", "5", "weston-debug", "scene-graph"], env=self.env, capture_output=True,
                               text=True).stdout
        found, layer = [], None
        for line in graph.splitlines():
            if line.startswith("Layer "):
                layer = line.split("(pos ", 1)[1].rstrip("):")
            elif f"PID {process.pid}," in line and "xdg_toplevel" in line:
                found.append({"layer": layer, "id": int(re.search(r"surface ID (\d+)", line).group(1))})
            elif found and "position:" in line and "rect" not in found[-1]:
                x0, y0, x1, y1 = (int(n) for n in re.findall(r"-?\d+", line))
                found[-1]["rect"] = (x0, y0, x1 - x0, y1 - y0)
        return sorted(found, key=lambda view: view["id"])

    def window(self, process, index=0, what="the window on weston's screen"):
        """The process's window (0) or box (1) once it has stayed put for a moment: weston
        places, maximises and restores on the frame after the request."""
        def same_twice():
            first = self._view(process, index)
            time.sleep(0.4)
            second = self._view(process, index)
            return second if first and second and first == second else None
        return wait_for(same_twice, what, timeout=10, running=[(process, "the program")])

    def _view(self, process, index):
        found = self.views(process)
        return found[index] if len(found) > index else None
