// The desktop lookup against real windows, and the wallpaper and desktop
// colour through Wine's user32.
#include <windows.h>
#include <commctrl.h>

#include <stdexcept>

#include "desktop/appearance.h"
#include "desktop/window_lookup.h"
#include "platform/win32/desktop/win32_desktop_settings.h"
#include "platform/win32/desktop/win32_window_system.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

// Registers a class whose window procedure is DefWindowProcW, at most once per process, so the
// same class name can back any number of FakeShell fixtures (the loop in
// LookupIgnoresInvisibleAndWronglyCaptionedProgman builds several).
void RegisterClassNamed(const wchar_t* name) {
  WNDCLASSEXW wc{};
  // A second RegisterClassExW for a name already registered would fail, so an existing class
  // returns early; a failed registration is not reported here and shows up as a null window, which
  // REQUIRE(shell.top) catches.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// A top-level shell-like window, optionally with an intermediate child and a
// list view below it. Destroyed with the fixture.
struct FakeShell {
  // Stays null if creation fails; it is also set to null by a test that destroys it itself, so the
  // destructor does not destroy it twice.
  HWND top = nullptr;
  HWND middle = nullptr;
  HWND listView = nullptr;
  // Builds top, then a SHELLDLL_DefView child, then optionally a list view under that child, so
  // the list view is a grandchild of top and the lookup has to search below the first level.
  FakeShell(const wchar_t* className, const wchar_t* caption, bool visible, bool withListView) {
    RegisterClassNamed(className);
    RegisterClassNamed(L"SHELLDLL_DefView");
    // A popup with no parent, so it is a top-level window; the visible flag decides whether
    // WS_VISIBLE is set, which is what the lookup's visibility check sees.
    top = CreateWindowExW(WS_EX_TOOLWINDOW, className, caption,
                          WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, 50, 50, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
    middle = CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                             top, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (withListView)
      listView = CreateWindowExW(0, WC_LISTVIEWW, L"FolderView", WS_CHILD | WS_VISIBLE, 0, 0, 50,
                                 50, middle, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  // DestroyWindow on the top window also destroys middle and listView, so only top needs
  // destroying.
  ~FakeShell() {
    if (top) DestroyWindow(top);
  }
};

// Converts a native handle to the library's Hwnd so results of FindDesktopWindow and the
// enumeration can be compared with fixture windows.
Hwnd H(HWND w) { return reinterpret_cast<Hwnd>(w); }

}  // namespace

// Runs before any fixture exists and establishes that nothing already matches, so a non-zero
// result in later tests comes from the fixture itself.
TEST(LookupBeforeAnyTestWindowFindsNoVisibleProgram_Manager) {
  win32::Win32WindowSystem windows;
  // Wine's own desktop has no visible "Progman" / "Program Manager"; the
  // cases below rely on that.
  CHECK_EQ(FindDesktopWindow(windows), Hwnd{0});
}

TEST(LookupFindsTheListViewBelowAnIntermediateChild) {
  win32::Win32WindowSystem windows;
  FakeShell shell(L"Progman", L"Program Manager", true, true);
  REQUIRE(shell.listView);
  // The list view created with WC_LISTVIEWW reads back under the class name "SysListView32", which
  // is the class the lookup matches.
  CHECK_EQ(GetWindowClass(windows, H(shell.listView)), std::string("SysListView32"));
  CHECK_EQ(FindDesktopWindow(windows), H(shell.listView));
}

TEST(LookupReturnsTheProgramManagerWithoutListView) {
  win32::Win32WindowSystem windows;
  FakeShell shell(L"Progman", L"Program Manager", true, false);
  CHECK_EQ(FindDesktopWindow(windows), H(shell.top));
}

// Each case differs from a matching window in one way: hidden, wrong letter case, trailing space,
// empty caption, or a longer class name; all must give no match, so caption and class are compared
// exactly.
TEST(LookupIgnoresInvisibleAndWronglyCaptionedProgman) {
  win32::Win32WindowSystem windows;
  struct Case {
    const wchar_t* className;
    const wchar_t* caption;
    bool visible;
  } cases[] = {
      {L"Progman", L"Program Manager", false},
      {L"Progman", L"Program manager", true},
      {L"Progman", L"Program Manager ", true},
      {L"Progman", L"", true},
      {L"ProgmanX", L"Program Manager", true},
  };
  for (const Case& c : cases) {
    // Constructed inside the loop so each case's window is destroyed before the next case is
    // built.
    FakeShell shell(c.className, c.caption, c.visible, true);
    REQUIRE(shell.top);
    CHECK_EQ(FindDesktopWindow(windows), Hwnd{0});
  }
}

// Rather than assume an enumeration order, the test enumerates the top-level windows itself and
// records which of the two fixtures came last, then expects the lookup to return that one.
TEST(LookupTakesTheLastMatchingTopLevelWindowVisited) {
  win32::Win32WindowSystem windows;
  FakeShell first(L"Progman", L"Program Manager", true, false);
  FakeShell second(L"Progman", L"Program Manager", true, false);
  Hwnd last = 0;
  windows.EnumWindows([&](Hwnd h) {
    if (h == H(first.top) || h == H(second.top)) last = h;
    return true;
  });
  // Non-zero only if at least one fixture window was enumerated.
  REQUIRE(last != 0);
  CHECK_EQ(FindDesktopWindow(windows), last);
}

TEST(CaptionAndClassReadThroughTheAFunctions) {
  win32::Win32WindowSystem windows;
  FakeShell shell(L"Progman", L"Program Manager", true, true);
  CHECK_EQ(GetWindowCaption(windows, H(shell.top)), std::string("Program Manager"));
  CHECK_EQ(GetWindowCaption(windows, H(shell.middle)), std::string(""));
  CHECK_EQ(GetWindowClass(windows, H(shell.middle)), std::string("SHELLDLL_DefView"));
  // A window that no longer exists reads as empty and matches nothing.
  HWND gone = shell.top;
  // Destroying top destroys middle and the list view with it; top is cleared so the fixture's
  // destructor skips it.
  DestroyWindow(shell.top);
  shell.top = nullptr;
  CHECK_EQ(GetWindowClass(windows, H(gone)), std::string(""));
  CHECK_EQ(GetWindowCaption(windows, H(gone)), std::string(""));
}

// The exception thrown in the visitor has to come out of EnumChildWindows, and enumeration must
// stop after the first visit.
TEST(EnumerationStopsAndRaisesAnErrorFromTheVisitor) {
  win32::Win32WindowSystem windows;
  FakeShell shell(L"Progman", L"Program Manager", true, true);
  int visits = 0;
  bool raised = false;
  try {
    windows.EnumChildWindows(H(shell.top), [&](Hwnd) -> bool {
      ++visits;
      throw std::runtime_error("from the visitor");
    });
  } catch (const std::runtime_error& e) {
    raised = std::string(e.what()) == "from the visitor";
  }
  CHECK(raised);
  CHECK_EQ(visits, 1);
  // And a visitor that stops early: all descendants are there to visit.
  int seen = 0;
  // On the first visit ++seen gives 1 and 1 < 1 is false, so the visitor stops enumeration after
  // exactly one window.
  windows.EnumChildWindows(H(shell.top), [&](Hwnd) { return ++seen < 1; });
  CHECK_EQ(seen, 1);
  seen = 0;
  // The comma expression counts and then returns true; the count of 2 covers middle and the
  // grandchild list view, so enumeration reaches every level below top.
  windows.EnumChildWindows(H(shell.top), [&](Hwnd) { return ++seen, true; });
  CHECK_EQ(seen, 2);
}

TEST(SetParentAndGetParentMoveAWindow) {
  win32::Win32WindowSystem windows;
  FakeShell a(L"Progman", L"A", true, true);
  FakeShell b(L"Progman", L"B", true, false);
  // SetParent returns the previous parent, here a's middle, as the list view moves under b's
  // middle.
  CHECK_EQ(windows.SetParent(H(a.listView), H(b.middle)), H(a.middle));
  CHECK_EQ(windows.GetParent(H(a.listView)), H(b.middle));
  // Moving the list view back returns b.middle and puts it in a's tree again, so it is destroyed
  // along with a.
  CHECK_EQ(windows.SetParent(H(a.listView), H(a.middle)), H(b.middle));
  CHECK_EQ(windows.GetParent(H(a.listView)), H(a.middle));
}

// The current wallpaper and colour are read first and written back at the end, so the test leaves
// the settings as it found them.
TEST(WallpaperAndDesktopColourRoundTrip) {
  win32::Win32DesktopSettings desktop;
  const std::string wallpaper = GetWallpaper(desktop);
  const std::int32_t colour = GetDesktopColor(desktop);

  const std::string path = "C:\\windows\\deskloop-test.bmp";
  SetWallpaper(desktop, path);
  CHECK_EQ(GetWallpaper(desktop), path);
  // Setting an empty path clears the wallpaper, and the empty string reads back.
  SetWallpaper(desktop, "");
  CHECK_EQ(GetWallpaper(desktop), std::string(""));

  // The values include all-zero and 0x00FFFFFF; each is also read through
  // GetSysColor(COLOR_BACKGROUND) to show SetDesktopColor changes the system colour itself and
  // does not only store the value.
  for (std::int32_t c : {0x00100010, 0x00123456, 0x00000000, 0x00FFFFFF}) {
    SetDesktopColor(desktop, c);
    CHECK_EQ(GetDesktopColor(desktop), c);
    CHECK_EQ(static_cast<std::int32_t>(GetSysColor(COLOR_BACKGROUND)), c);
  }

  SetWallpaper(desktop, wallpaper);
  SetDesktopColor(desktop, colour);
  CHECK_EQ(GetWallpaper(desktop), wallpaper);
  CHECK_EQ(GetDesktopColor(desktop), colour);
}

// Only bounds are checked: each dimension must be positive and no larger than the screen's.
TEST(WorkAreaIsTheScreenLessTheTaskbar) {
  win32::Win32DesktopSettings desktop;
  Rect area;
  CHECK(desktop.GetWorkArea(&area));
  CHECK(area.right - area.left > 0 && area.right - area.left <= GetSystemMetrics(SM_CXSCREEN));
  CHECK(area.bottom - area.top > 0 && area.bottom - area.top <= GetSystemMetrics(SM_CYSCREEN));
}
