#!/usr/bin/env bash
# A soak of the window-mode switching on a Wayland desktop (a benchmark, not
# a test): under headless sway, SWITCHES (default 2000) clicks of the
# "壁紙ビデオ" box, each moving the picture between the window and the layer
# surface, and the resident memory after the first 20, after 200 and after
# the last.
# DESKLOOP_BUILD_ROOT moves the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/../.."

switches=${SWITCHES:-2000}
build=${DESKLOOP_BUILD_ROOT:-build}/linux
cmake --preset linux -B "$build" -DDESKLOOP_LINUX_TESTS=ON >/dev/null
cmake --build "$build" --target deskloop_linux_child >/dev/null
clip=$build/bench-clips/moving-320x240.mp4
mkdir -p "$(dirname "$clip")"
[[ -s $clip ]] || ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=6 \
  -pix_fmt yuv420p -c:v libx264 "$clip"
DESKLOOP_WAYLAND_SOAK=$((switches / 2)) bash tests/linux/wayland.sh \
  "$build/tests/linux/deskloop_linux_child" "$clip" "$build/wayland-soak"
