// The simulated platform: in memory, deterministic, tracing every
// observable call.
//
// Implements: the window tree and message queue, the desktop settings and
// work area, the player control with scripted events, injected failures and
// events fired inside the program's calls, the form library's controls,
// the open dialog, and the files and folders a scenario declares.
// Lacks: pixels, fonts and real media; the system code page is UTF-8.
#pragma once

#include <memory>

#include "platform/application.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_forms.h"
#include "platform/sim/sim_player.h"
#include "platform/sim/sim_trace.h"
#include "platform/sim/sim_windows.h"

namespace deskloop::sim {

class SimPlatform {
 public:
  SimPlatform()
      : windows(trace), desktop(trace), app(trace, windows), forms(trace, windows, app),
        platform{app, forms, windows, desktop} {}
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  Trace trace;
  SimWindowSystem windows;
  SimDesktopSettings desktop;
  SimApplication app;
  SimFormLibrary forms;
  SimFileSystem files;
  Platform platform;
};

}  // namespace deskloop::sim
