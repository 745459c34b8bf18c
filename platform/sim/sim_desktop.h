// The simulated desktop settings: a wallpaper path, a desktop colour and a
// work area.
#pragma once

#include <string>

#include "platform/desktop_settings.h"
#include "platform/sim/sim_trace.h"

namespace deskloop::sim {

class SimDesktopSettings final : public IDesktopSettings {
 public:
  explicit SimDesktopSettings(Trace& trace) : trace_(trace) {}

  std::string wallpaper;
  std::uint32_t desktopColor = 0x00A56E3A;
  Rect workArea{0, 0, 1280, 984};

  bool GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t winIni) override;
  bool SetDeskWallpaper(const char* path, std::uint32_t winIni) override;
  bool GetWorkArea(Rect* area) override;
  std::uint32_t GetSysColor(int index) override;
  bool SetSysColors(int count, const int* elements, const std::uint32_t* colors) override;

 private:
  Trace& trace_;
};

}  // namespace deskloop::sim
