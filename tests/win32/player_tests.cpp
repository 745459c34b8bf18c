// The media player host: the event sink's argument handling and error
// containment, and Wine's own control hosted for real: in-place
// activation, its window, SetObjectRects, SetParent away and back, the
// persisted state, open-state events for a generated clip, and the
// program's handling of what Wine's control does not implement.
#include <windows.h>
#include <wmp.h>

#include <algorithm>
#include <cstdlib>

#include "app/form1.h"
#include "app/form_resource.h"
#include "app/program.h"
#include "desktop/appearance.h"
#include "platform/error.h"
#include "platform/win32/player/bstr.h"
#include "platform/win32/player/com_ptr.h"
#include "platform/win32/player/ole_site.h"
#include "platform/win32/player/player_events.h"
#include "platform/win32/desktop/win32_desktop_settings.h"
#include "platform/win32/form/win32_open_dialog.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/form/win32_text.h"
#include "platform/win32/player/wmp_player.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;
using win32::ComPtr;

namespace {

// Stands in for the application and only records each error it is asked to show, as "title:
// message", so a test can check what the event sink reported.
class RecordingApp final : public IApplication {
 public:
  void Initialize() override {}
  void Run() override {}
  void ProcessMessages() override {}
  void ShowError(const std::string& title, const std::string& message) override {
    shown.push_back(title + ": " + message);
  }
  std::vector<std::string> shown;
};

// Records open and play states in the order they arrive and counts media errors. With throwOnOpen
// set, the open handler records the state first and then throws.
class RecordingEvents final : public IPlayerEvents {
 public:
  void OnOpenStateChange(std::int32_t s) override {
    open.push_back(s);
    if (throwOnOpen) throw Error("open handler failed");
  }
  void OnPlayStateChange(std::int32_t s) override { play.push_back(s); }
  void OnMediaError() override { ++errors; }
  std::vector<std::int32_t> open, play;
  int errors = 0;
  bool throwOnOpen = false;
};

// Calls the sink as a method with `count` positional arguments and no named ones. The result
// VARIANT is never read.
HRESULT Invoke(IDispatch& sink, DISPID id, VARIANT* args, UINT count) {
  DISPPARAMS params{args, nullptr, count, 0};
  VARIANT result;
  return sink.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
}

// Returns an empty path when DESKLOOP_TEST_CLIP is unset. The tests that need a clip REQUIRE a
// non-empty path, so they then fail rather than pass silently.
std::wstring ClipPath() {
  const wchar_t* clip = _wgetenv(L"DESKLOOP_TEST_CLIP");
  return clip ? std::wstring(clip) : std::wstring();
}

// A shown main window of the real library with Wine's control in it.
struct HostedControl {
  win32::Win32Application app;
  win32::Win32FormLibrary forms{app};
  RecordingEvents events;
  std::unique_ptr<IForm> form;
  std::unique_ptr<IPlayerControl> player;
  // The application is initialised before the form is made. The player rectangle {0, 24, 225, 145}
  // is read back later as right 225 and bottom 169 (24 + 145), so its last two values act as width
  // and height. The form is shown last.
  HostedControl() {
    app.Initialize();
    form = forms.CreateForm("THostTest", "host", 371, 257,
                            {std::string(resource::kFontName), -12, 128});
    const auto& state = resource::PlayerPersistedState();
    player = forms.CreatePlayer(*form, {"WindowsMediaPlayer1", {0, 24, 225, 145}, "", 2}, state,
                                events);
    form->Show();
  }
  // Releases the player before the form that hosts its window.
  ~HostedControl() {
    player.reset();
    form.reset();
  }
  HWND Form() { return reinterpret_cast<HWND>(form->Handle()); }
  // The dynamic_cast throws std::bad_cast if the player is not a WmpPlayer; RunAll records that as
  // a failure of the test.
  win32::WmpPlayer& Wmp() { return dynamic_cast<win32::WmpPlayer&>(*player); }
  ComPtr<IWMPPlayer4> Player4() {
    ComPtr<IOleObject> o(ComPtr<IOleObject>::Adopt(Wmp().Object()));
    o.Get()->AddRef();
    return o.As<IWMPPlayer4>(__uuidof(IWMPPlayer4));
  }
};

// Prints an HRESULT as eight uppercase hex digits so that failed comparisons read as codes; for
// example, E_NOTIMPL prints as 80004001.
std::string Hex(HRESULT hr) {
  char b[16];
  std::snprintf(b, sizeof b, "%08lX", static_cast<unsigned long>(hr));
  return b;
}

}  // namespace

