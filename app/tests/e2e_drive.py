"""Drives Kurswandler as a person would, through xdotool, and reads what it shows as a
screen reader does, through AT-SPI. Started by e2e_x11.sh on the accessibility bus,
in an X session of its own (x11_session.py)."""
import os
import sys
import time

import pyatspi

from e2e_accessible import check, find, own_selection, report, run, showing, text_of, wait_for
from e2e_xwindows import check_error_box, click, close_error_box, frame, strings, xprop
from x11_session import X11Session

executable, screenshot, work = sys.argv[1], sys.argv[2], sys.argv[3]


def task_bar_texts():
    """Per managed window, what a task bar shows for it: its icon name, falling back to its
    title; jwm groups the windows of one class under the class's name."""
    texts = {}
    for client in run("xprop", "-root", "_NET_CLIENT_LIST").split("#", 1)[1].split(","):
        client = client.strip()
        icon_name = strings(client, "_NET_WM_ICON_NAME") or strings(client, "WM_ICON_NAME")
        texts[client] = {"icon name": icon_name[0] if icon_name else None,
                         "title": (strings(client, "_NET_WM_NAME") or [None])[0],
                         "class": strings(client, "WM_CLASS")}
    return texts


def check_task_bar(when):
    texts = task_bar_texts()
    for client, text in texts.items():
        check(text["icon name"] == "Kurswandler", f'{when}: the icon name of {client} is "Kurswandler" ({text})')
        check(text["class"] == ["kurswandler", "Kurswandler"],
              f'{when}: the class of {client} is "Kurswandler" ({text["class"]})')
    return texts


with X11Session(work, os.environ.get("E2E_WM", "jwm")) as x11:
    # German number settings for the program alone: the shell needs no generated locale.
    process, window = x11.program([executable], dict(os.environ, LC_ALL="de_DE.UTF-8"))
    wait_for(lambda: find("push button", "Berechnen"), "the window in the accessibility tree")

    check(xprop(window, "_NET_WM_NAME").strip().endswith('"Kurswandler"'), 'the window title reads "Kurswandler"')
    icon = xprop(window, "_NET_WM_ICON")
    check("Icon (32 x 32)" in icon, "the window carries the 32 x 32 icon")
    actions = xprop(window, "_NET_WM_ALLOWED_ACTIONS")
    check("_NET_WM_ACTION_MINIMIZE" in actions, "the window can be minimised")
    check("MAXIMIZE" not in actions, "the window manager offers no maximise")
    check(not showing(find("push button", "Berechnen")), "Berechnen is hidden before a pick")
    check([int(client, 0) for client in check_task_bar("alone")] == [int(window)], "the window is the one task-bar entry")

    # Open the list with its arrow and pick the entry, both with the mouse.
    combo = find("combo box")
    extents = combo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(combo, dx=extents.width - 8)
    entry = wait_for(lambda: (lambda item: item if showing(item) else None)(
        find("list item", "Umrechnung von DM zu Euro")), "the opened list")
    time.sleep(0.6)  # a person's click into a just-opened list comes a moment later
    click(entry)
    button = wait_for(lambda: (lambda b: b if showing(b) else None)(find("push button", "Berechnen")),
                      "Berechnen to appear")
    click(find("text", "Betrag"))
    run("xdotool", "type", "--delay", "20", "99,99")
    click(button)
    result = find("label", "Ergebnis")
    unit = find("label", "Waehrung des Ergebnisses")
    wait_for(lambda: text_of(result) != "", "the result")
    check(text_of(result) == "51,1241", f'the result reads "51,1241" (it reads "{text_of(result)}")')
    check(text_of(unit) == "Euro", f'the unit reads "Euro" (it reads "{text_of(unit)}")')
    check(find("text", "Betrag") is not None and text_of(find("text", "Betrag")) == "99,99", "the amount stays typed")

    if screenshot:
        # The frame: the client's absolute place less its offset inside the frame.
        info = dict(line.strip().split(":", 1) for line in run("xwininfo", "-id", window).splitlines() if ":" in line)
        left = int(info["Absolute upper-left X"]) - int(info["Relative upper-left X"])
        top = int(info["Absolute upper-left Y"]) - int(info["Relative upper-left Y"])
        width = int(info["Width"]) + 2 * int(info["Relative upper-left X"])
        height = int(info["Height"]) + int(info["Relative upper-left Y"]) + int(info["Relative upper-left X"])
        whole = screenshot + ".screen.png"
        run("import", "-window", "root", whole)
        run("convert", whole, "-crop", f"{width}x{height}+{left}+{top}", "+repage", screenshot)
        os.remove(whole)
        check((width, height) == (368, 337), f"the outer size is 368 x 337 (it is {width} x {height})")
        check((left, top) == (454, 251), f"the window opens at 454, 251 (it opened at {left}, {top})")

    # An unreadable amount: an error box titled "Kurswandler" that OK closes.
    click(find("text", "Betrag"))
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "20", "abc")
    click(button)
    boxes = [box for box in run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Kurswandler$").split()
             if int(box) != int(window)]
    check(len(boxes) == 1, "an error box titled \"Kurswandler\" opens beside the window")
    ok = wait_for(lambda: (lambda b: b if showing(b) else None)(find("push button", "OK")), "the OK button")
    if boxes:
        check("MINIMIZE" not in check_error_box(window, boxes[0]), "the error box cannot be minimised")
    # Modal: a click into the window while the box is open does not reach it.
    click(find("text", "Betrag"))
    time.sleep(0.3)
    check(not find("text", "Betrag").getState().contains(pyatspi.STATE_FOCUSED) and showing(find("push button", "OK")),
          "the window takes no click while the error box is open")
    check(len(check_task_bar("with the error box")) == 2, "the client list holds the window and its error box")
    close_error_box(ok, window)
    check(text_of(result) == "51,1241", "the result stays after the error")

    # A spreadsheet cell in the X selection, pasted with the middle button: the field keeps its first line.
    click(find("text", "Betrag"))
    run("xdotool", "key", "ctrl+a", "BackSpace")
    owner = own_selection("100\n")
    try:
        amount = find("text", "Betrag")
        # The pointer is still over the field from the click that emptied it (and a synced
        # move to where the pointer already is waits in vain).
        run("xdotool", "click", "2")
        wait_for(lambda: text_of(amount) != "" or None, "the middle-button paste", timeout=5)
        check(text_of(amount) == "100", f'a middle-button paste of "100\\n" gives "100" (it gives {text_of(amount)!r})')
    finally:
        owner.kill()
    click(button)
    wait_for(lambda: text_of(result) == "51,1292" or None, "the pasted amount's result", timeout=5)

    # Close the window as a person does, with the close button of the title bar (jwm's is
    # the rightmost, as high as the title bar is thick); the process ends with 0.
    x, y, width, _ = frame(window)
    left, right, top, _ = (int(part) for part in xprop(window, "_NET_FRAME_EXTENTS").split("=", 1)[1].split(","))
    run("xdotool", "mousemove", "--sync", str(x + width - right - (top - right) // 2),
        str(y + right + (top - right) // 2), "click", "1")
    code = process.wait(timeout=20)
    check(code == 0, f"closing the window ends the process with exit code 0 (it was {code})")

sys.exit(report())
