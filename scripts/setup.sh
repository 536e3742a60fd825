#!/usr/bin/env bash
# Installs the Debian packages that running (run) or testing (test) Kurswandler needs,
# and only those still missing. Uses sudo only when not already root.
set -euo pipefail

profile=${1:-run}
# file: CPack reads the program's libraries with it to find the package's dependencies.
packages=(build-essential cmake ninja-build qt6-base-dev fonts-dejavu-core fonts-liberation2 file)
if [ "$profile" = test ]; then
  packages+=(
    libgtest-dev googletest libbenchmark-dev        # unit tests, benchmark
    valgrind                                         # failed conversions leak nothing
    clang libclang-rt-14-dev                         # fuzzing with sanitizers
    g++-aarch64-linux-gnu qemu-user                  # the core on a processor without x87
    binutils-mingw-w64-x86-64                        # reads the Windows version block back
    xvfb xauth xdotool jwm x11-utils imagemagick     # the real X server test
    dbus at-spi2-core python3-pyatspi                # read back as a screen reader does
    desktop-file-utils appstream                     # validating the desktop files
  )
fi
if [ "$profile" = windows ]; then
  packages+=(
    dpkg-dev debian-keyring g++-mingw-w64-x86-64-posix  # the static Qt and the program for Windows
    wine wine64 fonts-wine locales                   # the Windows tests: Wine, its fonts, a German locale
    xvfb xauth xdotool jwm x11-utils imagemagick tesseract-ocr icoutils  # the Wine end-to-end test
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
