// The 8-bit names the program holds for wallpaper paths, which the system
// keeps in UTF-16. A path with characters the code page lacks, or longer
// than the program's buffer, has no exact 8-bit name; the text handed out
// for it is remembered with the path, so that setting that text again puts
// back the very same path.
// Lacks: memory beyond the last `remembered` such texts (16 unless told);
// an older one reads as text in the code page again.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace deskloop::win32 {

class WallpaperNames {
 public:
  // 16: enough for a user's wallpaper and the few names the program reads
  // around one blanking; the oldest goes first.
  explicit WallpaperNames(UINT codePage, std::size_t remembered = 16)
      : codePage_(codePage), remembered_(remembered) {}

  // path in the code page, cut at a character boundary to at most maxBytes.
  // Characters the code page lacks become '?', which no file name holds.
  std::string ToText(const std::wstring& path, std::size_t maxBytes);
  // The path text stands for: the one it was handed out for, else text read
  // in the code page.
  std::wstring ToPath(std::string_view text) const;

 private:
  UINT codePage_;
  std::size_t remembered_;
  std::deque<std::pair<std::string, std::wstring>> handedOut_;  // newest last
};

}  // namespace deskloop::win32
