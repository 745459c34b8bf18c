#!/usr/bin/env bash
# One row of the desktop table, on the X display it is started on (an Xvfb
# of its own, inside a session bus): starts the row's window manager and
# desktop from Debian's packages, runs the program in a Japanese locale with
# a moving clip on the desktop, its main window where the window manager
# places it, and checks that
#   - the picture is seen: the screen away from the main window changes
#     between two screenshots;
#   - two-monitors (pcmanfm's desktop on two RandR monitors, the primary
#     the right one): a strip of the left monitor along the boundary shows
#     the desktop as before the program started, shot after shot;
#   - a close through the window manager (wmctrl -c), and then a second run
#     killed with SIGKILL (the guardian restores), each leave the root's
#     wallpaper properties and the screen as they were before the runs.
# Arguments: the row (feh, picom, pcmanfm, two-monitors, xfdesktop,
# xfdesktop-composited, xfwm4-composited), the test program
# (deskloop_linux_child), the clip, a work folder.
set -Eeuo pipefail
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
# A step that fails on its own (the X server gone, say) says which.
trap 'fail "line $LINENO failed: $BASH_COMMAND"' ERR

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
differing() {  # pixels that differ between two images, or compare's error
  # compare writes counts of a million and more as 1.29928e+06.
  compare -metric AE "$1" "$2" null: 2>&1 |
    awk '/^[0-9.]+(e\+[0-9]+)?$/ { printf "%.0f\n", $1; next } { print }' || true
}

case $row in
  feh | picom | pcmanfm | two-monitors)
    start openbox --sm-disable
    for _ in $(seq 150); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    ;;
  xfdesktop) start xfwm4 --compositor=off --sm-client-disable ;;
  xfdesktop-composited | xfwm4-composited) start xfwm4 --compositor=on --sm-client-disable ;;
  *) fail "unknown row" ;;
esac
case $row in
  feh) feh --no-fehbg --bg-tile "$wallpaper" ;;
  xfwm4-composited)
    for _ in $(seq 150); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    feh --no-fehbg --bg-tile "$wallpaper"
    ;;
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

# A user's session: a locale of their language, made for the row where the
# machine has none.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  export LOCPATH=$work/locale
  mkdir -p "$LOCPATH"
  localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8" 2>>"$work/desktop.log" ||
    fail "cannot make the ja_JP.UTF-8 locale"
fi
export LANG=ja_JP.UTF-8
unset LC_ALL LC_NUMERIC

# Starts the program (child mode $1) and waits until the video is on the
# desktop.
start_program() {
  "$child" "$1" "$clip" >"$work/program.log" 2>&1 &
  program=$!
  started+=($program)
  for _ in $(seq 600); do
    grep -q '^blanked$' "$work/program.log" && return 0
    kill -0 $program 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
    sleep 0.1
  done
  [[ -n ${DESKLOOP_ROW_DEBUG:-} ]] && gdb -p $program -batch -ex "thread apply all bt" >"$work/hang.txt" 2>&1
  fail "the video did not go onto the desktop"
}

# A screenshot with the main window (wherever the window manager put it,
# with room for its frame and shadow) painted out.
shot_without_window() {
  local id geometry x y w h
  id=$(xdotool search --name '^Form1$' | head -n 1) || true
  [[ -n $id ]] || fail "no main window"
  geometry=$(xwininfo -id "$id")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  w=$(awk '/Width:/ {print $2}' <<<"$geometry")
  h=$(awk '/Height:/ {print $2}' <<<"$geometry")
  import -window root png:- | convert - -fill black \
    -draw "rectangle $((x - 64)),$((y - 64)) $((x + w + 64)),$((y + h + 64))" "$1"
}

# The root's properties and the screen come back as before the run: at
# once after a close, within moments after a kill (the guardian), and a
# compositor may take a frame to draw the wallpaper again.
check_restored() {
  local left
  for _ in $(seq 30); do
    properties >"$work/after.txt"
    import -window root "$work/after.png"
    left=$(differing "$work/before.png" "$work/after.png")
    cmp -s "$work/before.txt" "$work/after.txt" && [[ $left == 0 ]] && return 0
    sleep 0.1
  done
  diff "$work/before.txt" "$work/after.txt" >&2 || fail "the root's properties differ after $1"
  fail "$left pixels of the screen differ after $1"
}

start_program run
# A few tries, since a shot may fall where the clip ends and opens again.
shot_without_window "$work/shot1.png"
for _ in $(seq 8); do
  sleep 0.4
  shot_without_window "$work/shot2.png"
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
check_restored "the close"

start_program wait
kill -KILL $program
wait $program 2>/dev/null || true
check_restored "kill -9"
echo "desktop row $row: the picture is seen ($changed pixels changed); restored exactly after a close and after kill -9"
