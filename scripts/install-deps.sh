#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12. Safe to run again.
set -euo pipefail

packages=(
  # native build and tests
  build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # Windows builds and their tests under Wine
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 wine wine64 file
  locales
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # Linux program: Qt 6 Widgets, libmpv, Xlib
  qt6-base-dev libmpv-dev libx11-dev
  # displays, fonts, media and screenshots for the tests
  xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick fonts-ipafont-gothic ffmpeg
  # Mesa's software GL, for the tests of mpv's GPU output
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  # Qt's translations, and making and checking the packages
  qt6-translations-l10n desktop-file-utils appstream dpkg-dev
  # the desktops the Linux program is tested on, and its xcb queries
  openbox feh picom pcmanfm xfdesktop4 xfwm4 wmctrl dbus-daemon libx11-xcb-dev
  libxcb-randr0-dev
  # the picture on Wayland desktops, and its tests under headless sway
  libwayland-dev libwayland-bin wayland-protocols sway swaybg grim xwayland python3
  # and under weston, a compositor without the layer shell
  weston
  # and under a real headless GNOME Shell with Desktop Icons NG (its
  # helper's D-Bus calls in python3-gi), with a sound server
  gnome-shell gnome-shell-extension-desktop-icons-ng python3-gi pulseaudio
  # what covers the picture: xcb's shape and screen saver extensions; the
  # frames put into the player's window on a Wayland desktop: xcb's shm;
  # whether a compositor redirects the root's background reading: composite
  libxcb-shape0-dev libxcb-screensaver0-dev libxcb-shm0-dev libxcb-composite0-dev
  # a real sound server for the tests that play, and its tools (pactl, parec
  # for the sound over a cover); mpv itself as the hand-over's reference in
  # the cover benchmark
  pulseaudio pulseaudio-utils mpv
  # the Linux tests' picture too large for any decoder, written with zlib
  zlib1g-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  # Waits for another package manager (an update running at login) rather
  # than failing.
  lock=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${lock[@]}" update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi
