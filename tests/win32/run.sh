#!/usr/bin/env bash
# Builds both Windows presets (i686, the product; x86_64, run here), checks
# what `file` says of them and that they import Windows' own DLLs only, then
# runs the platform's tests and the end-to-end test under wine64 and Xvfb
# in a throwaway prefix, with a Japanese system locale (code page 932).
# Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/../.."

# DESKLOOP_BUILD_ROOT moves the build folders, so that two checkouts or two
# people can build side by side; it defaults to build/.
root=${DESKLOOP_BUILD_ROOT:-build}
export DESKLOOP_BUILD_ROOT=$root
failed=0
note_failure() { echo "FAILED: $*"; failed=$((failed + 1)); }

echo "--- building win32-i686"
{ cmake --preset win32-i686 -B "$root/win32-i686" >/dev/null && cmake --build "$root/win32-i686"; } ||
  { echo "FAILED: win32-i686 build"; exit 1; }
echo "--- the crash restore's stack frames"
bash tests/win32/check-frames.sh "$root/win32-i686" || note_failure "crash restore frames"
echo "--- building win64 with the Wine tests"
{ cmake --preset win64 -B "$root/win64" -DDESKLOOP_WIN32_TESTS=ON >/dev/null && cmake --build "$root/win64"; } ||
  { echo "FAILED: win64 build"; exit 1; }

echo "--- executables"
source tests/win32/check-pe.sh
check_pe "$root"/win32-i686/deskloop.exe "PE32 executable (GUI) Intel 80386" || note_failure "win32-i686 executable"
check_pe "$root"/win64/deskloop.exe "PE32+ executable (GUI) x86-64" || note_failure "win64 executable"

echo "--- Wine tests"
work=$(mktemp -d /tmp/deskloop-wine.XXXXXX)
trap 'WINEPREFIX="$work/prefix" timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
timeout 1200 xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash tests/win32/wine-tests.sh "$work" || note_failure "Wine tests"

if ((failed)); then
  echo "Windows builds and Wine tests: $failed failure(s)"
  exit 1
fi
echo "Windows builds and Wine tests: all passed"
