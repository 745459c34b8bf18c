#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan and UBSan on every library
# the scenario tool is made of) and runs the scenario fuzzer for a bounded
# time on a seed corpus: the documented scenarios, the reliability
# reproductions and the seeds kept here. Fails on any crash, sanitizer
# report, timeout or broken rule. DESKLOOP_FUZZ_SECONDS sets the time.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${DESKLOOP_FUZZ_SECONDS:-120}
build=build/fuzz

# Coverage and sanitizers for the libraries too, not only the target's own
# file; a sanitizer report stops the run.
cmake --preset fuzz \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  >/dev/null
cmake --build --preset fuzz --target deskloop-fuzz-scenario

corpus=$build/corpus
rm -rf "$corpus" "$build/artifacts"
mkdir -p "$corpus" "$build/artifacts"
cp tests/fuzz/corpus/* "$corpus"/
for f in tests/scenarios/*.scn tests/scenarios/reliability/*.scn; do
  if [[ -e $f ]]; then cp "$f" "$corpus/$(basename "$(dirname "$f")")-$(basename "$f")"; fi
done

log=$build/fuzz.log
status=0
"$build/deskloop-fuzz-scenario" "$corpus" \
  -dict=tests/fuzz/scenario.dict \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 >"$log" 2>&1 || status=$?
grep -E '^(Done|stat::)' "$log" || true
# libFuzzer leaves an artifact for every crash, leak or timeout it finds.
if ((status != 0)) || compgen -G "$build/artifacts/*" >/dev/null; then
  tail -n 80 "$log"
  echo "fuzzer: FAILED (status $status); failing inputs in $build/artifacts:"
  ls "$build/artifacts"
  exit 1
fi
echo "fuzzer: no failure in ${seconds} s"
