/*
 * Gives the primary monitor's rectangle, from a test's replacement query when one is set and from
 * the system otherwise.
 */
#include "platform/win32/desktop/primary_monitor.h"

#include <utility>

namespace deskloop::win32 {

namespace {
PrimaryMonitorQuery& Replaced() {
  // A function-local static made on first use. While it is empty it converts to false, so the
  // system is asked.
  static PrimaryMonitorQuery query;
  return query;
}
}  // namespace

std::optional<RECT> PrimaryMonitorRect() {
  if (const PrimaryMonitorQuery& query = Replaced()) return query();
  // The primary monitor's top-left is the virtual screen's origin.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (!primary || !GetMonitorInfoW(primary, &info)) return std::nullopt;
  return info.rcMonitor;
}

void ReplacePrimaryMonitorQueryForTesting(PrimaryMonitorQuery query) {
  Replaced() = std::move(query);
}

}  // namespace deskloop::win32
