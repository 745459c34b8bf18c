// Drives the real deskloop.exe with names from outside its open dialog:
//   deskloop_e2e_names.exe <deskloop.exe> <folder holding clip1.avi and 動画.avi>
// Two files on the command line are both listed; a later start with the
// folder hands its files over and ends with status 0, and so does a bare
// one; a malformed WM_COPYDATA is refused and changes nothing; the close
// leaves the desktop as it was. Every wait has a deadline. (A drop's memory
// does not reach another process: names_from_outside_tests.cpp drops.)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/shared/hand_off_message.h"
#include "tests/win32/e2e_support.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace testing_win32;
using namespace testing_win32::e2e;

namespace {

PROCESS_INFORMATION first{};
HWND form = nullptr;
char wallpaperBefore[MAX_PATH + 1] = {};

std::wstring InFolder(const wchar_t* name) {
  std::wstring dir = folder;
  if (dir.back() != L'\\') dir += L'\\';
  return dir + name;
}

PROCESS_INFORMATION Start(const std::vector<std::wstring>& arguments) {
  std::wstring cmd = L"\"" + exePath + L"\"";
  for (const auto& a : arguments) cmd += L" \"" + a + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exePath.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    pi.hProcess = nullptr;
  return pi;
}

// The exit code within timeoutMs, or -1.
long ExitCode(PROCESS_INFORMATION& pi, DWORD timeoutMs) {
  if (!pi.hProcess || WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  return static_cast<long>(code);
}

HWND Combo() { return ComboOf(form); }

std::vector<std::wstring> Entries() { return ListEntriesOf(form); }

LRESULT SendCopyData(ULONG_PTR tag, const std::vector<std::uint8_t>& bytes) {
  HWND sender = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  COPYDATASTRUCT copy{tag, static_cast<DWORD>(bytes.size()),
                      bytes.empty() ? nullptr : const_cast<std::uint8_t*>(bytes.data())};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(form, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                      reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 10000, &answer);
  DestroyWindow(sender);
  return static_cast<LRESULT>(answer);
}

}  // namespace

TEST(TwoFilesOnTheCommandLineAreBothListedAndTheFirstPlays) {
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaperBefore, 0);
  first = Start({InFolder(L"動画.avi"), InFolder(L"clip1.avi")});
  REQUIRE(first.hProcess);
  StartBoxWatcher(first.dwProcessId, L"deskloop");
  REQUIRE(WaitFor([] { return (form = TopLevelOf(first.dwProcessId, L"TForm1")) != nullptr; }, 30000));
  CHECK(WaitFor([] { return Entries().size() == 2; }, 10000));
  CHECK_EQ(Entries(), (std::vector<std::wstring>{InFolder(L"動画.avi"), InFolder(L"clip1.avi")}));
  CHECK_EQ(SendMessageW(Combo(), CB_GETCURSEL, 0, 0), LRESULT{0});
}

TEST(ALaterStartHandsItsFolderOverAndEnds) {
  REQUIRE(form);
  PROCESS_INFORMATION later = Start({folder});
  CHECK_EQ(ExitCode(later, 30000), 0L);
  CHECK(WaitFor([] { return Entries().size() == 4; }, 10000));
  const auto entries = Entries();
  REQUIRE(entries.size() == 4);
  // The folder's files in name order, the first of them playing.
  CHECK_EQ(entries[2], InFolder(L"clip1.avi"));
  CHECK_EQ(entries[3], InFolder(L"動画.avi"));
  CHECK_EQ(SendMessageW(Combo(), CB_GETCURSEL, 0, 0), LRESULT{2});
  // A bare later start ends as well, and adds nothing.
  PROCESS_INFORMATION bare = Start({});
  CHECK_EQ(ExitCode(bare, 30000), 0L);
  Sleep(300);
  CHECK_EQ(Entries().size(), std::size_t{4});
  CHECK_EQ(ExitCode(first, 0), -1L);
}

