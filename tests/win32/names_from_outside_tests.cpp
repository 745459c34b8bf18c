// Names that reach the program in UTF-16 (the command line, drops, a later
// start): the 8-bit text the list holds for each still opens that very file,
// also where the code page lacks its characters; a folder lists its files
// and leaves its subfolders and hidden files out; the main window takes
// WM_DROPFILES and a hand-off's WM_COPYDATA.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "platform/shared/hand_off_message.h"
#include "platform/win32/form/file_names.h"
#include "platform/win32/session/session_window.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_form_library.h"
#include "platform/win32/form/win32_text.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;

TEST(NamesFromOutsideTheDialogOpenTheFileTheyName) {
  win32::Win32Application app;
  win32::Win32FormLibrary forms(app);
  const std::vector<std::wstring> paths = {
      L"C:\\v\\plain.avi", L"C:\\ビデオ\\夏.mp4", L"C:\\v\\\U0001F600.mp4",
      L"C:\\v\\한국어.mkv", L"C:\\v\\Zoë.avi"};
  std::vector<std::string> texts;
  for (const auto& path : paths) texts.push_back(win32::FileNames().ToText(path, win32::kEntryBytes));
  // All handed out before any is read back, as a folder's files are.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::u16string wide = forms.ToWide(texts[i]);
    CHECK_EQ(std::wstring(wide.begin(), wide.end()), paths[i]);
  }
  // A name the code page holds is its plain text.
  CHECK_EQ(texts[0], std::string("C:\\v\\plain.avi"));
}

TEST(AFolderListsItsOwnFilesOnly) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"deskloop-folder-\U0001F600";
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
  auto make = [](const std::wstring& name, DWORD attributes) {
    HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes,
                           nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  };
  make(folder + L"\\b.avi", FILE_ATTRIBUTE_NORMAL);
  make(folder + L"\\한.avi", FILE_ATTRIBUTE_NORMAL);
  make(folder + L"\\hidden.avi", FILE_ATTRIBUTE_HIDDEN);
  make(folder + L"\\sub\\c.avi", FILE_ATTRIBUTE_NORMAL);

  win32::Win32FileSystem files;
  const std::string text = win32::FileNames().ToText(folder, win32::kEntryBytes);
  CHECK(files.KindOf(text) == PathKind::kFolder);
  CHECK(files.KindOf(win32::FileNames().ToText(folder + L"\\b.avi", win32::kEntryBytes)) ==
        PathKind::kFile);
  CHECK(files.KindOf(text + "\\gone.avi") == PathKind::kMissing);
  std::vector<std::wstring> listed;
  for (const std::string& name : files.FilesIn(text)) listed.push_back(win32::FileNames().ToPath(name));
  std::sort(listed.begin(), listed.end());
  CHECK_EQ(listed, (std::vector<std::wstring>{folder + L"\\b.avi", folder + L"\\한.avi"}));

  for (const wchar_t* f : {L"\\b.avi", L"\\한.avi", L"\\hidden.avi", L"\\sub\\c.avi"}) {
    SetFileAttributesW((folder + f).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW((folder + f).c_str());
  }
  RemoveDirectoryW((folder + L"\\sub").c_str());
  RemoveDirectoryW(folder.c_str());
}

namespace {

// An HDROP as the shell makes it: DROPFILES, then the wide names, each
// ended by a zero, and a closing zero.
HGLOBAL DropOf(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const auto& n : names) list += n + L'\0';
  const SIZE_T bytes = sizeof(DROPFILES) + (list.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.c_str(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

}  // namespace

TEST(TheMainWindowTakesDropsAndHandOffs) {
  win32::Win32Application app;
  win32::Win32FormLibrary forms(app);
  auto form = forms.CreateForm("TForm1", "Form1", 200, 100, {"Tahoma", -12, 0});
  win32::Win32SessionLink link({});
  std::vector<std::vector<std::string>> dropped, handed;
  link.Listen(*form, [&](const std::vector<std::string>& n) { handed.push_back(n); },
              [&](const std::vector<std::string>& n) { dropped.push_back(n); });
  HWND window = reinterpret_cast<HWND>(form->Handle());

  const std::vector<std::wstring> names = {L"C:\\v\\b.avi", L"C:\\v\\\U0001F600.avi"};
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(names)), 0);
  REQUIRE(dropped.size() == 1);
  REQUIRE(dropped[0].size() == 2);
  CHECK_EQ(dropped[0][0], std::string("C:\\v\\b.avi"));
  CHECK_EQ(win32::FileNames().ToPath(dropped[0][1]), names[1]);

