#!/usr/bin/env bash
# start-and-close.sh COMMAND: on this X display, under a window manager,
# runs COMMAND (a desktop entry's Exec line), waits for deskloop's main
# window (WM_CLASS class TForm1), closes it through the window manager as a
# user would, and expects the program to end with status 0.
set -uo pipefail
command=$1

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || { echo "FAILED: the window manager did not start"; exit 1; }

# The entry's Exec line holds no quoting: split on blanks. Started from
# the menu, with no files, a launcher drops the field codes (%F).
read -r -a words <<<"$command"
argv=()
for word in "${words[@]}"; do [[ $word == %? ]] || argv+=("$word"); done
"${argv[@]}" &
program=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --class '^TForm1$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $window ]]; then
  echo "FAILED: no TForm1 window appeared"
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  exit 1
fi
echo "window $(printf '0x%x' "$window"): $(xprop -id "$window" WM_CLASS WM_NAME | tr '\n' ' ')"

# Mapped and managed first, then closed as from its title bar.
for _ in $(seq 100); do
  wmctrl -l | grep -qi "^$(printf '0x%08x' "$window")" && break
  sleep 0.1
done
wmctrl -i -c "$(printf '0x%x' "$window")"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "FAILED: the program did not end when its window was closed"
  kill "$program"
  wait "$program" 2>/dev/null
  exit 1
fi
wait "$program"
status=$?
echo "the program ended with status $status"
((status == 0))
