#!/usr/bin/env bash
# The picture on a Wayland desktop, under a real compositor: headless sway
# (pixman, no input devices) with swaybg showing a solid colour, the program
# on XWayland, grim's screenshots of every layer. Checks that
#   - the picture is seen on the desktop away from the windows, moving;
#   - the main window and another window are above it;
#   - where the video does not cover the output (the output made wider
#     while it plays) the backdrop colour shows;
#   - after a close through sway, and after kill -9, swaybg's colour is back;
#   - the box clicked off and on 20 times leaves one layer surface, and the
#     picture still moving; mpv's output is libmpv throughout;
#   - in the window mode the video moves inside the program's window;
#   - with two outputs from the start, each shot on its own: the picture on
#     the primary one only, the other swaybg's up to the boundary, and the
#     picture following the primary;
#   - with two outputs, the picture is on the primary screen's one, found by
#     its place (XWayland's names are its own), and at scale 2 its buffers
#     are full size;
#   - under weston, which has no layer shell and whose window manager knows
#     no desktop windows: the program on XWayland, the box switched off and
#     on, no layer surface and no desktop window, the picture not over the
#     windows, the video moving in the window mode, a clean close;
#   - a compositor that dies leaves the program running in its window (the
#     program on an X server of its own there: on XWayland the X server
#     ends with the compositor, and the program with it).
# sway refuses to run as root: as root the checks run as an unprivileged
# user of their own (made if missing), on copies of the program and clip.
# Arguments: the test program (deskloop_linux_child), the clip, a work folder
# (as root one in /tmp instead). Each case has a runtime folder, sockets and
# displays of its own, so runs at the same time do not meet. With
# DESKLOOP_WAYLAND_SWITCH_RUNS=N only the switching runs, N times over;
# with DESKLOOP_WAYLAND_CASE=weston only the case without the layer shell,
# with DESKLOOP_WAYLAND_CASE=two-outputs only the two outputs from the start.
# The program's events (tap:) and the Wayland requests are in each case's
# wayland.log, mpv's own log in mpv.log.
set -euo pipefail
user=deskloop-wayland-test

if [[ -z ${DESKLOOP_WAYLAND_INNER:-} ]]; then
  for tool in sway swaybg grim Xwayland swaymsg convert compare Xvfb xrandr; do
    if ! command -v "$tool" >/dev/null; then
      echo "wayland: SKIPPED, $tool is not installed (scripts/install-deps.sh installs it)" >&2
      exit 0
    fi
  done
  child=$(realpath "$1") clip=$(realpath "$2") work=$(realpath -m "$3")
  rm -rf "$work"
  mkdir -p "$work"
  # The other user may not reach the build folder (a clone in /root).
  if [[ $(id -u) -eq 0 ]]; then
    work=$(mktemp -d /tmp/deskloop-wayland.XXXXXX)
    echo "wayland: the screenshots and logs are in $work" >&2
  fi
  cp "$child" "$work/child"
  cp "$clip" "$work/clip.mp4"
  cp "$0" "$work/wayland.sh"
  if [[ $(id -u) -eq 0 ]]; then
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
    chown -R "$user" "$work"
    exec runuser -u "$user" -- env DESKLOOP_WAYLAND_INNER=1 DESKLOOP_WAYLAND_SOAK="${DESKLOOP_WAYLAND_SOAK:-}" \
      DESKLOOP_WAYLAND_BENCH="${DESKLOOP_WAYLAND_BENCH:-}" \
      DESKLOOP_WAYLAND_SWITCH_RUNS="${DESKLOOP_WAYLAND_SWITCH_RUNS:-}" \
      DESKLOOP_WAYLAND_CASE="${DESKLOOP_WAYLAND_CASE:-}" \
      bash "$work/wayland.sh" "$work"
  fi
  exec env DESKLOOP_WAYLAND_INNER=1 bash "$work/wayland.sh" "$work"
fi

