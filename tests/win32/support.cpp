/*
 * Gives the Wine tests message pumping with a deadline, a box watcher, window inspection and a
 * scripted player. A background thread polls the watched process's top-level windows every 25 ms.
 * It records each visible message box it finds and closes it by posting IDOK. The records go into
 * a mutex-guarded vector that TakeBoxes drains. FakePlayer answers from public fields but owns a
 * real STATIC child window, which it recreates whenever the window is gone. TestFormLibrary swaps
 * in that player and an overriding text height when asked, and otherwise defers to
 * Win32FormLibrary.
 */
#include "tests/win32/support.h"

#include <commctrl.h>

#include <mutex>
#include <set>

#include "platform/application.h"
#include "platform/win32/form/win32_text.h"

namespace testing_win32 {

using namespace deskloop;

// The predicate is tested after each full drain, so a message dispatched in that pass can satisfy
// it. The wait lasts at most 20 ms, so the deadline can be overshot by about that plus dispatch
// time. The unsigned tick subtraction stays correct across GetTickCount wraparound.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (pred()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// The predicate never holds, so this always pumps for the full ms.
void Pump(DWORD ms) { PumpUntil([] { return false; }, ms); }

// --- the box watcher ------------------------------------------------------------

namespace {

// Only boxes is touched by both threads, hence the lock; watchedPid and watchedCaption are set
// before the thread is created.
std::mutex boxesLock;
std::vector<CapturedBox> boxes;
DWORD watchedPid = 0;
std::wstring watchedCaption;

std::wstring TextOf(HWND w) {
  wchar_t buf[1024] = {};
  // The buffer is zeroed first, so a failed read yields an empty string and text is cut at 1023
  // characters.
  GetWindowTextW(w, buf, 1023);
  return buf;
}

BOOL CALLBACK VisitTop(HWND w, LPARAM param) {
  auto* seen = reinterpret_cast<std::set<HWND>*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != watchedPid || !IsWindowVisible(w)) return TRUE;
  // seen stops a box from being captured again while its posted IDOK is still pending.
  if (ClassOf(w) != L"#32770" || seen->count(w)) return TRUE;
  if (!watchedCaption.empty() && TextOf(w) != watchedCaption) return TRUE;
  // A message box: its text is the static 0xFFFF, its icon an SS_ICON static.
  HWND text = GetDlgItem(w, 0xFFFF);
  // Dialogs lacking the 0xFFFF static are skipped without entering seen, so they are re-examined
  // on every pass.
  if (!text) return TRUE;
  CapturedBox box{TextOf(w), TextOf(text), false};
  // errorIcon is set when any Static child has the SS_ICON type, whichever icon it shows.
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (lstrcmpiW(ClassOf(c).c_str(), L"Static") == 0 && (GetWindowLongPtrW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      box.errorIcon = true;
  seen->insert(w);
  {
    std::lock_guard<std::mutex> l(boxesLock);
    boxes.push_back(box);
  }
  // Posting rather than sending keeps the watcher from blocking on the box owner's thread.
  PostMessageW(w, WM_COMMAND, IDOK, 0);
  return TRUE;
}

DWORD WINAPI WatchBoxes(void*) {
  std::set<HWND> seen;
  for (;;) {
    EnumWindows(VisitTop, reinterpret_cast<LPARAM>(&seen));
    // Destroyed handles are dropped so that a new box reusing a handle value is captured.
    for (auto it = seen.begin(); it != seen.end();) it = IsWindow(*it) ? std::next(it) : seen.erase(it);
    Sleep(25);
  }
  return 0;
}

}  // namespace

void StartBoxWatcher(DWORD pid, const wchar_t* caption) {
  static bool started = false;
  // Only the first call takes effect; pid and caption from later calls are ignored.
  if (started) return;
  started = true;
  watchedPid = pid ? pid : GetCurrentProcessId();
  watchedCaption = caption ? caption : L"";
  // The handle is closed at once; the thread loops for the life of the process and is never
  // joined.
  CloseHandle(CreateThread(nullptr, 0, WatchBoxes, nullptr, 0, nullptr));
}

std::vector<CapturedBox> TakeBoxes() {
  std::lock_guard<std::mutex> l(boxesLock);
  std::vector<CapturedBox> out;
  // Swapping under the lock empties the shared vector, so each box is handed out once.
  out.swap(boxes);
  return out;
}

// --- windows ----------------------------------------------------------------------

std::wstring ClassOf(HWND window) {
  wchar_t buf[256] = {};
  GetClassNameW(window, buf, 255);
  return buf;
}

RECT RectInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  // Two points convert the screen rectangle into the parent's client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::vector<WindowInfo> DirectChildren(HWND parent) {
  std::vector<WindowInfo> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    WindowInfo i;
    i.window = c;
    i.className = ClassOf(c);
    i.caption = TextOf(c);
    i.rect = RectInParent(c);
    i.style = GetWindowLongPtrW(c, GWL_STYLE);
    out.push_back(i);
  }
  return out;
}

std::wstring Widen(const std::string& utf8) { return win32::Utf8ToWide(utf8); }
std::string Narrow(const std::wstring& text) { return win32::WideToUtf8(text); }

