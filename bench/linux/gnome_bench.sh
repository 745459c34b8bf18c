#!/usr/bin/env bash
# Benchmarks the picture on GNOME's desktop (headless GNOME Shell, the
# desktop window on XWayland) against mpv alone showing the same clip full
# screen with its X11 output in the same session, taking turns ROUNDS
# (default 3) times: the CPU time of each. Prints a Markdown table.
# DESKLOOP_BUILD_ROOT moves the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/../.."

source bench/linux/common.sh
build_bench
cmake --build "${DESKLOOP_BUILD_ROOT:-build}/linux" --target deskloop >/dev/null
clip=$clips/play-1920x1080-gnome.mp4
[[ -s $clip ]] || ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=1920x1080:r=25:d=12 \
  -pix_fmt yuv420p -c:v libx264 "$clip"
DESKLOOP_GNOME_BENCH=${ROUNDS:-3} bash tests/linux/gnome.sh \
  "${DESKLOOP_BUILD_ROOT:-build}/linux/platform/linux/deskloop" \
  "${DESKLOOP_BUILD_ROOT:-build}/linux/gnome-bench" "$bench" "$clip"
