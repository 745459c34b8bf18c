#!/usr/bin/env bash
# Benchmarks (not tests) of the 64-bit Windows program under Wine and Xvfb:
# deskloop.exe against a bare Win32 window program built the same way. The
# time from start-up to the first shown window and the peak working set,
# as medians over several runs and as ratios, and both .exe sizes. Writes
# docs/performance-wine.md.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-7}

cmake --preset win64 -DDESKLOOP_WIN32_BENCH=ON >/dev/null
cmake --build --preset win64 --target deskloop deskloop_bare_window deskloop_startup_bench

work=$(mktemp -d /tmp/deskloop-bench.XXXXXX)
trap 'WINEPREFIX="$work/prefix" timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
cat > "$work/bench.sh" <<INNER
set -e
timeout 180 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
# One warm-up start each, so both measure a running wineserver and warm caches.
for exe in deskloop deskloop_bare_window; do
  timeout 120 /usr/lib/wine/wine64 build/win64/deskloop_startup_bench.exe \
    "$(winpath "$PWD/build/win64")\\\\\$exe.exe" 1 >/dev/null 2>&1
  timeout 600 /usr/lib/wine/wine64 build/win64/deskloop_startup_bench.exe \
    "$(winpath "$PWD/build/win64")\\\\\$exe.exe" $runs 2>/dev/null | tr -d '\r' > "$work/\$exe.txt"
done
INNER
timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/bench.sh"

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
t_app=$(awk '{print $1}' "$work/deskloop.txt" | median)
t_bare=$(awk '{print $1}' "$work/deskloop_bare_window.txt" | median)
m_app=$(awk '{print $2}' "$work/deskloop.txt" | median)
m_bare=$(awk '{print $2}' "$work/deskloop_bare_window.txt" | median)
s_app=$(stat -c %s build/win64/deskloop.exe)
s_bare=$(stat -c %s build/win64/deskloop_bare_window.exe)
n_app=$(wc -l < "$work/deskloop.txt")
n_bare=$(wc -l < "$work/deskloop_bare_window.txt")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
mib() { awk -v a="$1" 'BEGIN {printf "%.1f", a / 1048576}'; }

report=$(cat <<REPORT
# deskloop under Wine: start-up and memory

Latest figures from \`bench/win32/run.sh\` (a benchmark, not a test): the
64-bit deskloop.exe against a bare Win32 window program built the same way
(mingw-w64, MinSizeRel, static runtimes), both started $runs times under
$(wine --version 2>/dev/null | head -1) and Xvfb on this machine, after one warm-up start each.
Medians of $n_app and $n_bare runs.

| measure | deskloop.exe | bare window | ratio |
|---|---|---|---|
| start-up to first shown window | ${t_app} ms | ${t_bare} ms | $(ratio "$t_app" "$t_bare") |
| peak working set, 1 s after showing | $(mib "$m_app") MiB | $(mib "$m_bare") MiB | $(ratio "$m_app" "$m_bare") |
| .exe size | $s_app bytes | $s_bare bytes | $(ratio "$s_app" "$s_bare") |

deskloop's start-up includes COM, the media player control's creation and
in-place activation (Wine's wmp.dll, with quartz and GStreamer behind it)
before its window is shown; the bare program shows an empty window only.
Measured $(date -u +%Y-%m-%d) on $(nproc) cores.
REPORT
)
mkdir -p docs
printf '%s\n' "$report" > docs/performance-wine.md
printf '%s\n' "$report"