work=$1
cd "$work"
export HOME=$work
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
swaybg_colour=204080
backdrop=100010  # the program's backdrop colour

started=()
cleanup() { for p in "${started[@]}"; do kill -9 "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
fail() {
  echo "wayland, $case: $*" >&2
  tail -n 15 "$run/program.log" "$run/sway.log" >&2 2>/dev/null || true
  exit 1
}

# A fresh sway for each case, on a runtime folder of its own.
start_sway() {
  case=$1
  run=$work/$case
  mkdir -p "$run"
  export XDG_RUNTIME_DIR=$run/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  cat >"$run/config" <<CONF
output HEADLESS-1 resolution 1280x720 position 0 0 bg #$swaybg_colour solid_color
xwayland enable
for_window [title="^Form1\$"] floating enable
for_window [title="^Other\$"] floating enable, move position 1060 40
CONF
  # sway would make its socket where an earlier one's SWAYSOCK says.
  unset SWAYSOCK WAYLAND_DISPLAY DISPLAY
  sway -c "$run/config" >"$run/sway.log" 2>&1 &
  sway=$!
  started+=($sway)
  for _ in $(seq 200); do
    compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null && [[ -S $XDG_RUNTIME_DIR/wayland-1 ]] &&
      break
    sleep 0.1
  done
  SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock") || fail "sway did not start"
  export SWAYSOCK WAYLAND_DISPLAY=wayland-1
  # XWayland's display, as sway gives it to what it starts.
  rm -f "$run/display"
  swaymsg -q exec "echo \$DISPLAY >$run/display"
  for _ in $(seq 50); do [[ -s $run/display ]] && break; sleep 0.1; done
  export DISPLAY=$(cat "$run/display")
}

stop_sway() {
  kill "$sway" 2>/dev/null || true
  wait "$sway" 2>/dev/null || true
}

# Starts the program (deskloop_linux_child's mode) and waits until the clip
# plays on the desktop; the protocol it speaks is traced in wayland.log.
start_program() {
  local logs=(DESKLOOP_TEST_TAP=1 "DESKLOOP_TEST_MPV_LOG=$run/mpv.log")
  # The soak weighs the program's memory: no logs of its own there.
  [[ -n ${DESKLOOP_WAYLAND_SOAK:-} ]] && logs=()
  env "${logs[@]}" WAYLAND_DEBUG=client "$work/child" "$1" "$work/clip.mp4" >"$run/program.log" \
    2>"$run/wayland.log" &
  program=$!
  started+=($program)
  for _ in $(seq 300); do
    grep -q "^${2:-blanked}\$" "$run/program.log" && return 0
    kill -0 $program 2>/dev/null || fail "the program ended: $(cat "$run/program.log")"
    sleep 0.1
  done
  fail "the video did not go onto the desktop"
}

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# The colours in region WxH+X+Y of a shot, one hex per line.
colours_in() {
  convert "$1" -crop "$2" +repage -unique-colors -depth 8 txt:- |
    awk 'NR > 1 {print tolower(substr($3, 2, 6))}' | sort -u
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The picture moves in region WxH+X+Y of output ($2, else all): a few
# tries, since a shot may fall where the clip ends and opens again.
moving() {
  local region=$1 output=${2:-} changed=0 shot=(grim)
  [[ -n $output ]] && shot+=(-o "$output")
  "${shot[@]}" "$run/m1.png"
  # Longer than the clip: a reopening at its end does not count as still.
  for _ in $(seq 20); do
    sleep 0.4
    "${shot[@]}" "$run/m2.png"
    convert "$run/m1.png" -crop "$region" +repage "$run/c1.png"
    convert "$run/m2.png" -crop "$region" +repage "$run/c2.png"
    changed=$(differing "$run/c1.png" "$run/c2.png")
    [[ $changed =~ ^[0-9]+$ && $changed -gt 1000 ]] && return 0
  done
  fail "the picture does not move in $region of ${output:-the screen} ($changed pixels changed)"
}
# swaybg's colour at points away from the windows, within 3 s.
swaybg_back() {
  for _ in $(seq 30); do
    grim "$run/back.png"
    [[ $(pixel "$run/back.png" 60 680) == "$swaybg_colour" &&
      $(pixel "$run/back.png" 1240 680) == "$swaybg_colour" &&
      $(pixel "$run/back.png" 640 40) == "$swaybg_colour" ]] && return 0
    sleep 0.1
  done
  fail "swaybg's colour is not back after $1 ($(pixel "$run/back.png" 60 680))"
}
# The rectangle of the window titled $1, as "x y w h".
window_rect() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == sys.argv[1]:
        r = n["rect"]; print(r["x"], r["y"], r["width"], r["height"]); sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c)
walk(json.load(sys.stdin)); sys.exit(1)' "$1"
}
# mpv's output, as the program's trace tells each change of it: libmpv
# throughout, never switched.
only_libmpv() {
  local vos
  vos=$(grep -o 'tap: mpv vo .*' "$run/wayland.log" | sort -u | tr '\n' ' ')
  [[ $vos == "tap: mpv vo libmpv " ]] || fail "mpv's output was not libmpv throughout: ${vos:-none told}"
}
layer_surfaces() {  # made minus destroyed, as the program's trace says
  local made gone
  made=$(grep -c -- '-> zwlr_layer_shell_v1@[0-9]*\.get_layer_surface' "$run/wayland.log" || true)
  gone=$(grep -c -- '-> zwlr_layer_surface_v1@[0-9]*\.destroy' "$run/wayland.log" || true)
  echo $((made - gone))
}

