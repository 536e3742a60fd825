"""The selector's list keys as the original platform has them, for any end-to-end driver:
keys go out through the driver's `press` (xdotool key names), and what the window shows
comes back through the driver's own readers, so that every run checks the same sequence.
Starts with nothing picked and the selector focused; ends with the first entry picked."""
import time

from e2e_checks import check

PROMPT = "Klicken Sie bitte auf den Pfeil um eine Währung auszuwählen."
FIRST = "Umrechnung von DM zu Euro"


def _settles(condition, timeout=10.0):
    # A reading can take seconds on a busy machine (the Wine driver reads the screen with
    # OCR); "no" counts only from a reading begun after the whole wait, not from one begun
    # right after the key.
    deadline = time.monotonic() + timeout
    while True:
        began = time.monotonic()
        if condition():
            return True
        if began >= deadline:
            return False
        time.sleep(0.05)


def check_list_keys(press, list_open, selector_text, button_shown, highlighted=None, where=""):
    """`list_open`, `button_shown`: bool; `selector_text`: the selector's text; `highlighted`
    (where the driver can tell): the highlighted entry's text, None for none."""
    press("alt+Down")
    check(_settles(list_open), f"{where}Alt+Down opens the list")
    if highlighted is not None:
        check(highlighted() is None, f"{where}the list opens with nothing highlighted ({highlighted()!r})")
    press("Return")
    check(_settles(lambda: not list_open()), f"{where}Enter with nothing highlighted closes the list")
    check(selector_text() == PROMPT, f"{where}... and picks nothing: the prompt stays ({selector_text()!r})")
    check(not button_shown(), f"{where}... and Berechnen stays hidden")

    press("alt+Down")
    check(_settles(list_open), f"{where}Alt+Down opens the list again")
    press("Down")
    if highlighted is not None:
        check(_settles(lambda: highlighted() == FIRST),
              f"{where}the first Down highlights the first entry ({highlighted()!r})")
    press("Return")
    check(_settles(lambda: not list_open()), f"{where}Enter closes the list")
    check(_settles(lambda: selector_text() == FIRST), f"{where}Alt+Down, Down, Enter picks {FIRST!r} ({selector_text()!r})")
    check(_settles(button_shown), f"{where}... and reveals Berechnen")
