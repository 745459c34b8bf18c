/*
 * Converts text between a code page and UTF-16 with the usual two calls of MultiByteToWideChar or
 * WideCharToMultiByte: the first measures the output, the second fills a buffer of exactly that
 * length. Empty input or a failed measure gives empty output. SystemErrorText asks FormatMessage
 * for the system's text, trims it and falls back to the code in hex.
 */
#include "platform/win32/form/win32_text.h"

#include <cstdio>

namespace deskloop::win32 {

std::wstring CodePageToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  // A count of zero or less means the conversion failed; the caller gets empty text, the same as
  // for empty input.
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string WideToCodePage(UINT codePage, std::wstring_view text, DWORD flags) {
  if (text.empty()) return {};
  // The length is passed explicitly, so embedded zeros are converted too, as DialogFilter's
  // separators need, and no terminator is added.
  const int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Utf8ToWide(std::string_view text) { return CodePageToWide(CP_UTF8, text); }
std::string WideToUtf8(std::wstring_view text) { return WideToCodePage(CP_UTF8, text); }
std::wstring AcpToWide(std::string_view text) { return CodePageToWide(CP_ACP, text); }
std::string WideToAcp(std::wstring_view text) { return WideToCodePage(CP_ACP, text); }

std::string SystemErrorText(HRESULT code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (buffer) {
    // n excludes the terminator; the buffer the system allocated is freed with LocalFree, as
    // FORMAT_MESSAGE_ALLOCATE_BUFFER requires.
    text.assign(buffer, n);
    LocalFree(buffer);
  }
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  if (!text.empty()) return WideToUtf8(text);
  char hex[32];
  // Eight hex digits: the code 0x80004005 prints as "OLE error 80004005".
  std::snprintf(hex, sizeof hex, "OLE error %08lX", static_cast<unsigned long>(code));
  return hex;
}

}  // namespace deskloop::win32