# Without the layer shell (weston 10): the compositor, not X's stacking
# order, places XWayland's windows (it drew the root path's override-redirect
# window over the main window), and its window manager does not know desktop
# windows (a desktop-type window was framed and stacked over the main window,
# measured), so the picture is shown nowhere on the desktop there. The box
# switched off and on, then the window mode: no layer surface, no desktop
# window, no error box, the windows never covered, the video moving in the
# window, and a close by SIGTERM (as at a log-out) ending the program cleanly.
weston_case() {
  if ! command -v weston >/dev/null || ! command -v weston-screenshooter >/dev/null; then
    echo "wayland: the weston case SKIPPED, weston is not installed (scripts/install-deps.sh installs it)" >&2
    return 0
  fi
  case=weston run=$work/weston
  mkdir -p "$run"
  export XDG_RUNTIME_DIR=$run/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset SWAYSOCK WAYLAND_DISPLAY DISPLAY
  # --debug: weston's screenshooter is refused without it.
  weston --backend=headless-backend.so --use-pixman --width=1280 --height=720 --xwayland --debug \
    --socket=wayland-weston --log="$run/weston.log" >/dev/null 2>&1 &
  local weston=$! display
  started+=($weston)
  for _ in $(seq 100); do
    # The log may not be there yet: sed's failure must not end the script.
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$run/weston.log" 2>/dev/null || true)
    [[ -n $display ]] && break
    sleep 0.1
  done
  [[ -n $display ]] || fail "weston started no XWayland: $(tail -n 5 "$run/weston.log")"
  export WAYLAND_DISPLAY=wayland-weston DISPLAY=$display
  # Each shot is saved under the time of day: one at a time, moved away.
  shot() {
    (cd "$run" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1 &&
      mv wayland-screenshot-*.png "$1") || fail "weston-screenshooter failed"
  }
  # Whether region WxH+X+Y changes between two shots 0.4 s apart.
  changes() {
    shot "$run/s1.png"
    sleep 0.4
    shot "$run/s2.png"
    convert "$run/s1.png" -crop "$1" +repage "$run/c1.png"
    convert "$run/s2.png" -crop "$1" +repage "$run/c2.png"
    differing "$run/c1.png" "$run/c2.png"
  }
  form_region() {
    xwininfo -name Form1 | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
      /Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h "+" x "+" y}'
  }
  ended_cleanly() {
    kill -TERM $program
    for _ in $(seq 100); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
    wait $program || fail "the program failed after SIGTERM ($1)"
    grep -q '^closed$' "$run/program.log" || fail "the program did not close its window ($1)"
    ! grep -q 'tap: errorbox' "$run/wayland.log" || fail "an error box: $(grep 'tap: errorbox' "$run/wayland.log")"
    ! grep -q 'get_layer_surface' "$run/wayland.log" || fail "a layer surface without the layer shell"
  }
  start_program toggle toggled
  grep -q 'wl_registry@[0-9]*\.global(.*"wl_compositor"' "$run/wayland.log" ||
    fail "the program did not ask weston for its globals"
  ! grep -q '"zwlr_layer_shell_v1"' "$run/wayland.log" || fail "weston offers the layer shell"
  local form desk
  form=$(form_region)
  # weston's shot may still hold the last switch's frame for a moment.
  sleep 1
  desk=$(changes 300x100+20+600)
  [[ $desk == 0 ]] || fail "the desktop changes ($desk pixels): the picture is shown there"
  [[ $(changes "$form") == 0 ]] || fail "the main window ($form) changes: the picture is over it"
  # Shown nowhere, the silent clip is decoded for no one: held, as if covered.
  [[ $(grep -o 'tap: mpv \(unseen\|seen\)$' "$run/wayland.log" | tail -n 1) == "tap: mpv unseen" ]] &&
    grep -q '^tap: mpv held$' "$run/wayland.log" ||
    fail "the picture shown nowhere is still decoded: $(grep -o 'tap: mpv .*' "$run/wayland.log" | tail -n 3 | tr '\n' ' ')"
  # weston's window manager lists no _NET_WM_WINDOW_TYPE_DESKTOP, and frames
  # and stacks such a window as any other (over the main window, measured):
  # the program makes none there.
  ! xwininfo -root -tree | grep -q DeskloopDesktop ||
    fail "a desktop window under a window manager that does not know the type"
  ended_cleanly "20 switches"
  start_program window windowed
  form=$(form_region)
  local changed=0
  for _ in $(seq 10); do
    changed=$(changes "$form")
    [[ $changed =~ ^[0-9]+$ && $changed -gt 1000 ]] && break
  done
  [[ $changed =~ ^[0-9]+$ && $changed -gt 1000 ]] ||
    fail "the video does not move in the window ($form: $changed pixels changed)"
  [[ $(grep -o 'tap: mpv \(unseen\|seen\)$' "$run/wayland.log" | tail -n 1) == "tap: mpv seen" ]] ||
    fail "the picture back in the window is still held"
  ended_cleanly "the window mode"
  kill $weston 2>/dev/null || true
  wait $weston 2>/dev/null || true
  echo "wayland: weston (no layer shell): the box switched, no layer surface, no error box; the windows uncovered, the video in the window; closed cleanly"
}
# Two outputs side by side from the start (WLR_HEADLESS_OUTPUTS=2), both
# at scale 1: the picture, which covers its output with the aspect ratio
# kept, is on the X primary's output only; each output shot on its own,
# the other one keeps swaybg's colour right up to the boundary, and the
# picture goes over when the other output is made primary.
two_outputs_case() {
  WLR_HEADLESS_OUTPUTS=2 start_sway two-outputs
  swaymsg -q output HEADLESS-2 resolution 1280x720 position 1280 0 bg "#$swaybg_colour" solid_color
  swaymsg -q focus output HEADLESS-1
  right=$(xrandr | awk '/ connected .*[+]1280[+]0 /{print $1}')
  left=$(xrandr | awk '/ connected .*[+]0[+]0 /{print $1}')
  [[ -n $right && -n $left ]] || fail "XWayland shows no two outputs: $(xrandr --listmonitors)"
  xrandr --output "$right" --primary
  start_program run
  moving 600x300+40+400 HEADLESS-2
  grim -o HEADLESS-1 "$run/left.png"
  [[ $(colours_in "$run/left.png" 48x720+1232+0) == "$swaybg_colour" ]] ||
      fail "the picture shows on the other output at its edge: $(colours_in "$run/left.png" 48x720+1232+0 | head -5 | tr '\n' ' ')"
  xrandr --output "$left" --primary
  on_output='get_layer_surface(.*, wl_output@[0-9]*, 1, "deskloop")'
  for _ in $(seq 50); do (($(grep -c "$on_output" "$run/wayland.log") >= 2)) && break; sleep 0.1; done
  moving 200x300+1040+400 HEADLESS-1
  grim -o HEADLESS-2 "$run/right.png"
  [[ $(colours_in "$run/right.png" 1280x720+0+0) == "$swaybg_colour" ]] ||
      fail "the picture stays on the output that is no longer primary: $(colours_in "$run/right.png" 1280x720+0+0 | head -5 | tr '\n' ' ')"
  [[ $(layer_surfaces) == 1 ]] || fail "$(layer_surfaces) layer surfaces on two outputs"
  echo "wayland: two outputs, the picture on the primary one only, and following it"
  kill $program
  stop_sway
}
# DESKLOOP_WAYLAND_CASE=weston: only that case.
if [[ ${DESKLOOP_WAYLAND_CASE:-} == weston ]]; then
  weston_case
  exit 0
