// A function of one of the system's own DLLs, loaded at its first use by the
// DLL's full path in the system folder, never a copy beside the program, so
// the program itself imports only what every start needs.
#pragma once

#include <windows.h>

#include <string>

namespace deskloop::win32 {

// Null when the DLL is not there.
inline HMODULE SystemModule(const wchar_t* dll) {
  wchar_t dir[MAX_PATH];
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(dir, n) + L"\\" + dll).c_str());
}

// Null when the DLL or the function is not there.
template <class F>
F SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = SystemModule(dll);
  if (!module) return nullptr;
  // Through the generic function pointer, which converts to any other.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace deskloop::win32
