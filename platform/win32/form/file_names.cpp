/*
 * Returns the one name store every caller shares, built on first call.
 */
#include "platform/win32/form/file_names.h"

namespace deskloop::win32 {

WallpaperNames& FileNames() {
  static WallpaperNames names(CP_ACP, kFileNamesRemembered);
  return names;
}

}  // namespace deskloop::win32
