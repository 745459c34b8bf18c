#!/usr/bin/env bash
# The picture's outputs under the test compositor (fake_compositor), for
# what sway 1.7 cannot do: unplug an output, offer a fractional scale, and
# change a scale while the picture shows (tests/linux/wayland.sh covers the
# rest under sway). Checks that
#   - the picture is on the primary screen's output; that output unplugged,
#     the picture goes on the one left, one layer surface live, the program
#     running and its window shown; the output plugged in again, the picture
#     goes back to it;
#   - at a fractional scale of 1.5 the buffers are 1.5 times the logical
#     size and the viewport takes them to it; without the fractional scale
#     protocol, at scale 2 the buffers are twice the size at buffer scale 2;
#   - a scale changed while the picture shows re-sizes its buffers, on the
#     same layer surface;
#   - the compositor killed, the program goes on in its window;
#   - as on XWayland, whose screens follow the outputs: the primary screen's
#     output unplugged and the X side's primary then moved to the other, the
#     picture ends on that one, asked for by name.
# Arguments: the test compositor, the test program (deskloop_linux_child),
# the clip's name in $DESKLOOP_TEST_CLIPS (tests/linux/run.sh makes it), a
# work folder. Runs on the X server of $DISPLAY, whose one screen (1280x720
# at 0,0: on_xvfb.sh -screen 0 1280x720x24 -noreset) is the primary screen,
# matched by its place to the output at 0,0; the last case sets RandR
# monitors on it. Each case's
# compositor.log has the requests the compositor got, wayland.log the
# program's side (WAYLAND_DEBUG), program.log the program's output.
set -euo pipefail
compositor=$(realpath "$1") child=$(realpath "$2") clip=${DESKLOOP_TEST_CLIPS:-}/$3 work=$(realpath -m "$4")
[[ -s $clip ]] || { echo "fake wayland: no clip $clip (tests/linux/run.sh makes it)" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || { echo "fake wayland: no X display" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
started=()
cleanup() {
  for p in "${started[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
fail() {
  echo "fake wayland, $case: $*" >&2
  tail -n 12 "$run/compositor.log" "$run/program.log" >&2 2>/dev/null || true
  exit 1
}

# The compositor with the given arguments, then the program on it, playing
# the clip on the desktop.
start() {
  case=$1
  shift
  run=$work/$case
  mkdir -p "$run"
  mkfifo "$run/control"
  "$compositor" --socket "wayland-$case" --log "$run/compositor.log" --control "$run/control" "$@" \
    2>"$run/compositor.err" &
  compositor_pid=$!
  started+=($compositor_pid)
  for _ in $(seq 50); do grep -q '^ready$' "$run/compositor.log" 2>/dev/null && break; sleep 0.1; done
  grep -q '^ready$' "$run/compositor.log" 2>/dev/null || fail "the compositor did not start: $(cat "$run/compositor.err")"
  WAYLAND_DISPLAY=wayland-$case WAYLAND_DEBUG=client "$child" run "$clip" >"$run/program.log" \
    2>"$run/wayland.log" &
  program=$!
  started+=($program)
  for _ in $(seq 300); do
    grep -q '^blanked$' "$run/program.log" && return 0
    kill -0 $program 2>/dev/null || fail "the program ended: $(cat "$run/program.log")"
    sleep 0.1
  done
  fail "the video did not go onto the desktop"
}
control() { echo "$1" >"$run/control"; }
last_commit() { grep -o 'commit layer#.*' "$run/compositor.log" | tail -n 1; }
live() { grep -o '[0-9]* live$' "$run/compositor.log" | tail -n 1 | cut -d' ' -f1; }
made() { grep -c 'get_layer_surface' "$run/compositor.log" || true; }
# Waits up to 10 s for the live layer surface's last commit to match $1
# (an extended regular expression), and for one layer surface live.
commit_is() {
  for _ in $(seq 100); do
    [[ $(last_commit) =~ $1 && $(live) == 1 ]] && return 0
    sleep 0.1
  done
  fail "$2: the last commit is \"$(last_commit)\", not /$1/, $(live) live"
}
in_window() {
  kill -0 $program 2>/dev/null || fail "the program ended $1"
  xwininfo -name Form1 | grep -q 'IsViewable' || fail "the main window is not shown $1"
}

# An output unplugged: the picture goes on the other, which the compositor
# chooses, at that one's scale (known from wl_surface.enter); plugged in
# again, back; the other unplugged then, the picture stays.
start unplug --output A,0,0,1280,720,120 --output B,1280,0,2560,1440,240
grep -q 'get_layer_surface layer#1 surface#[0-9]* output A layer 1 namespace deskloop: on A' \
  "$run/compositor.log" || fail "the picture is not on the primary screen's output A: $(grep get_layer_surface "$run/compositor.log")"
commit_is 'on A buffer 1280x720 ' "shown on A"
control "remove 1"
commit_is 'on B buffer 2560x1440 buffer_scale 2 ' "A unplugged"
grep -q '^layer#1 gone' "$run/compositor.log" || fail "the closed layer surface is kept"
in_window "after A was unplugged"
control "add A,0,0,1280,720,120"
commit_is 'on A buffer 1280x720 ' "A plugged in again"
in_window "after A was plugged in again"
made_before=$(made)
control "remove 2"
sleep 1
commit_is 'on A buffer 1280x720 ' "B unplugged"
(($(made) == made_before)) || fail "the picture on A was made again when B was unplugged"
echo "fake wayland: an output unplugged moves the picture to the other, back when plugged in, and not when the other goes ($(made) layer surfaces made, $(live) live)"
# The compositor killed: the program goes on in its window.
{
  kill -9 $compositor_pid
  wait $compositor_pid
} 2>/dev/null || true
sleep 2
in_window "with the compositor"
kill $program
wait $program 2>/dev/null || true
echo "fake wayland: the program goes on in its window after the compositor is killed"

# The compositor closes the picture's surface and keeps its output (as sway
# does for an output disabled): the picture goes on the other output; once
# the outputs change, the primary's is tried again. With no other output
# left, a closed surface is not asked for again until an output changes, so
# a compositor that closes every surface is not asked without end.
start closed --output A,0,0,1280,720,120 --output B,1280,0,1280,720,120
commit_is 'on A buffer 1280x720 ' "shown on A"
control "close 1"
commit_is 'on B buffer 1280x720 ' "A's surface closed"
grep -q 'get_layer_surface layer#[0-9]* surface#[0-9]* output B ' "$run/compositor.log" ||
  fail "the picture is not asked for on B: $(grep get_layer_surface "$run/compositor.log")"
control "scale 1 120 1280 720"
commit_is 'on A buffer 1280x720 ' "A changed after its surface was closed"
control "remove 2"
sleep 0.5
control "close 1"
sleep 1.5
made_before=$(made)
sleep 1
(($(made) == made_before)) || fail "a surface closed with no other output is asked for again and again ($(made) made)"
[[ $(live) == 0 ]] || fail "$(live) layer surfaces live after the only output's was closed"
control "scale 1 120 1280 720"
commit_is 'on A buffer 1280x720 ' "A changed after its only surface was closed"
in_window "after the surfaces were closed"
echo "fake wayland: a surface closed with its output kept goes on the other output, and back once the outputs change; with none other, once per change ($(made) made)"
kill $program
wait $program 2>/dev/null || true
control quit
wait $compositor_pid 2>/dev/null || true

# Scales: each row is a case, the compositor's arguments, the first
# commit's buffer, a scale change (output 1's scale in 120ths and mode) and
# the commit after it. A's logical size stays 1280x720 in the first two;
# in the third the mode stays, as a scale set on a real output does, and the
# logical size halves to 640x360.
scales=(
  "fractional|--fractional --output A,0,0,1920,1080,180|on A buffer 1920x1080 buffer_scale 1 destination 1280x720$|scale 1 240 2560 1440|on A buffer 2560x1440 buffer_scale 1 destination 1280x720$"
  "integer|--output A,0,0,1280,720,120|on A buffer 1280x720 buffer_scale 1 destination none$|scale 1 240 2560 1440|on A buffer 2560x1440 buffer_scale 2 destination none$"
  "integer-same-mode|--output A,0,0,1280,720,120|on A buffer 1280x720 buffer_scale 1 destination none$|scale 1 240 1280 720|on A buffer 1280x720 buffer_scale 2 destination none$"
)
for row in "${scales[@]}"; do
  IFS='|' read -r name arguments first change after <<<"$row"
  # shellcheck disable=SC2086  # the arguments are words
  start "$name" $arguments --output B,1280,0,1280,720,120
  commit_is "$first" "at the first scale"
  control "$change"
  commit_is "$after" "after \"$change\""
  (($(made) == 1)) || fail "$(made) layer surfaces made: a scale change made a new one"
  in_window "after the scale change"
  kill $program
  wait $program 2>/dev/null || true
  control quit
  wait $compositor_pid 2>/dev/null || true
  echo "fake wayland: $name: $(sed 's/ *\$$//' <<<"$first") -> $change -> $(sed 's/ *\$$//' <<<"$after")"
done

# As on XWayland, where the X screens follow the compositor's outputs: two
# RandR monitors in the places of A and B, A's primary. A unplugged, and
# then the X side's primary moved to B: the picture ends on B, named, with
# one layer surface live.
monitor() { xrandr --setmonitor "$1" "1280/338x720/190+$2+0" none >/dev/null || fail "xrandr --setmonitor $1 failed"; }
case=unplug-x
monitor '*fake-a' 0
monitor fake-b 1280
start unplug-x --output A,0,0,1280,720,120 --output B,1280,0,1280,720,120
commit_is 'on A buffer 1280x720 ' "shown on A"
control "remove 1"
commit_is 'on B buffer 1280x720 ' "A unplugged"
xrandr --delmonitor fake-a >/dev/null
xrandr --delmonitor fake-b >/dev/null
monitor '*fake-b' 1280
for _ in $(seq 50); do
  grep -q 'get_layer_surface layer#[0-9]* surface#[0-9]* output B ' "$run/compositor.log" && break
  sleep 0.1
done
grep -q 'get_layer_surface layer#[0-9]* surface#[0-9]* output B ' "$run/compositor.log" ||
  fail "the picture is not put on the primary screen's output B: $(grep get_layer_surface "$run/compositor.log")"
named=$(grep -o 'get_layer_surface layer#[0-9]* surface#[0-9]* output B ' "$run/compositor.log" |
  tail -n 1 | grep -o 'layer#[0-9]*')
commit_is "$named on B buffer 1280x720 " "B made the primary screen"
in_window "after the primary screen moved"
echo "fake wayland: A unplugged and then B the X side's primary: the picture on B ($(made) layer surfaces made, $(live) live)"
kill $program
wait $program 2>/dev/null || true
xrandr --delmonitor fake-b >/dev/null
