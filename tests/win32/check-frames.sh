#!/usr/bin/env bash
# check-frames.sh <win32-i686 build folder>: no function of the crash
# restore's objects takes a stack frame over 32 KiB. The restore runs on a
# thread that reserves 64 KiB, and Windows grows a stack only to its
# reservation less a guard page; so buffers that large are made before any
# crash, not on the stack. The frame is read from the code: the size handed
# to ___chkstk_ms (frames of a page or more) or subtracted from %esp.
set -uo pipefail
build=$1
limit=32768
objdump=i686-w64-mingw32-objdump
command -v $objdump >/dev/null || { echo "check-frames: $objdump missing"; exit 1; }
status=0
for name in crash_restore restore_watch; do
  obj=$(find "$build" -name "$name.cpp.obj" | head -1)
  [[ -n $obj ]] || { echo "check-frames: $name.cpp.obj not found under $build"; exit 1; }
  report=$($objdump -dr --no-show-raw-insn "$obj" | awk -v limit=$limit '
    function hex(s,   i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }
    function note(v) { v = hex(v); if (v > frame[fn]) frame[fn] = v }
    /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); frame[fn] += 0; next }
    /mov +\$0x[0-9a-f]+,%eax/ { match($0, /\$0x[0-9a-f]+/); last = substr($0, RSTART + 3, RLENGTH - 3); next }
    /___chkstk_ms/ { note(last); next }
    /sub +\$0x[0-9a-f]+,%esp/ { match($0, /\$0x[0-9a-f]+/); note(substr($0, RSTART + 3, RLENGTH - 3)) }
    END {
      for (f in frame) { n++; if (frame[f] > limit) { printf "OVER %d %s\n", frame[f], f; over++ } }
      printf "FUNCTIONS %d\n", n
    }')
  functions=$(sed -n 's/^FUNCTIONS //p' <<<"$report")
  if ((functions < 3)); then
    echo "check-frames: $name: only $functions functions read"
    status=1
  fi
  if grep -q '^OVER' <<<"$report"; then
    grep '^OVER' <<<"$report" | while read -r _ size fn; do
      echo "check-frames: $name: $fn takes a $size-byte frame (limit $limit)"
    done
    status=1
  fi
done
((status == 0)) && echo "check-frames: the crash restore's frames are within $limit bytes"
exit $status
