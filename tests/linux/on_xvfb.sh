#!/usr/bin/env bash
# Runs a command on an X server of its own:
#   on_xvfb.sh [Xvfb's arguments...] -- command [arguments...]
# The server takes a free display itself (-displayfd), so runs at the same
# time on one machine never share one, as xvfb-run -a's guess can. Ends the
# server after the command and exits with the command's status.
set -uo pipefail
args=()
while (($#)) && [[ $1 != -- ]]; do args+=("$1"); shift; done
shift || { echo "on_xvfb.sh: no command after --" >&2; exit 2; }
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 "${args[@]}" 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 100); do [[ -s $dir/display ]] && break; sleep 0.1; done
[[ -s $dir/display ]] || { echo "Xvfb did not start: $(cat "$dir/log")" >&2; exit 1; }
DISPLAY=:$(cat "$dir/display") "$@"
