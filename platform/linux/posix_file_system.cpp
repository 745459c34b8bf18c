/*
 * Answers path questions with stat and readdir: KindOf classifies one path, and FilesIn lists the
 * regular files directly inside a folder as full paths.
 */
#include "platform/linux/posix_file_system.h"

#include <dirent.h>
#include <sys/stat.h>

namespace deskloop::linux_platform {

PathKind PosixFileSystem::KindOf(const std::string& name) {
  struct stat st{};
  // stat follows symbolic links; anything that exists and is not a directory, devices and sockets
  // included, counts as a file.
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return PathKind::kMissing;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

std::vector<std::string> PosixFileSystem::FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return files;
  // An empty folder never reaches back(), because opendir of an empty path fails.
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(dir)) {
    // Names beginning with a dot are hidden on Linux; "." and ".." too.
    if (entry->d_name[0] == '.') continue;
    const std::string name = prefix + entry->d_name;
    struct stat st{};
    // Entries come in readdir's order, unsorted, and links to regular files are included.
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(name);
  }
  ::closedir(dir);
  return files;
}

}  // namespace deskloop::linux_platform
