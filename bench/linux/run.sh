#!/usr/bin/env bash
# Benchmarks the Linux program against mpv alone, in one run on one X server
# (Xvfb 1280x1024 at a display number below 10, where mpv uses shared
# memory):
#  - the gap between the end of one entry and the first frame of the next,
#    against mpv's own playlist playing the same two files;
#  - CPU time and peak memory while a 640x360 and a 1920x1080 clip play,
#    in the window (against mpv in a window of the player's size) and on the
#    desktop (against mpv --fs --panscan=1, the same picture), both with the
#    program's video output (vo=gpu,x11, hwdec=auto-safe).
# deskloop and mpv take turns, ROUNDS times, so that other load on the
# machine falls on both alike. Prints a Markdown table of the sums and their
# ratios. DESKLOOP_BUILD_ROOT moves the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/../.."

rounds=${ROUNDS:-3}
handovers=${HANDOVERS:-8}
seconds=${SECONDS_PLAYED:-8}

source bench/linux/common.sh
build_bench
clip() {
  [[ -s $clips/$1 ]] || ffmpeg -v error -nostdin -y -f lavfi -i "$2" -pix_fmt yuv420p -c:v libx264 "$clips/$1"
}
clip a.mp4 testsrc2=s=640x360:r=25:d=1
clip b.mp4 testsrc=s=640x360:r=25:d=1
# Longer than what is measured: no hand-over falls inside it.
clip play-640x360.mp4 testsrc2=s=640x360:r=25:d=$((seconds + 4))
clip play-1920x1080.mp4 testsrc2=s=1920x1080:r=25:d=$((seconds + 4))

start_low_display
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

sum() { awk '{ s += $1 } END { printf "%.3f", s }'; }
max() { awk 'BEGIN { m = 0 } { if ($1 > m) m = $1 } END { print m }'; }
mean() { awk '{ s += $1; n++ } END { if (n) printf "%.2f", s / n; else print "nan" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

results=$(mktemp -d)
for ((r = 1; r <= rounds; r++)); do
  # Alternate who goes first.
  if ((r % 2)); then sides=(deskloop mpv); else sides=(mpv deskloop); fi
  for side in "${sides[@]}"; do
    "$bench" gap-$side "$clips/a.mp4" "$clips/b.mp4" "$handovers" >>"$results/gap-$side"
  done
  for size in 640x360 1920x1080; do
    for mode in window desktop; do
      key=$size-$mode
      for side in "${sides[@]}"; do
        if [[ $side == deskloop ]]; then
          "$bench" play-deskloop "$clips/play-$size.mp4" "$seconds" "$mode" >>"$results/$key-deskloop"
        else
          read -r _ _ w h < <(tail -n1 "$results/$key-deskloop" 2>/dev/null || echo "0 0 402 226")
          [[ $mode == desktop ]] && how=fullscreen || how=window
          "$bench" play-mpv "$clips/play-$size.mp4" "$seconds" "$w" "$h" "$how" >>"$results/$key-mpv"
        fi
      done
    done
  done
done

echo "| measure | deskloop | mpv alone | ratio |"
echo "|---|---|---|---|"
# From mpv's end of one entry to the next one's first frame (deskloop: mpv
# keeps the entry open at its end; mpv's playlist: the entry closed), and
# between first frames less the clip's second, which counts the same on both
# sides.
dend=$(cut -d' ' -f1 "$results/gap-deskloop" | mean)
mend=$(cut -d' ' -f1 "$results/gap-mpv" | mean)
echo "| hand-over gap, end to first frame (ms) | $dend | $mend | $(ratio "$dend" "$mend") |"
dfirst=$(cut -d' ' -f4 "$results/gap-deskloop" | awk '{ print $1 - 1000 }' | mean)
mfirst=$(cut -d' ' -f4 "$results/gap-mpv" | awk '{ print $1 - 1000 }' | mean)
echo "| hand-over gap, first frame to first frame less 1 s (ms) | $dfirst | $mfirst | $(ratio "$dfirst" "$mfirst") |"
for size in 640x360 1920x1080; do
  for mode in window desktop; do
    key=$size-$mode
    read -r _ _ w h < <(tail -n1 "$results/$key-deskloop")
    read -r _ _ mw mh < <(tail -n1 "$results/$key-mpv")
    dc=$(cut -d' ' -f1 "$results/$key-deskloop" | sum)
    mc=$(cut -d' ' -f1 "$results/$key-mpv" | sum)
    dk=$(cut -d' ' -f2 "$results/$key-deskloop" | max)
    mk=$(cut -d' ' -f2 "$results/$key-mpv" | max)
    echo "| CPU, $size, $mode (${w}x${h} / ${mw}x${mh}), $rounds x ${seconds} s (s) | $dc | $mc | $(ratio "$dc" "$mc") |"
    echo "| peak memory, $size, $mode (MiB) | $(mib "$dk") | $(mib "$mk") | $(ratio "$dk" "$mk") |"
  done
done
rm -rf "$results"
