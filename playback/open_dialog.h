// TOpenDialog: the file chooser, remembering the first name chosen so the
// next showing starts with it in the name box.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/form_library.h"

namespace deskloop {

class TOpenDialog {
 public:
  explicit TOpenDialog(std::unique_ptr<IOpenDialog> dialog);

  // True when files were chosen and fit the name buffer; Files then lists
  // them. A cancel or an overflowing buffer leaves Files empty.
  bool Execute();

  std::string Filter;
  std::string FileName;
  std::vector<std::string> Files;
  bool AllowMultiSelect = false;
  bool HideReadOnly = false;
  bool EnableSizing = false;
  std::uint32_t BufferChars = 0;

 private:
  std::unique_ptr<IOpenDialog> dialog_;
};

}  // namespace deskloop
