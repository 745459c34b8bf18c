// Text conversions between the program's UTF-8, the system code page of
// the A functions and the UTF-16 of the W functions, and the system's text
// for a failed result code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace deskloop::win32 {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// The 8-bit system code page (CP_ACP). Characters it lacks become '?'.
std::wstring AcpToWide(std::string_view text);
std::string WideToAcp(std::wstring_view text);
// The same for any code page; flags as WideCharToMultiByte's.
std::wstring CodePageToWide(UINT codePage, std::string_view text);
std::string WideToCodePage(UINT codePage, std::wstring_view text, DWORD flags = 0);

// FormatMessage's system text for code, without trailing blanks and full
// stops, as UTF-8; "OLE error XXXXXXXX" when the system has none.
std::string SystemErrorText(HRESULT code);

}  // namespace deskloop::win32
