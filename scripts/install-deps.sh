#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, if missing:
# the compilers (clang too: CI builds with both), ccache, which CI compiles
# through, the formatter CI checks the sources with, the libraries (Qt 6 for the windows, libsystemd's sd-bus for logind's
# shutdown inhibitor), dbus-daemon (the inhibitor's tests run a private bus), the
# tools that make and check the Debian package (dpkg-dev, file, lintian), render the
# manual page (groff, man-db), a virtual X server for the start-up table (xvfb), and
# FUSE (fuse3, libfuse3-dev) for the sysfs tests, which drive the hardware backend on a
# sysfs tree served by the simulated machine.
# With --fuzz also clang's libFuzzer runtime, with --screenshots what
# scripts/screenshots.sh needs. Runs as root on Debian 12; a machine that has them
# all is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang ccache clang-format-14
  libpci-dev nlohmann-json3-dev libxcb1-dev libsystemd-dev dbus-daemon
  googletest libgtest-dev libgmock-dev
  qt6-base-dev libgl-dev fonts-dejavu-core
  dpkg-dev file groff-base man-db lintian desktop-file-utils
  xvfb
  fuse3 libfuse3-dev
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
# The window pictures: a window lookup and a screen grab (on the virtual X display).
if [[ "${1:-}" == "--screenshots" ]]; then
  packages+=(xdotool imagemagick x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