namespace {

// A window of another program whose class is the main window's, as every
// program keeps whose form kept its default name: it answers no hand-off.
int decoyCopies = 0;
LRESULT CALLBACK DecoyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    ++decoyCopies;
    return FALSE;
  }
  return DefWindowProcW(w, m, wp, lp);
}

// The exit code within timeoutMs, or -1, dispatching this process's
// messages meanwhile.
long ExitCodePumped(PROCESS_INFORMATION& pi, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (pi.hProcess && GetTickCount() - start < timeoutMs) {
    if (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0)
      return ExitCode(pi, 0);
    Pump(0);
  }
  return ExitCode(pi, 0);
}

}  // namespace

TEST(ALaterStartReachesTheProgramPastADecoyTForm1) {
  REQUIRE(form);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DecoyProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TForm1";
  RegisterClassW(&wc);
  HWND decoy = CreateWindowExW(0, L"TForm1", L"decoy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                               200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  REQUIRE(decoy);
  SetWindowPos(decoy, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The first of its class that a search by class finds.
  CHECK_EQ(FindWindowW(L"TForm1", nullptr), decoy);
  const std::size_t before = Entries().size();
  PROCESS_INFORMATION later = Start({InFolder(L"clip1.avi")});
  CHECK_EQ(ExitCodePumped(later, 20000), 0L);
  CHECK(WaitFor([&] { return Entries().size() == before + 1; }, 10000));
  CHECK_EQ(decoyCopies, 0);
  DestroyWindow(decoy);
}

TEST(APostedNamesMessageWithABadPointerChangesNothing) {
  REQUIRE(form);
  const std::size_t before = Entries().size();
  // What once carried a pointer of the program's own, from anyone.
  for (LPARAM bad : {LPARAM{0x1234}, LPARAM{-1}, LPARAM{0}})
    PostMessageW(form, WM_APP + 0x10, 0, bad);
  Sleep(500);
  CHECK_EQ(ExitCode(first, 0), -1L);
  CHECK(IsWindow(form));
  CHECK_EQ(Entries().size(), before);
  // And it still takes a later start's names.
  PROCESS_INFORMATION later = Start({InFolder(L"動画.avi")});
  CHECK_EQ(ExitCode(later, 20000), 0L);
  CHECK(WaitFor([&] { return Entries().size() == before + 1; }, 10000));
}

TEST(AMalformedCopyDataIsRefusedAndChangesNothing) {
  REQUIRE(form);
  const auto parts = deskloop::EncodeUtf16Names(deskloop::HandOffId{1}, {u"Z:\\x.avi"});
  REQUIRE(parts);
  const std::vector<std::uint8_t> good = parts->front();
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> nul = good;
  nul[nul.size() - 2] = 0;
  std::vector<std::uint8_t> lone = good;
  lone[lone.size() - 2] = 0x00;
  lone[lone.size() - 1] = 0xD8;
  const std::vector<std::vector<std::uint8_t>> bad = {{}, cut, nul, lone,
                                                      std::vector<std::uint8_t>(9, 0xFF)};
  for (const auto& m : bad) CHECK_EQ(SendCopyData(0x444C4831, m), LRESULT{0});
  // Another tag is not a hand-off at all.
  CHECK_EQ(SendCopyData(1, good), LRESULT{0});
  Sleep(300);
  CHECK_EQ(Entries().size(), std::size_t{6});
}

TEST(ClosingEndsTheOneProgramAndLeavesTheWallpaperAsItWas) {
  REQUIRE(form);
  PostMessageW(form, WM_CLOSE, 0, 0);
  CHECK_EQ(ExitCode(first, 30000), 0L);
  char wallpaper[MAX_PATH + 1] = {};
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaper, 0);
  CHECK_EQ(std::string(wallpaper), std::string(wallpaperBefore));
  for (const auto& b : TakeBoxes()) std::printf("  box: %s\n", Narrow(b.text).c_str());
}

int wmain(int argc, wchar_t** argv) { return Main(argc, argv, "deskloop_e2e_names", first); }
