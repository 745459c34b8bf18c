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
source bench/linux/common.sh
build_switching
DESKLOOP_WAYLAND_SOAK=$((switches / 2)) bash tests/linux/wayland.sh "$child" "$clip" \
  "${DESKLOOP_BUILD_ROOT:-build}/linux/wayland-soak"
