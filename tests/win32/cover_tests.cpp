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
  // A borderless window at exactly that rectangle, above everything.
  HWND Over(int l, int t, int r, int b, DWORD ex = 0) {
    HWND w = CreateWindowExW(ex, kClass, L"over", WS_POPUP, l, t, r - l, b - t, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    others.push_back(w);
    Pump();
    return w;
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
       static const bool registered = [] {
         WNDCLASSW c{};
         c.lpfnWndProc = DefWindowProcW;
         c.hInstance = GetModuleHandleW(nullptr);
         c.lpszClassName = L"WorkerW";
         return RegisterClassW(&c) != 0;
       }();
       (void)registered;
       HWND w = CreateWindowExW(0, L"WorkerW", L"", WS_POPUP, 0, 0, 1280, 1024, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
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
