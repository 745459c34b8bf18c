// Names given from outside the open dialog: the command line, a drop onto
// the window, a later start's hand-off. Each file goes into the list as a
// file chosen with "追加" does; a folder gives its files in name order,
// without its subfolders; names that do not exist are left out and named
// together in one error box once the rest are in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/file_system.h"

namespace deskloop {

class TForm1;

// The box's text for names that are not there.
std::string MissingNamesText(const std::vector<std::string>& missing);

// The files names stand for, in order, and the names that are missing.
struct NamedFiles {
  std::vector<std::string> files;
  std::vector<std::string> missing;
};
NamedFiles ExpandNames(IFileSystem& fs, const std::vector<std::string>& names);

// Adds the files names stand for; errors are shown, not raised.
void TakeNames(TForm1& form, IFileSystem& fs, IApplication& app,
               const std::vector<std::string>& names);

// What a later start handed over: its names are taken as above; a start
// with none asks for the window, which bringToFront brings to the front.
void TakeHandOff(TForm1& form, IFileSystem& fs, IApplication& app,
                 const std::function<void()>& bringToFront,
                 const std::vector<std::string>& names);

}  // namespace deskloop