fi
# DESKLOOP_WAYLAND_CASE=two-outputs: only that case.
if [[ ${DESKLOOP_WAYLAND_CASE:-} == two-outputs ]]; then
  two_outputs_case
  exit 0
fi

# bench/linux/wayland_soak.sh: only the window-mode switching soak,
# $DESKLOOP_WAYLAND_SOAK pairs of clicks, and the resident size it leaves.
if [[ -n ${DESKLOOP_WAYLAND_SOAK:-} ]]; then
  start_sway soak
  DESKLOOP_SWITCHES=$DESKLOOP_WAYLAND_SOAK start_program toggle blanked
  for _ in $(seq 6000); do
    grep -q '^toggled$' "$run/program.log" && break
    kill -0 $program 2>/dev/null || fail "the program ended: $(cat "$run/program.log")"
    sleep 0.1
  done
  grep -q '^toggled$' "$run/program.log" || fail "the switches did not end"
  # "rss SWITCHES KB" after 20 switches, every 200 and at the end. The growth
  # counts from 200 on, once the clip has ended and opened again (its first
  # reopening takes some MB once, with or without switches).
  read -r first at warm last < <(awk 'BEGIN{n = 0} /^rss /{s[n]=$2; v[n++]=$3} END{w = (n > 2) ? 1 : 0; print v[0], s[w], v[w], v[n-1]}' \
    "$run/program.log")
  echo "wayland soak: $((DESKLOOP_WAYLAND_SOAK * 2)) switches; resident ${first} kB after 20, ${warm} kB after $at, ${last} kB at the end: $((last - warm)) kB more since $at; $(layer_surfaces) layer surface left"
  swaymsg -q '[title="^Form1$"] kill'
  stop_sway
  exit 0
