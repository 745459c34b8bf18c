// The command line past the program's own name, read as the system's
// start-up reads it: a quoted name ends at its closing quote, an unquoted
// one at the first space or tab; the blanks after it are skipped. An
// unclosed quote leaves nothing after the name.
#pragma once

#include <cwchar>

namespace deskloop::win32 {

inline const wchar_t* AfterProgramName(const wchar_t* p) {
  if (*p == L'"') {
    const wchar_t* end = std::wcschr(p + 1, L'"');
    p = end ? end + 1 : p + std::wcslen(p);
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

}  // namespace deskloop::win32
