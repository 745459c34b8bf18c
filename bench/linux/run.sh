#!/usr/bin/env bash
# Benchmarks the Linux program against mpv alone, in one run under Xvfb:
#  - the gap between the end of one entry and the first frame of the next,
#    against mpv's own playlist playing the same two files;
#  - CPU time and peak memory while a clip plays, against mpv alone with the
#    same video output (x11) in a window of the player's size.
# Prints a Markdown table of the measurements and their ratios.
set -euo pipefail
cd "$(dirname "$0")/../.."

handovers=${HANDOVERS:-8}
seconds=${SECONDS_PLAYED:-10}

cmake --preset linux >/dev/null
cmake --build --preset linux --target deskloop_bench_linux >/dev/null
bench=build/linux/bench/linux/deskloop_bench_linux

clips=build/linux/bench-clips
mkdir -p "$clips"
clip() {
  [[ -s $clips/$1 ]] || ffmpeg -v error -nostdin -y -f lavfi -i "$2" -pix_fmt yuv420p -c:v libx264 "$clips/$1"
}
clip a.mp4 testsrc2=s=640x360:r=25:d=1
clip b.mp4 testsrc=s=640x360:r=25:d=1
clip play.mp4 testsrc2=s=640x360:r=25:d=$((seconds + 2))

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
inner=$(mktemp)
cat >"$inner" <<INNER
set -euo pipefail
read -r dg_med dg_mean dg_n < <($bench gap-deskloop $clips/a.mp4 $clips/b.mp4 $handovers)
read -r mg_med mg_mean mg_n < <($bench gap-mpv $clips/a.mp4 $clips/b.mp4 $handovers)
read -r d_cpu d_kib w h < <($bench play-deskloop $clips/play.mp4 $seconds)
read -r m_cpu m_kib _ _ < <($bench play-mpv $clips/play.mp4 $seconds \$w \$h)
ratio() { awk -v a="\$1" -v b="\$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo "| measure | deskloop | mpv alone | ratio |"
echo "|---|---|---|---|"
echo "| hand-over gap, median of \$dg_n / \$mg_n (ms) | \$dg_med | \$mg_med | \$(ratio \$dg_med \$mg_med) |"
echo "| hand-over gap, mean (ms) | \$dg_mean | \$mg_mean | \$(ratio \$dg_mean \$mg_mean) |"
echo "| CPU time, ${seconds} s of 640x360 in \${w}x\${h} (s) | \$d_cpu | \$m_cpu | \$(ratio \$d_cpu \$m_cpu) |"
echo "| peak memory (MiB) | \$((d_kib / 1024)) | \$((m_kib / 1024)) | \$(ratio \$d_kib \$m_kib) |"
INNER
timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$inner"
rm -f "$inner"
