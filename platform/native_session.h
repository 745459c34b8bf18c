// The session link of the platform the program runs on outside the tests:
// each real implementation (platform/win32/, platform/linux/) defines it.
#pragma once

#include <memory>

#include "platform/session_link.h"

namespace deskloop {

// argv as main received it; Windows reads its own UTF-16 command line.
std::unique_ptr<ISessionLink> CreateNativeSessionLink(int argc, char** argv);

}  // namespace deskloop
