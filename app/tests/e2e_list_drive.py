"""The selector and the fields on a real X server under openbox, driven by real input and
read back as a screen reader does: the opened list, the error box and the context menu
under the desktop's dark schemes (measured from screenshots), the list's keys, a long paste
through the X clipboard, and the layout under a generated right-to-left locale. Started by e2e_x11.sh; writes its
screenshots into the folder it is given."""
import glob
import os
import shutil
import sys
import tempfile
import time

import pyatspi

from e2e_accessible import application, check, descendants, find, own_selection, report, run, showing, text_of, wait_for
from e2e_contrast import hex_colour, patch, text_colours
from e2e_keys import check_list_keys
from e2e_session import generate_locale
from x11_session import X11Session

executable, folder, work = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(folder, exist_ok=True)
PINNED_BASE = (255, 255, 255)
PINNED_HIGHLIGHT = (10, 36, 106)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def click_at(x, y, button=1):
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))


def click(node):
    x, y, width, height = extents(node)
    click_at(x + width // 2, y + height // 2)


def open_window(**environment):
    """The program with German number settings, or what `environment` sets instead, once
    its window is on the screen and in the accessibility tree."""
    env = dict(os.environ, LC_ALL="de_DE.UTF-8")
    env.update(environment)
    for name in [name for name, value in env.items() if value is None]:
        del env[name]
    # Asked before the window is mapped, the accessibility bus may go on giving an empty tree.
    process, _ = x11.program([executable], env)
    wait_for(lambda: find("push button", "Berechnen"), "the window in the accessibility tree")
    return process


def stop(process):
    process.terminate()
    process.wait(timeout=20)
    # The next run must not find this one's nodes.
    wait_for(lambda: application() is None or None, "the program to leave the accessibility tree")


def selector_field():
    return next(node for node in descendants(find("combo box")) if node.getRoleName() == "text")


def entries():
    return [node for node in descendants(find("list")) if node.getRoleName() == "list item"]


def highlighted():
    for entry in entries():
        if showing(entry) and entry.getState().contains(pyatspi.STATE_SELECTED):
            return entry.name
    return None


def list_open():
    return showing(find("list"))


def screenshot(name):
    path = os.path.join(folder, name)
    run("import", "-window", "root", path)
    return path


def check_entry(picture, entry, state, where, behind):
    x, y, width, height = extents(entry)
    background, text, ratio = text_colours(patch(picture, x + 1, y, width - 2, height))
    check(ratio >= 4.5, f"{where}: the {state} entry, {hex_colour(text)} on {hex_colour(background)}, "
                        f"{ratio:.2f} : 1, at least 4.5 : 1")
    apart = max(abs(a - b) for a, b in zip(background, behind))
    check(apart <= 8, f"{where}: the {state} entry lies on the window's {hex_colour(behind)} "
                      f"(it lies on {hex_colour(background)})")


def check_dark_list(where, **environment):
    """Opens the list with the mouse, highlights the first entry with Down, then moves the
    mouse onto the fourth; measures a plain, the highlighted and the hovered entry and the
    arrow of the list's scroll bar."""
    print(f"== the list under {where}", flush=True)
    process = open_window(**environment)
    try:
        combo = find("combo box")
        x, y, width, height = extents(combo)
        click_at(x + width - 8, y + height // 2)
        wait_for(lambda: list_open() or None, f"{where}: the opened list")
        time.sleep(0.6)  # a person's next step comes a moment later (the list ignores a quick one)
        run("xdotool", "key", "Down")
        key_highlighted = wait_for(highlighted, f"{where}: an entry highlighted by Down")
        time.sleep(0.3)  # drawn
        keyed = screenshot(f"list-{where}-key.png")
        rows = entries()
        by_key = next(row for row in rows if row.name == key_highlighted)
        hovered = rows[3]
        hx, hy, hwidth, hheight = extents(hovered)
        run("xdotool", "mousemove", "--sync", str(hx + hwidth // 3), str(hy + hheight // 2))
        wait_for(lambda: highlighted() == hovered.name or None, f"{where}: the entry under the mouse highlighted")
        time.sleep(0.3)
        moused = screenshot(f"list-{where}.png")
        check_entry(keyed, rows[5], "plain", where, PINNED_BASE)
        check_entry(keyed, by_key, "highlighted", where, PINNED_HIGHLIGHT)
        check_entry(moused, hovered, "hovered", where, PINNED_HIGHLIGHT)
        # The scroll bar fills the list's width beside the entries; its top button's arrow.
        lx, ly, lwidth, _ = extents(find("list"))
        bar_left = hx + hwidth
        bar_width = lx + lwidth - bar_left
        if bar_width >= 8:
            background, text, ratio = text_colours(patch(moused, bar_left, ly, bar_width, bar_width))
            check(ratio >= 4.5, f"{where}: the scroll bar's arrow, {hex_colour(text)} on {hex_colour(background)}, "
                                f"{ratio:.2f} : 1")
        else:
            check(False, f"{where}: the list has its scroll bar beside the entries ({bar_width} px)")
        os.remove(keyed)
        run("xdotool", "key", "Escape")
        check_dark_box(where)
        check_dark_menu(where)
    finally:
        stop(process)


def check_dark_box(where):
    """The error box that an unreadable amount opens, measured from a screenshot: its text
    and its OK button, in the window's colours and not in the desktop's."""
    click(selector_field())
    run("xdotool", "key", "Down")  # picks the first entry and reveals the button
    button = wait_for(lambda: (lambda b: b if showing(b) else None)(find("push button", "Berechnen")),
                      f"{where}: the button revealed by a pick")
    click(find("text", "Betrag"))
    run("xdotool", "type", "abc")
    click(button)
    ok = wait_for(lambda: (lambda b: b if showing(b) else None)(find("push button", "OK")),
                  f"{where}: the error box")
    message = wait_for(lambda: next((node for node in descendants(application()) if node.getRoleName() == "label"
                                     and "ist kein gueltiger Betrag" in text_of(node) and showing(node)), None),
                       f"{where}: the error box's text")
    time.sleep(0.3)  # drawn
    picture = screenshot(f"box-{where}.png")
    for part, node, behind in (("text", message, PINNED_BASE), ("OK button", ok, None)):
        x, y, width, height = extents(node)
        background, text, ratio = text_colours(patch(picture, x + 3, y + 3, width - 6, height - 6))
        check(ratio >= 4.5, f"{where}: the error box's {part}, {hex_colour(text)} on {hex_colour(background)}, "
                            f"{ratio:.2f} : 1, at least 4.5 : 1")
        if behind is not None:
            apart = max(abs(a - b) for a, b in zip(background, behind))
            check(apart <= 8, f"{where}: the error box's {part} lies on the window's {hex_colour(behind)} "
                              f"(it lies on {hex_colour(background)})")
    run("xdotool", "key", "Return")
    wait_for(lambda: not showing(ok) or None, f"{where}: the error box closed by Enter")


def check_dark_menu(where):
    """The amount field's context menu, opened with the right button, measured from a
    screenshot: a patch below and right of the pointer, where the menu opens. (Qt's menus
    are not on the accessibility bus.) The patch must have changed with the menu's opening."""
    x, y, width, height = extents(find("text", "Betrag"))
    px, py = x + 20, y + height // 2
    region = (px + 4, py + 4, 120, 140)
    before = patch(screenshot(f"menu-{where}.png"), *region)
    click_at(px, py, button=3)
    time.sleep(0.6)  # opened and drawn
    pixels = patch(screenshot(f"menu-{where}.png"), *region)
    check(pixels != before, f"{where}: the context menu opened")
    background, text, ratio = text_colours(pixels)
    check(ratio >= 4.5, f"{where}: the context menu, {hex_colour(text)} on {hex_colour(background)}, "
                        f"{ratio:.2f} : 1, at least 4.5 : 1")
    apart = max(abs(a - b) for a, b in zip(background, PINNED_BASE))
    check(apart <= 8, f"{where}: the context menu lies on the window's {hex_colour(PINNED_BASE)} "
                      f"(it lies on {hex_colour(background)})")
    run("xdotool", "key", "Escape")


def qt6ct_scheme(scheme, config):
    # The high-contrast scheme is the window tests' own (ui/tests), the others qt6ct's.
    own = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "tests", f"qt6ct-{scheme}.conf")
    found = (glob.glob(own) + glob.glob(f"/usr/share/qt6ct/colors/{scheme}.conf")
             + glob.glob(f"/usr/local/share/qt6ct/colors/{scheme}.conf"))
    if not found:
        check(False, f"qt6ct's colour scheme {scheme} is installed")
        return None
    os.makedirs(os.path.join(config, "qt6ct"), exist_ok=True)
    with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as out:
        out.write(f"[Appearance]\ncolor_scheme_path={found[0]}\ncustom_palette=true\nstyle=Fusion\n")
    return config


def check_keys_and_paste():
    print("== the list's keys and a long paste", flush=True)
    process = open_window()
    try:
        field = selector_field()
        if not field.getState().contains(pyatspi.STATE_FOCUSED):
            click(field)
            run("xdotool", "key", "ctrl+a")
        button = find("push button", "Berechnen")
        check_list_keys(lambda keys: run("xdotool", "key", keys), list_open, lambda: text_of(selector_field()),
                        lambda: showing(button), highlighted, where="openbox: ")

        # 40,000 characters through the clipboard, pasted with Ctrl+V: converted as pasted.
        amount = find("text", "Betrag")
        click(amount)
        owner = own_selection("0" * 39999 + "5", "clipboard")
        try:
            run("xdotool", "key", "ctrl+v")
            wait_for(lambda: amount.queryText().characterCount == 40000 or None, "the 40,000 characters pasted", 10)
        finally:
            owner.kill()
        click(button)
        result = find("label", "Ergebnis")
        wait_for(lambda: text_of(result) != "" or None, "the result of the long paste")
        check(text_of(result) == "2,5565", f'40,000 characters pasted convert to "2,5565" (not "{text_of(result)}")')

        # A letter after 39,990 blanks, pasted with the middle button: the error box.
        click(amount)
        run("xdotool", "key", "ctrl+a", "BackSpace")
        owner = own_selection("5" + " " * 39990 + "x")
        try:
            run("xdotool", "click", "2")
            wait_for(lambda: amount.queryText().characterCount == 39992 or None, "the middle-button paste", 10)
        finally:
            owner.kill()
        click(button)
        ok = wait_for(lambda: (lambda b: b if showing(b) else None)(find("push button", "OK")),
                      "the error box after the long middle-button paste")
        click(ok)
        check(text_of(result) == "2,5565", "the long letter-ended amount leaves the result as it was")
    finally:
        stop(process)


def check_right_to_left():
    """Under Arabic (generated here as glibc has it, outside the system), Qt's own words are
    Arabic while the German window keeps its layout."""
    print("== under a right-to-left locale", flush=True)
    locales = tempfile.mkdtemp()
    try:
        check(generate_locale(locales, "ar_EG") is not None, "the ar_EG.UTF-8 locale is generated")
        environment = {name: None for name in os.environ if name.startswith("LC_")}
        environment.update(LC_ALL=None, LANG="ar_EG.UTF-8", LOCPATH=locales)
        process = open_window(**environment)
        try:
            window_x, window_y, _, _ = extents(find("filler", "Kurswandler"))
            combo_x, _, combo_width, _ = extents(find("combo box"))
            field_x, _, field_width, _ = extents(selector_field())
            left, right = field_x - combo_x, combo_x + combo_width - (field_x + field_width)
            check(left < 6 and right > 12, f"ar_EG: the selector's arrow is at the right (the text field leaves "
                                           f"{left} px at the left, {right} px at the right)")
            button = find("push button", "Berechnen")
            click(selector_field())
            check_list_keys(lambda keys: run("xdotool", "key", keys), list_open, lambda: text_of(selector_field()),
                            lambda: showing(button), highlighted, where="ar_EG: ")
            click(find("text", "Betrag"))
            run("xdotool", "type", "100")
            click(button)
            result = find("label", "Ergebnis")
            wait_for(lambda: text_of(result) != "" or None, "ar_EG: the result")
            x, y, _, _ = extents(result)
            check((x - window_x, y - window_y) == (3, 63),
                  f"ar_EG: the result is at the left, at 3, 63 (it is at {x - window_x}, {y - window_y})")
            check(text_of(result).startswith("51") and text_of(result).endswith("1292"),
                  f"ar_EG: 100 DM convert to 51,1292 with the locale's separator ({text_of(result)!r})")
            click(find("text", "Betrag"))
            run("xdotool", "key", "ctrl+a", "BackSpace")
            run("xdotool", "type", "abc")
            click(button)
            ok = wait_for(lambda: next((node for node in descendants(application()) if node.getRoleName() == "push button"
                                        and node.name != "Berechnen" and showing(node)), None), "ar_EG: the error box")
            check(ok.name == "حسنًا", f"ar_EG: the error box's button reads the Arabic word for OK ({ok.name!r})")
            message = wait_for(lambda: next((node for node in descendants(application()) if node.getRoleName() == "label"
                                             and "ist kein gueltiger Betrag" in text_of(node)), None),
                               "ar_EG: the error box's German text")
            box_left = min(extents(node)[0] for node in (message, ok))
            check(extents(message)[0] == box_left, "ar_EG: the error box's text begins at its left")
            time.sleep(0.3)
            screenshot("rtl-ar_EG.png")
            click(ok)
        finally:
            stop(process)
    finally:
        shutil.rmtree(locales)


with X11Session(work, os.environ.get("E2E_WM", "jwm")) as x11:
    config = tempfile.mkdtemp()
    try:
        for scheme in ("darker", "dusk", "waves", "high-contrast-black"):
            if qt6ct_scheme(scheme, config):
                check_dark_list(f"qt6ct-{scheme}", QT_QPA_PLATFORMTHEME="qt6ct", XDG_CONFIG_HOME=config)
        check_dark_list("gtk3-adwaita-dark", QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark")
    finally:
        shutil.rmtree(config)
    check_keys_and_paste()
    check_right_to_left()

sys.exit(report())
