#include "platform/sim/sim_files.h"

namespace deskloop::sim {

namespace {

// The folder part of name, without a trailing separator of folder itself.
std::string FolderOf(const std::string& name) {
  const std::size_t at = name.find_last_of("\\/");
  return at == std::string::npos ? std::string() : name.substr(0, at);
}

std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace

PathKind SimFileSystem::KindOf(const std::string& name) {
  auto it = kinds_.find(name);
  if (it == kinds_.end()) it = kinds_.find(WithoutTrailingSeparator(name));
  return it == kinds_.end() ? PathKind::kMissing : it->second;
}

std::vector<std::string> SimFileSystem::FilesIn(const std::string& folder) {
  const std::string want = WithoutTrailingSeparator(folder);
  std::vector<std::string> out;
  // Reverse name order, so that name order has to be made by the program.
  for (auto it = kinds_.rbegin(); it != kinds_.rend(); ++it)
    if (it->second == PathKind::kFile && FolderOf(it->first) == want) out.push_back(it->first);
  return out;
}

}  // namespace deskloop::sim
