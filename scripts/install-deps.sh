#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velmarix need.
# Safe to run again: apt-get only adds what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git mold clang-format
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5websockets5-dev libqt5svg5-dev qtmultimedia5-dev
  libqt5multimedia5-plugins libgstreamer1.0-dev
  libqcustomplot-dev libqscintilla2-qt5-dev libsimdjson-dev
  python3 python3-dev pybind11-dev
  qttranslations5-l10n
  qtkeychain-qt5-dev gnome-keyring dbus dbus-x11 libsecret-tools
  xvfb xauth iputils-ping procps
  gdb  # a hung test shows its threads' stacks
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
