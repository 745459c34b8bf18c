// A runtime folder of the test's own (XDG_RUNTIME_DIR), so that the session
// link's socket is this test's and no other program's claim meets it; the
// old one is put back after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace deskloop::linux_tests {

class PrivateRuntime {
 public:
  explicit PrivateRuntime(const char* prefix = "deskloop-test") {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data())) folder_ = pattern;
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  ~PrivateRuntime() {
    if (old_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  PrivateRuntime(const PrivateRuntime&) = delete;
  PrivateRuntime& operator=(const PrivateRuntime&) = delete;
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_, old_;
};

}  // namespace deskloop::linux_tests
