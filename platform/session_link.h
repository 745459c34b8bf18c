// One program per desktop session, and the names that reach it from outside
// its open dialog: the command line, files dropped onto the main window, and
// the names a later start of the program hands over before it ends.
//
// A platform only delivers: what the names mean, and what a hand-off with no
// names does, is the program's (app/command_line.h, app/file_intake.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/form_library.h"

namespace deskloop {

using NamesHandler = std::function<void(const std::vector<std::string>&)>;

class ISessionLink {
 public:
  virtual ~ISessionLink() = default;

  // The arguments after the program's name, as the system code page's text.
  virtual std::vector<std::string> Arguments() = 0;
  // Shows one line to the user who started the program (the usage line).
  virtual void ShowLine(const std::string& line) = 0;
  // True when this start is now the session's program; false when another
  // one already is.
  virtual bool Claim() = 0;
  // Gives names (none at all for a bare start) to the session's program;
  // true once it has taken them.
  virtual bool HandOff(const std::vector<std::string>& names) = 0;
  // From now on, on the main thread from the message loop: onHandOff with
  // the names of each later start, onDrop with the files dropped onto form.
  virtual void Listen(IForm& form, NamesHandler onHandOff, NamesHandler onDrop) = 0;
  // Brings form to the front of the desktop.
  virtual void BringToFront(IForm& form) = 0;
  virtual IFileSystem& Files() = 0;
};

}  // namespace deskloop
