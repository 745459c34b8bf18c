// The open dialog, the real one, filled in by a second thread as a user
// would: the initial name, the chosen names in the system code page, and
// a name buffer too small for the choice.
#include <windows.h>

#include "platform/win32/win32_application.h"
#include "platform/win32/win32_open_dialog.h"
#include "platform/win32/win32_text.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

struct Filler {
  std::wstring name;            // typed into the name box
  std::wstring offered;         // what the name box showed first
  bool found = false;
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

  SendMessageW(NameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f->name.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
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
