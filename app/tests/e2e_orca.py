"""Drives Kurswandler with the keyboard alone while the screen reader Orca runs, and reads
what Orca says from its debug output (its speech goes to no synthesizer): the selector's
name when the focus reaches it, the result and its unit after a conversion without the
focus moving, and the error box as an alert. Started by e2e_x11.sh inside a session bus with
the accessibility bus running; opens its X session (jwm) in the work folder it is given."""
import json
import os
import re
import shutil
import sys
import time

import pyatspi

from e2e_accessible import check, find, report, run
from e2e_session import require_tool, wait_for
from x11_session import X11Session

executable, work = sys.argv[1], sys.argv[3]
require_tool("orca", "orca")

SELECTOR = "Umrechnung editable combo box."
ALERT = ["alert Kurswandler.", "'abc' ist kein gueltiger Betrag.", "OK push button."]


# Orca writes its debug output in blocks; this runs it with that one file written line by line,
# so that every utterance can be read as soon as it is made.
LINE_BY_LINE = """
import builtins, os, runpy
opened = builtins.open
def line_by_line(file, mode="r", buffering=-1, *args, **kwargs):
    if file == os.environ["ORCA_DEBUG_FILE"]:
        buffering = 1
    return opened(file, mode, buffering, *args, **kwargs)
builtins.open = line_by_line
runpy.run_path(os.environ["ORCA"], run_name="__main__")
"""


class Orca:
    """Orca with settings of its own: speech on, but with no speech server to speak through
    (nothing is heard, everything is logged), and no braille."""

    def __init__(self, session, home):
        prefs = os.path.join(home, "orca")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
            json.dump({"general": {"speechServerFactory": "", "enableBraille": False},
                       "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, settings)
        self.debug = os.path.join(home, "orca-debug.out")
        # Its own words (role names, "Screen reader on.") in English, whatever the machine speaks.
        env = dict(os.environ, HOME=home, ORCA=shutil.which("orca"), ORCA_DEBUG_FILE=self.debug, LC_ALL="C.UTF-8",
                   LANGUAGE="")
        self.process = session.start([sys.executable, "-c", LINE_BY_LINE, "-u", prefs, f"--debug-file={self.debug}"],
                                     "orca.log", env=env)

    def said(self):
        """Every utterance so far, in order: spoken texts and the keys it echoed."""
        try:
            with open(self.debug, errors="replace") as debug:
                text = debug.read()
        except FileNotFoundError:
            return []
        return [match.group(1) for match in re.finditer(r"SPEECH OUTPUT: '(.*)'\s*[\[{]", text)]

    def after(self, key, wanted, what, timeout=10, start=None):
        """Presses `key` (xdotool names; None for none) and waits until Orca has said `wanted`
        (an utterance, or a list of utterances in a row) since, or since utterance `start`;
        gives what it said since."""
        wanted = [wanted] if isinstance(wanted, str) else wanted
        start = len(self.said()) if start is None else start
        if key is not None:
            run("xdotool", "key", key)

        def heard():
            since = self.said()[start:]
            for index in range(len(since) - len(wanted) + 1):
                if since[index:index + len(wanted)] == wanted:
                    return since
            return None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and heard() is None:
            time.sleep(0.05)
        since = self.said()[start:]
        check(heard() is not None, f"{what}: Orca says {wanted} (it said {since})")
        return since


def focused(role, name):
    node = find(role, name)
    return node is not None and node.getState().contains(pyatspi.STATE_FOCUSED)


with X11Session(work) as x11:
    orca = Orca(x11, work)
    wait_for(lambda: "Screen reader on." in orca.said(), "Orca to start", timeout=60,
             running=[(orca.process, "Orca")])
    # No switch for accessibility: Qt turns it on because a screen reader runs.
    env = {key: value for key, value in os.environ.items() if key != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
    x11.program([executable], dict(env, LC_ALL="de_DE.UTF-8"))
    orca.after(None, SELECTOR, "the focus starts in the selector, which is named", start=0)

    orca.after("alt+Down", "List with 22 items.", "Alt+Down opens the list")
    orca.after("Down", "Umrechnung von DM zu Euro.", "Down highlights the first entry")
    orca.after("Return", [SELECTOR, "Umrechnung von DM zu Euro."],
               "Enter picks it and the focus is back in the selector, named")
    orca.after("Tab", "Hier bitte den Betrag eingeben (z.B. 99,99) :   text.", "Tab goes on to the amount")
    run("xdotool", "type", "--delay", "40", "99,99")
    orca.after("Tab", "Berechnen push button.", "Tab goes on to Berechnen")

    # The result and its unit, although the focus stays on the button.
    said = orca.after("Return", "notification 51,1241 Euro.", "Enter on Berechnen says the result and the unit")
    check(said[:1] == ["return "] and len(said) == 2, f"nothing but the key and the result is said ({said})")
    check(focused("push button", "Berechnen"), "the focus stays on Berechnen")
    # Said again for the same result, and for the next one.
    orca.after("space", "notification 51,1241 Euro.", "the same result is said again")

    orca.after("shift+Tab", "Hier bitte den Betrag eingeben (z.B. 99,99) :   text.", "Shift+Tab goes back to the amount")
    orca.after("shift+Tab", SELECTOR, "Shift+Tab goes back to the selector, which is named")
    orca.after("Tab", "Hier bitte den Betrag eingeben (z.B. 99,99) :   text.", "Tab goes on to the amount again")
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "40", "100")
    orca.after("Tab", "Berechnen push button.", "Tab goes on to Berechnen again")
    orca.after("Return", "notification 51,1292 Euro.", "the next result is said")

    # An unreadable amount: the error box is said as an alert, and no result with it.
    orca.after("shift+Tab", "Hier bitte den Betrag eingeben (z.B. 99,99) :   text.", "back to the amount")
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "40", "abc")
    orca.after("Tab", "Berechnen push button.", "on to Berechnen")
    said = orca.after("Return", ALERT, "the error box is said as an alert")
    check(not any(text.startswith("notification") for text in said), f"no result is said with the error ({said})")
    orca.after("Return", "Kurswandler.", "Enter on OK closes the box, and the window is back")
    check(wait_for(lambda: focused("push button", "Berechnen") or None, "the focus back on Berechnen", timeout=5),
          "the focus is back on Berechnen")

sys.exit(report())
