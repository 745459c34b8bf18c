// An ending while the wallpaper mode has blanked the desktop puts the
// user's wallpaper and colour back; one after the program put them back
// itself, or after the user set others, writes nothing. Each step runs deskloop_crash_desktop.exe in a fresh
// process, since Wine keeps the desktop settings per process once read.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/win32/form/win32_text.h"
#include "platform/win32/restore/restore_record.h"
#include "tests/win32/crash_desktop.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

std::wstring ChildPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir = self;
  return dir.substr(0, dir.find_last_of(L'\\') + 1) + L"deskloop_crash_desktop.exe";
}

// Runs the child with args; its exit code (or ~0u when it could not run or
// had to be stopped), and its output.
DWORD RunChild(const std::wstring& args, std::string* output = nullptr) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return ~0u;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  const std::wstring exe = ChildPath();
  std::wstring cmd = L"\"" + exe + L"\" " + args;
  const BOOL started =
      CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(write);
  if (!started) {
    CloseHandle(read);
    return ~0u;
  }
  std::string out;
  char buf[512];
  DWORD n = 0;
  while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  CloseHandle(read);
  DWORD code = ~0u;
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (output) *output = out;
  return code;
}

std::string Report(COLORREF colour, const std::wstring& wallpaper) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%06lX ", static_cast<unsigned long>(colour));
  return hex + win32::WideToUtf8(wallpaper);
}

// Puts back what the prefix had before, as "report" gave it.
void SetBack(const std::string& before) {
  const std::size_t space = before.find(' ');
  RunChild(L"set \"" + Widen(before.substr(space + 1)) + L"\" " + Widen(before.substr(0, space)));
}

// Sets the user's wallpaper and colour, and reads them back as set.
bool SetUser(const std::wstring& wallpaper, COLORREF colour) {
  wchar_t hex[16];
  swprintf(hex, 16, L"%06lX", static_cast<unsigned long>(colour));
  std::string report;
  return RunChild(L"set \"" + wallpaper + L"\" " + hex) == 0 &&
         RunChild(L"report", &report) == 0 && report == Report(colour, wallpaper);
}

}  // namespace

// Every ending while the wallpaper mode has the desktop blanked puts the
// user's wallpaper and colour back. A crash: through the filter, at once.
// The endings that no filter sees: through the restore watch, started with
// the first change, within a second, but not over what the user set
// meanwhile; checked on the wallpaper only, since a Wine process reads the
// system colours once, at its start, and the watch, started before the
// blank, cannot see whether the colour is still the program's.
TEST(EveryEndingPutsBackTheDesktopTheWallpaperModeBlanked) {
  // The user's wallpaper has characters outside the code page, so only the
  // exact path is the right one.
  const std::wstring user = L"C:\\Users\\Zoë\\Pictures\\café \U0001F600.jpg";
  const COLORREF userColour = 0x00405060;
  const std::string users = Report(userColour, user);
  const std::string later = Report(kLaterColour, kLaterWallpaper);
  struct Case {
    const wchar_t* mode;
    bool filtered;  // ends through the program's filter
    std::string after;
  } cases[] = {
      {L"main", true, users},       {L"thread", true, users},
      {L"overflow", true, users},   {L"after-restore", true, later},
      {L"timer", true, users},
      {L"kill", false, users},      {L"terminate", false, users},
      {L"end-tree", false, users},
      {L"kill-after-user", false, later},
  };
  const auto wallpaper = [](const std::string& r) { return r.substr(r.find(' ') + 1); };
  std::string before;
  REQUIRE(RunChild(L"report", &before) == 0);
  for (const Case& c : cases) {
    std::printf("  %s\n", Narrow(c.mode).c_str());
    REQUIRE(SetUser(user, userColour));
    std::string report;
    // The child blanks the desktop and ends.
    const DWORD code = RunChild(c.mode);
    if (c.filtered) {
      // Its filter hands the crash on.
      CHECK_EQ(code, DWORD{kCrashExit});
      CHECK(RunChild(L"report", &report) == 0);
      CHECK_EQ(report, c.after);
      continue;
    }
    CHECK(code != 0 && code != kCrashExit && code != ~0u);  // ended, and by no filter
    // The tree's end, once the watch was seen outside the tree.
    if (std::wstring(c.mode) == L"end-tree") CHECK_EQ(code, DWORD{kKilledExit});
    // Looked at for longer than the second, each look being a process.
    const DWORD start = GetTickCount();
    do {
      CHECK(RunChild(L"report", &report) == 0);
    } while (wallpaper(report) != wallpaper(c.after) && GetTickCount() - start < 3000);
    CHECK_EQ(wallpaper(report), wallpaper(c.after));
    if (c.after != users) {
      // The user's later change is still there once the watch has ended.
      Sleep(1500);
      CHECK(RunChild(L"report", &report) == 0);
      CHECK_EQ(report, c.after);
    }
  }
  SetBack(before);
}

namespace {

void SetDesktopNow(const std::wstring& wallpaper, COLORREF colour) {
  testing_win32::SetSystemWallpaper(wallpaper);
  const int element = COLOR_BACKGROUND;
  SetSysColors(1, &element, &colour);
}

}  // namespace

// The watch's look before it writes, in this process (whose own writes it
// sees at once, as every process does on Windows): what the program wrote
// is put back; what the user chose since stays. "No picture" is both the
// program's write and what a solid colour leaves, so the colour decides.
TEST(TheWatchPutsBackOnlyWhatStillShowsTheProgramsWrite) {
  constexpr COLORREF kBackdrop = 0x00100010, kUsers = 0x00405060, kChosen = 0x00207030;
  const std::wstring users = L"C:\\Users\\Zoë\\Pictures\\café.jpg";
  const std::wstring chosen = L"C:\\windows\\deskloop-chosen.bmp";
  struct Case {
    const char* name;
    std::wstring wallpaperNow;
    COLORREF colourNow;
    std::wstring wallpaperAfter;
    COLORREF colourAfter;
  } cases[] = {
      {"still the program's", L"", kBackdrop, users, kUsers},
      {"a solid colour chosen: no picture, the user's colour", L"", kChosen, L"", kChosen},
      {"a picture chosen, the colour left", chosen, kBackdrop, chosen, kUsers},
      {"a picture and a colour chosen", chosen, kChosen, chosen, kChosen},
      {"the colour from before set again", L"", kUsers, users, kUsers},
  };
  const std::wstring wallpaperBefore = testing_win32::SystemWallpaper();
  const COLORREF colourBefore = GetSysColor(COLOR_BACKGROUND);
  auto record = std::make_unique<win32::RestoreRecord>();
  for (const Case& c : cases) {
    std::printf("  %s\n", c.name);
    *record = {};
    record->wallpaperChanged = 1;
    std::copy(users.begin(), users.end(), record->wallpaper);
    record->colourCount = 1;
    record->elements[0] = COLOR_BACKGROUND;
    record->colours[0] = kUsers;
    record->written[0] = kBackdrop;
    SetDesktopNow(c.wallpaperNow, c.colourNow);
    win32::PutBack(*record, true);
    CHECK_EQ(testing_win32::SystemWallpaper(), c.wallpaperAfter);
    CHECK_EQ(GetSysColor(COLOR_BACKGROUND), c.colourAfter);
  }
  SetDesktopNow(wallpaperBefore, colourBefore);
}
