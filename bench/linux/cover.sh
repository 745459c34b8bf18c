#!/usr/bin/env bash
# Benchmarks what the picture costs while nobody sees it, in one run on one
# X server (Xvfb 1280x1024, no window manager, the picture on the desktop):
#  - CPU while a full-screen window covers it, against uncovered, for a
#    1920x1080 clip without sound and one with sound (null audio output);
#  - the time from unmapping that window to a new frame on the screen;
#  - CPU while a window is dragged over the picture, with the cover
#    followed and with it switched off.
#  - the sound missing over an uncover: the time from the unmap to 3.5 s
#    later less what mpv's audio position went on by meanwhile.
# Covered and uncovered take turns, ROUNDS times. Prints a Markdown table of
# the sums and their ratios. DESKLOOP_BUILD_ROOT moves the build folder;
# COVER_ROWS=cpu or COVER_ROWS=uncover runs only those rows.
set -euo pipefail
cd "$(dirname "$0")/../.."

rounds=${ROUNDS:-3}
seconds=${SECONDS_PLAYED:-6}
uncovers=${UNCOVERS:-12}
rows=${COVER_ROWS:-all}

source bench/linux/common.sh
build_bench
long=$((seconds + 30))
[[ -s $clips/cover-silent.mp4 ]] || ffmpeg -v error -nostdin -y -f lavfi \
  -i testsrc2=s=1920x1080:r=25:d=$long -pix_fmt yuv420p -c:v libx264 "$clips/cover-silent.mp4"
[[ -s $clips/cover-sound.mp4 ]] || ffmpeg -v error -nostdin -y -f lavfi \
  -i testsrc2=s=1920x1080:r=25:d=$long -f lavfi -i sine=f=440:d=$long \
  -pix_fmt yuv420p -c:v libx264 -c:a aac -shortest "$clips/cover-sound.mp4"
# The same with a key frame every 2 s, as streaming encoders make them: a
# sounding clip's video comes back from the key frame before the sound's
# position, so its resume time grows with that distance (x264's default is
# 10 s).
[[ -s $clips/cover-sound-gop2.mp4 ]] || ffmpeg -v error -nostdin -y -f lavfi \
  -i testsrc2=s=1920x1080:r=25:d=$long -f lavfi -i sine=f=440:d=$long \
  -pix_fmt yuv420p -c:v libx264 -g 50 -c:a aac -shortest "$clips/cover-sound-gop2.mp4"

start_low_display
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

sum() { awk '{ s += $1 } END { printf "%.3f", s }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else print "nan" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }'; }

results=$(mktemp -d)
((r = 1))
[[ $rows == uncover ]] && ((r = rounds + 1))
for (( ; r <= rounds; r++)); do
  if ((r % 2)); then states=(covered uncovered); follows=(followed unfollowed)
  else states=(uncovered covered); follows=(unfollowed followed); fi
  for clip in silent sound; do
    for state in "${states[@]}"; do
      "$bench" cover-cpu "$clips/cover-$clip.mp4" "$seconds" "$state" >>"$results/$clip-$state"
    done
  done
  for follow in "${follows[@]}"; do
    "$bench" cover-drag "$clips/cover-silent.mp4" "$seconds" "$follow" >>"$results/drag-$follow"
  done
done
if [[ $rows != cpu ]]; then
  for clip in silent sound sound-gop2; do
    "$bench" cover-uncover "$clips/cover-$clip.mp4" "$uncovers" >"$results/uncover-$clip"
  done
fi

echo "| measure | this | against | ratio |"
echo "|---|---|---|---|"
for clip in silent sound; do
  [[ $rows == uncover ]] && break
  c=$(sum <"$results/$clip-covered")
  u=$(sum <"$results/$clip-uncovered")
  echo "| CPU, 1920x1080 $clip clip on the desktop, covered / uncovered, $rounds x ${seconds} s (s) | $c | $u | $(ratio "$c" "$u") |"
done
if [[ $rows != uncover ]]; then
  f=$(sum <"$results/drag-followed")
  n=$(sum <"$results/drag-unfollowed")
  echo "| CPU while a window is dragged over it, cover followed / not, $rounds x ${seconds} s (s) | $f | $n | $(ratio "$f" "$n") |"
fi
for clip in silent sound sound-gop2; do
  [[ $rows == cpu ]] && break
  echo "| uncover to the picture back, $clip clip, median of $uncovers (ms) | $(cut -d' ' -f1 "$results/uncover-$clip" | median) | | |"
  echo "| uncover to a new frame, $clip clip, median of $uncovers (ms) | $(cut -d' ' -f2 "$results/uncover-$clip" | median) | | |"
  [[ $clip == silent ]] && continue
  echo "| sound missing over an uncover, $clip clip, median of $uncovers (ms) | $(cut -d' ' -f3 "$results/uncover-$clip" | median) | | |"
done
rm -rf "$results"
