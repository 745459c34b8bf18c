// Drives the real deskloop.exe from a second process, as a user would:
//   deskloop_e2e_driver.exe <deskloop.exe> <folder holding clip1.avi and 動画.avi>
//       [--hold-ms N]
// It inspects the main window from outside, presses "追加", fills in the
// real open dialog, adds both clips, checks the list, opens the dialog
// again to see the first name offered, cancels, and closes the window.
// Error boxes of the program (Wine's control lacks parts) are read and
// closed by the watcher. Every wait has a deadline.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/win32/e2e_support.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace testing_win32;
using namespace testing_win32::e2e;

namespace {

DWORD holdMs = 0;  // --hold-ms: time left for a screenshot before the close
PROCESS_INFORMATION process{};
HWND form = nullptr;
char wallpaperBefore[MAX_PATH + 1] = {};
DWORD colourBefore = 0;

HWND TopLevelOf(const wchar_t* className) { return e2e::TopLevelOf(process.dwProcessId, className); }

// The open dialog: a visible #32770 of the program with a file-name box.
HWND OpenDialog() {
  HWND d = TopLevelOf(L"#32770");
  if (d && (GetDlgItem(d, 0x47C) || GetDlgItem(d, 0x480))) return d;
  return nullptr;
}

HWND NameBox(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, 0x47C)) {
    if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
    return combo;
  }
  return GetDlgItem(dialog, 0x480);
}

std::wstring Text(HWND w) {
  wchar_t buf[2048] = {};
  SendMessageW(w, WM_GETTEXT, 2047, reinterpret_cast<LPARAM>(buf));
  return buf;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> out;
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

HWND ChildWithCaption(const wchar_t* caption) {
  for (HWND w : Descendants(form))
    if (Text(w) == caption) return w;
  return nullptr;
}

HWND Combo() { return ComboOf(form); }

std::string Acp(const std::wstring& w) {
  char buf[4096] = {};
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, buf, sizeof buf - 1, nullptr, nullptr);
  return buf;
}

std::vector<std::string> ListEntries() {
  std::vector<std::string> out;
  for (const auto& e : ListEntriesOf(form)) out.push_back(Acp(e));
  return out;
}

void PressOk(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK))); }

}  // namespace

TEST(TheProgramOpensItsWindowWithThePartsOfItsForm) {
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaperBefore, 0);
  colourBefore = GetSysColor(COLOR_BACKGROUND);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = L"\"" + exePath + L"\"";
  REQUIRE(CreateProcessW(exePath.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &si, &process));
  StartBoxWatcher(process.dwProcessId, L"deskloop");
  REQUIRE(WaitFor([] { return (form = TopLevelOf(L"TForm1")) != nullptr; }, 30000));
  CHECK_EQ(Text(form), std::wstring(L"Form1"));
  HWND add = ChildWithCaption(L"追加");
  HWND clear = ChildWithCaption(L"クリア");
  HWND box = ChildWithCaption(L"壁紙ビデオ");
  REQUIRE(add && clear && box);
  CHECK_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), LRESULT{BST_CHECKED});
  REQUIRE(Combo());
  CHECK_EQ(SendMessageW(Combo(), CB_GETCOUNT, 0, 0), LRESULT{0});

  // The player's window lies between the two strips.
  std::vector<WindowInfo> top = DirectChildren(form);
  const WindowInfo *strip1 = nullptr, *strip2 = nullptr, *player = nullptr;
  for (const auto& w : top) {
    if (w.className == L"TPanel") (w.rect.top == 0 ? strip1 : strip2) = &w;
    else player = &w;
  }
  REQUIRE(strip1 && strip2 && player);
  RECT client;
  GetClientRect(form, &client);
  CHECK_EQ(player->rect.top, strip1->rect.bottom);
  CHECK_EQ(player->rect.bottom, strip2->rect.top);
  CHECK_EQ(player->rect.left, 0L);
  CHECK_EQ(player->rect.right, client.right);
  CHECK(IsWindowVisible(player->window));
  std::printf("  player window class: %s\n", Narrow(player->className).c_str());
}