fi

# bench/linux/wayland_bench.sh: the program (here the benchmark program,
# given as the test program) on the desktop against mpv --vo=wlshm --fs
# --panscan=1, taking turns $DESKLOOP_WAYLAND_BENCH times; prints the sums.
if [[ -n ${DESKLOOP_WAYLAND_BENCH:-} ]]; then
  start_sway bench
  seconds=8
  for ((r = 1; r <= DESKLOOP_WAYLAND_BENCH; r++)); do
    "$work/child" play-deskloop \
      "$work/clip.mp4" $seconds desktop >>"$run/deskloop" 2>>"$run/bench.log"
    DESKLOOP_BENCH_MPV_VO=wlshm "$work/child" play-mpv "$work/clip.mp4" $seconds 0 0 fullscreen \
      >>"$run/mpv" 2>>"$run/bench.log"
  done
  sum() { awk '{ s += $1 } END { printf "%.3f", s }' "$1"; }
  peak() { awk 'BEGIN { m = 0 } { if ($2 > m) m = $2 } END { printf "%.0f", m / 1024 }' "$1"; }
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
  read -r _ _ w h <"$run/deskloop"
  read -r _ _ mw mh <"$run/mpv"
  dc=$(sum "$run/deskloop") mc=$(sum "$run/mpv") dk=$(peak "$run/deskloop") mk=$(peak "$run/mpv")
  echo "| measure | deskloop | mpv --vo=wlshm | ratio |"
  echo "|---|---|---|---|"
  echo "| CPU, desktop (${w}x${h} / ${mw}x${mh}), $DESKLOOP_WAYLAND_BENCH x $seconds s (s) | $dc | $mc | $(ratio "$dc" "$mc") |"
  echo "| peak memory, desktop (MiB) | $dk | $mk | $(ratio "$dk" "$mk") |"
  stop_sway
  exit 0
