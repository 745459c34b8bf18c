#include "platform/win32/single_instance.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <memory>

#include "platform/native_session.h"
#include "platform/shared/hand_off_message.h"
#include "platform/win32/form/file_names.h"
#include "platform/win32/program_arguments.h"
#include "platform/win32/session/session_window.h"
#include "platform/win32/restore/restore_record.h"
#include "platform/win32/system_library.h"
#include "platform/win32/form/win32_text.h"

namespace deskloop::win32 {

namespace {

// WM_COPYDATA's dwData for a hand-off; any other is not ours.
constexpr ULONG_PTR kHandOffTag = 0x444C4831;  // "DLH1"
constexpr UINT_PTR kSubclassId = 0x444C;
// Posted to the main window so the names go in from the loop, after the
// sender has its answer. It carries nothing: anyone can post it, so it only
// says "look at the queue".
constexpr UINT kNamesArrived = WM_APP + 0x10;
constexpr UINT kAnswerMs = 15000;
constexpr const wchar_t* kClaimName = L"Local\\deskloop-session";
constexpr const wchar_t* kRecordName = L"Local\\deskloop-session-window";

// shell32 serves only names from outside the dialog: loaded when those
// come, not with every start.
struct Shell {
  decltype(&CommandLineToArgvW) commandLineToArgv =
      SystemFunction<decltype(&CommandLineToArgvW)>(L"shell32.dll", "CommandLineToArgvW");
  decltype(&DragAcceptFiles) dragAcceptFiles =
      SystemFunction<decltype(&DragAcceptFiles)>(L"shell32.dll", "DragAcceptFiles");
  decltype(&DragQueryFileW) dragQueryFile =
      SystemFunction<decltype(&DragQueryFileW)>(L"shell32.dll", "DragQueryFileW");
  decltype(&DragFinish) dragFinish =
      SystemFunction<decltype(&DragFinish)>(L"shell32.dll", "DragFinish");
};

const Shell& Shell32() {
  static const Shell shell;
  return shell;
}

std::string ToProgramText(const std::wstring& name) {
  return FileNames().ToText(name, kEntryBytes);
}

std::wstring ToPath(const std::string& text) { return FileNames().ToPath(text); }

LRESULT CALLBACK MainWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR, DWORD_PTR data) {
  auto* link = reinterpret_cast<Win32SessionLink*>(data);
  switch (message) {
    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!copy || copy->dwData != kHandOffTag) break;
      const auto message = ProvenHandOff(reinterpret_cast<HWND>(wParam), *copy);
      if (!message || message->size() > kMaxHandOffBytes) return FALSE;
      auto part = DecodeUtf16Part(*message);
      if (!part) return FALSE;
      // A part held, or a hand-off already taken (a sender's retry): taken.
      const HandOffId id = part->id;
      const auto names = link->assembler.Add(std::move(*part));
      if (!names || !link->assembler.Take(id)) return TRUE;
      std::vector<std::string> texts;
      for (const std::u16string& n : *names)
        texts.push_back(ToProgramText(std::wstring(n.begin(), n.end())));
      link->arrived.push_back(std::move(texts));
      if (!PostMessageW(window, kNamesArrived, 0, 0)) {
        link->arrived.pop_back();
        return FALSE;
      }
      return TRUE;
    }
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wParam);
      const Shell& api = Shell32();
      if (!api.dragQueryFile || !api.dragFinish) return 0;
      std::vector<std::string> names;
      const UINT count = api.dragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        const UINT length = api.dragQueryFile(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        api.dragQueryFile(drop, i, name.data(), length + 1);
        name.resize(length);
        if (!name.empty()) names.push_back(ToProgramText(name));
      }
      api.dragFinish(drop);
      if (!names.empty() && link->onDrop) link->onDrop(names);
      return 0;
    }
    case kNamesArrived: {
      // One message per hand-off, but a posted one from elsewhere may come
      // first: each takes what is queued, and an empty queue nothing.
      if (link->arrived.empty()) return 0;
      std::vector<std::string> names = std::move(link->arrived.front());
      link->arrived.pop_front();
      if (link->onHandOff) link->onHandOff(names);
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, MainWindowHook, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

PathKind Win32FileSystem::KindOf(const std::string& name) {
  if (name.empty()) return PathKind::kMissing;
  const DWORD attributes = GetFileAttributesW(ToPath(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
}

std::vector<std::string> Win32FileSystem::FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::wstring base = ToPath(folder);
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    // Folders, and files the user has hidden, are not the folder's clips.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) continue;
    files.push_back(ToProgramText(base + found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

// Unique to this start, the same in each of its attempts: the process and
// the moment it asks.
static HandOffId NewHandOffId() {
  HandOffId id{};
  const DWORD pid = GetCurrentProcessId();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  FILETIME time{};
  GetSystemTimeAsFileTime(&time);
  std::memcpy(id.data(), &pid, 4);
  std::memcpy(id.data() + 4, &now.QuadPart, 8);
  std::memcpy(id.data() + 12, &time.dwLowDateTime, 4);
  return id;
}

Win32SessionLink::Win32SessionLink(std::vector<std::wstring> arguments)
    : arguments_(std::move(arguments)), id_(NewHandOffId()) {}

Win32SessionLink::~Win32SessionLink() {
  if (mutex_) CloseHandle(mutex_);
}

std::vector<std::string> Win32SessionLink::Arguments() {
  std::vector<std::string> names;
  for (const std::wstring& a : arguments_) {
    if (a.empty() || a == L"/?" || a.rfind(L"--", 0) == 0) {
      names.push_back(ToProgramText(a));
      continue;
    }
    const DWORD n = GetFullPathNameW(a.c_str(), 0, nullptr, nullptr);
    std::wstring full(n ? n : 1, L'\0');
    const DWORD got = n ? GetFullPathNameW(a.c_str(), n, full.data(), nullptr) : 0;
    full.resize(got);
    names.push_back(ToProgramText(got ? full : a));
  }
  return names;
}

void Win32SessionLink::ShowLine(const std::string& line) {
  MessageBoxW(nullptr, Utf8ToWide(line).c_str(), L"deskloop", MB_OK | MB_ICONINFORMATION);
}

bool Win32SessionLink::Claim() {
  if (mutex_) return true;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kClaimName);
  if (!mutex) {
    // Made by a program this one may not open: elevated above it, or
    // another user's. It cannot be reached either.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      outOfReach_ = true;
      return false;
    }
    return true;  // nothing to claim with: this program runs on its own
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  mutex_ = mutex;
  // Where later starts find this program; without it they find none and
  // say so.
  record_.Make(kRecordName);
  return true;
}

bool Win32SessionLink::HandOff(const std::vector<std::string>& names) {
  if (outOfReach_) return false;
  std::vector<std::u16string> wide;
  for (const std::string& name : names) {
    const std::wstring w = ToPath(name);
    wide.emplace_back(w.begin(), w.end());
  }
  const auto messages = EncodeUtf16Names(id_, wide);
  if (!messages) return false;
  // A window of our own to name as the sender, as WM_COPYDATA asks.
  HWND sender = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  // The session's program may have only just started: it is found once it
  // listens. Once found, its answer is final: a refusal is not asked again.
  const DWORD start = GetTickCount();
  SessionProgram running{};
  for (;;) {
    running = FindSessionProgram(kRecordName);
    if (running.outOfReach || running.window) break;
    if (GetTickCount() - start >= kAnswerMs) break;
    Sleep(50);
  }
  bool taken = false;
  // Out of reach, it has no window to name.
  if (running.window) {
    // Each part in a message of its own; refused, out of reach (the system
    // denies us its process), or hung, the rest is not sent.
    for (const auto& message : *messages) {
      taken = SendHandOff(running.window, running.pid, sender, kHandOffTag, message, kAnswerMs);
      if (!taken) break;
    }
  }
  if (sender) DestroyWindow(sender);
  if (taken) AllowSetForegroundWindow(running.pid);
  return taken;
}

void Win32SessionLink::Listen(IForm& form, NamesHandler handOff, NamesHandler drop) {
  onHandOff = std::move(handOff);
  onDrop = std::move(drop);
  window_ = reinterpret_cast<HWND>(form.Handle());
  SetWindowSubclass(window_, MainWindowHook, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // Found by later starts only now that it takes their names.
  record_.Publish(window_);
  if (Shell32().dragAcceptFiles) Shell32().dragAcceptFiles(window_, TRUE);
}

void Win32SessionLink::BringToFront(IForm& form) {
  HWND window = reinterpret_cast<HWND>(form.Handle());
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

}  // namespace deskloop::win32

namespace deskloop {

std::unique_ptr<ISessionLink> CreateNativeSessionLink(int, char**) {
  // The same program started as the restore watch: before its switch could
  // be read as an option, or its start as a second one.
  win32::RunRestoreWatchIfAsked();
  std::vector<std::wstring> arguments;
  // Most starts name nothing; shell32, which splits the names, is loaded
  // only for those that do.
  if (!*win32::AfterProgramName(GetCommandLineW()))
    return std::make_unique<win32::Win32SessionLink>(std::move(arguments));
  int count = 0;
  const auto split = win32::Shell32().commandLineToArgv;
  if (LPWSTR* argv = split ? split(GetCommandLineW(), &count) : nullptr) {
    for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
    LocalFree(argv);
  }
  return std::make_unique<win32::Win32SessionLink>(std::move(arguments));
}

}  // namespace deskloop
