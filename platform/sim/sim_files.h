// The simulated file system: the names a scenario declares as files or
// folders. A name's folder is the part before its last '\' or '/'.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace deskloop::sim {

class SimFileSystem final : public IFileSystem {
 public:
  // Scenario side.
  void AddFile(const std::string& name) { kinds_[name] = PathKind::kFile; }
  void AddFolder(const std::string& name) { kinds_[name] = PathKind::kFolder; }

  PathKind KindOf(const std::string& name) override;
  // Files in reverse name order, so the program has to make its own.
  std::vector<std::string> FilesIn(const std::string& folder) override;

 private:
  std::map<std::string, PathKind> kinds_;
};

}  // namespace deskloop::sim
