/*
 * Turns file: URIs into local paths. LocalPathOfFileUri drops any query or fragment, accepts an
 * empty host, localhost or this machine's name, requires an absolute path, and decodes percent
 * escapes. LocalFilesOfUriList applies it to each line of a newline-separated list and skips
 * blanks, lines starting with '#', and URIs that give no path.
 */
#include "platform/linux/file_uri.h"

#include <unistd.h>

#include <cctype>
#include <climits>

namespace deskloop::linux_platform {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsThisHost(std::string_view host) {
  if (host.empty()) return true;
  auto same = [&](std::string_view other) {
    if (other.size() != host.size()) return false;
    for (std::size_t i = 0; i < host.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(host[i])) !=
          std::tolower(static_cast<unsigned char>(other[i])))
        return false;
    return true;
  };
  if (same("localhost")) return true;
  char name[HOST_NAME_MAX + 1] = {};
  // One byte short of the array, so the name stays terminated even when cut; a failing call counts
  // as another host.
  return ::gethostname(name, sizeof name - 1) == 0 && same(name);
}

}  // namespace

bool IsFileUri(std::string_view text) {
  constexpr std::string_view kScheme = "file:";
  if (text.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
  return true;
}

std::optional<std::string> LocalPathOfFileUri(std::string_view uri) {
  if (!IsFileUri(uri)) return std::nullopt;
  std::string_view rest = uri.substr(5);
  // The query and fragment are cut before decoding, so an escaped %3F stays part of the name.
  if (const std::size_t end = rest.find_first_of("?#"); end != std::string_view::npos)
    rest = rest.substr(0, end);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !IsThisHost(rest.substr(0, slash))) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    // Both hex digits must be present: "%4" at the end or "%zz" fails the whole URI.
    const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high << 4 | low);
    // "%00" is refused, so the path never holds a zero byte.
    if (byte == '\0') return std::nullopt;
    path.push_back(byte);
    i += 2;
  }
  return path;
}

std::vector<std::string> LocalFilesOfUriList(std::string_view list) {
  std::vector<std::string> files;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // A last line with no newline is still read.
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = LocalPathOfFileUri(line)) files.push_back(std::move(*path));
  }
  return files;
}

}  // namespace deskloop::linux_platform
