# check_pe EXE WANT: EXE is what `file` calls WANT (e.g. "PE32 executable
# (GUI) Intel 80386") and imports Windows' own DLLs only, the C and C++
# runtimes being linked in. Prints what it finds; returns 1 on any fault.
# Sourced by the test stages that look at a Windows executable.
check_pe() {
  local exe=$1 want=$2
  local what faults=0
  what=$(file -b "$exe")
  echo "$exe: $what"
  [[ $what == "$want"* ]] || { echo "FAILED: $exe is not a $want"; faults=1; }
  local allowed='^(kernel32|user32|gdi32|ole32|oleaut32|comdlg32|comctl32|msvcrt|advapi32|shell32)\.dll$'
  local dll imports=0
  while read -r dll; do
    echo "  imports $dll"
    imports=$((imports + 1))
    [[ ${dll,,} =~ $allowed ]] || { echo "FAILED: $exe imports $dll"; faults=1; }
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  ((imports)) || { echo "FAILED: $exe shows no import table"; faults=1; }
  return $faults
}
