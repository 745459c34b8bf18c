// Following the cover by events over real Wine windows, and the player held
// while nobody sees its picture. Wine 8 sends no window event of its own
// for ShowWindow, SetWindowPos or minimising, and has no cloaking, session
// lock or display power events: the test moves real windows and sends the
// event Windows would (NotifyWinEvent), and sends the notifications to the
// watcher's window.
#include <windows.h>
#include <wmp.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/form_resource.h"
#include "platform/win32/player/com_ptr.h"
#include "platform/win32/cover/cover_events.h"
#include "platform/win32/player/player_events.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_form_library.h"
#include "platform/win32/player/wmp_player.h"
#include "tests/win32/cover_test_windows.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using win32::ComPtr;

namespace {

const wchar_t* const kClass = testing_win32::kCoverTestClass;
void RegisterOnce() { testing_win32::RegisterCoverTestClass(); }
constexpr DWORD kEventCloaked = 0x8017;
constexpr DWORD kEventUncloaked = 0x8018;
constexpr UINT kSessionChange = 0x02B1;

// What Windows announces for what was just done to w.
void Announce(DWORD event, HWND w) { NotifyWinEvent(event, w, OBJID_WINDOW, CHILDID_SELF); }
// A change of the top-level z-order alone: the desktop window's children
// reordered.
void AnnounceReorder(HWND container = GetDesktopWindow()) {
  NotifyWinEvent(EVENT_OBJECT_REORDER, container, OBJID_CLIENT, CHILDID_SELF);
}

HWND Popup(int l, int t, int r, int b, HWND parent = nullptr, DWORD style = WS_POPUP) {
  return CreateWindowExW(0, kClass, L"w", style, l, t, r - l, b - t, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// What the loop does in one pass: the queue emptied, then the idle steps.
void Pass(win32::Win32Application& app) {
  for (int i = 0; i < 3; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);  // Wine's out-of-context events come through its server
  }
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  app.Idle();
}

// The program's window with its picture as a child at (100, 100) - (500,
// 400), watched; every change told is recorded.
struct Watched {
  win32::Win32Application app;
  std::set<HWND> cloaked;
  win32::CoverEvents cover{app, {[this](HWND w) { return cloaked.count(w) > 0; }, {}}};
  HWND program = nullptr, picture = nullptr, over = nullptr;
  std::vector<bool> told;
  Watched() {
    RegisterOnce();
    program = Popup(100, 100, 500, 400);
    picture = Popup(0, 0, 400, 300, program, WS_CHILD | WS_VISIBLE);
    ShowWindow(program, SW_SHOW);
    cover.Watch(picture, [this](bool unseen) { told.push_back(unseen); });
    Pass(app);
  }
  ~Watched() {
    cover.Unwatch();
    if (over) DestroyWindow(over);
    DestroyWindow(program);
    Pass(app);
  }
};

void SendDisplayState(HWND w, DWORD state) {
  // POWERBROADCAST_SETTING with its one DWORD of data.
  alignas(POWERBROADCAST_SETTING) unsigned char buffer[sizeof(POWERBROADCAST_SETTING) + 4] = {};
  auto* s = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
  s->PowerSetting = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
  s->DataLength = sizeof(DWORD);
  std::memcpy(s->Data, &state, sizeof state);
  SendMessageW(w, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(s));
}

struct Step {
  const char* name;
  void (*act)(Watched&);
  bool unseen;
};

const Step kSteps[] = {
    {"a window over all of it shown",
     [](Watched& w) {
       w.over = Popup(0, 0, 1280, 1024);
       ShowWindow(w.over, SW_SHOWNOACTIVATE);
       Announce(EVENT_OBJECT_SHOW, w.over);
     },
     true},
    {"moved to leave its last column",
     [](Watched& w) {
       SetWindowPos(w.over, HWND_TOP, 0, 0, 499, 1024, SWP_NOACTIVATE);
       Announce(EVENT_OBJECT_LOCATIONCHANGE, w.over);
     },
     false},
    {"moved back over all of it",
     [](Watched& w) {
       SetWindowPos(w.over, HWND_TOP, 0, 0, 1280, 1024, SWP_NOACTIVATE);
       Announce(EVENT_OBJECT_LOCATIONCHANGE, w.over);
     },
     true},
    {"cloaked onto another virtual desktop",
     [](Watched& w) {
       w.cloaked.insert(w.over);
       Announce(kEventCloaked, w.over);
     },
     false},
    {"uncloaked",
     [](Watched& w) {
       w.cloaked.clear();
       Announce(kEventUncloaked, w.over);
     },
     true},
    {"hidden",
     [](Watched& w) {
       ShowWindow(w.over, SW_HIDE);
       Announce(EVENT_OBJECT_HIDE, w.over);
     },
     false},
    {"the program minimised",
     [](Watched& w) {
       ShowWindow(w.program, SW_MINIMIZE);
       Announce(EVENT_SYSTEM_MINIMIZESTART, w.program);
     },
     true},
    {"the program restored",
     [](Watched& w) {
       ShowWindow(w.program, SW_RESTORE);
       Announce(EVENT_SYSTEM_MINIMIZEEND, w.program);
     },
     false},
    {"another window brought to the front over all of it",
     [](Watched& w) {
       SetWindowPos(w.over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
       SetForegroundWindow(w.over);
       Announce(EVENT_SYSTEM_FOREGROUND, w.over);
     },
     true},
    {"the program raised above it, not moved nor activated",
     [](Watched& w) {
       SetWindowPos(w.program, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
       AnnounceReorder();
     },
     false},
    {"the window raised over it again, not moved nor activated",
     [](Watched& w) {
       SetWindowPos(w.over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
       AnnounceReorder();
     },
     true},
    {"the program brought to the front",
     [](Watched& w) {
       SetWindowPos(w.program, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
       SetForegroundWindow(w.program);
       Announce(EVENT_SYSTEM_FOREGROUND, w.program);
     },
     false},
    {"the session locked",
     [](Watched& w) { SendMessageW(w.cover.NotifyWindow(), kSessionChange, 0x7, 0); }, true},
    {"the display off while locked",
     [](Watched& w) { SendDisplayState(w.cover.NotifyWindow(), 0); }, true},
    {"unlocked, the display still off",
     [](Watched& w) { SendMessageW(w.cover.NotifyWindow(), kSessionChange, 0x8, 0); }, true},
    {"the display dimmed", [](Watched& w) { SendDisplayState(w.cover.NotifyWindow(), 2); }, false},
};

}  // namespace

TEST(CoverEventsFollowWineWindowsAndInjectedNotifications) {
  Watched w;
  REQUIRE(w.cover.NotifyWindow());
  CHECK(!w.cover.Unseen());
  CHECK(w.told.empty());  // seen from the start: nothing to tell
  std::vector<bool> want;
  for (const Step& s : kSteps) {
    s.act(w);
    Pass(w.app);
    if (w.cover.Unseen() != s.unseen)
      harness::Fail(__FILE__, __LINE__, std::string(s.name) + (s.unseen ? ": seen" : ": unseen"));
    if (want.empty() ? s.unseen : want.back() != s.unseen) want.push_back(s.unseen);
  }
  CHECK_EQ(w.told, want);  // each change told once
}

TEST(CoverEventsWorkABurstOutOncePerPass) {
  Watched w;
  w.over = Popup(0, 0, 100, 100);
  ShowWindow(w.over, SW_SHOWNOACTIVATE);
  Pass(w.app);
  const int before = w.cover.Recomputes();
  // A window dragged across the picture: fifty moves before the loop comes
  // round again.
  for (int x = 0; x < 500; x += 10) {
    SetWindowPos(w.over, HWND_TOP, x, x, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    Announce(EVENT_OBJECT_LOCATIONCHANGE, w.over);
  }
  Pass(w.app);
  CHECK_EQ(w.cover.Recomputes() - before, 1);
  // A pass with no event works nothing out.
  Pass(w.app);
  CHECK_EQ(w.cover.Recomputes() - before, 1);
  // A child control moving inside the program's window covers nothing new.
  SetWindowPos(w.picture, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Announce(EVENT_OBJECT_LOCATIONCHANGE, w.picture);
  Pass(w.app);
  CHECK_EQ(w.cover.Recomputes() - before, 1);
  // Nor a container reordering its own children.
  AnnounceReorder(w.program);
  Pass(w.app);
  CHECK_EQ(w.cover.Recomputes() - before, 1);
  // The top-level z-order changed: worked out again.
  AnnounceReorder();
  Pass(w.app);
  CHECK_EQ(w.cover.Recomputes() - before, 2);
}

TEST(CoverWorkedOutByTheMessageLoopWithoutATimer) {
  Watched w;
  // Run ends when the cover is told; a quit posted late ends it otherwise.
  w.cover.Watch(w.picture, [&](bool unseen) {
    w.told.push_back(unseen);
    w.app.MainWindowDestroyed();
  });
  w.app.Idle();  // the mark of the new watch worked out: still seen
  w.over = Popup(0, 0, 1280, 1024);
  ShowWindow(w.over, SW_SHOWNOACTIVATE);
  Announce(EVENT_OBJECT_SHOW, w.over);
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
  });
  w.app.Run();
  KillTimer(nullptr, guard);
  CHECK_EQ(w.told, std::vector<bool>{true});
}

namespace {

// What a window of the program does when its posted message comes.
std::function<void()>* posted = nullptr;

LRESULT CALLBACK Posted(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP && posted) {
    (*posted)();
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

TEST(CoverWorkedOutWhileTheProgramDrivesProcessMessages) {
  Watched w;
  // Outside the loop, ProcessMessages only empties the queue: the form's
  // first layout calls it while the window shows.
  AnnounceReorder();
  Pass(w.app);  // worked out: the mark is gone
  const int before = w.cover.Recomputes();
  AnnounceReorder();
  for (int i = 0; i < 3; ++i) {
    Sleep(10);
    w.app.ProcessMessages();
  }
  CHECK_EQ(w.cover.Recomputes(), before);
  w.app.Idle();

  // Inside the loop, a handler that keeps the loop from coming round (a long
  // run of the program's placements, each emptying the queue) still has the
  // cover worked out whenever the queue is empty.
  HWND target = Popup(0, 0, 10, 10);
  SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Posted));
  bool toldInside = false;
  std::function<void()> handler = [&] {
    w.over = Popup(0, 0, 1280, 1024);
    ShowWindow(w.over, SW_SHOWNOACTIVATE);
    Announce(EVENT_OBJECT_SHOW, w.over);
    for (int i = 0; i < 100 && w.told.empty(); ++i) {
      Sleep(10);
      w.app.ProcessMessages();
    }
    toldInside = !w.told.empty();
    w.app.MainWindowDestroyed();  // ends Run
  };
  posted = &handler;
  PostMessageW(target, WM_APP, 0, 0);
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
  });
  w.app.Run();
  KillTimer(nullptr, guard);
  posted = nullptr;
  DestroyWindow(target);
  CHECK(toldInside);
  CHECK_EQ(w.told, std::vector<bool>{true});
}

namespace {

// A shown main window of the real library with Wine's control in it.
struct Hosted {
  win32::Win32Application app;
  win32::Win32FormLibrary forms{app};
  struct : IPlayerEvents {
    void OnOpenStateChange(std::int32_t) override {}
    void OnPlayStateChange(std::int32_t s) override { play.push_back(s); }
    void OnMediaError() override {}
    std::vector<std::int32_t> play;
  } events;
  std::unique_ptr<IForm> form;
  std::unique_ptr<IPlayerControl> player;
  Hosted() {
    app.Initialize();
    form = forms.CreateForm("TCoverHold", "hold", 371, 257,
                            {std::string(resource::kFontName), -12, 128});
    player = forms.CreatePlayer(*form, {"WindowsMediaPlayer1", {0, 24, 225, 145}, "", 2},
                                resource::PlayerPersistedState(), events);
    form->Show();
    player->Handle();
  }
  ~Hosted() {
    player.reset();
    form.reset();
  }
  win32::WmpPlayer& Wmp() { return dynamic_cast<win32::WmpPlayer&>(*player); }
  // At volume 0 nothing can be heard (Wine's control has no mute).
  bool Silence(bool silent) {
    ComPtr<IOleObject> o(ComPtr<IOleObject>::Adopt(Wmp().Object()));
    o.Get()->AddRef();
    auto p = o.As<IWMPPlayer4>(__uuidof(IWMPPlayer4));
    ComPtr<IWMPSettings> settings;
    if (!p || FAILED(p->get_settings(settings.Put())) || !settings) return false;
    if (FAILED(settings->put_volume(silent ? 0 : 50))) return false;
    long volume = -1;
    return SUCCEEDED(settings->get_volume(&volume)) && (volume == 0) == silent;
  }
  // The play state as the program reads it: the result and the state.
  std::pair<HResult, std::int32_t> State() {
    std::int32_t s = -1;
    const HResult hr = player->GetPlayState(&s);
    return {hr, s};
  }
};

}  // namespace

TEST(CoverHoldsThePlayerWhileUnseenOnlyWhereNothingCanBeHeard) {
  Hosted h;
  REQUIRE(h.Wmp().Cover());
  REQUIRE(h.Silence(true));
  h.player->Play();
  const auto playing = h.State();

  // Covered: held, and the program reads what it read before.
  h.Wmp().SetUnseen(true);
  CHECK(h.Wmp().HeldUnseen());
  CHECK(h.State() == playing);
  h.Wmp().SetUnseen(false);
  CHECK(!h.Wmp().HeldUnseen());

  // The user's pause while covered is kept: the uncover plays nothing.
  h.Wmp().SetUnseen(true);
  CHECK(h.Wmp().HeldUnseen());
  CHECK_EQ(h.player->Pause(), HResult{S_OK});
  h.Wmp().SetUnseen(false);
  CHECK(!h.Wmp().HeldUnseen());
  // Covered again while paused: held, so the play waits for the uncover
  // and is not lost.
  h.Wmp().SetUnseen(true);
  CHECK(h.Wmp().HeldUnseen());
  CHECK_EQ(h.player->Play(), HResult{S_OK});
  CHECK(h.Wmp().HeldUnseen());
  h.Wmp().SetUnseen(false);
  CHECK(!h.Wmp().HeldUnseen());

  // Sound that may be heard goes on, covered or not.
  REQUIRE(h.Silence(false));
  h.Wmp().SetUnseen(true);
  CHECK(!h.Wmp().HeldUnseen());
  h.Wmp().SetUnseen(false);
}

TEST(CoverByAWindowOverTheProgramHoldsItsSilentPlayer) {
  Hosted h;
  REQUIRE(h.Silence(true));
  h.player->Play();
  Pass(h.app);
  REQUIRE(!h.Wmp().Cover()->Unseen());
  CHECK(!h.Wmp().HeldUnseen());
  RegisterOnce();
  HWND over = Popup(0, 0, 1280, 1024);
  ShowWindow(over, SW_SHOWNOACTIVATE);
  Announce(EVENT_OBJECT_SHOW, over);
  Pass(h.app);
  CHECK(h.Wmp().Cover()->Unseen());
  CHECK(h.Wmp().HeldUnseen());
  DestroyWindow(over);
  Announce(EVENT_OBJECT_HIDE, over);  // as Windows does for a shown window destroyed
  Pass(h.app);
  CHECK(!h.Wmp().Cover()->Unseen());
  CHECK(!h.Wmp().HeldUnseen());
}

TEST(CoverHoldsPauseNeverReachesTheProgram) {
  struct : IApplication {
    void Initialize() override {}
    void Run() override {}
    void ProcessMessages() override {}
    void ShowError(const std::string&, const std::string&) override {}
  } app;
  struct : IPlayerEvents {
    void OnOpenStateChange(std::int32_t) override {}
    void OnPlayStateChange(std::int32_t s) override { play.push_back(s); }
    void OnMediaError() override {}
    std::vector<std::int32_t> play;
  } events;
  UnseenHold hold;
  auto* sink = new win32::PlayerEventSink(app, events);
  sink->SetHold(&hold);
  const auto send = [&](std::int32_t state) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = state;
    DISPPARAMS params{&v, nullptr, 1, 0};
    sink->Invoke(5101, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  };
  hold.Reset(false);
  send(3);
  REQUIRE(hold.Hold());
  send(2);  // the hold's own pause
  send(8);  // an end is the item's
  hold.Release();
  send(2);  // a pause after the release is the control's own
  sink->Release();
  CHECK_EQ(events.play, (std::vector<std::int32_t>{3, 8, 2}));
}

TEST(CoverHoldsAClipWithNoSoundTrackAtAnyVolume) {
  Hosted h;
  REQUIRE(h.Silence(false));
  const struct {
    const char* name;
    std::optional<std::u16string> hasAudio;
    bool held;
  } rows[] = {
      {"no sound track", u"false", true},
      {"no sound track, the Boolean in capitals", u"False", true},
      {"a sound track", u"true", false},
      {"no answer, as Wine's control gives", std::nullopt, false},
      {"an empty answer", u"", false},
      {"a text that says neither", u"0", false},
  };
  std::u16string asked;
  for (const auto& r : rows) {
    h.Wmp().ReplaceMediaAnswersForTesting([&](const char16_t* name) {
      asked = name;
      return r.hasAudio;
    });
    h.player->Play();
    const auto playing = h.State();
    h.Wmp().SetUnseen(true);
    if (h.Wmp().HeldUnseen() != r.held)
      harness::Fail(__FILE__, __LINE__, std::string(r.name) + (r.held ? ": not held" : ": held"));
    CHECK(h.State() == playing);
    h.Wmp().SetUnseen(false);
    CHECK(!h.Wmp().HeldUnseen());
  }
  CHECK(asked == u"HasAudio");
  h.Wmp().ReplaceMediaAnswersForTesting(nullptr);
}

TEST(CoverHoldsTheNextItemOnceItIsOpenWhenItHasNoSound) {
  const wchar_t* clip = _wgetenv(L"DESKLOOP_TEST_CLIP");
  REQUIRE(clip);
  const std::wstring path(clip);
  const std::u16string url(path.begin(), path.end());
  Hosted h;
  REQUIRE(h.Silence(false));
  bool silent = false;
  h.Wmp().ReplaceMediaAnswersForTesting([&](const char16_t*) {
    return std::optional<std::u16string>(silent ? u"false" : u"true");
  });
  // Unseen while an item with sound plays: it goes on.
  h.player->Play();
  h.Wmp().SetUnseen(true);
  CHECK(!h.Wmp().HeldUnseen());
  // The next item has none: held once it is open, still unseen (Wine's
  // control may tell the open within put_URL or Play).
  silent = true;
  CHECK_EQ(h.player->PutURL(url.c_str()), HResult{S_OK});
  h.player->Play();
  CHECK(testing_win32::PumpUntil([&] { return h.Wmp().HeldUnseen(); }, 15000));
  h.Wmp().SetUnseen(false);
  CHECK(!h.Wmp().HeldUnseen());
  h.Wmp().ReplaceMediaAnswersForTesting(nullptr);
  // What Wine's own control answers for the clip (which has no sound).
  ComPtr<IOleObject> o(ComPtr<IOleObject>::Adopt(h.Wmp().Object()));
  o.Get()->AddRef();
  ComPtr<IWMPMedia> media;
  if (auto core = o.As<IWMPCore>(__uuidof(IWMPCore));
      core && SUCCEEDED(core->get_currentMedia(media.Put())) && media) {
    BSTR name = SysAllocString(L"HasAudio"), value = nullptr;
    const HRESULT hr = media->getItemInfo(name, &value);
    std::printf("  Wine's HasAudio: %08lx \"%ls\"\n", static_cast<unsigned long>(hr),
                value ? value : L"");
    SysFreeString(name);
    SysFreeString(value);
  }
}
