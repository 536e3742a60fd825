"""Drives Kurswandler on GNOME's and KDE's window managers, on X11 and on Wayland, as a
person would: the error box over the window, modal, closed by the keyboard after a click on
the window, and never hidden while the window stays, whichever title-bar button is clicked.
Real input only (xdotool into the X server that shows the desktop); read back through
AT-SPI and the program's X windows. Started by e2e_desktop.sh inside a session bus with
the accessibility bus running. Usage: e2e_desktop.py DESKTOP EXECUTABLE WORK [SCREENSHOT]"""
import os
import subprocess
import sys
import time

import pyatspi

from desktop_session import HEIGHT, WIDTH, desktop as desktop_session
from e2e_accessible import check, find, report, run, showing, shown, text_of, wait_for
from e2e_xwindows import active_window, check_error_box, frame, request_state, settled, taken_back, xprop

desktop, executable, work = sys.argv[1], sys.argv[2], sys.argv[3]
screenshot = sys.argv[4] if len(sys.argv) > 4 else ""
# Beside close, the buttons the desktop's title bar gives the box, counted from the right:
# GNOME's default layout has close alone, Breeze puts minimise to its left.
BOX_BUTTONS = {"kwin-x11": {"minimise": 1}, "kwin-wayland": {"minimise": 1}}.get(desktop, {})
# ... and the window: Breeze's minimise is the third from the right (maximise is refused).
WINDOW_BUTTONS = {"kwin-x11": {"minimise": 2}, "kwin-wayland": {"minimise": 2}}.get(desktop, {})
# The desktop's key that tiles the active window to the left half (mutter's toggles); nested
# kwin runs without its global shortcuts.
TILE_LEFT = {"mutter-x11": "super+Left", "mutter-wayland": "super+Left", "gnome-shell-wayland": "super+Left",
             "kwin-x11": "super+Left"}.get(desktop)


def xdotool(*arguments):
    """Input goes to the X server the desktop is shown on."""
    session.xdotool(*arguments)


def point_at(x, y, click=True):
    session.point_at(x, y, click)


