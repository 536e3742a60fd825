"""Drives Kurswandler on a headless sway as a person would, with key events through wtype,
and reads what it shows through AT-SPI and sway's window tree. Started by e2e_wayland.sh
inside a session bus with the accessibility bus running."""
import os
import sys

from e2e_accessible import check, find, focused, outline, report, run, showing, shown, text_of, wait_for
from wayland_session import Sway

executable, screenshot, logs = sys.argv[1], sys.argv[2], sys.argv[3]
here = os.path.dirname(os.path.abspath(__file__))
# The name of the desktop file, which a Wayland compositor matches against the app_id.
desktop_id = "de.kurswandler.Kurswandler"


def diagnose(sway, program):
    """What sway and a screen reader saw, for a failed run."""
    try:
        for view in sway.views(program) if program is not None else []:
            print("sway:", {name: view.get(name) for name in ("type", "name", "app_id", "shell", "focused", "rect")})
        print(outline(), flush=True)
    except Exception as error:  # the diagnostics must not hide the failure itself
        print("no diagnostics:", error, flush=True)


def key(name, modifier=None):
    """One key press, with a modifier held down around it."""
    run(*(["wtype", "-M", modifier, "-k", name, "-m", modifier] if modifier else ["wtype", "-k", name]))


with Sway(logs, os.path.join(here, "e2e_sway.config")) as sway:
    program = None
    try:
        check(len(sway.sockets) == 1, f"sway opened one Wayland socket ({sway.sockets})")
        # Started as a Wayland desktop starts it: Qt picks its platform from the session type.
        # There is no DISPLAY and no XWayland, so there is no way round Wayland. German number
        # settings for the program alone.
        program = sway.program([executable], dict(os.environ, XDG_SESSION_TYPE="wayland", LC_ALL="de_DE.UTF-8"))
        wait_for(lambda: sway.alive(program, "the program") and find("push button", "Berechnen"),
                 "the window in the accessibility tree")
        window = sway.window(program)
        check(window["name"] == "Kurswandler", f'the window title reads "Kurswandler" (it reads "{window["name"]}")')
        check(window["app_id"] == desktop_id, f'the app_id is the desktop file\'s "{desktop_id}" (it is "{window["app_id"]}")')
        check(window["shell"] == "xdg_shell", f'the window is a native Wayland one (its shell is "{window["shell"]}")')
        size = (window["geometry"]["width"], window["geometry"]["height"])
        check(size == (360, 306), f"the client area is the designed 360 x 306 (it is {size[0]} x {size[1]})")
        check(not showing(find("push button", "Berechnen")), "Berechnen is hidden before a pick")

        # Open the list from the keyboard and pick its first entry.
        key("Down", modifier="alt")
        wait_for(lambda: shown("list", None), "the opened list")
        key("Down")  # the list opens with nothing highlighted
        key("Return")
        wait_for(lambda: shown("push button", "Berechnen"), "Berechnen to appear")
        field = next(node for node in find("combo box") if node.getRoleName() == "text")  # the selector is named
        check(text_of(field) == "Umrechnung von DM zu Euro", "the first entry is picked")

        key("Tab")
        wait_for(lambda: focused("text", "Betrag"), "the amount field to take the focus")
        run("wtype", "-d", "20", "99,99")
        key("Tab")
        wait_for(lambda: focused("push button", "Berechnen"), "Berechnen to take the focus")
        key("space")
        result = find("label", "Ergebnis")
        unit = find("label", "Waehrung des Ergebnisses")
        wait_for(lambda: text_of(result) != "", "the result")
        check(text_of(result) == "51,1241", f'the result reads "51,1241" (it reads "{text_of(result)}")')
        check(text_of(unit) == "Euro", f'the unit reads "Euro" (it reads "{text_of(unit)}")')
        check(text_of(find("text", "Betrag")) == "99,99", "the amount stays typed")

        if screenshot:
            # The window with the frame sway draws round it: its title bar lies above its rect.
            frame = next(node for node in sway.views(program) if node["id"] == window["id"])
            body, title = frame["rect"], frame["deco_rect"]
            height = body["y"] + body["height"] - title["y"]
            run("grim", "-g", f'{title["x"]},{title["y"]} {body["width"]}x{height}', screenshot)

        # An unreadable amount: an error box titled "Kurswandler" that Enter on OK closes.
        key("Tab", modifier="shift")
        wait_for(lambda: focused("text", "Betrag"), "the amount field to take the focus again")
        run("wtype", "-d", "20", "abc")  # the focus from the keyboard selected the old amount
        key("Tab")
        wait_for(lambda: focused("push button", "Berechnen"), "Berechnen to take the focus again")
        key("space")
        both = wait_for(lambda: (lambda found: found if len(found) == 2 else None)(sway.views(program)), "the error box")
        box = next(node for node in both if node["id"] != window["id"])
        check(box["name"] == "Kurswandler", f'the error box is titled "Kurswandler" (it is "{box["name"]}")')
        alert = wait_for(lambda: shown("alert", "Kurswandler"), "the error box in the accessibility tree")
        message = [text_of(node) for node in alert if node is not None and node.getRoleName() == "label"]
        check(message == ["'abc' ist kein gueltiger Betrag."], f"the box says why ({message})")
        wait_for(lambda: focused("push button", "OK"), "the OK button to take the focus")
        key("Return")
        wait_for(lambda: (lambda found: len(found) == 1 and found[0]["focused"])(sway.views(program)),
                 "the error box to close and the window to take the focus back")
        check(text_of(result) == "51,1241", "the result stays after the error")
        check(text_of(unit) == "Euro", "the unit stays after the error")

        # Close the window as a person does; the process ends with 0.
        key("F4", modifier="alt")
        code = program.wait(timeout=20)
        check(code == 0, f"closing the window ends the process with exit code 0 (it was {code})")
    except BaseException:  # a wait that timed out: show the state it was stuck in
        diagnose(sway, program)
        raise

sys.exit(report())
