#!/usr/bin/env bash
# Builds the Linux program and its tests (preset linux), makes the test
# clips with ffmpeg, and runs the tests under Xvfb. Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

# DESKLOOP_BUILD_ROOT moves the build folders (default build/).
build=${DESKLOOP_BUILD_ROOT:-build}/linux
cmake --preset linux -B "$build" -DDESKLOOP_LINUX_TESTS=ON >/dev/null
cmake --build "$build"

clips=$build/test-clips
mkdir -p "$clips"
make_clip() {  # name, ffmpeg input and codec arguments
  local name=$1
  shift
  [[ -s $clips/$name ]] && return 0
  timeout 120 ffmpeg -v error -nostdin -y "$@" "$clips/part-$name"
  mv "$clips/part-$name" "$clips/$name"
}
h264=(-pix_fmt yuv420p -c:v libx264)
make_clip red-320x240.mp4 -f lavfi -i color=c=red:s=320x240:r=25:d=1 "${h264[@]}"
make_clip blue-240x180.mp4 -f lavfi -i color=c=blue:s=240x180:r=25:d=1 "${h264[@]}"
make_clip green-640x480.mp4 -f lavfi -i color=c=0x00FF00:s=640x480:r=25:d=3 "${h264[@]}"
make_clip tone.wav -f lavfi -i sine=f=440:d=1
make_clip moving-320x240.mp4 -f lavfi -i testsrc2=s=320x240:r=25:d=6 "${h264[@]}"

export DESKLOOP_TEST_CLIPS=$(realpath "$clips")

# The user's session, not the lab's: a Japanese UTF-8 locale for every test
# that starts the program (a test that needs C says so), and a locale whose
# decimal separator is a comma for the locale test. Made when the machine
# lacks them: into the system's archive as root, else into a folder of the
# build's own that LOCPATH names (C.UTF-8 made there too, as LOCPATH hides
# the system's locales).
has_locale() { [[ -z $(LC_ALL=$1 locale 2>&1 >/dev/null) ]]; }
for wanted in ja_JP de_DE; do
  has_locale "$wanted.UTF-8" && continue
  localedef -i "$wanted" -f UTF-8 "$wanted.UTF-8" 2>/dev/null && has_locale "$wanted.UTF-8" && continue
  export LOCPATH=$(realpath -m "$build/locales")
  mkdir -p "$LOCPATH"
  for name in C ja_JP de_DE; do
    [[ -d $LOCPATH/$name.UTF-8 ]] || localedef -i "$name" -f UTF-8 "$LOCPATH/$name.UTF-8" 2>/dev/null || true
  done
  break
done
has_locale ja_JP.UTF-8 || { echo "run.sh: no ja_JP.UTF-8 locale and none could be made" >&2; exit 1; }
export LANG=ja_JP.UTF-8
unset LC_ALL LC_NUMERIC LC_MESSAGES LC_CTYPE LANGUAGE
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
# One X server for the whole run; the tests take turns with its root window.
# Not on a Wayland session's compositor: the X11 picture is what these test.
# Every test that plays does so through a real sound server
# (tests/linux/with_pulse.sh).
timeout 600 env -u WAYLAND_DISPLAY bash tests/linux/with_pulse.sh \
  bash tests/linux/on_xvfb.sh -screen 0 1280x1024x24 -nolisten tcp -- \
  ctest --test-dir "$build/tests/linux" --output-on-failure --timeout 120

# The desktop table: each desktop started for real from Debian's packages,
# each on an X server and session bus of its own (tests/linux/desktop_row.sh).
for row in feh picom xfwm4-composited pcmanfm two-monitors xfdesktop xfdesktop-composited; do
  timeout 120 env -u WAYLAND_DISPLAY bash tests/linux/with_pulse.sh \
    bash tests/linux/on_xvfb.sh -screen 0 1280x1024x24 -nolisten tcp -- \
    dbus-run-session -- \
    bash tests/linux/desktop_row.sh "$row" "$build/tests/linux/deskloop_linux_child" \
    "$clips/moving-320x240.mp4" "$build/desktop-rows/$row" 2> >(grep -v "fd limit" >&2)
done

# The picture on a Wayland desktop: headless sway, run as a user of its own
# when this runs as root (tests/linux/wayland.sh).
timeout 300 bash tests/linux/wayland.sh "$build/tests/linux/deskloop_linux_child" \
  "$clips/moving-320x240.mp4" "$build/wayland"

# The picture on GNOME's desktop: a real headless GNOME Shell, the program
# as a user starts it (tests/linux/gnome.sh).
timeout 240 bash tests/linux/gnome.sh "$build/platform/linux/deskloop" "$build/gnome"