// --- the stand-in player --------------------------------------------------------------

namespace {

class MovingInPlaceObject final : public IInPlaceObject {
 public:
  MovingInPlaceObject(HWND window, std::vector<Rect>& rects) : window_(window), rects_(rects) {}
  // Only the position rectangle is recorded and applied; for example {10,20,110,70} moves the
  // window to 10,20 at 100×50.
  HResult SetObjectRects(const Rect& p, const Rect&) override {
    rects_.push_back(p);
    MoveWindow(window_, p.left, p.top, p.right - p.left, p.bottom - p.top, TRUE);
    return S_OK;
  }

 private:
  HWND window_;
  std::vector<Rect>& rects_;
};

class FakeMedia final : public IMediaItem {
 public:
  FakeMedia(std::int32_t w, std::int32_t h) : w_(w), h_(h) {}
  HResult GetImageSourceWidth(std::int32_t* w) override { return *w = w_, S_OK; }
  HResult GetImageSourceHeight(std::int32_t* h) override { return *h = h_, S_OK; }

 private:
  std::int32_t w_, h_;
};

}  // namespace

FakePlayer::~FakePlayer() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

void FakePlayer::FireOpenState(std::int32_t s) {
  CatchAndShow(app_, [&] { sink_.OnOpenStateChange(s); });
}

void FakePlayer::FirePlayState(std::int32_t s) {
  CatchAndShow(app_, [&] { sink_.OnPlayStateChange(s); });
}

HResult FakePlayer::PutURL(const char16_t* u) {
  // A nonzero failUrl is returned as it stands and url keeps its old value.
  if (failUrl) return failUrl;
  url = u ? u : u"";
  return S_OK;
}

HResult FakePlayer::GetPlayState(std::int32_t* state) { return *state = 0, S_OK; }
HResult FakePlayer::Play() { return ++plays, S_OK; }
HResult FakePlayer::Pause() { return ++pauses, S_OK; }

HResult FakePlayer::GetCurrentMedia(std::unique_ptr<IMediaItem>* item) {
  if (media) *item = std::make_unique<FakeMedia>(media->first, media->second);
  else item->reset();
  return S_OK;
}

std::unique_ptr<IInPlaceObject> FakePlayer::QueryInPlaceObject() {
  // Handle() creates the window if needed; rects is held by reference, so this object must not
  // outlive the player.
  return std::make_unique<MovingInPlaceObject>(reinterpret_cast<HWND>(Handle()), rects);
}

namespace {

// The style change is answered with the layered bit taken out again.
LRESULT CALLBACK RefuseLayered(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR, DWORD_PTR) {
  // The layered bit is cleared from the new style before the system applies it.
  if (message == WM_STYLECHANGING && wParam == static_cast<WPARAM>(GWL_EXSTYLE))
    reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew &= ~static_cast<DWORD>(WS_EX_LAYERED);
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void FakePlayer::RefuseLayeredStyle() {
  refusesLayered_ = true;
  // The flag makes a recreated window get the same subclass.
  if (window_ && IsWindow(window_)) SetWindowSubclass(window_, RefuseLayered, 1, 0);
}

Hwnd FakePlayer::Handle() {
  // Made again once gone with a parent of another process, as the control's is.
  if (!window_ || !IsWindow(window_)) {
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent_,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (refusesLayered_) SetWindowSubclass(window_, RefuseLayered, 1, 0);
  }
  return reinterpret_cast<Hwnd>(window_);
}

void FakePlayer::SetVisible(bool visible) {
  ShowWindow(reinterpret_cast<HWND>(Handle()), visible ? SW_SHOWNA : SW_HIDE);
}

bool FakePlayer::Visible() {
  // Reads the WS_VISIBLE bit itself, so a hidden parent does not matter, and it never creates the
  // window.
  return window_ && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string FakePlayer::ErrorText(HResult code) { return win32::SystemErrorText(code); }

std::int32_t TestFormLibrary::TextHeight(const FontDesc& font) {
  // The real measurement still runs when the override is set.
  const std::int32_t measured = Win32FormLibrary::TextHeight(font);
  return textHeight_ ? *textHeight_ : measured;
}

std::unique_ptr<IPlayerControl> TestFormLibrary::CreatePlayer(
    IForm& form, const ControlDesc& desc, std::span<const std::uint8_t> persistedState,
    IPlayerEvents& sink) {
  // player is a non-owning pointer to the most recently created fake.
  if (!fakePlayer_) return Win32FormLibrary::CreatePlayer(form, desc, persistedState, sink);
  auto p = std::make_unique<FakePlayer>(app_, reinterpret_cast<HWND>(form.Handle()), sink);
  player = p.get();
  return p;
}

std::wstring SystemWallpaper() {
  std::wstring buffer(32768, L'\0');
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, static_cast<UINT>(buffer.size()), buffer.data(), 0);
  // c_str trims the result at the first zero.
  return buffer.c_str();
}

void SetSystemWallpaper(const std::wstring& path) {
  // An fWinIni of 0 asks for no profile update and no change broadcast.
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()), 0);
}

}  // namespace testing_win32
