#include "platform/win32/cover/cover_events.h"

#include <cstring>
#include <string>

#include "platform/win32/system_library.h"
#include "platform/win32/form/win32_application.h"

namespace deskloop::win32 {

namespace {

// Not in every SDK's headers for Windows 7.
constexpr DWORD kEventCloaked = 0x8017;    // EVENT_OBJECT_CLOAKED
constexpr DWORD kEventUncloaked = 0x8018;  // EVENT_OBJECT_UNCLOAKED
constexpr UINT kSessionChange = 0x02B1;    // WM_WTSSESSION_CHANGE
constexpr WPARAM kSessionLock = 0x7;       // WTS_SESSION_LOCK
constexpr WPARAM kSessionUnlock = 0x8;     // WTS_SESSION_UNLOCK
constexpr DWORD kThisSession = 0;          // NOTIFY_FOR_THIS_SESSION
constexpr UINT kWake = WM_APP + 17;        // an event came: a pass of the loop to follow
const GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0,
                                   {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const wchar_t kClass[] = L"DeskloopCoverEvents";

// The hooks are the process's; their callback finds the objects here.
std::vector<CoverEvents*>& Watching() {
  static std::vector<CoverEvents*> all;
  return all;
}

}  // namespace

CoverEvents::CoverEvents(Win32Application& app, CoverProbe probe)
    : app_(app), probe_(std::move(probe)) {}

CoverEvents::~CoverEvents() { Unwatch(); }

void CoverEvents::Watch(HWND picture, Changed changed) {
  picture_ = picture;
  changed_ = std::move(changed);
  // The hooks, the window and wtsapi32 wait for the loop's first idle
  // pass, so that the program shows its window no later for them.
  app_.SetIdle(this, [this] { Update(); });
  MarkDirty();
}

void CoverEvents::Unwatch() {
  app_.RemoveIdle(this);
  if (window_) Stop();
  picture_ = nullptr;
  changed_ = nullptr;
  unseen_ = false;
}

void CoverEvents::Start() {
  static const bool registered = [] {
    WNDCLASSW c{};
    c.lpfnWndProc = WindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = kClass;
    return RegisterClassW(&c) != 0;
  }();
  (void)registered;
  // A hidden top-level window: the session and power notifications are
  // sent to a window, and a hidden one covers nothing.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Watching().push_back(this);

  const std::pair<DWORD, DWORD> ranges[] = {
      {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
      {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
      {EVENT_OBJECT_SHOW, EVENT_OBJECT_REORDER},  // show, hide, reorder
      {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE},
      {kEventCloaked, kEventUncloaked},
  };
  for (const auto& [first, last] : ranges)
    if (HWINEVENTHOOK h = SetWinEventHook(first, last, nullptr, OnWinEvent, 0, 0,
                                          WINEVENT_OUTOFCONTEXT))
      hooks_.push_back(h);

  if (window_) {
    if ((wts_ = SystemModule(L"wtsapi32.dll"))) {
      using Register = BOOL(WINAPI*)(HWND, DWORD);
      if (auto reg = reinterpret_cast<Register>(reinterpret_cast<void*>(
              GetProcAddress(wts_, "WTSRegisterSessionNotification"))))
        sessionRegistered_ = reg(window_, kThisSession) != FALSE;
    }
    // Sent at once with the display's present state.
    display_ = RegisterPowerSettingNotification(window_, &kConsoleDisplayState,
                                                DEVICE_NOTIFY_WINDOW_HANDLE);
  }
}

void CoverEvents::Stop() {
  for (HWINEVENTHOOK h : hooks_) UnhookWinEvent(h);
  hooks_.clear();
  std::erase(Watching(), this);
  if (display_) UnregisterPowerSettingNotification(display_);
  display_ = nullptr;
  if (sessionRegistered_) {
    using Unregister = BOOL(WINAPI*)(HWND);
    if (auto unreg = reinterpret_cast<Unregister>(reinterpret_cast<void*>(
            GetProcAddress(wts_, "WTSUnRegisterSessionNotification"))))
      unreg(window_);
    sessionRegistered_ = false;
  }
  if (wts_) FreeLibrary(wts_);
  wts_ = nullptr;
  DestroyWindow(window_);
  window_ = nullptr;
  dirty_ = false;
  locked_ = displayOff_ = false;
}

void CoverEvents::MarkDirty() {
  if (dirty_) return;
  dirty_ = true;
  // An out-of-context event is delivered inside GetMessage without ending
  // it: a message of our own ends the wait, so that the loop's next pass
  // finds its queue empty and runs Update.
  if (window_) PostMessageW(window_, kWake, 0, 0);
}

void CALLBACK CoverEvents::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND w, LONG object,
                                      LONG child, DWORD, DWORD) {
  if (!w || child != CHILDID_SELF) return;
  if (event == EVENT_OBJECT_REORDER) {
    // Raised for the container whose children changed order: the desktop
    // window for the top-level z-order, which alone decides the cover; a
    // list or a toolbar reordering its items changes nothing of it.
    if (w != GetDesktopWindow()) return;
  } else if (object != OBJID_WINDOW) {
    return;
  }
  // A control moving inside its window changes no cover; only a top-level
  // window's own move does.
  if (event == EVENT_OBJECT_LOCATIONCHANGE && GetAncestor(w, GA_ROOT) != w) return;
  for (CoverEvents* c : Watching()) c->MarkDirty();
}

LRESULT CALLBACK CoverEvents::WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<CoverEvents*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!self) return DefWindowProcW(w, m, wp, lp);
  switch (m) {
    case kWake:
      return 0;
    case kSessionChange:
      if (wp == kSessionLock || wp == kSessionUnlock) {
        self->locked_ = wp == kSessionLock;
        self->MarkDirty();
      }
      return 0;
    case WM_POWERBROADCAST:
      if (wp == PBT_POWERSETTINGCHANGE && lp) {
        const auto* s = reinterpret_cast<const POWERBROADCAST_SETTING*>(lp);
        if (IsEqualGUID(s->PowerSetting, kConsoleDisplayState) && s->DataLength >= sizeof(DWORD)) {
          DWORD state = 0;
          std::memcpy(&state, s->Data, sizeof state);
          self->displayOff_ = state == 0;  // 0 off, 1 on, 2 dimmed
          self->MarkDirty();
        }
      }
      return TRUE;
    default:
      return DefWindowProcW(w, m, wp, lp);
  }
}

void CoverEvents::Update() {
  if (!picture_) return;
  if (!window_) Start();
  if (!dirty_) return;
  dirty_ = false;
  ++recomputes_;
  const bool unseen = locked_ || displayOff_ || (IsWindow(picture_) && PictureUnseen(picture_, probe_));
  if (unseen == unseen_) return;
  unseen_ = unseen;
  if (changed_) changed_(unseen);
}

}  // namespace deskloop::win32
