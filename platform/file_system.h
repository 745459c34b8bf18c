// What the program asks of the file system: whether a name given from
// outside the open dialog (the command line, a drop, a later start) is a
// file or a folder, and the files a folder holds. Names are 8-bit in the
// system code page, as playlist entries are.
#pragma once

#include <string>
#include <vector>

namespace deskloop {

enum class PathKind { kMissing, kFile, kFolder };

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  virtual PathKind KindOf(const std::string& name) = 0;
  // The full names of the files directly in folder (no folders), in any
  // order; none when it cannot be read.
  virtual std::vector<std::string> FilesIn(const std::string& folder) = 0;
};

}  // namespace deskloop
