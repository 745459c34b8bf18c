// The open dialog, the real one, filled in by a second thread as a user
// would: the initial name, the chosen names in the system code page, and
// a name buffer too small for the choice.
#include <windows.h>

#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_open_dialog.h"
#include "platform/win32/form/win32_text.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

struct Filler {
  std::wstring name;            // typed into the name box
  std::wstring offered;         // what the name box showed first
  bool found = false;
  std::wstring folder = {};     // typed and confirmed first, when not empty
  std::wstring firstType = {};  // the filter's first entry, as the dialog shows it
};

HWND FindOpenDialog() {
  struct S {
    HWND found;
  } s{nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(w) && ClassOf(w) == L"#32770" &&
            (GetDlgItem(w, 0x47C) || GetDlgItem(w, 0x480))) {
          reinterpret_cast<S*>(p)->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The name box: the edit inside the names combo, else the combo itself (its
// text is the edit's), else the plain edit of older templates. Found by
// the class's name, whatever version of it the dialog uses.
HWND NameBox(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, 0x47C)) {
    for (HWND c = GetWindow(combo, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (lstrcmpiW(ClassOf(c).c_str(), L"Edit") == 0) return c;
    return combo;
  }
  return GetDlgItem(dialog, 0x480);
}

DWORD WINAPI Fill(void* param) {
  auto* f = static_cast<Filler*>(param);
  HWND dialog = nullptr;
  for (int i = 0; i < 300 && !(dialog = FindOpenDialog()); ++i) Sleep(50);
  if (!dialog) return 0;
  f->found = true;
  // The dialog fills its boxes after it shows; typing waits for that.
  Sleep(1000);
  wchar_t buf[1024] = {};
  SendMessageW(NameBox(dialog), WM_GETTEXT, 1023, reinterpret_cast<LPARAM>(buf));
  f->offered = buf;
  const auto type = [&](const std::wstring& text) {
    SendMessageW(NameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  };
  if (!f->folder.empty()) {
    type(f->folder);  // the dialog goes into the folder and stays
    Sleep(1000);
  }
  wchar_t first[256] = {};
  if (SendMessageW(GetDlgItem(dialog, 0x470), CB_GETLBTEXTLEN, 0, 0) < 255)
    SendMessageW(GetDlgItem(dialog, 0x470), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  f->firstType = first;
  type(f->name);
  // Whatever the dialog does with the name, it goes within seconds.
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(50);
  if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

OpenDialogResult Run(const OpenDialogRequest& request, Filler& filler) {
  win32::Win32Application app;
  win32::Win32OpenDialog dialog(app);
  HANDLE thread = CreateThread(nullptr, 0, Fill, &filler, 0, nullptr);
  OpenDialogResult result = dialog.Execute(request);
  WaitForSingleObject(thread, 20000);
  CloseHandle(thread);
  return result;
}

OpenDialogRequest Request(std::uint32_t bufferChars, const std::string& initial) {
  OpenDialogRequest r;
  r.filter = "すべて (*.*)|*.*";
  r.initialFileName = initial;
  r.allowMultiSelect = r.hideReadOnly = r.enableSizing = true;
  r.bufferChars = bufferChars;
  return r;
}

std::wstring Clip() {
  const wchar_t* clip = _wgetenv(L"DESKLOOP_TEST_CLIP");
  return clip ? clip : L"";
}

}  // namespace

TEST(OpenDialogReturnsTheChosenFileInTheSystemCodePage) {
  const std::wstring clip = Clip();
  REQUIRE(!clip.empty());
  Filler filler{clip, L"", false};
  const OpenDialogResult r = Run(Request(65519, "first.avi"), filler);
  REQUIRE(filler.found);
  CHECK_EQ(filler.offered, std::wstring(L"first.avi"));  // the initial name
  CHECK(r.outcome == DialogOutcome::kChosen);
  CHECK_EQ(r.files, std::vector<std::string>{win32::WideToAcp(clip)});
}

TEST(OpenDialogReportsANameBufferTooSmall) {
  const std::wstring clip = Clip();
  REQUIRE(!clip.empty());
  Filler filler{clip, L"", false};
  const OpenDialogResult r = Run(Request(12, ""), filler);
  REQUIRE(filler.found);
  CHECK(r.outcome == DialogOutcome::kBufferTooSmall);
  CHECK(r.files.empty());
}

TEST(OpenDialogCancelledChoosesNothing) {
  Filler filler{L"", L"", false};
  // An empty name: OK does nothing, so the filler cancels.
  const OpenDialogResult r = Run(Request(65519, ""), filler);
  REQUIRE(filler.found);
  CHECK(r.outcome == DialogOutcome::kCancelled);
  CHECK(r.files.empty());
}

namespace {

std::string Cp932(const std::wstring& text) { return win32::WideToCodePage(932, text); }

}  // namespace

TEST(OpenDialogSelectionKeepsDoubleByteFolderNamesWhole) {
  // Folders whose last character has 0x5C as its trail byte in code page
  // 932, a root folder, which ends in a backslash, and UNC paths.
  struct Case {
    std::wstring folder;
    std::wstring joined;  // folder and name as one path
  } cases[] = {
      {L"C:\\", L"C:\\"},
      {L"C:\\アニソ", L"C:\\アニソ\\"},
      {L"C:\\一覧表", L"C:\\一覧表\\"},
      {L"C:\\機能", L"C:\\機能\\"},
      {L"C:\\五十", L"C:\\五十\\"},
      {L"C:\\天気予", L"C:\\天気予\\"},
      {L"C:\\ソ\\表", L"C:\\ソ\\表\\"},
      {L"\\\\server\\share", L"\\\\server\\share\\"},
      {L"\\\\サーバ\\共有\\予", L"\\\\サーバ\\共有\\予\\"},
  };
  for (const Case& c : cases) {
    std::string buffer = Cp932(c.folder);
    for (const wchar_t* name : {L"a.avi", L"ソ表.avi"}) buffer += '\0' + Cp932(name);
    buffer += std::string(2, '\0');
    CHECK_EQ(win32::SplitSelection(buffer.data(), buffer.size(), 932),
             (std::vector<std::string>{Cp932(c.joined + L"a.avi"), Cp932(c.joined + L"ソ表.avi")}));
    // One file chosen: the full path as it is.
    const std::string single = Cp932(c.joined + L"予.avi") + std::string(2, '\0');
    CHECK_EQ(win32::SplitSelection(single.data(), single.size(), 932),
             std::vector<std::string>{Cp932(c.joined + L"予.avi")});
  }
}

TEST(OpenDialogFilterIsSplitByCharacters) {
  // ポ is 0x83 0x7C in code page 932: its trail byte is '|'.
  const std::string got = win32::DialogFilter("ポップ (*.mp3)|*.mp3|すべて (*.*)|*.*", 932);
  const wchar_t list[] = L"ポップ (*.mp3)\0*.mp3\0すべて (*.*)\0*.*\0";  // and the array's own zero
  const std::string want = Cp932(std::wstring(list, std::size(list)));
  CHECK_EQ(got, want);
  CHECK(got.find("\x83\x7C") != std::string::npos);
  CHECK_EQ(win32::DialogFilter("All|*.*", 1252), std::string("All\0*.*\0\0", 9));
}

TEST(OpenDialogChoosesSeveralFilesInAFolderEndingInSo) {
  wchar_t temp[MAX_PATH] = {};
  REQUIRE(GetTempPathW(MAX_PATH, temp) > 0);
  const std::wstring folder = std::wstring(temp) + L"アニソ";
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const wchar_t* name : {L"\\a.avi", L"\\b.avi"}) {
    HANDLE h = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    REQUIRE(h != INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
  Filler filler{L"\"a.avi\" \"b.avi\"", L"", false, folder};
  OpenDialogRequest request = Request(65519, "");
  request.filter = "ポップ (*.*)|*.*";
  const OpenDialogResult r = Run(request, filler);
  REQUIRE(filler.found);
  CHECK_EQ(filler.firstType, std::wstring(L"ポップ (*.*)"));
  CHECK(r.outcome == DialogOutcome::kChosen);
  CHECK_EQ(r.files, (std::vector<std::string>{win32::WideToAcp(folder + L"\\a.avi"),
                                              win32::WideToAcp(folder + L"\\b.avi")}));
  for (const wchar_t* name : {L"\\a.avi", L"\\b.avi"}) DeleteFileW((folder + name).c_str());
  RemoveDirectoryW(folder.c_str());
}
