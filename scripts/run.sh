#!/usr/bin/env bash
# Builds deskloop and starts it on this display: the native Linux program
# (Qt 6, libmpv, Xlib), with the files and folders given here
# (`scripts/run.sh a.mp4 clips/`). scripts/run-windows.sh starts the Windows
# build under Wine instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" ]]; then
  echo "deskloop: no display to open the window on (DISPLAY is not set)" >&2
  exit 1
fi
bash scripts/install-deps.sh
if [[ -x scripts/run-linux.sh ]]; then
  exec scripts/run-linux.sh "$@"
fi
# Until the native program is there, play the demo on the simulated platform.
cmake --preset native >/dev/null
cmake --build --preset native --target deskloop-scenario
exec build/native/deskloop-scenario tests/scenarios/demo.scn
