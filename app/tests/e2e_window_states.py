"""Drives Kurswandler under xfwm4, which makes any window full screen on Alt+F11 whatever
its hints say and maximises on a double click on the title bar: the window and the error box
are taken back to exactly the place and size they had, and the box keeps its fixed size.
Real input only (xdotool); read back from the X windows. Started by e2e_x11.sh inside a
session bus with the accessibility bus running; opens its X session in the work folder."""
import os
import sys

from e2e_accessible import check, find, report, run, shown, wait_for
from e2e_xwindows import settled, taken_back, xprop
from x11_session import X11Session

executable, work = sys.argv[1], sys.argv[3]


def size_limits(window):
    """The minimum and maximum size the window asks the window manager for."""
    hints = xprop(window, "WM_NORMAL_HINTS")
    sizes = {}
    for line in hints.splitlines():
        if "program specified minimum size" in line or "program specified maximum size" in line:
            sizes[line.split()[2]] = line.split(":", 1)[1].strip()
    return sizes.get("minimum"), sizes.get("maximum")


def key(*names):
    run("xdotool", "key", "--delay", "80", *names)


# xfwm4's settings and keys are its defaults: a home of its own.
os.environ["HOME"] = work
with X11Session(work, "xfwm4") as x11:
    process, window = x11.program([executable], dict(os.environ, LC_ALL="de_DE.UTF-8"))
    wait_for(lambda: find("push button", "Berechnen"), "the window in the accessibility tree")
    taken_back(window, lambda: key("alt+F11"), "the window's full screen (Alt+F11)")
    x, y, width, _ = settled(window)
    taken_back(window, lambda: run("xdotool", "mousemove", "--sync", str(x + width // 3), str(y + 10), "click",
                                   "--repeat", "2", "--delay", "80", "1"), "a double click on the window's title bar")

    # The error box, from the keyboard: the first direction, an unreadable amount, Berechnen.
    key("alt+Down", "Down", "Return", "Tab")
    run("xdotool", "type", "--delay", "30", "abc")
    key("Tab", "Return")
    wait_for(lambda: shown("push button", "OK"), "the error box")
    box = wait_for(lambda: next((found for found in x11.windows() if int(found) != int(window)), None),
                   "the error box's X window")
    limits = size_limits(box)
    check(limits[0] is not None and limits[0] == limits[1], f"the error box has a fixed size ({limits})")
    taken_back(box, lambda: key("alt+F11"), "the error box's full screen (Alt+F11)")
    check(size_limits(box) == limits, f"the error box keeps its fixed size ({limits} -> {size_limits(box)})")
    key("Return")
    wait_for(lambda: len(x11.windows()) == 1 or None, "the error box to close")
    taken_back(window, lambda: key("alt+F11"), "the window's full screen after the box")
    check(process.poll() is None, "the program still runs")

sys.exit(report())
