"""Drives Kurswandler on a headless sway as a person would, with key events through wtype,
and reads what it shows through AT-SPI and sway's window tree. Started by e2e_wayland.sh
inside a session bus with the accessibility bus running."""
import glob
import json
import os
import signal
import subprocess
import sys

import pyatspi

from e2e_accessible import check, find, outline, report, run, showing, text_of, wait_for

executable, screenshot, logs = sys.argv[1], sys.argv[2], sys.argv[3]
here = os.path.dirname(os.path.abspath(__file__))
runtime = os.environ["XDG_RUNTIME_DIR"]
# The name of the desktop file, which a Wayland compositor matches against the app_id.
desktop_id = "de.kurswandler.Kurswandler"
# A stop from outside (the caller's time limit) still runs the clean-up below.
signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: stopped from outside"))


def start(command, log, **env):
    with open(os.path.join(logs, log), "wb") as out:
        return subprocess.Popen(command, env=dict(os.environ, **env), stdout=out, stderr=subprocess.STDOUT)


def alive(process, what):
    if process.poll() is not None:
        raise SystemExit(f"FAIL: {what} ended early with exit code {process.returncode}")
    return True


def views():
    """The program's windows as sway sees them, the error box included."""
    def walk(node):
        if node.get("pid") == program.pid:
            yield node
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            yield from walk(child)
    return list(walk(json.loads(run("swaymsg", "--raw", "--type", "get_tree"))))


def diagnose():
    """What sway and a screen reader saw, for a failed run."""
    try:
        for view in views() if program is not None else []:
            print("sway:", {name: view.get(name) for name in ("type", "name", "app_id", "shell", "focused", "rect")})
        print(outline(), flush=True)
    except Exception as error:  # the diagnostics must not hide the failure itself
        print("no diagnostics:", error, flush=True)


def shown(role, name):
    node = find(role, name)
    return node if showing(node) else None


def focused(role, name):
    node = find(role, name)
    return node if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED) else None


def key(name, modifier=None):
    """One key press, with a modifier held down around it."""
    run(*(["wtype", "-M", modifier, "-k", name, "-m", modifier] if modifier else ["wtype", "-k", name]))


# Headless, so no screen, GPU or input devices are needed; pixman renders in software, the
# same on every machine.
sway = start(["sway", "--config", os.path.join(here, "e2e_sway.config")], "sway.log",
             WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
keyboard = program = None
try:
    # Sway names its sockets after its user and process; the runtime directory is ours alone.
    os.environ["SWAYSOCK"] = os.path.join(runtime, f"sway-ipc.{os.getuid()}.{sway.pid}.sock")
    wait_for(lambda: alive(sway, "sway") and os.path.exists(os.environ["SWAYSOCK"]) and subprocess.run(
        ["swaymsg", "--type", "get_version"], capture_output=True).returncode == 0, "sway to start")
    sockets = glob.glob(os.path.join(runtime, "wayland-*[0-9]"))
    check(len(sockets) == 1, f"sway opened one Wayland socket ({sockets})")
    os.environ["WAYLAND_DISPLAY"] = os.path.basename(sockets[0])
    # A keyboard that stays plugged in, as a person's does. Each wtype call brings its own
    # keyboard and takes it away after; a seat left without any takes the keyboard focus
    # from the window, which closes an open list and drops the keys of the next call.
    keyboard = start(["wtype", "-s", "3600000"], "keyboard.log")
    wait_for(lambda: alive(keyboard, "the keyboard") and any(
        device["type"] == "keyboard" for device in json.loads(run("swaymsg", "--raw", "--type", "get_inputs"))),
        "the keyboard to reach the seat")

    # Started as a Wayland desktop starts it: Qt picks its platform from the session type.
    # There is no DISPLAY and no XWayland, so there is no way round Wayland. German number
    # settings for the program alone.
    program = start([executable], "program.log", XDG_SESSION_TYPE="wayland", LC_ALL="de_DE.UTF-8")
    wait_for(lambda: alive(program, "the program") and find("push button", "Berechnen"),
             "the window in the accessibility tree")
    window = wait_for(lambda: (lambda found: found[0] if len(found) == 1 and found[0]["name"] else None)(views()),
                      "the window in sway's tree")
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
        frame = next(node for node in views() if node["id"] == window["id"])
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
    both = wait_for(lambda: (lambda found: found if len(found) == 2 else None)(views()), "the error box")
    box = next(node for node in both if node["id"] != window["id"])
    check(box["name"] == "Kurswandler", f'the error box is titled "Kurswandler" (it is "{box["name"]}")')
    alert = wait_for(lambda: shown("alert", "Kurswandler"), "the error box in the accessibility tree")
    message = [text_of(node) for node in alert if node is not None and node.getRoleName() == "label"]
    check(message == ["'abc' ist kein gueltiger Betrag."], f"the box says why ({message})")
    wait_for(lambda: focused("push button", "OK"), "the OK button to take the focus")
    key("Return")
    wait_for(lambda: (lambda found: len(found) == 1 and found[0]["focused"])(views()),
             "the error box to close and the window to take the focus back")
    check(text_of(result) == "51,1241", "the result stays after the error")
    check(text_of(unit) == "Euro", "the unit stays after the error")

    # Close the window as a person does; the process ends with 0.
    key("F4", modifier="alt")
    code = program.wait(timeout=20)
    check(code == 0, f"closing the window ends the process with exit code 0 (it was {code})")
except BaseException:  # a wait that timed out: show the state it was stuck in
    diagnose()
    raise
finally:
    for process in (program, keyboard, sway):
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()

sys.exit(report())
