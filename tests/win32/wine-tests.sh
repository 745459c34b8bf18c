#!/usr/bin/env bash
# The Wine part of tests/win32/run.sh, run inside xvfb-run: a fresh prefix
# under $1, generated clips, then the two test programs. Every Wine call has
# a timeout. Prints "N passed, N failed" over both programs.
set -uo pipefail
work=$1
root=${DESKLOOP_BUILD_ROOT:-build}
export WINEPREFIX="$work/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
# The product's system: Japanese, code page 932. The locale is generated
# into the work folder, so the machine's own locales stay as they are.
mkdir -p "$work/locale"
if ! localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>/dev/null; then
  echo "the ja_JP.UTF-8 locale could not be made (is the locales package installed?)"
  exit 1
fi
export LOCPATH="$work/locale" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=wine64
command -v "$wine" >/dev/null || wine=wine

media="$work/メディア"
mkdir -p "$media"
for name in clip1 動画; do
  timeout 60 ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 2 \
    -c:v mpeg4 -an "$media/$name.avi" || { echo "ffmpeg failed"; exit 1; }
done
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

timeout 180 "$wine" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }

total_pass=0
total_fail=0
run() {
  local log="$work/$1.log"
  shift
  timeout 600 "$@" 2>&1 | tr -d '\r' | grep -v -e '^ALSA lib' -e 'Read access denied for device' |
    tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -1)
  if [[ -n $line ]]; then
    total_pass=$((total_pass + ${line%% passed*}))
    local f=${line#*passed, }
    total_fail=$((total_fail + ${f%% failed}))
  else
    total_fail=$((total_fail + 1))
  fi
  # A program that ended badly after all its tests passed still fails.
  if ((rc != 0)); then
    echo "exit code $rc"
    [[ $line == *" 0 failed" ]] && total_fail=$((total_fail + 1))
  fi
  return 0
}

DESKLOOP_TEST_CLIP=$(winpath "$media/clip1.avi") run platform "$wine" "$root/win64/deskloop_win32_tests.exe"
run e2e "$wine" "$root/win64/deskloop_e2e_driver.exe" "$(winpath "$(realpath "$root")/win64/deskloop.exe")" \
  "$(winpath "$media")"
run names "$wine" "$root/win64/deskloop_e2e_names.exe" "$(winpath "$(realpath "$root")/win64/deskloop.exe")" \
  "$(winpath "$media")"

# The display at 150 % (144 pixels per inch, read when Wine starts): the
# form's font and layout tests again.
timeout 30 wineserver -k >/dev/null 2>&1
timeout 60 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
  >/dev/null 2>&1
timeout 30 wineserver -k >/dev/null 2>&1
run dpi150 "$wine" "$root/win64/deskloop_win32_tests.exe" MainWindow

timeout 30 wineserver -k >/dev/null 2>&1
echo "$total_pass passed, $total_fail failed"
((total_fail == 0))
