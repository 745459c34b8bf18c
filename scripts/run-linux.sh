#!/usr/bin/env bash
# Builds the native Linux program (preset linux) and starts it on $DISPLAY
# with the given files and folders.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z ${DISPLAY:-} ]]; then
  echo "run-linux.sh: no X display (DISPLAY is not set); try: xvfb-run -a scripts/run-linux.sh" >&2
  exit 1
fi
cmake --preset linux >/dev/null
cmake --build --preset linux --target deskloop
exec build/linux/platform/linux/deskloop "$@"
