#!/usr/bin/env bash
# Benchmarks what the picture costs while nobody sees it, in one run on one
# X server (Xvfb 1280x1024, no window manager, the picture on the desktop),
# the sound through a real sound server: a PulseAudio of its own with a null
# sink (its own XDG_RUNTIME_DIR, PULSE_SERVER for the program), its monitor
# recorded with parec.
#  - CPU while a full-screen window covers it, against uncovered, for a
#    1920x1080 clip without sound (no audio output) and two with sound, key
#    frames every 10 s (x264's default) and every 2 s;
#  - the time from unmapping that window to the picture back and to a new
#    frame on the screen;
#  - the sound over each cover and uncover, read from the recording: the
#    longest silence, and the skip (the clips' tone rises with their time,
#    so its pitch tells the sound's position); and whether the recording
#    lost samples (its length against the wall clock);
#  - CPU while a window is dragged over the picture, with the cover
#    followed and with it switched off;
#  - the sound's hand-over gap, two items and a one-item list's wrap, in the
#    program's window and in mpv's (a figure, not a goal).
# Covered and uncovered take turns, ROUNDS times. Prints a Markdown table.
# DESKLOOP_BUILD_ROOT moves the build folder; COVER_ROWS=cpu,
# COVER_ROWS=uncover or COVER_ROWS=handover runs only those rows.
set -euo pipefail
cd "$(dirname "$0")/../.."

rounds=${ROUNDS:-3}
seconds=${SECONDS_PLAYED:-6}
uncovers=${UNCOVERS:-12}
rows=${COVER_ROWS:-all}
handover_seconds=${HANDOVER_SECONDS:-20}

source bench/linux/common.sh
build_bench
# Long enough for every uncover of a run (some 3.5 s each) without a wrap.
long=$((seconds + 60))
h264=(-pix_fmt yuv420p -c:v libx264)
# 300 Hz and 40 Hz more each second: the pitch is the clip's time.
rising="aevalsrc=0.5*sin(2*PI*(300*t+20*t*t)):s=48000:d=$long"
[[ -s $clips/cover-silent.mp4 ]] || ffmpeg -v error -nostdin -y -f lavfi \
  -i testsrc2=s=1920x1080:r=25:d=$long "${h264[@]}" "$clips/cover-silent.mp4"
[[ -s $clips/cover-rising.mp4 ]] || ffmpeg -v error -nostdin -y -f lavfi \
  -i testsrc2=s=1920x1080:r=25:d=$long -f lavfi -i "$rising" \
  "${h264[@]}" -c:a aac -shortest "$clips/cover-rising.mp4"
# A key frame every 2 s, as streaming encoders make them.
[[ -s $clips/cover-rising-gop2.mp4 ]] || ffmpeg -v error -nostdin -y -f lavfi \
  -i testsrc2=s=1920x1080:r=25:d=$long -f lavfi -i "$rising" \
  "${h264[@]}" -g 50 -c:a aac -shortest "$clips/cover-rising-gop2.mp4"
for f in 440 660; do
  [[ -s $clips/handover-$f.mp4 ]] || ffmpeg -v error -nostdin -y -f lavfi \
    -i testsrc2=s=640x360:r=25:d=3 -f lavfi -i sine=f=$f:d=3 \
    "${h264[@]}" -c:a aac -shortest "$clips/handover-$f.mp4"
done

start_low_display
export XDG_RUNTIME_DIR=$(mktemp -d)
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
  --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
  >/dev/null 2>&1 &
pulse_pid=$!
trap 'kill "$low_display_pid" "$pulse_pid" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null

sum() { awk '{ s += $1 } END { printf "%.3f", s }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else print "nan" }'; }
largest() { awk 'BEGIN { m = "none" } { a = $1 < 0 ? -$1 : $1; if (m == "none" || a > m) m = a } END { print m }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }'; }
want() { [[ $rows == all || $rows == "$1" ]]; }