fi

# The box off and on 20 times: one layer surface at the end, showing.
switches() {
  start_sway "$1"
  start_program toggle toggled
  [[ $(layer_surfaces) == 1 ]] || fail "$(layer_surfaces) layer surfaces after 20 switches, not 1"
  made=$(grep -c -- '-> zwlr_layer_shell_v1@[0-9]*\.get_layer_surface' "$run/wayland.log")
  ((made >= 20)) || fail "only $made layer surfaces were made in 20 switches"
  moving 300x150+20+560
  only_libmpv
  swaymsg -q '[title="^Form1$"] kill'
  swaybg_back "20 switches and a close"
  echo "wayland: 20 switches leave one layer surface, moving ($made made)"
  stop_sway
}
# Only the switching, $DESKLOOP_WAYLAND_SWITCH_RUNS times over: a picture
# that stands still now and then shows in a loop of runs.
if [[ -n ${DESKLOOP_WAYLAND_SWITCH_RUNS:-} ]]; then
  failed=0
  for ((r = 1; r <= DESKLOOP_WAYLAND_SWITCH_RUNS; r++)); do
    (
      started=()
      trap cleanup EXIT
      switches "toggle-$r"
    ) || failed=$((failed + 1))
  done
  echo "wayland: $failed of $DESKLOOP_WAYLAND_SWITCH_RUNS runs of the switching failed"
  ((failed == 0))
  exit
fi

start_sway desktop
grim "$run/before.png"
[[ $(pixel "$run/before.png" 640 360) == "$swaybg_colour" ]] || fail "swaybg shows no colour"
convert -size 200x150 xc:'#ff00ff' "$run/other.png"
display -title Other -geometry +1060+40 "$run/other.png" >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 300); do window_rect Other >/dev/null && break; sleep 0.1; done
# The rule above may meet the window before it has its title: placed again,
# away from the main window.
for _ in $(seq 50); do
  swaymsg -q '[title="^Other$"] floating enable, move position 1060 40' || true
  [[ $(window_rect Other) == "1060 40 "* ]] && break
  sleep 0.1
done
start_program run
grep -q 'get_layer_surface(.*, 1, "deskloop")' "$run/wayland.log" ||
  fail "no layer surface on the bottom layer: $(grep get_layer_surface "$run/wayland.log")"
moving 300x150+20+560
read -r fx fy fw fh < <(window_rect Form1) || fail "no Form1 in sway's tree"
read -r ox oy ow oh < <(window_rect Other) || fail "no Other window in sway's tree"
# Most of the other window's rectangle is its magenta picture (the video
# there is cyan).
magenta() {
  convert "$run/on.png" -crop "${ow}x${oh}+$ox+$oy" +repage -fill black +opaque '#ff00ff' \
    -fill white -opaque '#ff00ff' -format '%[fx:int(mean*100)]' info:
}
for _ in $(seq 100); do
  grim "$run/on.png"
  (($(magenta) >= 50)) && break
  sleep 0.1
