# Sourced by the end-to-end tests that read the program back as a screen reader does.
# `require_accessibility` skips the test, saying why (scripts/require_tool.sh), without the
# session bus, the accessibility bus or pyatspi, and sets $python to a Python that has
# pyatspi; `with_accessibility_bus DRIVER ARGS...` runs a Python driver with $python on a
# session bus of its own, with the accessibility bus started and Qt told to use it.
require_accessibility() {
  require_tool dbus-run-session dbus
  require_tool /usr/libexec/at-spi-bus-launcher at-spi2-core
  require_python_module pyatspi python3-pyatspi /usr/bin/python3
  # pyatspi belongs to Debian's own Python, which another python3 on the PATH may not be.
  python=python3
  if ! "$python" -c 'import pyatspi' 2>/dev/null; then python=/usr/bin/python3; fi
}

with_accessibility_bus() {
  # Qt talks to the accessibility bus only when asked to or when a screen reader runs. The
  # drivers share a module; its compiled copy stays out of the source tree.
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PYTHONDONTWRITEBYTECODE=1 dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    exec "$0" "$@"' "$python" "$@"
}
