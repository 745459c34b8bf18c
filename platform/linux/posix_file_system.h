// The file system as the program asks of it (platform/file_system.h), on
// POSIX: names are the file system's bytes, kinds as stat(2) follows links,
// and a folder's files are its regular files that are not hidden (a name
// beginning with a dot).
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace deskloop::linux_platform {

class PosixFileSystem final : public IFileSystem {
 public:
  PathKind KindOf(const std::string& name) override;
  std::vector<std::string> FilesIn(const std::string& folder) override;
};

}  // namespace deskloop::linux_platform
