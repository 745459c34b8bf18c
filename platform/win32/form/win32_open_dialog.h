// The open dialog: GetOpenFileNameA, explorer style, names in the system
// code page. The filter's "description|pattern" pairs become the dialog's
// zero-separated list; FNERR_BUFFERTOOSMALL is reported as such. Both the
// filter and the chosen names are split by characters, not bytes, so
// double-byte names whose trail byte is '|' or '\' stay whole. comdlg32 is
// loaded from the system folder at the first dialog, not with the program.
// Lacks: nothing of the interface.
#pragma once

#include <windows.h>

#include "platform/form_library.h"

namespace deskloop::win32 {

class Win32Application;

class Win32OpenDialog final : public IOpenDialog {
 public:
  explicit Win32OpenDialog(Win32Application& app) : app_(app) {}
  OpenDialogResult Execute(const OpenDialogRequest& request) override;

 private:
  Win32Application& app_;
};

// The names an explorer-style selection left in buffer: "dir\0a\0b\0\0", or
// one full path followed by "\0\0"; text in codePage.
std::vector<std::string> SplitSelection(const char* buffer, std::size_t size,
                                        UINT codePage = CP_ACP);
// "a|b|c|d" in UTF-8 as the dialog's "a\0b\0c\0d\0\0" in codePage.
std::string DialogFilter(const std::string& filter, UINT codePage = CP_ACP);

}  // namespace deskloop::win32
