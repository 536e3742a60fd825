"""Drives Kurswandler on two screens side by side (Xorg's dummy driver with two outputs of
1024 x 768, under jwm): the window dragged by its title bar to the right screen's left edge,
and to the left screen's right edge, and an error box wider than the window (a long
unreadable amount) opens whole on the screen that holds the window. Real input only
(xdotool); read back from the X windows. Started by e2e_x11.sh inside a session bus with the
accessibility bus running; opens its X session in the work folder it is given."""
import os
import sys
import time

import pyatspi

from e2e_accessible import check, find, report, run, shown, wait_for
from e2e_session import SKIPPED, require_tool
from e2e_xwindows import frame
from x11_session import X11Session

executable, work = sys.argv[1], sys.argv[3]
SCREEN = 1024
# Two outputs side by side, as two monitors on one graphics card are.
CONFIG = """
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
  Option "Monitor-DUMMY0" "left"
  Option "Monitor-DUMMY1" "right"
EndSection
Section "Monitor"
  Identifier "left"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Option "PreferredMode" "1024x768"
  Option "Primary" "true"
EndSection
Section "Monitor"
  Identifier "right"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Option "PreferredMode" "1024x768"
  Option "Enable" "true"
  Option "RightOf" "left"
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "left"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 768
  EndSubSection
EndSection
"""

require_tool("Xorg", "xserver-xorg-core")
if not os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"):
    print("SKIPPED: Xorg's dummy driver is not installed (Debian package xserver-xorg-video-dummy)", flush=True)
    sys.exit(SKIPPED)
if os.getuid() != 0:
    # Xorg takes a configuration file from outside its own folders from root only.
    print("SKIPPED: Xorg runs with a configuration of the test's own only as root", flush=True)
    sys.exit(SKIPPED)


def drag_to(window, left):
    """Drags the window by its title bar until its frame's left edge is at `left` (the window
    manager starts a move only some pixels into the drag: as a person does, drag again)."""
    for _ in range(4):
        x, y, _, _ = frame(window)
        if x == left:
            return
        grip = (x + 60, y + 10)
        # (A synced move to where the pointer already is would wait in vain.)
        run("xdotool", "mousemove", str(grip[0]), str(grip[1]), "sleep", "0.1", "mousedown", "1")
        for step in range(1, 11):  # a hand's move, not a jump
            run("xdotool", "mousemove", str(grip[0] + (left - x) * step // 10), str(grip[1]), "sleep", "0.03")
        run("xdotool", "mouseup", "1")
        time.sleep(0.3)
    check(frame(window)[0] == left, f"the window is dragged to x {left} ({frame(window)})")


def raise_wide_box(window, x11):
    """An unreadable amount of 60 characters: its box is wider than the window."""
    amount = find("text", "Betrag")
    run("xdotool", "key", "--delay", "80", "shift+Tab")  # from Berechnen to the amount
    wait_for(lambda: amount.getState().contains(pyatspi.STATE_FOCUSED) or None, "the focus in the amount")
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "10", "abc" * 20)
    run("xdotool", "key", "--delay", "80", "Tab", "Return")
    wait_for(lambda: shown("push button", "OK"), "the error box")
    box = wait_for(lambda: next((found for found in x11.windows() if int(found) != int(window)), None),
                   "the error box's X window")
    time.sleep(0.5)  # placed as it is mapped
    return box


def check_box_on(window, x11, screen_left, where):
    box = raise_wide_box(window, x11)
    (x, _, width, _), (bx, by, bwidth, bheight) = frame(window), frame(box)
    check(bwidth > width, f"{where}: the box ({bwidth} px) is wider than the window ({width} px)")
    check(screen_left <= bx and bx + bwidth <= screen_left + SCREEN and 0 <= by and by + bheight <= 768,
          f"{where}: the box lies whole on the window's screen ({bx}, {by}, {bwidth} x {bheight})")
    # As near the window's middle as the screen lets it be: against the screen's edge.
    edge = screen_left if screen_left > x - (bwidth - width) // 2 else screen_left + SCREEN - bwidth
    check(bx == edge, f"{where}: the box is moved no further than the screen's edge (at {bx}, edge {edge})")
    run("xdotool", "key", "Return")
    wait_for(lambda: len(x11.windows()) == 1 or None, "the error box to close")


config = os.path.join(work, "xorg.conf")
with open(config, "w") as out:
    out.write(CONFIG)
os.makedirs(os.path.join(work, "xorg.conf.d"))
server = ["Xorg", "-config", config, "-configdir", os.path.join(work, "xorg.conf.d"), "-noreset",
          "-logfile", os.path.join(work, "Xorg.log")]
with X11Session(work, "jwm", server=server) as x11:
    process, window = x11.program([executable], dict(os.environ, LC_ALL="de_DE.UTF-8"))
    wait_for(lambda: find("push button", "Berechnen"), "the window in the accessibility tree")
    run("xdotool", "key", "--delay", "80", "alt+Down", "Down", "Return", "Tab", "Tab")  # a pick, on to Berechnen

    drag_to(window, SCREEN)
    check_box_on(window, x11, SCREEN, "the window at the right screen's left edge")
    drag_to(window, SCREEN - frame(window)[2])
    check_box_on(window, x11, 0, "the window at the left screen's right edge")
    check(process.poll() is None, "the program still runs")

sys.exit(report())