def click(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    point_at(extents.x + extents.width // 2, extents.y + extents.height // 2)


def title_button(window, from_right):
    """A title-bar button of the frame's theme: as wide as the title bar is high, the
    rightmost (close) in the corner, the next 30 pixels to its left."""
    x, y, width, _ = frame(window)
    top = int(xprop(window, "_NET_FRAME_EXTENTS").split("=", 1)[1].split(",")[2])
    return x + width - top // 2 - 30 * from_right, y + top // 2


def program_windows():
    """The program's shown X windows (xdotool fails where there are none)."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kurswandler$"], capture_output=True,
                          text=True).stdout.split()


def viewable(window):
    return "IsViewable" in run("xwininfo", "-id", window)


def raise_box():
    """An unreadable amount: the error box opens; gives its X window."""
    field = find("text", "Betrag")
    click(field)
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "30", "abc")
    click(wait_for(lambda: shown("push button", "Berechnen"), "Berechnen"))
    wait_for(lambda: shown("push button", "OK"), "the error box")
    return wait_for(lambda: next((found for found in program_windows() if int(found) != int(window)), None),
                    "the error box's X window")


def box_closed(what):
    wait_for(lambda: len(program_windows()) == 1 or None, what, timeout=10)
    active = wait_for(lambda: (lambda found: found if found == int(window) else None)(active_window()),
                      "the window to take the focus back", timeout=5)
    check(active == int(window), f"{what}: the window has the focus again")


def keyboard_closes_after_a_click(key):
    """A click on the blocked window, then one key: the box closes, the window had none of it."""
    raise_box()
    field = find("text", "Betrag")
    click(field)
    time.sleep(0.5)
    check(not field.getState().contains(pyatspi.STATE_FOCUSED) and showing(find("push button", "OK")),
          f"the window takes no click while the error box is open (before {key})")
    xdotool("key", key)
    box_closed(f"{key} after a click on the window closes the box")


def box_never_hidden_alone(box):
    """Each title-bar button of the box but close, and the window's minimise: the box
    stays, or goes with the window and comes back with it."""
    buttons = [(box, "box", name, from_right) for name, from_right in BOX_BUTTONS.items()]
    buttons += [(window, "window", name, from_right) for name, from_right in WINDOW_BUTTONS.items()]
    for owner, whose, name, from_right in buttons:
        point_at(*title_button(owner, from_right))
        time.sleep(1.0)
        check(viewable(box) or not viewable(window), f"the {whose}'s {name} button does not hide the box alone")
        if not viewable(window):
            run("xdotool", "windowactivate", window)  # what a task bar or the overview asks for
            wait_for(lambda: viewable(window) and viewable(box) or None, "the window and the box back together")
        click(find("text", "Betrag"))
        time.sleep(0.5)
        check(viewable(box) and showing(find("push button", "OK")),
              f"after the {whose}'s {name}, a click on the window shows the box")


def client_offset(node):
    """Where the accessible object lies inside the window's client area."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    info = dict(line.strip().split(":", 1) for line in run("xwininfo", "-id", window).splitlines() if ":" in line)
    return extents.x - int(info["Absolute upper-left X"]), extents.y - int(info["Absolute upper-left Y"])


def check_window_states():
    """Full screen and maximise, asked for as a task bar or a window menu asks, are taken back
    to the place and size the window had; a tiling to the left half is a resize, which stays,
    with the controls where they were."""
    taken_back(window, lambda: request_state(window, "FULLSCREEN"), "full screen")
    taken_back(window, lambda: request_state(window, "MAXIMIZED_VERT", "MAXIMIZED_HORZ"), "a maximise")
    if TILE_LEFT is None:
        return
    before, field = settled(window), client_offset(find("text", "Betrag"))
    xdotool("key", TILE_LEFT)
    time.sleep(1.0)
    tiled = settled(window)
    how = TILE_LEFT
    if tiled == before:
        # mutter and kwin tile only a window they may maximise; a tiling is a resize all the
        # same, and one to the left half is asked for as the desktop would make it.
        how = "a resize to the left half"
        run("xdotool", "windowmove", window, "0", "0", "windowsize", window, str(WIDTH // 2), str(HEIGHT - 100))
        time.sleep(1.0)
        tiled = settled(window)
    time.sleep(1.0)
    check(tiled != before and settled(window) == tiled and "FULLSCREEN" not in xprop(window, "_NET_WM_STATE"),
          f"{how} changes the window and it stays so ({before} -> {tiled} -> {frame(window)})")
    check(client_offset(find("text", "Betrag")) == field, f"after {how} the controls stay where they were")
    if how == TILE_LEFT:
        xdotool("key", TILE_LEFT)  # back, for the checks that follow
    else:
        run("xdotool", "windowmove", window, str(before[0]), str(before[1]))
    settled(window)


def check_the_box_stays(box):
    """Every title-bar button of the box but close, then the pointer over OK."""
    box_never_hidden_alone(box)
    ok = find("push button", "OK")
    extents = ok.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for step in range(5):  # over OK a bit at a time, as a hand moves
        point_at(extents.x + 2 + step * extents.width // 5, extents.y + extents.height // 2, click=False)
        time.sleep(0.1)
    check(program.poll() is None and showing(find("push button", "OK")), "the box stays with the pointer over OK")
    if screenshot:
        session.save_screen(screenshot)


with desktop_session(desktop, work) as session, session.program(executable) as program:
    # The program's X display (the desktop's own, or its Xwayland) is the one read back.
    os.environ.update({name: session.env[name] for name in ("DISPLAY", "XAUTHORITY") if name in session.env})
    window = wait_for(lambda: program.poll() is None and next(iter(program_windows()), None), "the window")
    wait_for(lambda: find("push button", "Berechnen"), "the window in the accessibility tree")
    if session.wayland:
        check("xdg_toplevel" not in session.program_log(),
              "in a Wayland session of this desktop the program's windows go through X11")

    # Picking a direction with the keyboard reveals Berechnen.
    click(find("combo box"))
    xdotool("key", "Down")
    box = raise_box()
    check_error_box(window, box)
    check("_NET_WM_STATE_MODAL" in xprop(box, "_NET_WM_STATE"), "the error box is modal for the window manager")
    xdotool("key", "Escape")
    box_closed("Escape closes the box")
    for key in ("Escape", "Return", "space"):
        keyboard_closes_after_a_click(key)

    box = raise_box()
    check_the_box_stays(box)
    point_at(*title_button(box, 0))
    box_closed("the box's close button closes it")
    check(text_of(find("label", "Ergebnis")) == "", "no result after the errors")
    # Last, so that the box's checks and its screenshot see the window as it opened: a tiling stays.
    check_window_states()
    point_at(*title_button(window, 0))
    code = program.wait(timeout=20)
    check(code == 0, f"the window's close button ends the process with exit code 0 (it was {code})")

sys.exit(report())
