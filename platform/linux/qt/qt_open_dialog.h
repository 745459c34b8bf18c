// The open dialog on QFileDialog.
//
// Implements: the filter's "description|pattern" pairs as Qt's
// "description (patterns)" filters, several files or one, the first name of
// the last choice in the name box, resizing, and the name buffer: a choice
// whose names would not fit the buffer in the explorer-style form (the
// folder, then each name, each with a terminator, and a closing terminator,
// in UTF-16 units) is reported as kBufferTooSmall. Lacks: hideReadOnly (the
// dialog shows no read-only box); Qt's own dialog takes no name that is not
// UTF-8 (it looks the name up as text and finds nothing), so such a file is
// added through a drop, the command line or a later start.
#pragma once

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/form_library.h"

namespace deskloop::linux_platform {

// "すべて (*.*)|*.*" becomes {"すべて (*.*)"}; a description without its
// patterns gets them appended in parentheses; ';' between patterns becomes a
// space.
QStringList QtNameFilters(const std::string& filter);

// UTF-16 units the explorer-style name buffer needs for these full paths.
std::size_t ExplorerNameBufferNeed(const std::vector<std::string>& files);

// The name a chosen file has on disk. The dialog gives names as text, and
// one that is not UTF-8 comes with U+FFFD in it: it is found again among
// its folder's own bytes when exactly one of them reads so; otherwise the
// name is the text's UTF-8.
std::string NameOnDisk(const QString& chosen);

class QtOpenDialog final : public IOpenDialog {
 public:
  OpenDialogResult Execute(const OpenDialogRequest& request) override;
};

}  // namespace deskloop::linux_platform
