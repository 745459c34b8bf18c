// The one error type of the program: an exception that carries its message
// text (UTF-8). A handler that raises it ends at that point; the platform's
// application object shows the text and the program goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace deskloop {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace deskloop
