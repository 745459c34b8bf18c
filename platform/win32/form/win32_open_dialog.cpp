#include "platform/win32/form/win32_open_dialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/win32/system_library.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_text.h"

namespace deskloop::win32 {

namespace {

// Whether text's last character, not merely its last byte, is a backslash:
// 0x5C is also the trail byte of ソ, 表, 能, 十 and 予 in code page 932.
bool EndsWithBackslash(std::string_view text, UINT codePage) {
  bool backslash = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    backslash = text[i] == '\\';
    if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i]))) {
      ++i;  // its trail byte, whatever its value
      backslash = false;
    }
  }
  return backslash;
}

// The dialog's library comes in with the first dialog: loaded with the
// program, it and what it pulls in (the print spooler's) cost start-up
// time and several MiB for a dialog that may never open.
struct DialogFunctions {
  decltype(&GetOpenFileNameA) open = nullptr;
  decltype(&CommDlgExtendedError) error = nullptr;
};

template <class F>
F Function(HMODULE module, const char* name) {
  // Through the generic function pointer, which converts to any other.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const DialogFunctions& Dialogs() {
  static const DialogFunctions functions = [] {
    DialogFunctions f;
    if (HMODULE m = SystemModule(L"comdlg32.dll")) {
      f.open = Function<decltype(f.open)>(m, "GetOpenFileNameA");
      f.error = Function<decltype(f.error)>(m, "CommDlgExtendedError");
    }
    return f;
  }();
  if (!functions.open || !functions.error)
    throw Error(SystemErrorText(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)));
  return functions;
}

}  // namespace

std::string DialogFilter(const std::string& filter, UINT codePage) {
  // Split while in UTF-16: in code page 932, 0x7C is also a trail byte (ポ).
  std::wstring wide = Utf8ToWide(filter);
  std::replace(wide.begin(), wide.end(), L'|', L'\0');
  wide.append(2, L'\0');
  return WideToCodePage(codePage, wide);
}

std::vector<std::string> SplitSelection(const char* buffer, std::size_t size, UINT codePage) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < size && buffer[pos] != '\0') {
    const std::size_t len = strnlen(buffer + pos, size - pos);
    parts.emplace_back(buffer + pos, len);
    pos += len + 1;
  }
  if (parts.size() <= 1) return parts;
  std::vector<std::string> files;
  std::string dir = parts.front();
  if (!dir.empty() && !EndsWithBackslash(dir, codePage)) dir.push_back('\\');
  for (std::size_t i = 1; i < parts.size(); ++i) files.push_back(dir + parts[i]);
  return files;
}

OpenDialogResult Win32OpenDialog::Execute(const OpenDialogRequest& request) {
  OpenDialogResult result;
  if (request.bufferChars < 2) return result;
  std::vector<char> names(request.bufferChars, '\0');  // zero-filled, freed on every path
  const std::size_t initial =
      std::min<std::size_t>(request.initialFileName.size(), names.size() - 1);
  std::memcpy(names.data(), request.initialFileName.data(), initial);
  const std::string filter = DialogFilter(request.filter);

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = app_.MainWindow();
  ofn.lpstrFilter = request.filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = request.bufferChars;
  ofn.Flags = OFN_EXPLORER;
  if (request.allowMultiSelect) ofn.Flags |= OFN_ALLOWMULTISELECT;
  if (request.hideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
  if (request.enableSizing) ofn.Flags |= OFN_ENABLESIZING;

  const DialogFunctions& dialogs = Dialogs();
  if (!dialogs.open(&ofn)) {
    result.outcome = dialogs.error() == FNERR_BUFFERTOOSMALL
                         ? DialogOutcome::kBufferTooSmall
                         : DialogOutcome::kCancelled;
    return result;
  }
  result.files = SplitSelection(names.data(), names.size());
  result.outcome = result.files.empty() ? DialogOutcome::kCancelled : DialogOutcome::kChosen;
  return result;
}

}  // namespace deskloop::win32
