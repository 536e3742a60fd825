"""Drives Kurswandler under openbox and tint2 as a person would, through xdotool, and
reads it back through AT-SPI and the window properties. Started by e2e_openbox.sh."""
import os
import sys
import time

import pyatspi

from e2e_accessible import check, find, report, run, showing, shown, text_of, wait_for
from e2e_xwindows import check_error_box, click, close_error_box, frame, xprop
from x11_session import X11Session

executable, screenshot, work = sys.argv[1], sys.argv[2], sys.argv[3]


def title_button(window, from_right):
    """Where openbox's shipped theme draws a title-bar button: 12 pixels wide every 16,
    the rightmost (close) 12 pixels in from the frame's right edge; maximise and iconify
    follow to its left."""
    x, y, width, _ = frame(window)
    return x + width - 12 - 16 * from_right, y + 9


CLOSE, MAXIMISE, ICONIFY = 0, 1, 2


def click_at(point, count=1):
    run("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "--repeat", str(count),
        "--delay", "80", "1")


def unchanged_after(window, action, what):
    """Runs what a person does to maximise the window, gives openbox and the program time
    to answer, and checks that the window is where and as large as it was."""
    before = frame(window)
    action()
    time.sleep(1.0)  # openbox maximises at once; a maximised window would stay so
    after = frame(window)
    state = xprop(window, "_NET_WM_STATE")
    check(after == before and "MAXIMIZED" not in state, f"{what} changes nothing ({before} -> {after}, {state.strip()})")


def wm_state(window):
    return xprop(window, "WM_STATE").split("window state:", 1)[-1].split()[0] if "window state" in xprop(
        window, "WM_STATE") else None


with X11Session(work, "openbox") as x11:
    # tint2 as the task bar, which shows what openbox lists.
    x11.start(["tint2"], "tint2.log")
    process, window = x11.program([executable], dict(os.environ, LC_ALL="de_DE.UTF-8"))
    wait_for(lambda: find("push button", "Berechnen"), "the window in the accessibility tree")
    actions = xprop(window, "_NET_WM_ALLOWED_ACTIONS")
    check("_NET_WM_ACTION_MINIMIZE" in actions and "_NET_WM_ACTION_RESIZE" in actions,
          f"the window can be minimised and resized ({actions.strip()})")
    # openbox offers maximise to every window it can move and resize, whatever its hints
    # say: the window itself refuses.
    x, y, width, _ = frame(window)
    unchanged_after(window, lambda: click_at((x + width // 3, y + 9), count=2), "a double click on the title bar")
    unchanged_after(window, lambda: click_at(title_button(window, MAXIMISE)), "openbox's maximise button")

    # A conversion, so that a result is there for the error to leave alone.
    combo = find("combo box")
    extents = combo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(combo, dx=extents.width - 8)
    entry = wait_for(lambda: shown("list item", "Umrechnung von DM zu Euro"), "the opened list")
    time.sleep(0.6)
    click(entry)
    button = wait_for(lambda: shown("push button", "Berechnen"), "Berechnen to appear")
    click(find("text", "Betrag"))
    run("xdotool", "type", "--delay", "20", "99,99")
    click(button)
    result = find("label", "Ergebnis")
    wait_for(lambda: text_of(result) == "51,1241" or None, 'the result "51,1241"')

    click(find("text", "Betrag"))
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "20", "abc")
    click(button)
    ok = wait_for(lambda: shown("push button", "OK"), "the error box")
    box = wait_for(lambda: next((found for found in run("xdotool", "search", "--onlyvisible", "--name",
                                                         "^Kurswandler$").split() if int(found) != int(window)), None),
                   "the error box's window")
    check_error_box(window, box)
    clients = [int(client, 0) for client in run("xprop", "-root", "_NET_CLIENT_LIST").split("#", 1)[1].split(",")
               if "kurswandler" in xprop(client.strip(), "WM_CLASS")]
    check(clients == [int(window), int(box)], f"the client list holds the window and its box ({clients})")
    if screenshot:
        time.sleep(0.5)  # tint2 redraws its task bar a moment after the client list changes
        run("import", "-window", "root", screenshot)

    # openbox offers minimise to every dialog; minimised, the box takes the window with it,
    # and the window brought back from the task bar brings the box back.
    # (openbox draws a maximise button on the box too, which does nothing: the box is not
    # resizable, so openbox does not offer it.)
    box_frame = frame(box)
    click_at(title_button(box, ICONIFY))
    wait_for(lambda: wm_state(window) == "Iconic" and wm_state(box) == "Iconic" or None,
             "the window and its box to be minimised together", timeout=5)
    run("xdotool", "windowactivate", window)  # what a task bar asks for on a click
    wait_for(lambda: wm_state(window) == "Normal" and wm_state(box) == "Normal" or None,
             "the window and its box to come back together", timeout=5)
    wait_for(lambda: frame(box) == box_frame or None, "the error box back in its place", timeout=5)
    check(showing(find("push button", "OK")), "the error box is back with the window")
    unchanged_after(box, lambda: click_at((frame(box)[0] + 30, frame(box)[1] + 9), count=2),
                    "a double click on the error box's title bar")

    close_error_box(find("push button", "OK"), window)
    check(text_of(result) == "51,1241", "the result stays after the error")

    click(find("text", "Betrag"))
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "20", "100")
    click(button)
    wait_for(lambda: text_of(result) == "51,1292" or None, "the next result")

    click_at(title_button(window, CLOSE))
    code = process.wait(timeout=20)
    check(code == 0, f"closing the window ends the process with exit code 0 (it was {code})")

sys.exit(report())
