#!/usr/bin/env bash
# A soak of the window-mode switching on an X11 desktop (a benchmark, not a
# test): under Xvfb and openbox, SWITCHES (default 2000) clicks of the
# "壁紙ビデオ" box, each moving the picture between the window and the root
# window, and the resident memory after the first 20, after 200 (the clip
# has ended and opened again by then) and after the last.
# DESKLOOP_BUILD_ROOT moves the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/../.."

switches=${SWITCHES:-2000}
source bench/linux/common.sh
build_switching

start_low_display
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "$low_display_pid" 2>/dev/null || true' EXIT
sleep 1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
log=$(mktemp)
DESKLOOP_SWITCHES=$((switches / 2)) env -u WAYLAND_DISPLAY "$child" toggle \
  "$clip" >"$log" 2>/dev/null &
program=$!
for _ in $(seq 6000); do
  grep -q '^toggled$' "$log" && break
  kill -0 $program 2>/dev/null || { echo "the program ended: $(cat "$log")" >&2; exit 1; }
  sleep 0.1
done
kill $program 2>/dev/null || true
read -r first at warm last < <(awk 'BEGIN{n = 0} /^rss /{s[n]=$2; v[n++]=$3} END{w = (n > 2) ? 1 : 0; print v[0], s[w], v[w], v[n-1]}' "$log")
echo "x11 soak: $switches switches; resident ${first} kB after 20, ${warm} kB after $at, ${last} kB at the end: $((last - warm)) kB more since $at"
rm -f "$log"