results=$(mktemp -d)
if want cpu; then
  for ((r = 1; r <= rounds; r++)); do
    if ((r % 2)); then states=(covered uncovered); follows=(followed unfollowed)
    else states=(uncovered covered); follows=(unfollowed followed); fi
    for clip in silent rising rising-gop2; do
      for state in "${states[@]}"; do
        "$bench" cover-cpu "$clips/cover-$clip.mp4" "$seconds" "$state" >>"$results/$clip-$state"
      done
    done
    for follow in "${follows[@]}"; do
      "$bench" cover-drag "$clips/cover-silent.mp4" "$seconds" "$follow" >>"$results/drag-$follow"
    done
  done
fi
if want uncover; then
  for clip in silent rising rising-gop2; do
    "$bench" cover-uncover "$clips/cover-$clip.mp4" "$uncovers" >"$results/uncover-$clip"
  done
fi
if want handover; then
  a=$clips/handover-440.mp4 b=$clips/handover-660.mp4
  for side in deskloop mpv; do
    "$bench" sound-gap-$side "$handover_seconds" "$a" "$b" >"$results/gap2-$side"
    "$bench" sound-gap-$side "$handover_seconds" "$a" >"$results/gap1-$side"
  done
fi

echo "| measure | this | against | ratio |"
echo "|---|---|---|---|"
name() { case $1 in silent) echo "silent clip" ;; rising) echo "clip with sound, key frame every 10 s" ;;
  rising-gop2) echo "clip with sound, key frame every 2 s" ;; esac; }
if want cpu; then
  for clip in silent rising rising-gop2; do
    c=$(sum <"$results/$clip-covered")
    u=$(sum <"$results/$clip-uncovered")
    echo "| CPU, 1920x1080 $(name $clip) on the desktop, covered / uncovered, $rounds x ${seconds} s (s) | $c | $u | $(ratio "$c" "$u") |"
  done
  f=$(sum <"$results/drag-followed")
  n=$(sum <"$results/drag-unfollowed")
  echo "| CPU while a window is dragged over it, cover followed / not, $rounds x ${seconds} s (s) | $f | $n | $(ratio "$f" "$n") |"
fi
if want uncover; then
  for clip in silent rising rising-gop2; do
    rows_of() { grep -v '^lost' "$results/uncover-$clip" | cut -d' ' -f"$1"; }
    echo "| uncover to the picture back, $(name $clip), median of $uncovers (ms) | $(rows_of 1 | median) | | |"
    echo "| uncover to a new frame, $(name $clip), median of $uncovers (ms) | $(rows_of 2 | median) | | |"
    [[ $clip == silent ]] && continue
    echo "| longest silence at a cover, $(name $clip), largest of $uncovers (ms) | $(rows_of 3 | largest) | | |"
    echo "| longest silence at an uncover, $(name $clip), largest of $uncovers (ms) | $(rows_of 4 | largest) | | |"
    echo "| sound skipped over an uncover, $(name $clip), largest of $uncovers (ms) | $(rows_of 5 | largest) | | |"
    echo "| samples the recording lost, $(name $clip) (ms) | $(grep '^lost' "$results/uncover-$clip" | cut -d' ' -f2) | | |"
  done
fi
if want handover; then
  for n in 2 1; do
    what=$([[ $n == 2 ]] && echo "between two items" || echo "a one-item list's wrap")
    d=$(grep -v '^lost' "$results/gap$n-deskloop" | median)
    m=$(grep -v '^lost' "$results/gap$n-mpv" | median)
    echo "| sound's hand-over gap, $what, deskloop / mpv, median of $(grep -vc '^lost' "$results/gap$n-deskloop") / $(grep -vc '^lost' "$results/gap$n-mpv") (ms) | $d | $m | $(ratio "$d" "$m") |"
  done
fi
rm -rf "$results"
