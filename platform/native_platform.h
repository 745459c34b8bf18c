// The platform the program runs on outside the tests: each real
// implementation (platform/win32/, platform/linux/) defines
// CreateNativePlatform.
#pragma once

#include <memory>

#include "platform/application.h"

namespace deskloop {

class NativePlatform {
 public:
  virtual ~NativePlatform() = default;
  virtual Platform& platform() = 0;
};

// The command line is read by the session link (native_session.h).
std::unique_ptr<NativePlatform> CreateNativePlatform();

}  // namespace deskloop
