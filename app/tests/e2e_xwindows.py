"""What the X end-to-end drivers read from the window system and how they click: windows
by their properties, frames, and the error box as a dialog of the main window."""
import ctypes
import os
import time

import pyatspi

from e2e_accessible import wait_for
from e2e_checks import check, run


def click(node, dx=None):
    """A real mouse click in the middle of what the accessible object covers."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = extents.x + (extents.width // 2 if dx is None else dx)
    y = extents.y + extents.height // 2
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


def xprop(window, name):
    return run("xprop", "-id", window, name)


def strings(window, name):
    """The strings of a text property, [] when the window lacks it."""
    value = xprop(window, name)
    if "=" not in value:
        return []
    return [part.strip().strip('"') for part in value.split("=", 1)[1].split(",")]


def active_window():
    value = run("xprop", "-root", "_NET_ACTIVE_WINDOW")
    return int(value.split("#", 1)[1].split(",")[0], 0) if "#" in value else None


def frame(window):
    """The window's outer rectangle: its client's absolute place and size, with the frame
    the window manager puts round it."""
    info = dict(line.strip().split(":", 1) for line in run("xwininfo", "-id", window).splitlines() if ":" in line)
    left, right, top, bottom = (int(part) for part in xprop(window, "_NET_FRAME_EXTENTS").split("=", 1)[1].split(","))
    x, y = int(info["Absolute upper-left X"]) - left, int(info["Absolute upper-left Y"]) - top
    return x, y, int(info["Width"]) + left + right, int(info["Height"]) + top + bottom


def settled(window):
    """The frame once it has stayed put for a moment."""
    def same_twice():
        first = frame(window)
        time.sleep(0.3)
        return first if frame(window) == first else None
    return wait_for(same_twice, "the window to settle", timeout=10)


def taken_back(window, action, what):
    """Does what a person or a task bar does to maximise or make full screen, and checks that
    the window ends where and as large as it was, in no such state."""
    before = settled(window)
    action()
    time.sleep(1.0)  # the window manager acts at once; a state that sticks would still be there
    after = settled(window)
    state = xprop(window, "_NET_WM_STATE")
    check(after == before and "FULLSCREEN" not in state and "MAXIMIZED" not in state,
          f"{what} is taken back ({before} -> {after}, {state.strip()})")


def windows_inside(window):
    """The X windows inside a client window, less the unmapped 1 x 1 helper that Qt keeps
    for the window manager's user time (the one _NET_WM_USER_TIME_WINDOW names)."""
    helper = xprop(window, "_NET_WM_USER_TIME_WINDOW")
    helper = int(helper.split("#", 1)[1], 0) if "#" in helper else None
    tree = run("xwininfo", "-tree", "-id", window).splitlines()
    inside = [int(line.split()[0], 16) for line in tree if line.strip().startswith("0x")]
    return [hex(found) for found in inside if found != helper]


def check_one_x_window(window, what):
    """A top-level is one X window: its controls are drawn in it and have none of their own,
    so that whatever looks for the program's windows by name or class finds each once."""
    inside = [(found, strings(found, "WM_NAME"), strings(found, "WM_CLASS")) for found in windows_inside(window)]
    check(inside == [], f"{what} has no X window inside it (it has {inside})")


def check_error_box(window, box):
    """The error box is a dialog of the window: transient for it, so that a task bar shows
    one entry for both, centred over it, and not offered maximise. Gives the actions the
    window manager allows it."""
    transient = xprop(box, "WM_TRANSIENT_FOR")
    check("#" in transient and int(transient.split("#", 1)[1], 0) == int(window),
          f"the error box is transient for the window ({transient.strip()})")
    actions = xprop(box, "_NET_WM_ALLOWED_ACTIONS")
    check("MAXIMIZE" not in actions, f"the error box cannot be maximised ({actions.strip()})")
    # The box's window was made before it opened, which once made the window's contents a
    # window of their own.
    check_one_x_window(window, "the main window")
    check_one_x_window(box, "the error box")
    (x, y, width, height), (bx, by, bwidth, bheight) = frame(window), frame(box)
    offset = (bx + bwidth / 2 - (x + width / 2), by + bheight / 2 - (y + height / 2))
    check(max(abs(offset[0]), abs(offset[1])) <= 3, f"the error box opens centred over the window (off by {offset})")
    return actions


def close_error_box(ok, window):
    """Clicks the box's OK and checks that the box goes and the window has the focus again."""
    click(ok)
    wait_for(lambda: len(run("xdotool", "search", "--onlyvisible", "--name", "^Kurswandler$").split()) == 1 or None,
             "the error box to close")
    active = wait_for(lambda: (lambda found: found if found == int(window) else None)(active_window()),
                      "the window to take the focus back", timeout=5)
    check(active == int(window), "the window has the focus again once the box is closed")


def request_state(window, *states, add=True):
    """Asks the window manager to add (or remove) _NET_WM_STATE_<STATE>s on the window, as a
    task bar or a window menu does (the message a pager sends), where a window manager has no
    key for it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    atoms = [x11.XInternAtom(display, f"_NET_WM_STATE_{state}".encode(), 0) for state in states] + [0]
    message = ClientMessage(type=33, send_event=1, display=display, window=int(window, 0) if isinstance(
        window, str) and window.startswith("0x") else int(window),
        message_type=x11.XInternAtom(display, b"_NET_WM_STATE", 0), format=32)
    message.data[:] = [1 if add else 0, atoms[0], atoms[1], 2, 0]
    substructure = (1 << 19) | (1 << 20)  # SubstructureNotify and SubstructureRedirect
    x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, substructure, ctypes.byref(message))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
