#!/usr/bin/env bash
# Benchmarks (not tests) of the 64-bit Windows program under Wine and Xvfb:
# deskloop.exe against two references built the same way, a bare Win32
# window program and a minimal host of the same media player control (a
# window and the control activated in place). The time from start-up to the
# first shown window and the peak working set, as medians over several runs
# and as ratios, and the .exe sizes. Writes docs/performance-wine.md.
# DESKLOOP_BUILD_ROOT moves the build folder (default build/); RUNS sets
# the runs per program (default 7).
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-7}
root=${DESKLOOP_BUILD_ROOT:-build}
bin="$root/win64"
programs=(deskloop deskloop_control_host deskloop_bare_window)

cmake --preset win64 -B "$bin" -DDESKLOOP_WIN32_BENCH=ON >/dev/null
cmake --build "$bin" --target "${programs[@]}" deskloop_startup_bench

work=$(mktemp -d /tmp/deskloop-bench.XXXXXX)
trap 'WINEPREFIX="$work/prefix" timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
bin_win=$(winpath "$(realpath "$bin")")
cat > "$work/bench.sh" <<INNER
set -e
timeout 180 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
# One warm-up start each, so all measure a running wineserver and warm
# caches; then the programs take turns, so that a slower minute of the
# shared machine falls on all of them.
for exe in ${programs[*]}; do
  timeout 120 /usr/lib/wine/wine64 "$bin/deskloop_startup_bench.exe" \
    "${bin_win}\\\\\$exe.exe" 1 >/dev/null 2>&1
done
for ((i = 0; i < $runs; i++)); do
  for exe in ${programs[*]}; do
    timeout 120 /usr/lib/wine/wine64 "$bin/deskloop_startup_bench.exe" \
      "${bin_win}\\\\\$exe.exe" 1 2>/dev/null | tr -d '\r' >> "$work/\$exe.txt"
  done
done
INNER
timeout 1800 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/bench.sh"

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
mib() { awk -v a="$1" 'BEGIN {printf "%.1f", a / 1048576}'; }
declare -A t m s n
for exe in "${programs[@]}"; do
  t[$exe]=$(awk '{print $1}' "$work/$exe.txt" | median)
  m[$exe]=$(awk '{print $2}' "$work/$exe.txt" | median)
  s[$exe]=$(stat -c %s "$bin/$exe.exe")
  n[$exe]=$(wc -l < "$work/$exe.txt")
done
app=deskloop host=deskloop_control_host bare=deskloop_bare_window

report=$(cat <<REPORT
# deskloop under Wine: start-up and memory

Latest figures from \`bench/win32/run.sh\` (a benchmark, not a test): the
64-bit deskloop.exe against two references built the same way (mingw-w64,
MinSizeRel, static runtimes): a minimal host of the same media player
control (a window and the control activated in place on the same control
site, nothing else), which shows deskloop's own cost, and a bare Win32
window program. All three were started $runs times in turns under
$(wine --version 2>/dev/null | head -1) and Xvfb on this machine, after one warm-up start each.
Medians of ${n[$app]}, ${n[$host]} and ${n[$bare]} runs.

| measure | deskloop.exe | control host | bare window | ratio to the host | ratio to the bare window |
|---|---|---|---|---|---|
| start-up to first shown window | ${t[$app]} ms | ${t[$host]} ms | ${t[$bare]} ms | $(ratio "${t[$app]}" "${t[$host]}") | $(ratio "${t[$app]}" "${t[$bare]}") |
| peak working set, 1 s after showing | $(mib "${m[$app]}") MiB | $(mib "${m[$host]}") MiB | $(mib "${m[$bare]}") MiB | $(ratio "${m[$app]}" "${m[$host]}") | $(ratio "${m[$app]}" "${m[$bare]}") |
| .exe size | ${s[$app]} bytes | ${s[$host]} bytes | ${s[$bare]} bytes | $(ratio "${s[$app]}" "${s[$host]}") | $(ratio "${s[$app]}" "${s[$bare]}") |

The goals are at most 1.10 times the control host for the start-up and the
peak working set. Both deskloop and the host spend most of their start-up
on COM and the control's creation and in-place activation (Wine's wmp.dll,
with quartz and GStreamer behind it) before the window is shown; the bare
program shows an empty window only.
Measured $(date -u +%Y-%m-%d) on $(nproc) cores.
REPORT
)
mkdir -p docs
printf '%s\n' "$report" > docs/performance-wine.md
printf '%s\n' "$report"
