#!/usr/bin/env bash
# Runs a command against a sound server of its own, as a user's session has:
#   with_pulse.sh command [arguments...]
# PulseAudio with one null sink named "null" (its monitor, null.monitor, is
# what a test records with parec), in a runtime folder of its own, the
# program reaching it through PULSE_SERVER. Stops the server after the
# command and exits with the command's status.
set -uo pipefail
(($#)) || { echo "with_pulse.sh: no command" >&2; exit 2; }
runtime=$(mktemp -d /tmp/deskloop-pulse-XXXXXX)
chmod 700 "$runtime"
server=
stop() {
  [[ -n $server ]] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
  rm -rf "$runtime"
}
trap stop EXIT
# A per-user server also as root (its warning about root, the missing
# cookie and D-Bus are below the error level); HOME too, so that nothing of
# the user's own PulseAudio setup is read or written.
XDG_RUNTIME_DIR=$runtime HOME=$runtime pulseaudio -n --daemonize=no --system=false \
  --use-pid-file=no --exit-idle-time=-1 --log-target=stderr --log-level=error \
  --load="module-null-sink sink_name=null" --load=module-native-protocol-unix &
server=$!
export PULSE_SERVER=unix:$runtime/pulse/native
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server" 2>/dev/null || { echo "with_pulse.sh: PulseAudio did not start" >&2; exit 1; }
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "with_pulse.sh: PulseAudio does not answer" >&2; exit 1; }
pactl set-default-sink null >/dev/null
"$@"