TEST(AddFillsTheListThroughTheRealOpenDialog) {
  REQUIRE(form);
  PostMessageW(ChildWithCaption(L"追加"), BM_CLICK, 0, 0);
  HWND dialog = nullptr;
  REQUIRE(WaitFor([&] { return (dialog = OpenDialog()) != nullptr; }, 20000));
  CHECK_EQ(GetWindow(dialog, GW_OWNER), form);
  HWND name = NameBox(dialog);
  REQUIRE(name);
  // Into the folder first, then both names at once.
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  PressOk(dialog);
  Sleep(1000);
  REQUIRE(IsWindow(dialog));
  // The filter, made for the dialog from "すべて (*.*)|*.*".
  HWND types = GetDlgItem(dialog, 0x470);
  REQUIRE(types);
  wchar_t type[64] = {};
  SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(type));
  CHECK_EQ(std::wstring(type), std::wstring(L"すべて (*.*)"));
  CHECK_EQ(SendMessageW(types, CB_GETCOUNT, 0, 0), LRESULT{1});
  const std::wstring both = L"\"clip1.avi\" \"動画.avi\"";
  SendMessageW(NameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(both.c_str()));
  PressOk(dialog);
  CHECK(WaitFor([&] { return !IsWindow(dialog); }, 20000));

  std::wstring dir = folder;
  if (dir.back() != L'\\') dir += L'\\';
  std::vector<std::string> want{Acp(dir + L"clip1.avi"), Acp(dir + L"動画.avi")};
  CHECK(WaitFor([&] { return ListEntries().size() == 2; }, 10000));
  CHECK_EQ(ListEntries(), want);
  // The first new entry is selected and given to the player.
  CHECK_EQ(SendMessageW(Combo(), CB_GETCURSEL, 0, 0), LRESULT{0});
  Sleep(1500);  // the player opens it; its events run meanwhile
  for (const auto& b : TakeBoxes()) std::printf("  box: %s\n", Narrow(b.text).c_str());
}

TEST(TheNextAddStartsWithTheFirstNameChosenAndCancelAddsNothing) {
  REQUIRE(form);
  PostMessageW(ChildWithCaption(L"追加"), BM_CLICK, 0, 0);
  HWND dialog = nullptr;
  REQUIRE(WaitFor([&] { return (dialog = OpenDialog()) != nullptr; }, 20000));
  const std::wstring offered = Text(NameBox(dialog));
  std::printf("  name box: %s\n", Narrow(offered).c_str());
  CHECK(offered.size() >= 9 && offered.substr(offered.size() - 9) == L"clip1.avi");
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  CHECK(WaitFor([&] { return !IsWindow(dialog); }, 20000));
  Sleep(300);
  CHECK_EQ(ListEntries().size(), std::size_t{2});
}

TEST(ClosingEndsTheProgramAndLeavesTheDesktopAsItWas) {
  REQUIRE(form);
  if (holdMs) {
    SendMessageW(Combo(), CB_SETCURSEL, 1, 0);
    std::printf("holding\n");
    std::fflush(stdout);
    Sleep(holdMs);
  }
  PostMessageW(form, WM_CLOSE, 0, 0);
  CHECK_EQ(WaitForSingleObject(process.hProcess, 30000), DWORD{WAIT_OBJECT_0});
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CHECK_EQ(code, DWORD{0});
  char wallpaper[MAX_PATH + 1] = {};
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaper, 0);
  CHECK_EQ(std::string(wallpaper), std::string(wallpaperBefore));
  CHECK_EQ(GetSysColor(COLOR_BACKGROUND), colourBefore);
  for (const auto& b : TakeBoxes()) std::printf("  box: %s\n", Narrow(b.text).c_str());
}

int wmain(int argc, wchar_t** argv) {
  return Main(argc, argv, "deskloop_e2e_driver", process, [](int n, wchar_t** more) {
    if (n > 1 && std::wstring(more[0]) == L"--hold-ms") holdMs = wcstoul(more[1], nullptr, 10);
  });
}
