// The cover table over real Wine windows: which windows above the program's
// leave no pixel of its picture seen. Wine has no cloaking: the probe
// injects it.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "platform/win32/cover/cover_windows.h"
#include "tests/win32/cover_test_windows.h"
#include "tests/win32/harness.h"

using namespace deskloop;

namespace {

const wchar_t* const kClass = testing_win32::kCoverTestClass;
void RegisterOnce() { testing_win32::RegisterCoverTestClass(); }

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// A window of the shell's desktop class, at the screen's size, hidden.
HWND ShellWindow() {
  static const bool registered = [] {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"WorkerW";
    return RegisterClassW(&c) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, L"WorkerW", L"", WS_POPUP, 0, 0, 1280, 1024, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// A borderless window at exactly that rectangle, above everything.
HWND Above(int l, int t, int r, int b, DWORD ex = 0) {
  HWND w = CreateWindowExW(ex, kClass, L"over", WS_POPUP, l, t, r - l, b - t, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();
  return w;
}

// The program's window with its picture as a child at (100, 100) - (500, 400)
// on the screen, and windows put over it.
struct Desk {
  HWND program = nullptr, picture = nullptr;
  std::vector<HWND> others;
  Desk() {
    RegisterOnce();
    program = CreateWindowExW(0, kClass, L"program", WS_POPUP, 100, 100, 400, 300, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    picture = CreateWindowExW(0, kClass, L"picture", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, program,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(program, SW_SHOW);
    Pump();
  }
  ~Desk() {
    for (HWND w : others) DestroyWindow(w);
    DestroyWindow(program);
    Pump();
  }
  HWND Over(int l, int t, int r, int b, DWORD ex = 0) {
    others.push_back(Above(l, t, r, b, ex));
    return others.back();
  }
  HWND Maximised() {
    // Wine without a window manager marks a window maximised but leaves its
    // size to the manager: it is made at the work area's size, as a manager
    // sizes it.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HWND w = CreateWindowExW(0, kClass, L"maximised", WS_OVERLAPPEDWINDOW, area.left, area.top,
                             area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    others.push_back(w);
    Pump();
    return w;
  }
};

struct Case {
  const char* name;
  void (*arrange)(Desk&, std::set<HWND>& cloaked);
  bool unseen;
};

const Case kCases[] = {
    {"nothing over it", [](Desk&, std::set<HWND>&) {}, false},
    {"a maximised window", [](Desk& d, std::set<HWND>&) { d.Maximised(); }, true},
    {"a maximised window, minimised",
     [](Desk& d, std::set<HWND>&) {
       ShowWindow(d.Maximised(), SW_MINIMIZE);
       Pump();
     },
     false},
    {"two windows, each half of it",
     [](Desk& d, std::set<HWND>&) {
       d.Over(90, 90, 300, 410);
       d.Over(300, 90, 510, 410);
     },
     true},
    {"two windows, one column between them",
     [](Desk& d, std::set<HWND>&) {
       d.Over(90, 90, 300, 410);
       d.Over(301, 90, 510, 410);
     },
     false},
    {"all but the last column",
     [](Desk& d, std::set<HWND>&) { d.Over(0, 0, 499, 1024); },
     false},
    {"a window cloaked on another virtual desktop",
     [](Desk& d, std::set<HWND>& cloaked) { cloaked.insert(d.Over(0, 0, 1280, 1024)); },
     false},
    {"a layered window",
     [](Desk& d, std::set<HWND>&) { d.Over(0, 0, 1280, 1024, WS_EX_LAYERED); },
     false},
    {"a tooltip over the free column",
     [](Desk& d, std::set<HWND>&) {
       d.Over(0, 0, 499, 1024);
       d.Over(499, 100, 500, 400, WS_EX_TOOLWINDOW);
     },
     false},
    {"a tool window over all of it",
     [](Desk& d, std::set<HWND>&) { d.Over(0, 0, 1280, 1024, WS_EX_TOOLWINDOW); },
     true},
    {"the program's window minimised",
     [](Desk& d, std::set<HWND>&) {
       ShowWindow(d.program, SW_MINIMIZE);
       Pump();
     },
     true},
    {"the shell's icon layer over all of it",
     [](Desk& d, std::set<HWND>&) {
       HWND w = ShellWindow();
       ShowWindow(w, SW_SHOWNOACTIVATE);
       d.others.push_back(w);
       Pump();
     },
     false},
    {"a window below the program's",
     [](Desk& d, std::set<HWND>&) {
       HWND w = d.Over(0, 0, 1280, 1024);
       SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
       Pump();
     },
     false},
};

}  // namespace

TEST(CoverTableOverWineWindows) {
  for (const Case& c : kCases) {
    Desk desk;
    std::set<HWND> cloaked;
    c.arrange(desk, cloaked);
    win32::CoverProbe probe;
    probe.cloaked = [&](HWND w) { return cloaked.count(w) > 0; };
    const bool unseen = win32::PictureUnseen(desk.picture, probe);
    if (unseen != c.unseen) {
      std::string what = std::string(c.name) + (unseen ? ": unseen" : ": seen");
      for (HWND w : desk.others) {
        RECT r{};
        GetWindowRect(w, &r);
        what += " [" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                std::to_string(r.right) + "," + std::to_string(r.bottom) +
                (IsWindowVisible(w) ? " visible" : "") + (IsZoomed(w) ? " zoomed" : "") + "]";
      }
      harness::Fail(__FILE__, __LINE__, what);
    }
  }
}

namespace {

// The work area with a taskbar's strip of 40 pixels at the bottom, for as
// long as it lives (Wine keeps SPI_SETWORKAREA within the process).
struct TaskbarStrip {
  RECT saved{};
  TaskbarStrip() {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved, 0);
    RECT area{0, 0, 1280, 984};
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0);
  }
  ~TaskbarStrip() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved, 0); }
};

// The picture at (0, -20) - (1280, 1004), as the wallpaper mode covers the
// work area with a picture taller than it: 20 pixels of it overhang into
// the strip. On the desktop it is a child of the shell's window at the
// bottom; in a window, of a window of the program's.
struct Placed {
  HWND holder = nullptr, picture = nullptr;
  std::vector<HWND> others;
  explicit Placed(bool onDesktop) {
    RegisterOnce();
    holder = onDesktop ? ShellWindow()
                       : CreateWindowExW(0, kClass, L"program", WS_POPUP, 0, 0, 1280, 1024,
                                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    picture = CreateWindowExW(0, kClass, L"picture", WS_CHILD | WS_VISIBLE, 0, -20, 1280, 1024,
                              holder, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(holder, SW_SHOWNOACTIVATE);
    SetWindowPos(holder, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
  }
  ~Placed() {
    for (HWND w : others) DestroyWindow(w);
    DestroyWindow(holder);
    Pump();
  }
  void Over(int l, int t, int r, int b, DWORD ex = 0) { others.push_back(Above(l, t, r, b, ex)); }
};

struct AreaCase {
  const char* name;
  bool onDesktop;
  void (*arrange)(Placed&);
  bool unseen;
};

const AreaCase kAreaCases[] = {
    {"on the desktop, nothing over it", true, [](Placed&) {}, false},
    {"on the desktop, a window over the work area, not the strip", true,
     [](Placed& p) { p.Over(0, 0, 1280, 984); }, true},
    {"on the desktop, the same with the taskbar, a tool window, over the strip", true,
     [](Placed& p) {
       p.Over(0, 984, 1280, 1024, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
       p.Over(0, 0, 1280, 984);
     },
     true},
    {"on the desktop, the work area's last column left free", true,
     [](Placed& p) { p.Over(0, 0, 1279, 984); }, false},
    {"on the desktop, the work area's last row left free", true,
     [](Placed& p) { p.Over(0, 0, 1280, 983); }, false},
    {"in a window, a window over the work area: its part in the strip shows", false,
     [](Placed& p) { p.Over(0, 0, 1280, 984); }, false},
    {"in a window, a window over the whole monitor", false,
     [](Placed& p) { p.Over(0, 0, 1280, 1024); }, true},
};

}  // namespace

TEST(CoverOnTheDesktopIsTheWorkAreasAlone) {
  TaskbarStrip strip;
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  REQUIRE(area.bottom == 984);
  for (const AreaCase& c : kAreaCases) {
    Placed placed(c.onDesktop);
    c.arrange(placed);
    const bool unseen = win32::PictureUnseen(placed.picture);
    if (unseen != c.unseen)
      harness::Fail(__FILE__, __LINE__, std::string(c.name) + (unseen ? ": unseen" : ": seen"));
  }
}

namespace {

// Two monitors of unequal height side by side, the program's picture at
// (100, 100) - (500, 400) across both: (100, 100) - (300, 400) on the left
// one, (300, 100) - (500, 250) on the right one, and (300, 250) - (500, 400)
// on neither.
const std::vector<Rect> kTwoMonitors{{0, 0, 300, 1024}, {300, 0, 1280, 250}};
const std::vector<Rect> kOneMonitor{{0, 0, 1280, 1024}};

const struct {
  const char* name;
  const std::vector<Rect>* monitors;
  void (*arrange)(Desk&);
  bool unseen;
} kMonitorCases[] = {
    {"the left monitor covered, the right one free", &kTwoMonitors,
     [](Desk& d) { d.Over(0, 0, 300, 1024); }, false},
    {"both monitors covered, not what lies between them", &kTwoMonitors,
     [](Desk& d) {
       d.Over(0, 0, 300, 1024);
       d.Over(300, 0, 1280, 250);
     },
     true},
    {"the same windows on one monitor", &kOneMonitor,
     [](Desk& d) {
       d.Over(0, 0, 300, 1024);
       d.Over(300, 0, 1280, 250);
     },
     false},
    {"the right monitor's part under a tool window alone", &kTwoMonitors,
     [](Desk& d) {
       d.Over(0, 0, 300, 1024);
       d.Over(300, 100, 500, 250, WS_EX_TOOLWINDOW);
     },
     true},
    {"a tool window over the left monitor's part, the right one free", &kTwoMonitors,
     [](Desk& d) { d.Over(0, 0, 300, 1024, WS_EX_TOOLWINDOW); }, false},
};

}  // namespace

TEST(CoverInAWindowCountsEachMonitorItLiesOn) {
  for (const auto& c : kMonitorCases) {
    Desk desk;
    c.arrange(desk);
    win32::CoverProbe probe;
    probe.monitors = [&] { return *c.monitors; };
    const bool unseen = win32::PictureUnseen(desk.picture, probe);
    if (unseen != c.unseen)
      harness::Fail(__FILE__, __LINE__, std::string(c.name) + (unseen ? ": unseen" : ": seen"));
  }
}
