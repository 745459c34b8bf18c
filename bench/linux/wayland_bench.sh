#!/usr/bin/env bash
# Benchmarks the picture on a Wayland desktop (headless sway, pixman) against
# mpv alone showing the same clip the way a Wayland user would
# (vo=wlshm, full screen, panscan=1), taking turns ROUNDS (default 3) times:
# the CPU time and peak memory of each. Prints a Markdown table.
# DESKLOOP_BUILD_ROOT moves the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/../.."

source bench/linux/common.sh
build_bench
clip=$clips/play-1920x1080-wayland.mp4
[[ -s $clip ]] || ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=1920x1080:r=25:d=12 \
  -pix_fmt yuv420p -c:v libx264 "$clip"
DESKLOOP_WAYLAND_BENCH=${ROUNDS:-3} bash tests/linux/wayland.sh "$bench" "$clip" \
  "${DESKLOOP_BUILD_ROOT:-build}/linux/wayland-bench"