// I4 and UI4 passed by value give 3; by reference they follow the pointer, giving 13 and 8. A BSTR
// or an empty VARIANT gives no state. Both sides pass through value_or(-999), so "no state" on
// each side compares equal.
TEST(EventSinkTakesTheStateAsI4OrUi4ByValueOrReference) {
  LONG l = 13;
  ULONG ul = 8;
  VARIANT v;
  struct Case {
    VARTYPE vt;
    std::optional<std::int32_t> want;
  } cases[] = {{VT_I4, 3}, {VT_UI4, 3}, {VT_I4 | VT_BYREF, 13}, {VT_UI4 | VT_BYREF, 8},
               {VT_BSTR, std::nullopt}, {VT_EMPTY, std::nullopt}};
  for (const Case& c : cases) {
    // v is reset each round, and only the field that matches its type is set.
    VariantInit(&v);
    v.vt = c.vt;
    if (c.vt == VT_I4) v.lVal = 3;
    if (c.vt == VT_UI4) v.ulVal = 3;
    if (c.vt == (VT_I4 | VT_BYREF)) v.plVal = &l;
    if (c.vt == (VT_UI4 | VT_BYREF)) v.pulVal = &ul;
    if (c.vt == VT_BSTR) v.bstrVal = nullptr;
    DISPPARAMS p{&v, nullptr, 1, 0};
    CHECK_EQ(win32::StateArgument(&p).value_or(-999), c.want.value_or(-999));
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  CHECK(!win32::StateArgument(&none));
  CHECK(!win32::StateArgument(nullptr));
}

// As the assertions show, 5001 carries the open state, 5101 the play state and 5821 a media error.
// 5102 is answered with S_OK but recorded nowhere.
TEST(EventSinkDeliversTheThreeEventsAndContainsErrors) {
  RecordingApp app;
  RecordingEvents events;
  auto* sink = new win32::PlayerEventSink(app, events);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UI4;
  v.ulVal = 13;
  CHECK_EQ(Invoke(*sink, 5001, &v, 1), S_OK);
  v.ulVal = 3;
  CHECK_EQ(Invoke(*sink, 5101, &v, 1), S_OK);
  CHECK_EQ(Invoke(*sink, 5821, nullptr, 0), S_OK);
  CHECK_EQ(Invoke(*sink, 5102, &v, 1), S_OK);  // another event: answered, ignored
  CHECK_EQ(events.open, std::vector<std::int32_t>{13});
  CHECK_EQ(events.play, std::vector<std::int32_t>{3});
  CHECK_EQ(events.errors, 1);
  CHECK(app.shown.empty());

  // An error escaping the handler is shown; the control hears success.
  events.throwOnOpen = true;
  // The state is recorded before the handler throws, so open now holds 13 twice. The error is
  // shown under the title "deskloop", and the control is still answered with S_OK.
  v.ulVal = 13;
  CHECK_EQ(Invoke(*sink, 5001, &v, 1), S_OK);
  CHECK_EQ(app.shown, std::vector<std::string>{"deskloop: open handler failed"});

  // Once detached, nothing more arrives.
  sink->Detach();
  // Once detached, the sink still answers S_OK but delivers nothing, so open stays at two entries.
  CHECK_EQ(Invoke(*sink, 5001, &v, 1), S_OK);
  CHECK_EQ(events.open.size(), std::size_t{2});
  // Queried as the event interface, it is itself.
  void* p = nullptr;
  // The query returns the sink's own IDispatch pointer and adds a reference, which the next line
  // releases when p is set.
  CHECK_EQ(sink->QueryInterface(win32::kPlayerEventsIid, &p), S_OK);
  CHECK(p == static_cast<IDispatch*>(sink));
  if (p) sink->Release();
  sink->Release();
}

// A multi-select buffer holds the folder, then NUL-separated names, and each name is joined to the
// folder with a backslash. The root "C:\" gains no second backslash. A lone entry is already a
// full path and is returned unchanged, and an empty buffer gives no names. sizeof counts the
// literal's own final NUL.
TEST(OpenDialogSelectionSplitsIntoFullPaths) {
  const char multi[] = "C:\\media\0a.avi\0b.avi\0";
  CHECK_EQ(win32::SplitSelection(multi, sizeof multi),
           (std::vector<std::string>{"C:\\media\\a.avi", "C:\\media\\b.avi"}));
  const char root[] = "C:\\\0a.avi\0";
  CHECK_EQ(win32::SplitSelection(root, sizeof root), std::vector<std::string>{"C:\\a.avi"});
  const char single[] = "C:\\media\\only.avi\0";
  CHECK_EQ(win32::SplitSelection(single, sizeof single),
           std::vector<std::string>{"C:\\media\\only.avi"});
  const char empty[] = "\0";
  CHECK(win32::SplitSelection(empty, sizeof empty).empty());
}

TEST(WineControlActivatesInPlaceWithItsOwnWindow) {
  HostedControl h;
  Hwnd handle = 0;
  try {
    // Activation may throw; the message is printed so that the REQUIRE below has context.
    handle = h.player->Handle();
  } catch (const std::exception& e) {
    std::printf("  activation failed: %s\n", e.what());
  }
  REQUIRE(handle != 0);
  HWND w = reinterpret_cast<HWND>(handle);
  CHECK(IsWindow(w));
  CHECK_EQ(GetParent(w), h.Form());
  CHECK(!ClassOf(w).empty());
  CHECK(h.player->Visible());
  // A second call returns the same window instead of creating another.
  CHECK_EQ(h.player->Handle(), handle);  // made once
  RECT r = RectInParent(w);
  CHECK_EQ(r.left, 0);
  CHECK_EQ(r.top, 24);
  CHECK_EQ(r.right, 225);
  CHECK_EQ(r.bottom, 169);
  std::printf("  control window class: %s\n", Narrow(ClassOf(w)).c_str());
}

TEST(WineControlMovesWithSetObjectRectsAndSurvivesReparenting) {
  HostedControl h;
  HWND w = reinterpret_cast<HWND>(h.player->Handle());
  REQUIRE(w);
  auto inPlace = h.player->QueryInPlaceObject();
  REQUIRE(inPlace);
  // SetObjectRects alone must move the window, to left 5, top 25, 200 by 100.
  CHECK_EQ(inPlace->SetObjectRects({5, 25, 205, 125}, {5, 25, 205, 125}), S_OK);
  RECT r = RectInParent(w);
  CHECK_EQ(r.left, 5);
  CHECK_EQ(r.top, 25);
  CHECK_EQ(r.right - r.left, 200);
  CHECK_EQ(r.bottom - r.top, 100);

  // Away to another window, placed there, and back.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  REQUIRE(other);
  win32::Win32WindowSystem windows;
  // Like Win32 SetParent, this returns the previous parent, which here is the form.
  CHECK_EQ(windows.SetParent(reinterpret_cast<Hwnd>(w), reinterpret_cast<Hwnd>(other)),
           reinterpret_cast<Hwnd>(h.Form()));
  CHECK_EQ(GetParent(w), other);
  h.player->SetVisible(false);
  CHECK(!h.player->Visible());
  // A negative left edge is kept as given, and placing the control must not make it visible again.
  inPlace->SetObjectRects({-16, 0, 784, 600}, {-16, 0, 784, 600});
  r = RectInParent(w);
  CHECK_EQ(r.left, -16);
  CHECK_EQ(r.right - r.left, 800);
  CHECK(!h.player->Visible());  // placing does not show it
  // Moving back returns the other window as the previous parent.
  CHECK_EQ(windows.SetParent(reinterpret_cast<Hwnd>(w), reinterpret_cast<Hwnd>(h.Form())),
           reinterpret_cast<Hwnd>(other));
  CHECK_EQ(GetParent(w), h.Form());
  inPlace->SetObjectRects({0, 20, 371, 227}, {0, 20, 371, 227});
  h.player->SetVisible(true);
  CHECK(h.player->Visible());
  r = RectInParent(w);
  CHECK_EQ(r.top, 20);
  CHECK_EQ(r.bottom, 227);
  DestroyWindow(other);
}

// The persisted state must leave uiMode "none", autoStart off, volume 100 and error dialogs off. A
// value the control cannot return is printed or skipped rather than failed.
TEST(WineControlTakesThePersistedState) {
  HostedControl h;
  REQUIRE(h.player->Handle());
  std::printf("  state loaded from the stream: %s\n", h.Wmp().StateLoadedFromStream() ? "yes" : "no");
  ComPtr<IWMPPlayer4> p = h.Player4();
  REQUIRE(p);
  win32::Bstr mode;
  if (SUCCEEDED(p->get_uiMode(mode.Put())) && mode.Get())
    CHECK_EQ(std::wstring(mode.Get()), std::wstring(L"none"));
  else
    std::printf("  uiMode cannot be read back\n");
  ComPtr<IWMPSettings> settings;
  REQUIRE(SUCCEEDED(p->get_settings(settings.Put())) && settings);
  VARIANT_BOOL autoStart = VARIANT_TRUE;
  CHECK_EQ(settings->get_autoStart(&autoStart), S_OK);
  CHECK_EQ(autoStart, VARIANT_FALSE);  // the control's default is true
  long volume = -1;
  if (SUCCEEDED(settings->get_volume(&volume))) CHECK_EQ(volume, 100L);
  VARIANT_BOOL errorDialogs = VARIANT_TRUE;
  if (SUCCEEDED(settings->get_enableErrorDialogs(&errorDialogs)))
    CHECK_EQ(errorDialogs, VARIANT_FALSE);
}

TEST(WineControlReportsOpenStatesForAGeneratedClip) {
  const std::wstring clip = ClipPath();
  REQUIRE(!clip.empty());
  HostedControl h;
  REQUIRE(h.player->Handle());
  // No event before the program asks for anything.
  Pump(200);
  h.events.open.clear();
  h.events.play.clear();
  const std::u16string url(clip.begin(), clip.end());
  const HResult put = h.player->PutURL(url.c_str());
  CHECK_EQ(Hex(put), Hex(S_OK));
  const HResult play = h.player->Play();
  std::printf("  play: %s\n", Hex(play).c_str());
  // Waits up to 15 seconds for open state 13. Both state lists are printed either way, to aid
  // diagnosis.
  const bool opened = PumpUntil(
      [&] { return std::count(h.events.open.begin(), h.events.open.end(), 13) > 0; }, 15000);
  std::printf("  open states:");
  for (auto s : h.events.open) std::printf(" %d", s);
  std::printf("\n  play states:");
  for (auto s : h.events.play) std::printf(" %d", s);
  std::printf("\n");
  CHECK(opened);

  std::unique_ptr<IMediaItem> media;
  CHECK(SUCCEEDED(h.player->GetCurrentMedia(&media)));
  REQUIRE(media);
  std::int32_t width = -1;
  const HResult wr = media->GetImageSourceWidth(&width);
  std::printf("  imageSourceWidth: %s %d\n", Hex(wr).c_str(), width);
  // Either the size of the clip, or Wine's "not implemented".
  CHECK(wr == E_NOTIMPL || (wr == S_OK && width == 64));
  std::int32_t state = -1;
  const HResult sr = h.player->GetPlayState(&state);
  std::printf("  playState: %s %d\n", Hex(sr).c_str(), state);
  CHECK(sr == E_NOTIMPL || sr == S_OK);
  CHECK(SUCCEEDED(h.player->Pause()) || h.player->Pause() == E_NOTIMPL);
}

TEST(ProgramCarriesOnWhereWinesControlFallsShort) {
  const std::wstring clip = ClipPath();
  REQUIRE(!clip.empty());
  // The wallpaper and colour are saved so that the end of the test can check the program left the
  // desktop as it found it.
  win32::Win32DesktopSettings desktop;
  const std::string wallpaper = GetWallpaper(desktop);
  const std::int32_t colour = GetDesktopColor(desktop);

  win32::Win32Platform native;
  Program program(native.platform());
  program.Start();
  TForm1& form = *program.Form();
  // Discards any boxes caught during start-up, so later boxes belong to this playback.
  TakeBoxes();
  // A playlist entry is in the system code page, as the dialog gives it.
  REQUIRE(form.ComboBox1->Append(win32::WideToAcp(clip)));
  form.ComboBox1->SetItemIndex(0);
  // Posting kWmApp to the form, with the first entry selected, is what asks the program to open
  // that entry.
  PostMessageA(reinterpret_cast<HWND>(form.Handle()), kWmApp, 0, 0);

  // What the control itself says about the picture size decides what the
  // program must have done with the open item.
  std::vector<CapturedBox> boxes;
  // Stops as soon as video is shown or a box appears. The extra pump then collects boxes that
  // arrive just after.
  PumpUntil(
      [&] {
        for (auto& b : TakeBoxes()) boxes.push_back(b);
        return form.HasVideo() || !boxes.empty();
      },
      15000);
  Pump(300);
  for (auto& b : TakeBoxes()) boxes.push_back(b);
  for (const auto& b : boxes) std::printf("  box: %s\n", Narrow(b.text).c_str());

  ComPtr<IWMPCore> core;
  {
    std::unique_ptr<IMediaItem> media;
    // The program's own view: the control's current item and its width.
    HResult hr = E_FAIL;
    std::int32_t w = 0;
    if (SUCCEEDED(form.WindowsMediaPlayer1->HasCurrentMedia() ? S_OK : E_FAIL)) {
      try {
        w = form.WindowsMediaPlayer1->CurrentImageSourceWidth();
        hr = S_OK;
      } catch (const Error& e) {
        hr = E_NOTIMPL;
        CHECK_EQ(std::string(e.what()), win32::SystemErrorText(E_NOTIMPL));
      }
    }
    // When the width cannot be read, the first box must carry the system text for E_NOTIMPL, no
    // video is shown, the desktop is unchanged and the player window is still a child of the form.
    if (hr == E_NOTIMPL) {
      // The error was shown, nothing went to the desktop, the player stayed.
      REQUIRE(!boxes.empty());
      CHECK_EQ(boxes.front().text, Widen(win32::SystemErrorText(E_NOTIMPL)));
      CHECK(!form.HasVideo());
      CHECK(!form.DesktopChanged());
      CHECK_EQ(GetParent(reinterpret_cast<HWND>(form.WindowsMediaPlayer1->Handle())),
               reinterpret_cast<HWND>(form.Handle()));
    } else {
      CHECK_EQ(w, 64);
      CHECK(form.HasVideo());
    }
  }

  // The play/pause button reads the play state; where Wine cannot answer,
  // the box says so and the program goes on.
  HWND speed = nullptr;
  // The play/pause button is the owner-drawn button among the form's grandchildren. If several
  // match, the last one found is used.
  for (const auto& s : DirectChildren(reinterpret_cast<HWND>(form.Handle())))
    for (const auto& c : DirectChildren(s.window))
      if ((c.style & BS_TYPEMASK) == BS_OWNERDRAW) speed = c.window;
  REQUIRE(speed);
  TakeBoxes();
  SendMessageW(speed, BM_CLICK, 0, 0);
  Pump(200);
  const auto after = TakeBoxes();
  // If reading the play state throws here too, the click must have shown exactly one box with that
  // error's text; otherwise it must have shown none.
  try {
    form.WindowsMediaPlayer1->PlayState();
    CHECK(after.empty());
  } catch (const Error& e) {
    REQUIRE(after.size() == 1);
    CHECK_EQ(after[0].text, Widen(e.what()));
  }

  // WM_CLOSE is posted before Run, so the loop has a message that ends it. After Finish, the
  // wallpaper and colour must be back to their saved values.
  PostMessageW(reinterpret_cast<HWND>(form.Handle()), WM_CLOSE, 0, 0);
  native.platform().application.Run();
  program.Finish();
  CHECK_EQ(GetWallpaper(desktop), wallpaper);
  CHECK_EQ(GetDesktopColor(desktop), colour);
}

TEST(AControlThatCannotBeMadeRefusesItsWindowWithAnError) {
  // A class nobody registered: the control object never exists.
  const CLSID missing = {0x0DE5C100, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
  win32::Win32Application app;
  win32::Win32FormLibrary forms(app);
  auto form = forms.CreateForm("TMissingTest", "missing", 200, 100, {"Tahoma", -12, 0});
  RecordingEvents events;
  win32::WmpPlayer player(app, reinterpret_cast<HWND>(form->Handle()), RECT{0, 0, 10, 10},
                          std::vector<std::uint8_t>(resource::PlayerPersistedState().begin(),
                                                    resource::PlayerPersistedState().end()),
                          events, missing);
  // Each attempt to get the window raises the same class-not-registered text, including the second
  // one. The player's other calls return that code, leave media null and report the control as not
  // visible.
  const std::string text = win32::SystemErrorText(REGDB_E_CLASSNOTREG);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string raised;
    try {
      player.Handle();
    } catch (const Error& e) {
      raised = e.what();
    }
    CHECK_EQ(raised, text);
  }
  CHECK_EQ(Hex(player.PutURL(u"x")), Hex(REGDB_E_CLASSNOTREG));
  CHECK_EQ(Hex(player.Play()), Hex(REGDB_E_CLASSNOTREG));
  std::unique_ptr<IMediaItem> media;
  CHECK_EQ(Hex(player.GetCurrentMedia(&media)), Hex(REGDB_E_CLASSNOTREG));
  CHECK(!media);
  CHECK(!player.Visible());
  CHECK_EQ(player.ErrorText(REGDB_E_CLASSNOTREG), text);
}

TEST(ControlSiteAnswersAsAnInPlaceContainerShould) {
  HWND window = CreateWindowExW(0, L"STATIC", L"site", WS_POPUP, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  REQUIRE(window);
  // The site is created with new and adopted by client, which then holds its only reference.
  auto* site = new win32::ControlSite(window, RECT{0, 24, 225, 169});
  ComPtr<IOleClientSite> client = ComPtr<IOleClientSite>::Adopt(site);
  // One object behind every site interface; no ambient IDispatch, so the
  // control runs with its defaults.
  const IID asked[] = {IID_IOleClientSite, IID_IOleWindow, IID_IOleInPlaceSite,
                       IID_IOleInPlaceSiteEx, IID_IOleInPlaceSiteWindowless};
  // One object answers all five site interfaces, while IDispatch is refused.
  for (const IID& iid : asked) {
    ComPtr<IUnknown> got = client.As<IUnknown>(iid);
    CHECK(got);
  }
  CHECK(!client.As<IDispatch>(IID_IDispatch));
  auto windowless = client.As<IOleInPlaceSiteWindowless>(IID_IOleInPlaceSiteWindowless);
  REQUIRE(windowless);
  CHECK_EQ(windowless->CanWindowlessActivate(), S_FALSE);  // the program needs a window
  CHECK_EQ(windowless->CanInPlaceActivate(), S_OK);
  HWND w = nullptr;
  CHECK_EQ(windowless->GetWindow(&w), S_OK);
  CHECK_EQ(w, window);

  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> doc;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof info;
  // The frame is the site's own window and there is no document window. Position and clip both
  // come from the rectangle the site was built with.
  CHECK_EQ(windowless->GetWindowContext(frame.Put(), doc.Put(), &position, &clip, &info), S_OK);
  REQUIRE(frame);
  CHECK(!doc);
  CHECK_EQ(position.top, 24L);
  CHECK_EQ(position.bottom, 169L);
  CHECK_EQ(clip.right, 225L);
  CHECK_EQ(info.hwndFrame, window);
  HWND fw = nullptr;
  CHECK_EQ(frame->GetWindow(&fw), S_OK);
  CHECK_EQ(fw, window);
  CHECK_EQ(frame->TranslateAccelerator(nullptr, 0), S_FALSE);

  // A new rectangle from the program is what the control is offered next.
  site->SetPosition(RECT{-16, 0, 1296, 984});
  // After SetPosition, the next GetWindowContext returns the new rectangle, including its negative
  // left edge.
  CHECK_EQ(windowless->GetWindowContext(frame.Put(), doc.Put(), &position, &clip, &info), S_OK);
  CHECK_EQ(position.left, -16L);
  CHECK_EQ(position.right, 1296L);
  DestroyWindow(window);
}
