#!/usr/bin/env bash
# One row of the desktop table, on the X display it is started on (an Xvfb
# of its own, inside a session bus): starts the row's window manager and
# desktop from Debian's packages, runs the program with a moving clip on the
# desktop and checks that
#   - the picture is seen: a region away from the main window changes
#     between two screenshots;
#   - two-monitors (pcmanfm's desktop on two RandR monitors, the primary
#     the right one): a strip of the left monitor along the boundary shows
#     the desktop as before the program started, shot after shot;
#   - a close through the window manager (wmctrl -c) leaves the root's
#     wallpaper properties and the screen as they were before the run.
# Arguments: the row (feh, picom, pcmanfm, two-monitors, xfdesktop,
# xfdesktop-composited),
# the test program (deskloop_linux_child), the clip, a work folder.
set -euo pipefail
row=$1 child=$(realpath "$2") clip=$(realpath "$3") work=$(realpath -m "$4")
rm -rf "$work"
export HOME=$work/home
mkdir -p "$HOME/Desktop"
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
# A runtime folder of the row's own, as a login session has: nothing the
# desktops keep there meets an earlier row's.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
touch "$HOME/Desktop/notes.txt"  # an icon for the desktops that draw them

started=()
cleanup() { for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
start() { "$@" >>"$work/desktop.log" 2>&1 & started+=($!); }
fail() {
  echo "desktop row $row: $*" >&2
  tail -n 20 "$work/program.log" "$work/desktop.log" >&2 2>/dev/null || true
  exit 1
}

wallpaper=$work/pattern.png
convert -size 96x96 pattern:checkerboard -fill '#3a6ea5' -opaque black "$wallpaper"

# Waits (up to 30 s) until a window of the class shows in the window
# manager's list.
wait_for_class() {
  for _ in $(seq 300); do
    wmctrl -l -x 2>/dev/null | grep -q "$1" && return 0
    sleep 0.1
  done
  {
    wmctrl -l -x
    xwininfo -root -tree | grep -i "${1%%.*}"
    ps -o pid,stat,etime,args -p "${started[*]}"
  } >&2 || true
  fail "no window of class $1"
}
# Waits until two screenshots a moment apart are the same: the desktop has
# been drawn.
settle() {
  local last="" now
  for _ in $(seq 40); do
    import -window root "$work/settle.png"
    now=$(md5sum <"$work/settle.png")
    [[ $now == "$last" ]] && return 0
    last=$now
    sleep 0.25
  done
}
differing() {  # pixels that differ between two images
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

case $row in
  feh | picom | pcmanfm | two-monitors)
    start openbox --sm-disable
    for _ in $(seq 150); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    ;;
  xfdesktop) start xfwm4 --compositor=off --sm-client-disable ;;
  xfdesktop-composited) start xfwm4 --compositor=on --sm-client-disable ;;
  *) fail "unknown row" ;;
esac
case $row in
  feh) feh --no-fehbg --bg-tile "$wallpaper" ;;
  picom)
    feh --no-fehbg --bg-tile "$wallpaper"
    start picom --backend xrender --config /dev/null
    ;;
  pcmanfm | two-monitors)
    if [[ $row == two-monitors ]]; then
      # The window manager holds the server from resetting between clients.
      xrandr --setmonitor deskloop-left 640/169x1024/271+0+0 none
      xrandr --setmonitor '*deskloop-right' 640/169x1024/271+640+0 none
    fi
    mkdir -p "$XDG_CONFIG_HOME/pcmanfm/default"
    cat >"$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf" <<CONF
[*]
wallpaper_mode=tile
wallpaper_common=1
wallpaper=$wallpaper
desktop_bg=#3a6ea5
desktop_fg=#ffffff
desktop_shadow=#000000
CONF
    start pcmanfm --desktop
    wait_for_class pcmanfm.Pcmanfm
    ;;
  xfdesktop*)
    for _ in $(seq 150); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    start xfdesktop --sm-client-disable
    wait_for_class xfdesktop.Xfdesktop
    ;;
esac
sleep 1
settle
# xprop says "no such atom" until some client has named the atom.
properties() {
  xprop -root _XROOTPMAP_ID ESETROOT_PMAP_ID | sed 's/no such atom on any window/not found/'
}
properties >"$work/before.txt"
import -window root "$work/before.png"

"$child" run "$clip" topleft >"$work/program.log" 2>&1 &
program=$!
started+=($program)
for _ in $(seq 600); do
  grep -q '^blanked$' "$work/program.log" && break
  kill -0 $program 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
  sleep 0.1
done
if ! grep -q '^blanked$' "$work/program.log"; then
  [[ -n ${DESKLOOP_ROW_DEBUG:-} ]] && gdb -p $program -batch -ex "thread apply all bt" >"$work/hang.txt" 2>&1
  fail "the video did not go onto the desktop"
fi

# Away from the main window at the top left: the picture, moving. A few
# tries, since a shot may fall where the clip ends and opens again.
region=560x420+640+520
import -window root -crop "$region" +repage "$work/shot1.png"
for _ in $(seq 8); do
  sleep 0.4
  import -window root -crop "$region" +repage "$work/shot2.png"
  changed=$(differing "$work/shot1.png" "$work/shot2.png")
  [[ $changed =~ ^[0-9]+$ && $changed -gt 1000 ]] && break
done
[[ $changed =~ ^[0-9]+$ && $changed -gt 1000 ]] ||
  fail "the picture is not seen on the desktop ($changed pixels changed)"
if [[ $row == two-monitors ]]; then
  # The picture, on the right monitor, reaches its left edge; the left
  # monitor just past it is the desktop as it was.
  strip=16x600+624+300
  convert "$work/before.png" -crop "$strip" +repage "$work/strip0.png"
  for shot in 1 2; do
    import -window root -crop "$strip" +repage "$work/strip$shot.png"
    spilt=$(differing "$work/strip0.png" "$work/strip$shot.png")
    [[ $spilt == 0 ]] || fail "the picture shows on the other monitor ($spilt pixels of $strip)"
    sleep 0.4
  done
  import -window root -crop 16x600+640+300 +repage "$work/inner1.png"
  sleep 0.4
  import -window root -crop 16x600+640+300 +repage "$work/inner2.png"
  inner=$(differing "$work/inner1.png" "$work/inner2.png")
  [[ $inner =~ ^[0-9]+$ && $inner -gt 0 ]] ||
    fail "the picture does not reach the primary monitor's edge ($inner pixels changed)"
fi

wmctrl -c Form1
for _ in $(seq 100); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
kill -0 $program 2>/dev/null && fail "the program did not end after wmctrl -c"
wait $program || fail "the program failed: $(cat "$work/program.log")"
grep -q '^closed$' "$work/program.log" || fail "the window did not close"

properties >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >&2 || fail "the root's properties differ"
for _ in $(seq 30); do
  import -window root "$work/after.png"
  [[ $(differing "$work/before.png" "$work/after.png") == 0 ]] && break
  sleep 0.1
done
left=$(differing "$work/before.png" "$work/after.png")
[[ $left == 0 ]] || fail "$left pixels of the screen differ after the close"
echo "desktop row $row: the picture is seen ($changed pixels changed); restored exactly"
