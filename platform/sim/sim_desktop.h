// The simulated desktop settings: a wallpaper path, a desktop colour and a
// work area; and the monitors, which the program reads only through the
// work area: set from them, as the primary monitor's rectangle less a
// taskbar's strip along its bottom edge.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop_settings.h"
#include "platform/sim/sim_trace.h"

namespace deskloop::sim {

struct SimMonitor {
  Rect area;
  bool primary = false;
};

// The taskbar's height on the primary monitor of the simulated display.
inline constexpr std::int32_t kSimTaskbarHeight = 40;

class SimDesktopSettings final : public IDesktopSettings {
 public:
  explicit SimDesktopSettings(Trace& trace) : trace_(trace) {}

  std::string wallpaper;
  std::uint32_t desktopColor = 0x00A56E3A;
  Rect workArea{0, 0, 1280, 984};
  // One 1280 x 1024 monitor, whose work area is the default above.
  std::vector<SimMonitor> monitors{{{0, 0, 1280, 1024}, true}};

  // The work area taken from the primary monitor (the first when none is).
  void WorkAreaFromMonitors();

  bool GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t winIni) override;
  bool SetDeskWallpaper(const char* path, std::uint32_t winIni) override;
  bool GetWorkArea(Rect* area) override;
  std::uint32_t GetSysColor(int index) override;
  bool SetSysColors(int count, const int* elements, const std::uint32_t* colors) override;

 private:
  Trace& trace_;
};

}  // namespace deskloop::sim
