#!/usr/bin/env bash
# Runs every test: the native tests (also under AddressSanitizer and
# UndefinedBehaviorSanitizer), the fuzzer for a bounded time, the Windows
# builds with their tests under Wine, the Linux program's tests under Xvfb,
# and the Debian package and Windows zip, installed and checked. Ends with
# one line: "stages: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || { echo "stages: 0 passed, 1 failed"; exit 1; }

passed=0
failed=0
stage() {
  local name=$1
  shift
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1))
    echo "=== $name: FAILED ($((SECONDS - start)) s)"
  fi
}

native() {
  cmake --preset native >/dev/null && cmake --build --preset native &&
    ctest --preset native
}
sanitize() {
  cmake --preset sanitize >/dev/null && cmake --build --preset sanitize &&
    ctest --preset sanitize
}

stage "native tests" native
stage "sanitizer tests" sanitize
[[ -x tests/fuzz/run.sh ]] && stage "fuzzer" tests/fuzz/run.sh
[[ -x tests/win32/run.sh ]] && stage "Windows builds and Wine tests" tests/win32/run.sh
[[ -x tests/linux/run.sh ]] && stage "Linux program tests" tests/linux/run.sh
[[ -x tests/packaging/run.sh ]] && stage "Packages" tests/packaging/run.sh

echo "stages: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
