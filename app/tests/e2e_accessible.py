"""What the end-to-end drivers share: reading the running program as a screen reader does,
through AT-SPI, and (from e2e_checks) counting checks; and holding an X selection as
another program does. The rest of the window system's side stays in each driver."""
import subprocess

import pyatspi

from e2e_checks import check, report, run  # noqa: F401 (the drivers take them from here)
from e2e_session import wait_for  # noqa: F401


def own_selection(text, selection="primary"):
    """Another program holding an X selection: the primary one is what a middle click
    pastes, the clipboard what Ctrl+V does."""
    owner = subprocess.Popen(["xclip", "-selection", selection, "-quiet"], stdin=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
    owner.stdin.write(text)
    owner.stdin.close()
    # Until xclip holds the selection, reading it fails or gives what was there before.
    wait_for(lambda: subprocess.run(["xclip", "-selection", selection, "-o"], capture_output=True,
                                    text=True).stdout == text or None, "the X selection", timeout=5)
    return owner


def application():
    # Under the GTK platform theme, GTK's own bridge registers a second, empty application.
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "kurswandler" and app.childCount > 0:
            return app
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(role, name=None):
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def shown(role, name=None):
    """The object, while it is on the screen."""
    node = find(role, name)
    return node if showing(node) else None


def focused(role, name=None):
    """The object, while it has the keyboard focus."""
    node = find(role, name)
    return node if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED) else None


def outline():
    """The program's accessibility tree, a line a node, to show what a failed run saw."""
    app = application()
    if app is None:
        return "(the program is not on the accessibility bus)"
    lines = []

    def walk(node, depth):
        for child in node:
            if child is None:
                continue
            states = [name for name, state in (("showing", pyatspi.STATE_SHOWING), ("focused", pyatspi.STATE_FOCUSED))
                      if child.getState().contains(state)]
            lines.append(f'{"  " * depth}{child.getRoleName()} "{child.name}" {text_of(child)!r} {" ".join(states)}')
            walk(child, depth + 1)

    walk(app, 0)
    return "\n".join(lines)
