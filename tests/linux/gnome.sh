#!/usr/bin/env bash
# The picture on GNOME's desktop, under a real GNOME Shell: headless, on
# Wayland, with XWayland and Desktop Icons NG, PulseAudio's null sink, the
# user's language; the program started as a user starts it, with a video,
# a sound and the video again on its command line. One shell for all the
# checks, in screenshots of the whole stage:
#   - the desktop away from the window moves;
#   - the main window stays above the video, also after a real click on
#     the desktop;
#   - an icon of Desktop Icons NG stays visible over the video;
#   - a full-screen window over the picture stops its decoding (the
#     program's CPU time), and the video moves again once it has gone;
#   - GNOME's background is back after a close through the window manager
#     and after kill -9, and org.gnome.desktop.background is never changed;
#   - without WAYLAND_DISPLAY and XDG_SESSION_TYPE (XWayland alone tells the
#     session) the picture is on the desktop all the same, under the window.
# gnome-shell runs as an unprivileged user of its own (made if missing), in
# private mount and PID namespaces: a tmpfs over /run/systemd (else it asks
# logind on a system bus that is not there), and every helper it starts
# ends with the namespace. Arguments: the program (deskloop), a work folder.
# Exits non-zero when GNOME Shell is missing or does not start.
set -euo pipefail
user=deskloop-gnome-test