done
(($(magenta) >= 50)) ||
  fail "the other window (${ow}x${oh}+$ox+$oy) is not above the picture: $(magenta)% of it magenta"
convert "$run/m1.png" -crop "${fw}x${fh}+$fx+$fy" +repage "$run/form1.png"
convert "$run/m2.png" -crop "${fw}x${fh}+$fx+$fy" +repage "$run/form2.png"
[[ $(differing "$run/form1.png" "$run/form2.png") == 0 ]] ||
  fail "the picture shows through the main window"
# A wider output: the video keeps its rectangle, the backdrop fills the rest.
swaymsg -q output HEADLESS-1 resolution 1600x720
for _ in $(seq 30); do
  grim "$run/wide.png"
  [[ $(pixel "$run/wide.png" 1500 600) == "$backdrop" ]] && break
  sleep 0.1
done
[[ $(pixel "$run/wide.png" 1500 600) == "$backdrop" ]] ||
  fail "outside the video: $(pixel "$run/wide.png" 1500 600), not the backdrop $backdrop"
[[ $(pixel "$run/wide.png" 60 600) != "$backdrop" ]] || fail "the video is gone"
swaymsg -q output HEADLESS-1 resolution 1280x720
sleep 0.5
# The same surface throughout: a new size is a new configure, not a new
# surface.
made=$(grep -c -- '-> zwlr_layer_shell_v1@[0-9]*\.get_layer_surface' "$run/wayland.log")
((made == 1)) || fail "$made layer surfaces made for one output that changed its size"
swaymsg -q '[title="^Form1$"] kill'
for _ in $(seq 100); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
kill -0 $program 2>/dev/null && fail "the program did not end after sway closed its window"
wait $program || fail "the program failed"
swaybg_back "a close through sway"
[[ $(layer_surfaces) == 0 ]] || fail "$(layer_surfaces) layer surfaces left"
echo "wayland: seen on the desktop, under the windows, the backdrop outside the video; swaybg back after a close"
stop_sway

# kill -9: the compositor lets the surface go with the connection.
start_sway kill
start_program wait
moving 300x150+20+560
{
  kill -9 $program
  wait $program
} 2>/dev/null || true
swaybg_back "kill -9"
echo "wayland: swaybg back after kill -9"
stop_sway

switches toggle

# The window mode: the video moving inside the program's own window (the
# player's X window, found by its class), drawn through the render API as on
# the desktop, and no layer surface left.
start_sway window
start_program window windowed
player=
for _ in $(seq 50); do
  # "WxH+X+Y  +AX+AY": the size, then the place on the root.
  read -r size place < <(xwininfo -root -tree |
    awk '/"WindowsMediaPlayer1"/ { print $(NF - 1), $NF; exit }') || true
  [[ -n ${size:-} ]] && player=${size%%+*}$place && break
  sleep 0.1
done
[[ -n $player ]] || fail "no player window: $(xwininfo -root -tree | head -n 20)"
moving "$player"
only_libmpv
[[ $(layer_surfaces) == 0 ]] || fail "$(layer_surfaces) layer surfaces in the window mode"
swaymsg -q '[title="^Form1$"] kill'
echo "wayland: the window mode moves in the program's window ($player), mpv's output libmpv throughout"
stop_sway

two_outputs_case

# Outputs: a second one at scale 2, the primary screen on the X side, while
# the compositor would choose the focused first one. XWayland names its
# outputs XWAYLAND0, ..., not as the compositor does, so the picture finds
# the primary's output by its place and size. Its buffers are the output's
# full 1280x720, not its 640x360 logical pixels. (sway 1.7 has no "output
# unplug", and its headless outputs cannot be disabled: an output going
# away is tried under the test compositor, tests/linux/fake_wayland.sh.)
start_sway outputs
swaymsg -q create_output
swaymsg -q output HEADLESS-2 resolution 1280x720 position 1280 0 scale 2 bg "#$swaybg_colour" solid_color
swaymsg -q focus output HEADLESS-1
primary=$(xrandr | awk '/ connected .*[+]1280[+]0 /{print $1}')
[[ -n $primary ]] || fail "XWayland shows no output at 1280,0: $(xrandr --listmonitors)"
xrandr --output "$primary" --primary
start_program run
moving 600x300+20+400 HEADLESS-2
grep -q 'get_layer_surface(.*, wl_output@[0-9]*, 1, "deskloop")' "$run/wayland.log" ||
  fail "the picture's output is left to the compositor: $(grep get_layer_surface "$run/wayland.log")"
