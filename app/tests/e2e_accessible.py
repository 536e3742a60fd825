"""What the end-to-end drivers share: reading the running program as a screen reader does,
through AT-SPI, and (from e2e_checks) counting checks. The window system's side stays in
each driver."""
import time

import pyatspi

from e2e_checks import check, report, run  # noqa: F401 (the drivers take them from here)


def wait_for(find, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.05)
    raise SystemExit(f"FAIL: timed out waiting for {what}")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "kurswandler":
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