  // A hand-off from another process of this user's: its window named as
  // the sender, a handle of that process in this one as the proof. Taken,
  // and the names go in from the loop afterwards. The stand-in shell is
  // that other process here.
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring shellPath(exe);
  shellPath = shellPath.substr(0, shellPath.find_last_of(L'\\') + 1) + L"deskloop_stand_in_shell.exe";
  std::wstring command = L"shell mute";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION other{};
  REQUIRE(CreateProcessW(shellPath.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &si, &other));
  HWND sender = nullptr;
  testing_win32::PumpUntil([&] {
    DWORD pid = 0;
    sender = FindWindowW(L"Progman", nullptr);
    return sender && GetWindowThreadProcessId(sender, &pid) && pid == other.dwProcessId;
  }, 10000);
  REQUIRE(sender);
  HWND mine = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto send = [&](HWND from, HANDLE proof, std::span<const std::uint8_t> bytes) {
    const auto payload = win32::HandOffPayload(proof, bytes);
    COPYDATASTRUCT copy{0x444C4831, static_cast<DWORD>(payload.size()),
                        const_cast<std::uint8_t*>(payload.data())};
    return SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                        reinterpret_cast<LPARAM>(&copy));
  };
  const std::vector<std::uint8_t> good =
      EncodeUtf16Names(HandOffId{1}, {u"C:\\v\\a.avi"})->front();
  CHECK_EQ(send(sender, other.hProcess, good), LRESULT{TRUE});
  CHECK(handed.empty());
  testing_win32::PumpUntil([&] { return !handed.empty(); }, 2000);
  REQUIRE(handed.size() == 1);
  CHECK_EQ(handed[0], std::vector<std::string>{"C:\\v\\a.avi"});
  // Refused: a malformed message; a proof the system does not show to be
  // the process of the window named (this process itself, its pseudo
  // handle, a handle of another kind, no handle, a window of another
  // process than the proof's); no sender window; no proof at all.
  struct Refused {
    const char* name;
    HWND from;
    HANDLE proof;
    std::vector<std::uint8_t> bytes;
  } refused[] = {
      {"malformed", sender, other.hProcess,
       std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
      {"this process", mine, GetCurrentProcess(), good},
      {"its window, another's proof", mine, other.hProcess, good},
      {"an event as the proof", sender, event, good},
      {"a bad value as the proof", sender, reinterpret_cast<HANDLE>(0x1234), good},
      {"no sender", nullptr, other.hProcess, good},
  };
  for (const Refused& r : refused) {
    std::printf("  refused: %s\n", r.name);
    CHECK_EQ(send(r.from, r.proof, r.bytes), LRESULT{FALSE});
  }
  COPYDATASTRUCT bare{0x444C4831, 4, const_cast<std::uint8_t*>(good.data())};
  CHECK_EQ(SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                        reinterpret_cast<LPARAM>(&bare)),
           LRESULT{FALSE});
  // The message that says names are queued carries nothing: posted from
  // anywhere, with any lParam, it takes nothing and breaks nothing.
  PostMessageW(window, WM_APP + 0x10, 0, 0x1234);
  PostMessageW(window, WM_APP + 0x10, 1, -1);
  testing_win32::Pump(200);
  CHECK_EQ(handed.size(), std::size_t{1});
  // Two hand-offs queued before the loop runs arrive in order, once each.
  const auto b = EncodeUtf16Names(HandOffId{2}, {u"C:\\v\\b.avi"})->front();
  const auto c = EncodeUtf16Names(HandOffId{3}, {u"C:\\v\\c.avi"})->front();
  CHECK_EQ(send(sender, other.hProcess, b), LRESULT{TRUE});
  CHECK_EQ(send(sender, other.hProcess, c), LRESULT{TRUE});
  testing_win32::Pump(300);
  REQUIRE(handed.size() == 3);
  CHECK_EQ(handed[1], std::vector<std::string>{"C:\\v\\b.avi"});
  CHECK_EQ(handed[2], std::vector<std::string>{"C:\\v\\c.avi"});
  CloseHandle(event);
  DestroyWindow(mine);
  TerminateProcess(other.hProcess, 0);
  WaitForSingleObject(other.hProcess, 5000);
  CloseHandle(other.hThread);
  CloseHandle(other.hProcess);
}

// The session's program elevated (or another user's): its claim is there
// but this start may not open it. The later start says so at once instead
// of waiting for an answer that cannot come.
TEST(ALaterStartThatCannotReachTheProgramFailsAtOnce) {
  // A claim nobody may open, as an elevated program's is to a start at
  // medium integrity: an empty access list.
  SECURITY_DESCRIPTOR sd{};
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  ACL acl{};
  InitializeAcl(&acl, sizeof acl, ACL_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE);
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  HANDLE claim = CreateMutexW(&sa, FALSE, L"Local\\deskloop-session");
  REQUIRE(claim);
  REQUIRE(GetLastError() != ERROR_ALREADY_EXISTS);
  HANDLE again = CreateMutexW(nullptr, FALSE, L"Local\\deskloop-session");
  const DWORD error = GetLastError();
  if (again) CloseHandle(again);
  REQUIRE(!again && error == ERROR_ACCESS_DENIED);  // what the later start meets

  win32::Win32SessionLink link({});
  const DWORD start = GetTickCount();
  CHECK(!link.Claim());
  CHECK(!link.HandOff({"C:\\v\\a.avi"}));
  CHECK(GetTickCount() - start < 1000);
  CloseHandle(claim);
}