grim -o HEADLESS-1 "$run/first.png"
[[ $(pixel "$run/first.png" 1240 680) == "$swaybg_colour" ]] ||
  fail "the picture is on the focused output too: $(pixel "$run/first.png" 1240 680)"
grep -q -- '-> wl_surface@[0-9]*\.set_buffer_scale(2)' "$run/wayland.log" ||
  fail "no buffer at scale 2"
grep -q -- '-> wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, 0, 1280, 720,' \
  "$run/wayland.log" || fail "no full-size buffer on the scale-2 output"
[[ $(layer_surfaces) == 1 ]] || fail "$(layer_surfaces) layer surfaces on two outputs"
echo "wayland: on the primary screen's output ($primary), not the focused one; full size at scale 2"
# Another primary screen while the picture shows: the picture moves to its
# output, as when the output it was on goes away.
first=$(xrandr | awk '/ connected .*[+]0[+]0 /{print $1}')
xrandr --output "$first" --primary
on_output='get_layer_surface(.*, wl_output@[0-9]*, 1, "deskloop")'
for _ in $(seq 50); do (($(grep -c "$on_output" "$run/wayland.log") >= 2)) && break; sleep 0.1; done
(($(grep -c "$on_output" "$run/wayland.log") >= 2)) || fail "the picture stays when $first becomes primary"
moving 300x150+20+560 HEADLESS-1
grim -o HEADLESS-2 "$run/second.png"
[[ $(pixel "$run/second.png" 100 500) == "$swaybg_colour" ]] ||
  fail "the picture is left on the output that is no longer primary: $(pixel "$run/second.png" 100 500)"
[[ $(layer_surfaces) == 1 ]] || fail "$(layer_surfaces) layer surfaces after the primary changed"
echo "wayland: the picture follows the primary screen to $first"
kill $program
stop_sway

weston_case

# The compositor dies: the program, on an X server of its own, goes on in
# its window.
start_sway dies
# On an X server that takes a free display itself (-displayfd): runs at the
# same time cannot both take one number, as xvfb-run -a's guess can.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run/xdisplay" 2>"$run/xvfb.log" &
started+=($!)
for _ in $(seq 100); do [[ -s $run/xdisplay ]] && break; sleep 0.1; done
[[ -s $run/xdisplay ]] || fail "Xvfb did not start: $(cat "$run/xvfb.log")"
x_display_of() { DISPLAY=:$(cat "$run/xdisplay") "$@"; }
cat >"$run/in-x.sh" <<'SCRIPT'
set -euo pipefail
"$1" run "$2" >"$3/program.log" 2>&1 &
program=$!
for _ in $(seq 300); do grep -q '^blanked$' "$3/program.log" && break; sleep 0.1; done
grep -q '^blanked$' "$3/program.log" || { echo "not on the desktop"; exit 1; }
kill -9 "$4"
sleep 3
kill -0 $program || { echo "the program ended with the compositor"; exit 1; }
xwininfo -name Form1 | grep -q IsViewable || { echo "the window is gone"; exit 1; }
kill $program
SCRIPT
x_display_of bash "$run/in-x.sh" "$work/child" "$work/clip.mp4" "$run" "$sway" >"$run/in-x.log" 2>&1 ||
  fail "$(cat "$run/in-x.log")"
echo "wayland: the program goes on in its window after the compositor dies"
