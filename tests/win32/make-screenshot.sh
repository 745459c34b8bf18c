#!/usr/bin/env bash
# Makes docs/deskloop-wine.png: the 64-bit program's window under Wine on
# Xvfb (no window manager, so no title bar), after the end-to-end driver has added two clips. Not a
# test; run by hand after a build of tests/win32/run.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d /tmp/deskloop-shot.XXXXXX)
trap 'WINEPREFIX="$work/prefix" timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
mkdir -p "$work/locale" "$work/メディア"
japanese=""
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>/dev/null &&
  japanese="export LOCPATH='$work/locale' LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8"
for name in clip1 動画; do
  ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 2 -c:v mpeg4 -an \
    "$work/メディア/$name.avi"
done
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
cat > "$work/shot.sh" <<INNER
set -e
$japanese
timeout 180 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
timeout 120 /usr/lib/wine/wine64 build/win64/deskloop_e2e_driver.exe "$(winpath "$PWD/build/win64/deskloop.exe")" \
  "$(winpath "$work/メディア")" --hold-ms 6000 >"$work/driver.log" 2>/dev/null &
for i in \$(seq 1 600); do grep -q holding "$work/driver.log" 2>/dev/null && break; sleep 0.1; done
sleep 1
xwininfo -root -tree > "$work/tree.txt"; id=\$(awk '/deskloop.exe/ && / [0-9][0-9][0-9]x[0-9][0-9][0-9]+/ {print \$1; exit}' "$work/tree.txt")
import -window "\$id" docs/deskloop-wine.png
wait
INNER
mkdir -p docs
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/shot.sh"
tr -d "\r" < "$work/driver.log"
