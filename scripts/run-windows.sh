#!/usr/bin/env bash
# Builds the 64-bit Windows program and starts it under Wine on the user's
# display, with the given files and folders. WINEPREFIX is honoured; by
# default a prefix of its own is used.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z ${DISPLAY:-} ]]; then
  echo "run-windows.sh: no display (DISPLAY is not set); deskloop needs one to show its window." >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target deskloop

export WINEPREFIX=${WINEPREFIX:-$HOME/.local/share/deskloop/wine}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=wine64
command -v "$wine" >/dev/null || wine=wine
# The program sees Windows names: each name that exists here is given as
# Wine's name for it.
args=()
for a in "$@"; do
  if [[ -e $a ]]; then args+=("$(winepath -w "$a")"); else args+=("$a"); fi
done
exec "$wine" build/win64/deskloop.exe "${args[@]}"
