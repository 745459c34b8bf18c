#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan and UBSan on every library
# the scenario tool is made of) and runs two fuzzers within one bounded time:
# the scenario fuzzer on a seed corpus (the documented scenarios, the
# reliability reproductions and the seeds kept here), then, for a quarter of
# the time, the decoder of the message a later start hands over. Fails on
# any crash, sanitizer report, timeout or broken rule. DESKLOOP_FUZZ_SECONDS
# sets the whole time.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${DESKLOOP_FUZZ_SECONDS:-120}
hand_off_seconds=$((seconds / 4 > 0 ? seconds / 4 : 1))
scenario_seconds=$((seconds - hand_off_seconds > 0 ? seconds - hand_off_seconds : 1))
build=build/fuzz

# Coverage and sanitizers for the libraries too, not only the target's own
# file; a sanitizer report stops the run.
cmake --preset fuzz \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  >/dev/null
cmake --build --preset fuzz --target deskloop-fuzz-scenario deskloop-fuzz-hand-off

corpus=$build/corpus
rm -rf "$corpus" "$build/artifacts"
mkdir -p "$corpus" "$build/artifacts"
cp tests/fuzz/corpus/* "$corpus"/
for f in tests/scenarios/*.scn tests/scenarios/reliability/*.scn; do
  if [[ -e $f ]]; then cp "$f" "$corpus/$(basename "$(dirname "$f")")-$(basename "$f")"; fi
done

# fuzz NAME TARGET CORPUS SECONDS [libFuzzer options]
fuzz() {
  local name=$1 target=$2 corpus=$3 time=$4
  shift 4
  local log=$build/$name.log status=0
  "$build/$target" "$corpus" "$@" \
    -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 >"$log" 2>&1 || status=$?
  grep -E '^(Done|stat::)' "$log" || true
  # libFuzzer leaves an artifact for every crash, leak or timeout it finds.
  if ((status != 0)) || compgen -G "$build/artifacts/$name-*" >/dev/null; then
    tail -n 80 "$log"
    echo "fuzzer $name: FAILED (status $status); failing inputs in $build/artifacts:"
    ls "$build/artifacts"
    exit 1
  fi
}

fuzz scenario deskloop-fuzz-scenario "$corpus" "$scenario_seconds" \
  -dict=tests/fuzz/scenario.dict -max_len=8192

# Seeds for the hand-off decoder: well-formed parts of each encoding (tag,
# size, identity, index, count, names).
hand_off=$build/hand-off-corpus
rm -rf "$hand_off"
mkdir -p "$hand_off"
id='\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10'
printf "DLH2\x24\x00\x00\x00$id\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00" >"$hand_off/none"
printf "DLH2\x34\x00\x00\x00$id\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x06\x00\x00\x00/a.mp4\x02\x00\x00\x00\xff\xfe" >"$hand_off/bytes"
printf "DLH2\x30\x00\x00\x00$id\x01\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00C\x00:\x00\x3d\xd8\x00\xde" >"$hand_off/utf16"
fuzz hand-off deskloop-fuzz-hand-off "$hand_off" "$hand_off_seconds" -max_len=4096

echo "fuzzer: no failure in ${seconds} s"