if [[ -z ${DESKLOOP_GNOME_INNER:-} ]]; then
  for tool in gnome-shell Xwayland dbus-daemon pulseaudio convert compare xwininfo wmctrl xprop \
    display ffmpeg unshare gsettings; do
    if ! command -v "$tool" >/dev/null; then
      echo "gnome: $tool is not installed (scripts/install-deps.sh installs it)" >&2
      exit 1
    fi
  done
  /usr/bin/python3 -c 'import gi' 2>/dev/null ||
    { echo "gnome: python3-gi is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
  program=$(realpath "$1")
  work=$(realpath -m "$2")
  rm -rf "$work"
  mkdir -p "$work"
  if [[ $(id -u) -eq 0 ]]; then
    # The other user may not reach the build folder (a clone in /root).
    work=$(mktemp -d /tmp/deskloop-gnome.XXXXXX)
    echo "gnome: the screenshots and logs are in $work" >&2
  fi
  here=$(dirname "$(realpath "$0")")
  cp "$program" "$work/deskloop"
  cp "$0" "$work/gnome.sh"
  cp "$here/gnome_shell.py" "$work/gnome_shell.py"
  # bench/linux/gnome_bench.sh: the benchmark program and its clip.
  if [[ -n ${DESKLOOP_GNOME_BENCH:-} ]]; then
    cp "$3" "$work/bench"
    cp "$4" "$work/bench.mp4"
  fi
  # Long enough for every check on one play of it.
  ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=40 -pix_fmt yuv420p \
    -c:v libx264 -preset ultrafast "$work/clip.mp4"
  ffmpeg -v error -nostdin -y -f lavfi -i sine=f=440:d=1 "$work/tone.wav"
  convert -size 1280x800 xc:'#2a5d3c' "$work/background.png"
  inner=(env DESKLOOP_GNOME_INNER=1 DESKLOOP_GNOME_TRACE="${DESKLOOP_GNOME_TRACE:-}"
    DESKLOOP_GNOME_BENCH="${DESKLOOP_GNOME_BENCH:-}" bash "$work/gnome.sh" "$work")
  if [[ $(id -u) -eq 0 ]]; then
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
    chown -R "$user" "$work"
    exec unshare --mount --pid --fork --mount-proc --kill-child=SIGTERM -- bash -c \
      'mount -t tmpfs tmpfs /run/systemd && exec runuser -u "$0" -- "$@"' "$user" "${inner[@]}"
  fi
  exec unshare --user --map-root-user --mount --pid --fork --mount-proc --kill-child=SIGTERM -- bash -c \
    'mount -t tmpfs tmpfs /run/systemd && exec "$@"' _ "${inner[@]}"
fi

work=$1
[[ -n ${DESKLOOP_GNOME_TRACE:-} ]] && exec 2>>"$work/trace.log" && set -x
cd "$work"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME/Desktop"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
# The user's language, as a desktop session sets it.
export LANG=ja_JP.UTF-8
unset LC_ALL LC_NUMERIC
echo "a file on the desktop" >"$HOME/Desktop/メモ.txt"

started=() shell= displays=()
# The shell is asked to end, so that it ends XWayland, which removes its
# lock files; those of its displays that are still there, ours and with
# their server gone, are removed all the same: else every run would leave
# two display numbers taken, and mutter gives up after 50.
cleanup() {
  for p in "${started[@]}"; do [[ $p == "$shell" ]] || kill -9 "$p" 2>/dev/null || true; done
  if [[ -n $shell ]]; then
    kill -TERM "$shell" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$shell" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$shell" 2>/dev/null || true
  fi
  local n lock pid
  for n in "${displays[@]}"; do
    lock=/tmp/.X$n-lock
    [[ -O $lock ]] || continue
    pid=$(tr -d ' \n' <"$lock" 2>/dev/null || true)
    for _ in $(seq 20); do [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null || true
    rm -f "$lock"
    [[ -O /tmp/.X11-unix/X$n ]] && rm -f "/tmp/.X11-unix/X$n"
  done
}
trap cleanup EXIT
# A timeout's SIGTERM (passed on by unshare and runuser) runs it too.
trap 'exit 1' TERM INT
fail() {
  echo "gnome: $*" >&2
  tail -n 8 "$work/program.log" "$work/shell.log" >&2 2>/dev/null || true
  exit 1
}

# A private system bus (UPower's), the session bus, the sound server.
dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/system_bus" --fork --print-pid \
  >"$work/system_bus.pid"
started+=($(cat "$work/system_bus.pid"))
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/system_bus
dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --fork --print-pid \
  >"$work/session_bus.pid"
started+=($(cat "$work/session_bus.pid"))
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load="module-null-sink sink_name=null" \
  --load=module-native-protocol-unix >"$work/pulse.log" 2>&1 &
started+=($!)
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native

# GNOME's default .webp background needs a loader this machine lacks: a PNG.
background=file://$work/background.png
gsettings set org.gnome.desktop.background picture-uri "$background"
gsettings set org.gnome.desktop.background picture-uri-dark "$background"
gsettings set org.gnome.desktop.interface enable-hot-corners false
gsettings set org.gnome.desktop.notifications show-banners false
gsettings set org.gnome.desktop.session idle-delay 0
gsettings set org.gnome.shell enabled-extensions "['ding@rastersoft.com']"
settings_now() { gsettings list-recursively org.gnome.desktop.background; }
settings_now >"$work/background-settings.before"

gnome-shell --headless --wayland --virtual-monitor 1280x800 --wayland-display=wayland-gnome \
  >"$work/shell.log" 2>&1 &
shell=$!
display=
for _ in $(seq 300); do
  display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/shell.log")
  [[ -n $display ]] && grep -q 'GNOME Shell started' "$work/shell.log" && break
  kill -0 $shell 2>/dev/null || fail "gnome-shell ended: $(tail -n 3 "$work/shell.log")"
  sleep 0.1
done
# Its public display and the one for its own services.
displays=($(sed -n 's/.*Using public X11 display :\([0-9]*\), (using :\([0-9]*\) for managed.*/\1 \2/p' \
  "$work/shell.log"))
[[ -n $display ]] && grep -q 'GNOME Shell started' "$work/shell.log" ||
  fail "GNOME Shell did not start within 30 s"
export DISPLAY=$display WAYLAND_DISPLAY=wayland-gnome
XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1) ||
  fail "no XWayland authority file"
export XAUTHORITY

# The shell's helper: one remote-desktop session for the whole run.
coproc SHELLBUS { exec /usr/bin/python3 "$work/gnome_shell.py"; }
started+=($SHELLBUS_PID)
ask() {
  local answer
  echo "$*" >&"${SHELLBUS[1]}"
  read -r -t 20 answer <&"${SHELLBUS[0]}" || fail "the shell's helper did not answer $1"
  [[ $answer == ok ]] || fail "$1: $answer"
}
shot() { ask shot "$1"; }

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# How many pixels of region WxH+X+Y change between two shots 0.4 s apart.
changes() {
  shot "$work/s1.png"
  sleep 0.4
  shot "$work/s2.png"
  convert "$work/s1.png" -crop "$1" +repage "$work/c1.png"
  convert "$work/s2.png" -crop "$1" +repage "$work/c2.png"
  differing "$work/c1.png" "$work/c2.png"
}
# The region moves within a few tries (a shot may fall on a repeated frame).
moving() {
  local changed=0
  for _ in $(seq 10); do
    changed=$(changes "$1")
    [[ $changed =~ ^[0-9]+$ && $changed -gt 1000 ]] && return 0
  done
  fail "the desktop does not move in $1 ($changed pixels changed) $2"
}
still() {
  local changed
  changed=$(changes "$1")
  [[ $changed == 0 ]] || fail "$2 ($changed pixels changed in $1)"
}
# The main window's frame as the window manager placed it, WxH+X+Y.
form_region() {
  xwininfo -name Form1 | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h "+" x "+" y}'
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
background_colour=2A5D3C
background_back() {
  for _ in $(seq 30); do
    shot "$work/back.png"
    [[ $(pixel "$work/back.png" 1200 700) == "$background_colour" &&
      $(pixel "$work/back.png" 640 400) == "$background_colour" &&
      $(pixel "$work/back.png" 700 100) == "$background_colour" ]] && return 0
    sleep 0.1
  done
  fail "GNOME's background is not back after $1 ($(pixel "$work/back.png" 640 400))"
}
settings_kept() {
  settings_now >"$work/background-settings.now"
  diff -q "$work/background-settings.before" "$work/background-settings.now" >/dev/null ||
    fail "org.gnome.desktop.background changed ($1): $(diff "$work/background-settings.before" "$work/background-settings.now" | tr '\n' ' ')"
}

# The icons, before any picture: where Desktop Icons NG drew them, once the
# overview that the shell opens at its start has closed.
icons=
for _ in $(seq 100); do
  ask overview off
  shot "$work/icons.png"
  # Everything below the top bar that is not the background.
  icons=$(convert "$work/icons.png" -crop 1280x760+0+40 +repage -fill black -fuzz 2% \
    -opaque "#$background_colour" -trim -format '%wx%h%X%Y' info: 2>/dev/null || true)
  [[ $icons =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ && ${BASH_REMATCH[1]} -gt 20 &&
    ${BASH_REMATCH[1]} -lt 200 ]] && break
  icons=
  sleep 0.2
done
[[ -n $icons ]] || fail "Desktop Icons NG drew no icon"
read -r iw ih ix iy <<<"$(echo "$icons" | tr 'x+' '  ')"
iy=$((iy + 40))  # in stage coordinates
# bench/linux/gnome_bench.sh: the program's desktop against mpv's own X11
# output full screen, in this session, taking turns $DESKLOOP_GNOME_BENCH
# times; prints the sums.
if [[ -n ${DESKLOOP_GNOME_BENCH:-} ]]; then
  seconds=8
  for ((r = 1; r <= DESKLOOP_GNOME_BENCH; r++)); do
    "$work/bench" play-deskloop "$work/bench.mp4" $seconds desktop >>"$work/deskloop.cpu" \
      2>>"$work/bench.log"
    DESKLOOP_BENCH_MPV_VO=x11 "$work/bench" play-mpv "$work/bench.mp4" $seconds 0 0 fullscreen \
      >>"$work/mpv.cpu" 2>>"$work/bench.log"
  done
  sum() { awk '{ s += $1 } END { printf "%.3f", s }' "$1"; }
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
  read -r _ _ w h <"$work/deskloop.cpu"
  read -r _ _ mw mh <"$work/mpv.cpu"
  dc=$(sum "$work/deskloop.cpu") mc=$(sum "$work/mpv.cpu")
  echo "| measure | deskloop | mpv --vo=x11 --fs | ratio |"
  echo "|---|---|---|---|"
  echo "| CPU, GNOME desktop on XWayland $DISPLAY (${w}x${h} / ${mw}x${mh}), $DESKLOOP_GNOME_BENCH x $seconds s (s) | $dc | $mc | $(ratio "$dc" "$mc") |"
  exit 0
fi

start_program() {  # environment changes for the program, as env takes them
  env "$@" "$work/deskloop" "$work/clip.mp4" "$work/tone.wav" "$work/clip.mp4" \
    >>"$work/program.log" 2>&1 &
  program=$!
  started+=($program)
  for _ in $(seq 200); do
    xwininfo -name Form1 >/dev/null 2>&1 && break
    kill -0 $program 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  xwininfo -name Form1 >/dev/null 2>&1 || fail "the program showed no window"
  # Where the window manager has put it, once it stays there.
  local was= now
  for _ in $(seq 50); do
    sleep 0.2
    now=$(form_region)
    [[ $now == "$was" ]] && return 0
    was=$now
  done
}
# A region of the desktop away from the main window, and the window's own.
regions() {
  form=$(form_region)
  local fx fy fw fh
  read -r fw fh fx fy <<<"$(echo "$form" | tr 'x+' '  ')"
  desk="300x150+900+560"
  if ((fx + fw > 900 && fy + fh > 560)); then desk="300x150+60+560"; fi
}

# 1. Started with its files: the video on the desktop, under the window.
start_program
regions
moving "$desk" "with the program started"
still "$form" "the main window changes: the picture is over it"
# 2. A real click on the desktop: the window stays above the picture.
read -r _ _ dx dy <<<"$(echo "$desk" | tr 'x+' '  ')"
ask click $((dx + 150)) $((dy + 75))
sleep 0.5
still "$form" "after a click on the desktop the main window changes"
moving "$desk" "after a click on the desktop"
# 3. The icons stay over the picture. The window manager put the main
# window over the first icons: moved off them as a user drags it. A square
# in the middle of the first icon's picture, above its label.
wmctrl -r Form1 -e 0,600,200,-1,-1
for _ in $(seq 50); do [[ $(form_region) == *+600+* ]] && break; sleep 0.1; done
icon_square="16x16+$((ix + iw / 2 - 8))+$((iy + 20))"
convert "$work/icons.png" -crop "$icon_square" +repage "$work/icon-before.png"
shot "$work/icons-over.png"
convert "$work/icons-over.png" -crop "$icon_square" +repage "$work/icon-over.png"
[[ $(differing "$work/icon-before.png" "$work/icon-over.png") == 0 ]] ||
  fail "the icon at $icon_square is not over the picture"
# 4. A full-screen window over it: the picture is decoded for no one.
display -title Other -geometry 200x200+800+100 "$work/background.png" &
other=$!
started+=($other)
for _ in $(seq 100); do wmctrl -l | grep -q ' Other' && break; sleep 0.1; done
wmctrl -r Other -b add,fullscreen
sleep 1.5
before=$(cpu_ticks $program)
sleep 2
covered=$(($(cpu_ticks $program) - before))
wmctrl -c Other
wait $other 2>/dev/null || true
moving "$desk" "after the full-screen window closed"
before=$(cpu_ticks $program)
sleep 2
playing=$(($(cpu_ticks $program) - before))
((covered * 4 < playing)) ||
  fail "covered by a full-screen window the picture is still decoded ($covered ticks in 2 s, $playing uncovered)"
settings_kept "while playing"
# 5. Closed through the window manager: GNOME's background is back.
wmctrl -c Form1
for _ in $(seq 100); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
kill -0 $program 2>/dev/null && fail "the program did not end after its window was closed"
wait $program || fail "the program failed at the close"
background_back "a close"
settings_kept "after a close"
# 6. XWayland alone tells the session; then kill -9.
start_program -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE
regions
moving "$desk" "without WAYLAND_DISPLAY"
still "$form" "without WAYLAND_DISPLAY the main window changes: the picture is over it"
kill -9 $program
wait $program 2>/dev/null || true
background_back "kill -9"
settings_kept "after kill -9"
echo "gnome: GNOME Shell $(gnome-shell --version | awk '{print $3}'): the video on the desktop under the window (also after a click) and the icons; decoding stopped under a full-screen window; the background back after a close and after kill -9, its settings unchanged; the same without WAYLAND_DISPLAY"
