#!/usr/bin/env bash
# Installs the Debian packages that running (run) or testing (test) Kurswandler needs,
# and only those still missing. Uses sudo only when not already root. With
# KURSWANDLER_NO_SETUP=1 (scripts/test.sh --no-setup) it only names what is missing.
set -euo pipefail

profile=${1:-run}
# file: CPack reads the program's libraries with it to find the package's dependencies.
packages=(build-essential cmake ninja-build qt6-base-dev fonts-dejavu-core fonts-liberation2 file)
# qt6-wayland: the program runs natively on a Wayland desktop (without it, it needs XWayland).
packages+=(qt6-wayland)
# Qt's own texts (context menus, box buttons) in the user's language.
packages+=(qt6-translations-l10n)
if [ "$profile" = test ]; then
  packages+=(
    libgtest-dev googletest libbenchmark-dev        # unit tests, benchmark
    valgrind                                         # failed conversions leak nothing
    clang libclang-rt-14-dev                         # fuzzing with sanitizers
    g++-aarch64-linux-gnu qemu-user                  # the core on a processor without x87
    g++-i686-linux-gnu g++-s390x-linux-gnu           # ... on 32-bit and big-endian processors
    binutils-mingw-w64-x86-64                        # reads the Windows version block back
    xvfb xauth xdotool jwm x11-utils imagemagick     # the real X server test
    xclip                                            # a middle-button paste in that test
    dbus at-spi2-core python3-pyatspi                # read back as a screen reader does
    sway wtype grim                                  # the Wayland test: compositor, keys, screenshot
    openbox tint2 weston                             # other window managers, Qt's own title bars, the list's keys
    mutter gnome-shell kwin-x11 kwin-wayland         # GNOME's and KDE's window managers, on X11 and Wayland
    kwin-style-breeze xwayland                       # ... with KDE's own title bars, and X11 on Wayland
    desktop-file-utils appstream                     # validating the desktop files
    lintian groff man-db pkg-config                  # the Debian packages, the library's users
    python3 locales                                  # kurswandler-cli's tests, under locales they generate
    libreoffice-calc-nogui                           # ... and a real spreadsheet's CSV export through it
    qt6ct qt6-gtk-platformtheme                      # the list under the desktop's dark schemes
    orca                                             # what the screen reader says, read from its debug output
    xfwm4                                            # a window manager that makes any window full screen (Alt+F11)
    xserver-xorg-video-dummy                         # two screens side by side: Xorg with two outputs of its dummy driver
  )
fi
if [ "$profile" = windows ]; then
  packages+=(
    dpkg-dev debian-keyring g++-mingw-w64-x86-64-posix  # the static Qt and the program for Windows
    wine wine64 fonts-wine locales                   # the Windows tests: Wine, its fonts, a German locale
    xvfb xauth xdotool jwm x11-utils imagemagick tesseract-ocr icoutils python3  # the Wine end-to-end test
    tesseract-ocr-deu                                # ... which reads Qt's German texts too
    wixl msitools                                    # the installer: wixl builds it, msiinfo reads it back
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${KURSWANDLER_NO_SETUP:-0}" = 1 ]; then
  echo "Not installing (KURSWANDLER_NO_SETUP=1): ${missing[*]}"
  exit 0
fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
