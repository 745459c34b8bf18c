// The simulated platform's trace: one line for each observable call, written
// as the call is made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace deskloop::sim {

class Trace {
 public:
  void SetSink(std::ostream* out) { out_ = out; }
  void Line(const std::string& line) {
    lines_.push_back(line);
    if (out_) *out_ << line << '\n';
  }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::ostream* out_ = nullptr;
  std::vector<std::string> lines_;
};

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

inline std::string Hex8(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v));
  return buf;
}

// The simulated system code page is UTF-8.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace deskloop::sim
