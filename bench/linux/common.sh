# Sourced by the Linux benchmarks, from the top of the tree.
#
# build_bench builds the benchmark in ${DESKLOOP_BUILD_ROOT:-build}/linux and
# sets bench (the program) and clips (the folder for the clips).
build_bench() {
  local build=${DESKLOOP_BUILD_ROOT:-build}/linux
  cmake --preset linux -B "$build" >/dev/null
  cmake --build "$build" --target deskloop_bench_linux >/dev/null
  bench=$build/bench/linux/deskloop_bench_linux
  clips=$build/bench-clips
  mkdir -p "$clips"
}

# start_low_display starts Xvfb 1280x1024 at the first free display number
# below 10 (mpv uses X shared memory only on those, and xvfb-run -a picks
# :99), exports DISPLAY and stops the server when the script exits.
start_low_display() {
  local n
  for n in 1 2 3 4 5 6 7 8 9; do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    low_display_pid=$!
    trap 'kill "$low_display_pid" 2>/dev/null || true' EXIT
    local i
    for i in $(seq 50); do
      [[ -e /tmp/.X11-unix/X$n ]] && { export DISPLAY=:$n; return 0; }
      kill -0 "$low_display_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$low_display_pid" 2>/dev/null || true
  done
  echo "no free X display below 10" >&2
  return 1
}

# build_switching builds the program that clicks the "壁紙ビデオ" box
# (deskloop_linux_child) in ${DESKLOOP_BUILD_ROOT:-build}/linux and the
# 6-second clip it plays, and sets child and clip.
build_switching() {
  local build=${DESKLOOP_BUILD_ROOT:-build}/linux
  cmake --preset linux -B "$build" -DDESKLOOP_LINUX_TESTS=ON >/dev/null
  cmake --build "$build" --target deskloop_linux_child >/dev/null
  child=$build/tests/linux/deskloop_linux_child
  clip=$build/bench-clips/moving-320x240.mp4
  mkdir -p "$(dirname "$clip")"
  [[ -s $clip ]] || ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=6 \
    -pix_fmt yuv420p -c:v libx264 "$clip"
}
