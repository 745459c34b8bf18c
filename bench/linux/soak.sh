#!/usr/bin/env bash
# A soak of the Linux program (a benchmark, not a test): HANDOVERS (default
# 2000) hand-overs between two short clips with the video on the desktop,
# printing the resident memory after the first 100 and after the last.
# DESKLOOP_BUILD_ROOT moves the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/../.."

handovers=${HANDOVERS:-2000}
source bench/linux/common.sh
build_bench
# Three frames each, two different pictures.
for c in a:testsrc2 b:testsrc; do
  name=soak-${c%%:*}.mp4
  [[ -s $clips/$name ]] || ffmpeg -v error -nostdin -y -f lavfi -i "${c##*:}=s=640x360:r=25:d=0.12" \
    -pix_fmt yuv420p -c:v libx264 "$clips/$name"
done

start_low_display
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
read -r first last n < <("$bench" soak "$clips/soak-a.mp4" "$clips/soak-b.mp4" "$handovers" 2>/dev/null)
echo "hand-overs: $n"
echo "resident after the first 100: $first KiB"
echo "resident after the last: $last KiB"
echo "growth: $((last - first)) KiB"
