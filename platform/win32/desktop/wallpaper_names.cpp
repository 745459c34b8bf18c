#include "platform/win32/desktop/wallpaper_names.h"

#include <algorithm>

#include "platform/win32/form/win32_text.h"

namespace deskloop::win32 {

namespace {

// UTF-8 takes no best-fit flag; every other code page gets '?' instead of a
// look-alike, so the text of a lossy path never names some other file.
DWORD NoBestFit(UINT codePage) { return codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS; }

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::string WallpaperNames::ToText(const std::wstring& path, std::size_t maxBytes) {
  const DWORD flags = NoBestFit(codePage_);
  std::string text = WideToCodePage(codePage_, path, flags);
  if (text.size() > maxBytes) {
    // Whole characters only (a surrogate pair is one), so no lead byte is
    // left without its trail.
    text.clear();
    for (std::size_t i = 0; i < path.size();) {
      const std::size_t n = IsHighSurrogate(path[i]) && i + 1 < path.size() ? 2 : 1;
      const std::string one = WideToCodePage(codePage_, std::wstring_view(path).substr(i, n), flags);
      if (text.size() + one.size() > maxBytes) break;
      text += one;
      i += n;
    }
  }
  if (CodePageToWide(codePage_, text) == path) return text;
  std::erase_if(handedOut_, [&](const auto& entry) { return entry.first == text; });
  handedOut_.emplace_back(text, path);
  if (handedOut_.size() > remembered_) handedOut_.pop_front();
  return text;
}

std::wstring WallpaperNames::ToPath(std::string_view text) const {
  const auto it = std::find_if(handedOut_.begin(), handedOut_.end(),
                               [&](const auto& entry) { return entry.first == text; });
  if (it != handedOut_.end()) return it->second;
  return CodePageToWide(codePage_, text);
}

}  // namespace deskloop::win32
