// The picture behind the icons of a composed desktop, against the stand-in
// shell in a second process (Wine has no Explorer windows and composes
// nothing, so composition is forced here). A child of another process draws
// no pixels under Wine: the window tree and the z-order are what is checked,
// together with what the program sees.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>

#include "app/form1.h"
#include "app/form_resource.h"
#include "app/program.h"
#include "desktop/appearance.h"
#include "desktop/window_lookup.h"
#include "platform/win32/desktop/desktop_composition.h"
#include "platform/win32/desktop/desktop_picture_forms.h"
#include "platform/win32/desktop/primary_monitor.h"
#include "platform/win32/desktop/system_wallpaper.h"
#include "platform/win32/desktop/wallpaper_layer.h"
#include "platform/win32/desktop/win32_desktop_settings.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/desktop/win32_window_system.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

constexpr UINT kCountSpawns = WM_APP + 1;
constexpr UINT kCountPaints = WM_APP + 2;
constexpr UINT kOrphanAndEnd = WM_APP + 3;
constexpr UINT kRemakeLayer = WM_APP + 4;
constexpr UINT kGetLayer = WM_APP + 5;
constexpr UINT kCountMonitors = WM_APP + 6;
constexpr UINT kGetMonitor = WM_APP + 7;
constexpr UINT kSwapPrimary = WM_APP + 8;
constexpr UINT kMakeLayerMessage = 0x052C;
constexpr LONG_PTR kNoRedirectionBitmap = 0x00200000;  // WS_EX_NOREDIRECTIONBITMAP

bool Composed() { return true; }
bool NotComposed() { return false; }

// The system's answer replaced for as long as it lives.
struct ForcedComposition {
  explicit ForcedComposition(bool composed, bool aero = false) {
    win32::ReplaceCompositionQueryForTesting(composed ? Composed : NotComposed, aero);
  }
  ~ForcedComposition() { win32::ReplaceCompositionQueryForTesting(nullptr); }
};

class StandInShell {
 public:
  explicit StandInShell(const wchar_t* layout, const wchar_t* monitors = L"one") {
    Start(layout, monitors);
  }
  ~StandInShell() { Kill(); }

  void Start(const wchar_t* layout, const wchar_t* monitors = L"one") {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"deskloop_stand_in_shell.exe";
    std::wstring command = L"shell " + std::wstring(layout) + L" " + monitors;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &process_))
      return;
    // Up once its icon view is there, the last thing it makes.
    PumpUntil(
        [&] {
          HWND defView = FindWindowExW(Progman(), nullptr, L"SHELLDLL_DefView", nullptr);
          return defView && FindWindowExW(defView, nullptr, L"SysListView32", nullptr);
        },
        10000);
  }
  enum class Ending {
    kKilled,    // as a crash: the system takes its windows down
    kExited,    // it destroys its windows and ends
    kOrphaning  // it ends leaving other processes' children without parent
  };
  void Kill() { End(Ending::kKilled); }
  void End(Ending ending) {
    if (!process_.hProcess) return;
    if (ending == Ending::kKilled) TerminateProcess(process_.hProcess, 1);
    else PostMessageW(Progman(), ending == Ending::kExited ? WM_CLOSE : kOrphanAndEnd, 0, 0);
    // Pumped, since a window of this process may be a child of the shell's.
    PumpUntil([&] { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }, 10000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
    Pump(100);
  }

  HWND Progman() const {
    // This shell's: an earlier one's may linger a moment after its end.
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Progman", L"Program Manager"); w;
         w = FindWindowExW(nullptr, w, L"Progman", L"Program Manager")) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == process_.dwProcessId) return w;
    }
    return nullptr;
  }
  LRESULT Ask(UINT question) const {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(Progman(), question, 0, 0, SMTO_NORMAL, 2000, &answer);
    return static_cast<LRESULT>(answer);
  }

 private:
  PROCESS_INFORMATION process_{};
};

// The program on the real platform; its player has a real window and a
// picture size, which Wine's control cannot report.
struct RunningProgram {
  TestFormLibrary* forms = nullptr;
  win32::Win32Platform native{[this](win32::Win32Application& app) {
    auto lib = std::make_unique<TestFormLibrary>(app, std::nullopt, true);
    forms = lib.get();
    return lib;
  }};
  Program program{native.platform()};

  RunningProgram() { program.Start(); }
  ~RunningProgram() {
    if (HWND w = Form()) DestroyWindow(w);
    program.Finish();
  }
  HWND Form() {
    return program.Form() ? reinterpret_cast<HWND>(program.Form()->Handle()) : nullptr;
  }
  FakePlayer& Player() { return *forms->player; }
  HWND PlayerWindow() { return reinterpret_cast<HWND>(Player().Handle()); }
  IWindowSystem& Windows() { return native.platform().windows; }
  // An item opens; with a picture and the box checked it goes to the desktop.
  void Open(std::optional<std::pair<std::int32_t, std::int32_t>> picture) {
    Player().media = picture;
    Player().FireOpenState(13);
  }
};

HWND RealParent(HWND w) { return GetAncestor(w, GA_PARENT); }

HWND LookupNow() {
  win32::Win32WindowSystem plain;
  return reinterpret_cast<HWND>(FindDesktopWindow(plain));
}

// The picture's place on the screen, as an offset from the client origin
// of the window the program set as its parent.
RECT OnScreenFrom(HWND window, HWND programParent) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(programParent, &origin);
  OffsetRect(&r, -origin.x, -origin.y);
  return r;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

}  // namespace

TEST(PictureGoesBehindTheIconsOfEachLayoutAndLeavesWithTheProgramsWord) {
  enum class Where {
    kClassicLayer,
    kProgmanBelowIcons,
    kProgmanBehindHiddenWorker,
    kHiddenInListView,
    kHiddenOnDesktop
  };
  struct Case {
    const char* name;
    const wchar_t* layout;  // null: no shell
    bool composed;
    Where where;
    bool late = false;  // the layer comes 800 ms after 0x052C
    bool aero = false;  // composed as Windows 7 does
    bool refuses = false;  // the control's window refuses the layered style
  } cases[] = {
      // First: the rectangle that the program gives its parent, unmapped.
      {"no composition", L"classic", false, Where::kHiddenInListView},
      {"classic", L"classic", true, Where::kClassicLayer},
      {"24H2", L"24h2", true, Where::kProgmanBelowIcons},
      {"no shell", nullptr, true, Where::kHiddenOnDesktop},
      {"a shell that makes no layer", L"mute", true, Where::kHiddenInListView},
      {"a late layer", L"late", true, Where::kClassicLayer, true},
      {"Windows 7 composed", L"classic", true, Where::kProgmanBehindHiddenWorker, false, true},
      {"24H2, the control's window refusing the layered style", L"24h2", true,
       Where::kProgmanBelowIcons, false, false, true},
  };
  std::optional<Rect> programRect;
  for (const Case& c : cases) {
    std::printf("  case %s\n", c.name);
    ForcedComposition composition(c.composed, c.aero);
    std::optional<StandInShell> shell;
    if (c.layout) shell.emplace(c.layout);
    REQUIRE(!c.layout || shell->Progman());
    RunningProgram p;
    if (c.refuses) p.Player().RefuseLayeredStyle();
    const HWND listView = LookupNow();  // what the program will find
    CHECK_EQ(listView != nullptr, c.layout != nullptr);

    p.Open(std::make_pair(640, 480));
    CHECK(TakeBoxes().empty());
    const HWND player = p.PlayerWindow();
    REQUIRE(p.program.Form()->DesktopChanged());

    // The program's view is the one it made.
    CHECK_EQ(p.Windows().GetParent(reinterpret_cast<Hwnd>(player)),
             reinterpret_cast<Hwnd>(listView));
    CHECK(!p.Windows().IsWindowVisible(reinterpret_cast<Hwnd>(player)));
    CHECK(!p.program.Form()->WindowsMediaPlayer1->Visible());

    if (c.late) {
      // Hidden where the program put it until the layer is there, then
      // behind the icons without the program's doing.
      CHECK_EQ(RealParent(player), listView);
      CHECK(!IsWindowVisible(player));
      CHECK(PumpUntil([&] { return ClassOf(RealParent(player)) == L"WorkerW"; }, 5000));
    }
    const HWND host = listView ? GetAncestor(listView, GA_ROOT) : nullptr;
    const LRESULT spawns = shell ? shell->Ask(kCountSpawns) : 0;
    HWND hiddenWorker = nullptr;
    HWND holder = nullptr;
    switch (c.where) {
      case Where::kHiddenInListView:
        CHECK_EQ(RealParent(player), listView);
        CHECK(!IsWindowVisible(player));
        CHECK_EQ(spawns, LRESULT{c.composed ? 1 : 0});  // asked only when composed
        REQUIRE(!p.Player().rects.empty());
        programRect = p.Player().rects.back();
        break;
      case Where::kHiddenOnDesktop:
        CHECK_EQ(RealParent(player), GetDesktopWindow());
        CHECK(!IsWindowVisible(player));
        break;
      case Where::kClassicLayer: {
        // The DefView went into a top-level WorkerW; the empty one right
        // behind it holds the picture.
        REQUIRE(host != shell->Progman());
        const HWND layer = GetWindow(host, GW_HWNDNEXT);
        CHECK_EQ(ClassOf(layer), std::wstring(L"WorkerW"));
        CHECK_EQ(RealParent(player), layer);
        CHECK(!FindWindowExW(layer, nullptr, L"SHELLDLL_DefView", nullptr));
        CHECK(IsWindowVisible(player));
        CHECK((GetWindowLongPtrW(player, GWL_EXSTYLE) & WS_EX_LAYERED) == 0);
        CHECK(spawns >= 1);
        break;
      }
      case Where::kProgmanBelowIcons: {
        const HWND progman = shell->Progman();
        CHECK_EQ(host, progman);
        CHECK((GetWindowLongPtrW(progman, GWL_EXSTYLE) & kNoRedirectionBitmap) != 0);
        // What enters Progman: the player's window, or, where that refuses
        // the style, a window of the program's own holding it.
        const HWND entered = c.refuses ? RealParent(player) : player;
        if (c.refuses) {
          holder = entered;
          CHECK(holder != progman);
          CHECK((GetWindowLongPtrW(player, GWL_EXSTYLE) & WS_EX_LAYERED) == 0);
          DWORD pid = 0;
          GetWindowThreadProcessId(holder, &pid);
          CHECK_EQ(pid, GetCurrentProcessId());
        }
        CHECK_EQ(RealParent(entered), progman);
        // Progman's children: the icons, the picture, the WorkerW last.
        CHECK_EQ(ClassOf(GetWindow(progman, GW_CHILD)), std::wstring(L"SHELLDLL_DefView"));
        CHECK_EQ(ClassOf(GetWindow(entered, GW_HWNDPREV)), std::wstring(L"SHELLDLL_DefView"));
        const HWND worker = GetWindow(entered, GW_HWNDNEXT);
        CHECK_EQ(ClassOf(worker), std::wstring(L"WorkerW"));
        CHECK(!GetWindow(worker, GW_HWNDNEXT));
        // A layered child, opaque, as a window under 24H2's Progman must be.
        CHECK((GetWindowLongPtrW(entered, GWL_STYLE) & WS_CHILD) != 0);
        CHECK((GetWindowLongPtrW(entered, GWL_EXSTYLE) & WS_EX_LAYERED) != 0);
        BYTE alpha = 0;
        DWORD flags = 0;
        CHECK(GetLayeredWindowAttributes(entered, nullptr, &alpha, &flags));
        CHECK_EQ(int{alpha}, 255);
        CHECK((flags & LWA_ALPHA) != 0);
        CHECK(IsWindowVisible(entered));
        CHECK(IsWindowVisible(player));
        CHECK(spawns >= 1);
        break;
      }
      case Where::kProgmanBehindHiddenWorker: {
        // The icons' WorkerW in front, the one behind it hidden, and the
        // picture in Progman behind both.
        const HWND progman = shell->Progman();
        REQUIRE(host != progman);
        hiddenWorker = reinterpret_cast<HWND>(shell->Ask(kGetLayer));
        CHECK_EQ(ClassOf(hiddenWorker), std::wstring(L"WorkerW"));
        CHECK(!IsWindowVisible(hiddenWorker));
        CHECK_EQ(RealParent(player), progman);
        CHECK((GetWindowLongPtrW(player, GWL_EXSTYLE) & WS_EX_LAYERED) == 0);
        CHECK(IsWindowVisible(player));
        CHECK(spawns >= 1);
        break;
      }
    }
    const bool inLayer = c.where == Where::kClassicLayer || c.where == Where::kProgmanBelowIcons ||
                         c.where == Where::kProgmanBehindHiddenWorker;
    if (inLayer && programRect) {
      // Where the list view would have shown it, though the layer starts
      // elsewhere.
      const Rect& r = *programRect;
      CHECK_EQ(Show(OnScreenFrom(player, listView)), Show(RECT{r.left, r.top, r.right, r.bottom}));
    }

    // Resizing the main window leaves the picture alone.
    const RECT before = OnScreenFrom(player, listView ? listView : GetDesktopWindow());
    p.program.Form()->SetClientHeight(300);
    CHECK_EQ(Show(OnScreenFrom(player, listView ? listView : GetDesktopWindow())), Show(before));

    // An item without a picture brings the player back into the window,
    // shown; the layer is painted again where it was.
    const LRESULT paints = shell ? shell->Ask(kCountPaints) : 0;
    p.Open(std::nullopt);
    CHECK_EQ(RealParent(player), p.Form());
    CHECK(IsWindowVisible(player));
    CHECK_EQ(p.Windows().GetParent(reinterpret_cast<Hwnd>(player)),
             reinterpret_cast<Hwnd>(p.Form()));
    CHECK(p.program.Form()->WindowsMediaPlayer1->Visible());
    // Layered only while in Progman; never on the other layouts.
    CHECK((GetWindowLongPtrW(player, GWL_EXSTYLE) & WS_EX_LAYERED) == 0);
    if (hiddenWorker) CHECK(IsWindowVisible(hiddenWorker));
    if (holder) CHECK(!IsWindow(holder));
    if (inLayer)
      CHECK(PumpUntil([&] { return shell->Ask(kCountPaints) > paints; }, 3000));
    CHECK(TakeBoxes().empty());
  }
}

// The desktop branch gives the player its new parent first and hides it
// after: shown in the shell's list view meanwhile, it would cover the icons
// for as long as the round trip takes.
TEST(ThePlayersWindowIsHiddenBeforeItGoesIntoTheShellsWindow) {
  for (const bool composed : {false, true}) {
    std::printf("  composed %d\n", composed ? 1 : 0);
    ForcedComposition composition(composed);
    StandInShell shell(L"mute");  // no layer: the window goes where the program says
    REQUIRE(shell.Progman());
    RunningProgram p;
    const HWND player = p.PlayerWindow();
    REQUIRE(IsWindowVisible(player));
    const HWND listView = LookupNow();
    REQUIRE(listView);
    p.Windows().SetParent(reinterpret_cast<Hwnd>(player), reinterpret_cast<Hwnd>(listView));
    CHECK_EQ(RealParent(player), listView);
    CHECK(!IsWindowVisible(player));
    CHECK_EQ(p.Windows().GetParent(reinterpret_cast<Hwnd>(player)),
             reinterpret_cast<Hwnd>(listView));
    // Back in its own window, shown by the program's word as before.
    p.Windows().SetParent(reinterpret_cast<Hwnd>(player), reinterpret_cast<Hwnd>(p.Form()));
    p.program.Form()->WindowsMediaPlayer1->SetVisible(true);
    CHECK_EQ(RealParent(player), p.Form());
    CHECK(IsWindowVisible(player));
  }
}

// A theme or display change remakes the layer with no shell restart: the
// picture goes into the new one.
TEST(PictureGoesIntoALayerMadeAgainUnderIt) {
  for (const wchar_t* layout : {L"classic", L"24h2"}) {
    std::printf("  layout %ls\n", layout);
    ForcedComposition composition(true);
    StandInShell shell(layout);
    REQUIRE(shell.Progman());
    RunningProgram p;
    p.Open(std::make_pair(640, 480));
    const Hwnd programParent = p.Windows().GetParent(reinterpret_cast<Hwnd>(p.PlayerWindow()));
    const HWND firstLayer = RealParent(p.PlayerWindow());
    const bool classic = std::wstring(layout) == L"classic";
    const HWND progman = shell.Progman();
    const HWND firstWorker = classic ? firstLayer : GetWindow(p.PlayerWindow(), GW_HWNDNEXT);
    REQUIRE(ClassOf(firstWorker) == L"WorkerW");

    PostMessageW(progman, kRemakeLayer, 0, 0);
    const bool back = PumpUntil(
        [&] {
          const HWND player = p.PlayerWindow();
          if (!IsWindow(firstWorker) && classic)
            return RealParent(player) != firstLayer && ClassOf(RealParent(player)) == L"WorkerW" &&
                   IsWindowVisible(player);
          const HWND next = GetWindow(player, GW_HWNDNEXT);
          return !IsWindow(firstWorker) && RealParent(player) == progman &&
                 ClassOf(GetWindow(player, GW_HWNDPREV)) == L"SHELLDLL_DefView" &&
                 ClassOf(next) == L"WorkerW" && !GetWindow(next, GW_HWNDNEXT) &&
                 IsWindowVisible(player);
        },
        5000);
    CHECK(back);
    if (!back) {
      // What the picture found instead, top first.
      const HWND layerNow = reinterpret_cast<HWND>(shell.Ask(kGetLayer));
      for (HWND w = GetTopWindow(classic ? nullptr : progman); w; w = GetWindow(w, GW_HWNDNEXT))
        std::printf("    %ls%s%s\n", ClassOf(w).c_str(), w == layerNow ? " (layer)" : "",
                    FindWindowExW(w, nullptr, L"SHELLDLL_DefView", nullptr) ? " (icons)" : "");
    }
    // The program saw nothing of it.
    CHECK_EQ(p.Windows().GetParent(reinterpret_cast<Hwnd>(p.PlayerWindow())), programParent);
    CHECK(!p.Windows().IsWindowVisible(reinterpret_cast<Hwnd>(p.PlayerWindow())));
    CHECK(TakeBoxes().empty());
  }
}

TEST(PictureComesBackBehindTheIconsOfARestartedShellAndCloseRestoresTheDesktop) {
  win32::Win32DesktopSettings desktop;
  const std::string originalWallpaper = GetWallpaper(desktop);
  const std::int32_t originalColour = GetDesktopColor(desktop);
  const std::string wallpaper = "C:\\windows\\deskloop-restart.bmp";
  ForcedComposition composition(true);

  // How the old shell goes: its windows destroyed with it, taking the
  // picture's window along (Windows, and Wine here), or the picture's
  // window left without a parent.
  for (const StandInShell::Ending ending :
       {StandInShell::Ending::kKilled, StandInShell::Ending::kExited,
        StandInShell::Ending::kOrphaning}) {
    std::printf("  ending %d\n", static_cast<int>(ending));
    SetWallpaper(desktop, wallpaper);
    SetDesktopColor(desktop, 0x00304050);
    StandInShell shell(L"classic");
    REQUIRE(shell.Progman());
    HWND layer = nullptr;
    HWND player = nullptr;
    {
      RunningProgram p;
      const HWND listView = LookupNow();
      p.Open(std::make_pair(640, 480));
      const HWND firstPlayer = p.PlayerWindow();
      const HWND firstLayer = RealParent(firstPlayer);
      REQUIRE(ClassOf(firstLayer) == L"WorkerW");

      const Hwnd programParent = p.Windows().GetParent(reinterpret_cast<Hwnd>(firstPlayer));
      CHECK_EQ(programParent, reinterpret_cast<Hwnd>(listView));

      shell.End(ending);
      CHECK(!IsWindow(firstLayer));
      // A child of another thread goes once this one has handled that.
      const bool orphaned = ending == StandInShell::Ending::kOrphaning;
      CHECK(PumpUntil([&] { return (IsWindow(firstPlayer) != FALSE) == orphaned; }, 3000));
      // The shell comes back; its "TaskbarCreated" brings the picture
      // behind the new icons.
      shell.Start(L"classic");
      REQUIRE(shell.Progman());
      const bool back = PumpUntil(
          [&] {
            player = p.PlayerWindow();
            layer = RealParent(player);
            return layer != firstLayer && IsWindow(layer) && ClassOf(layer) == L"WorkerW" &&
                   !FindWindowExW(layer, nullptr, L"SHELLDLL_DefView", nullptr);
          },
          5000);
      CHECK(back);
      CHECK(IsWindowVisible(player));
      // The program still sees what it set.
      CHECK_EQ(p.Windows().GetParent(reinterpret_cast<Hwnd>(player)), programParent);
      CHECK(!p.Windows().IsWindowVisible(reinterpret_cast<Hwnd>(player)));
      CHECK(!p.program.Form()->WindowsMediaPlayer1->Visible());

      // The program goes on: the next item is placed on the new desktop.
      const std::size_t placed = p.Player().rects.size();
      p.Open(std::make_pair(1920, 1080));
      CHECK(p.Player().rects.size() > placed);
      CHECK_EQ(RealParent(player), layer);
      CHECK_EQ(p.Windows().GetParent(reinterpret_cast<Hwnd>(player)),
               reinterpret_cast<Hwnd>(LookupNow()));
      CHECK(TakeBoxes().empty());

      // Closing restores the desktop.
      PostMessageW(p.Form(), WM_CLOSE, 0, 0);
      p.native.platform().application.Run();
      CHECK(!IsWindow(p.Form()));
      CHECK_EQ(GetWallpaper(desktop), wallpaper);
      CHECK_EQ(GetDesktopColor(desktop), std::int32_t{0x00304050});
    }
    // And the picture left with the player.
    CHECK(!IsWindow(player));
    CHECK(IsWindow(layer));
    CHECK(!GetWindow(layer, GW_CHILD));
  }
  SetWallpaper(desktop, originalWallpaper);
  SetDesktopColor(desktop, originalColour);
}

namespace {

// A child of parent that belongs to this process.
HWND OursIn(HWND parent) {
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId()) return w;
  }
  return nullptr;
}

struct OpenStates final : IPlayerEvents {
  void OnOpenStateChange(std::int32_t s) override { seen.push_back(s); }
  void OnPlayStateChange(std::int32_t) override {}
  void OnMediaError() override {}
  std::vector<std::int32_t> seen;
};

}  // namespace

TEST(WinesControlIsMadeAgainWhenItsWindowWentWithTheShell) {
  const wchar_t* clip = _wgetenv(L"DESKLOOP_TEST_CLIP");
  REQUIRE(clip);
  ForcedComposition composition(true);
  StandInShell shell(L"24h2");
  REQUIRE(shell.Progman());

  win32::Win32Application app;
  app.Initialize();
  win32::Win32FormLibrary library(app);
  win32::DesktopPictures pictures;
  win32::DesktopPictureForms forms(library, pictures);
  win32::Win32WindowSystem windows(&pictures);
  OpenStates events;
  auto form = forms.CreateForm("TShellRestartTest", "restart", 371, 257,
                               {std::string(resource::kFontName), -12, 128});
  auto player = forms.CreatePlayer(*form, {"WindowsMediaPlayer1", {0, 24, 225, 145}, "", 2},
                                   resource::PlayerPersistedState(), events);
  form->Show();

  // As the desktop branch does: the icon view as parent, hidden, placed.
  const Hwnd desktopWindow = FindDesktopWindow(windows);
  windows.SetParent(player->Handle(), desktopWindow);
  player->SetVisible(false);
  player->QueryInPlaceObject()->SetObjectRects({0, 0, 640, 480}, {0, 0, 640, 480});
  const HWND first = reinterpret_cast<HWND>(player->Handle());
  REQUIRE(RealParent(first) == shell.Progman());

  const std::u16string url(clip, clip + std::wcslen(clip));
  REQUIRE(player->PutURL(url.c_str()) == HResult{S_OK});
  player->Play();  // Wine opens the item on play, and answers E_NOTIMPL without sound
  REQUIRE(PumpUntil([&] { return std::count(events.seen.begin(), events.seen.end(), 13) > 0; },
                    15000));

  shell.End(StandInShell::Ending::kExited);
  REQUIRE(PumpUntil([&] { return !IsWindow(first); }, 3000));
  events.seen.clear();
  shell.Start(L"24h2");
  REQUIRE(shell.Progman());
  // "TaskbarCreated" has the control activated in place again, behind the
  // new icons, before the program asks anything of it.
  CHECK(PumpUntil([&] { return OursIn(shell.Progman()) != nullptr; }, 5000));
  const HWND second = OursIn(shell.Progman());
  CHECK_EQ(reinterpret_cast<HWND>(player->Handle()), second);
  CHECK(second != first);
  CHECK_EQ(RealParent(second), shell.Progman());
  CHECK_EQ(ClassOf(GetWindow(second, GW_HWNDPREV)), std::wstring(L"SHELLDLL_DefView"));
  CHECK(IsWindowVisible(second));
  CHECK_EQ(windows.GetParent(player->Handle()), desktopWindow);
  CHECK(!windows.IsWindowVisible(player->Handle()));
  CHECK(!player->Visible());
  // The rectangle the program gave, now from the new icon view.
  CHECK_EQ(Show(OnScreenFrom(second, LookupNow())), Show(RECT{0, 0, 640, 480}));

  // The new control has the item open again, and its events come as before.
  CHECK(PumpUntil([&] { return std::count(events.seen.begin(), events.seen.end(), 13) > 0; },
                  15000));
  events.seen.clear();
  CHECK_EQ(player->PutURL(url.c_str()), HResult{S_OK});
  player->Play();
  CHECK(PumpUntil([&] { return std::count(events.seen.begin(), events.seen.end(), 13) > 0; },
                  15000));

  // And comes back into the window when the program says so.
  windows.SetParent(player->Handle(), form->Handle());
  player->SetVisible(true);
  CHECK_EQ(RealParent(second), reinterpret_cast<HWND>(form->Handle()));
  CHECK(IsWindowVisible(second));
  CHECK(!OursIn(shell.Progman()));
  player.reset();
  form.reset();
}

namespace {

// The monitors as the stand-in shell reports them, put in where Wine has
// one: the primary monitor's rectangle for the picture's cut, and its work
// area (a taskbar of 40 pixels at its scale along the bottom) through
// SPI_SETWORKAREA, which Wine keeps within the process.
class ShellsMonitors {
 public:
  explicit ShellsMonitors(StandInShell& shell) : shell_(shell) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0);
    win32::ReplacePrimaryMonitorQueryForTesting([this]() -> std::optional<RECT> { return primary_; });
    Read();
  }
  ~ShellsMonitors() {
    win32::ReplacePrimaryMonitorQueryForTesting({});
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0);
  }
  // After the shell's displays have changed.
  void Read() {
    primary_ = Monitor(0);
    other_ = Monitor(1);
    const LRESULT reported = Field(0, 4);
    const LRESULT dpi = reported > 0 ? reported : 96;
    RECT area = primary_;
    area.bottom -= static_cast<LONG>(40 * dpi / 96);
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0);
    workArea_ = area;
  }
  const RECT& Primary() const { return primary_; }
  const RECT& Other() const { return other_; }
  const RECT& WorkArea() const { return workArea_; }

 private:
  LRESULT Field(int index, int field) const {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(shell_.Progman(), kGetMonitor, static_cast<WPARAM>(index * 8 + field), 0,
                        SMTO_NORMAL, 2000, &answer);
    return static_cast<LRESULT>(static_cast<LONG>(answer));
  }
  RECT Monitor(int index) const {
    return RECT{static_cast<LONG>(Field(index, 0)), static_cast<LONG>(Field(index, 1)),
                static_cast<LONG>(Field(index, 2)), static_cast<LONG>(Field(index, 3))};
  }

  StandInShell& shell_;
  RECT saved_{}, primary_{}, other_{}, workArea_{};
};

// What of window shows on the screen: its rectangle, cut by its region.
RECT ShownOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  RECT box{};
  if (GetWindowRgnBox(window, &box) == ERROR) return r;
  OffsetRect(&box, r.left, r.top);
  RECT shown{};
  IntersectRect(&shown, &r, &box);
  return shown;
}

bool Inside(const RECT& a, const RECT& b) {
  return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

// The picture lies over the primary's work area and shows on the primary
// monitor, all of it, and nowhere else.
bool OnPrimaryOnly(HWND entered, const ShellsMonitors& m) {
  RECT whole{};
  GetWindowRect(entered, &whole);
  RECT expected{};
  IntersectRect(&expected, &whole, &m.Primary());
  const RECT shown = ShownOf(entered);
  return Inside(m.WorkArea(), whole) && EqualRect(&shown, &expected) &&
         Inside(shown, m.Primary());
}

}  // namespace

// Two monitors, which Wine cannot show: the layer spans both, and the
// picture, which overhangs the primary's work area, is cut to the primary
// monitor. It follows the primary when the displays change.
TEST(PictureBehindTheIconsShowsOnThePrimaryMonitorOnly) {
  struct Case {
    const char* name;
    const wchar_t* layout;
    const wchar_t* monitors;
    bool refuses = false;   // the control's window refuses the layered style (24H2)
    bool aero = false;      // Windows 7
    bool bySetting = false; // the change told by WM_SETTINGCHANGE, not WM_DISPLAYCHANGE
  } cases[] = {
      {"classic, the primary left", L"classic", L"left"},
      {"classic, the primary right", L"classic", L"right", false, false, true},
      {"classic, the primary at 150 %", L"classic", L"150"},
      {"24H2, the primary right", L"24h2", L"right"},
      {"24H2 with the holder, the primary at 150 %", L"24h2", L"150", true},
      {"Windows 7 composed, the primary left", L"classic", L"left", false, true},
  };
  for (const Case& c : cases) {
    std::printf("  case %s\n", c.name);
    ForcedComposition composition(true, c.aero);
    StandInShell shell(c.layout, c.monitors);
    REQUIRE(shell.Progman());
    ShellsMonitors monitors(shell);
    REQUIRE(shell.Ask(kCountMonitors) == 2);
    RunningProgram p;
    if (c.refuses) p.Player().RefuseLayeredStyle();
    p.Open(std::make_pair(1920, 1080));
    CHECK(TakeBoxes().empty());
    const HWND player = p.PlayerWindow();
    const HWND entered = c.refuses ? RealParent(player) : player;
    REQUIRE(entered != p.Form());
    CHECK(IsWindowVisible(player));
    RECT whole{};
    GetWindowRect(entered, &whole);
    // The rectangle overhangs onto the other monitor: there is something to cut.
    RECT spill{};
    CHECK(IntersectRect(&spill, &whole, &monitors.Other()));
    CHECK(OnPrimaryOnly(entered, monitors));
    std::printf("    %s shown %s of %s\n", Show(whole).c_str(), Show(ShownOf(entered)).c_str(),
                Show(monitors.Primary()).c_str());
    // The program sees what it set.
    CHECK(!p.Windows().IsWindowVisible(reinterpret_cast<Hwnd>(player)));

    // The other monitor made primary: the picture goes there at once.
    REQUIRE(shell.Ask(kSwapPrimary) == 1);
    monitors.Read();
    const std::size_t placed = p.Player().rects.size();
    // As Windows tells it: the display, then the work area the shell set
    // for it; or the work area alone.
    if (!c.bySetting) SendMessageW(p.Form(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
    SendMessageW(p.Form(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    CHECK(PumpUntil([&] { return OnPrimaryOnly(entered, monitors); }, 3000));
    // Once for the burst.
    CHECK_EQ(p.Player().rects.size(), placed + 1);
    std::printf("    then %s\n", Show(ShownOf(entered)).c_str());
    CHECK(!p.Windows().IsWindowVisible(reinterpret_cast<Hwnd>(player)));

    // A picture of the work area's own shape lies within the monitor: whole.
    p.Open(std::make_pair(static_cast<std::int32_t>(monitors.WorkArea().right - monitors.WorkArea().left),
                          static_cast<std::int32_t>(monitors.WorkArea().bottom - monitors.WorkArea().top)));
    RECT uncut{};
    CHECK_EQ(GetWindowRgnBox(entered, &uncut), ERROR);
    CHECK(OnPrimaryOnly(entered, monitors));

    // Back in the window: whole again.
    p.Open(std::nullopt);
    CHECK_EQ(RealParent(player), p.Form());
    RECT box{};
    CHECK_EQ(GetWindowRgnBox(player, &box), ERROR);
    CHECK(TakeBoxes().empty());
  }
}

namespace {

// A top-level window of this process holding a "SHELLDLL_DefView", as an
// old-style file dialog ("#32770") does, or a "WorkerW" of a program other
// than the shell; bottom: put at the bottom of the z-order, below the
// shell's.
struct DefViewHolder {
  HWND window = nullptr;
  DefViewHolder(const wchar_t* className, bool bottom) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    for (const wchar_t* name : {L"SHELLDLL_DefView", L"WorkerW"}) {
      wc.lpszClassName = name;
      RegisterClassW(&wc);
    }
    window = CreateWindowExW(0, className, L"開く", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 250, window,
                    nullptr, GetModuleHandleW(nullptr), nullptr);
    if (bottom)
      SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ~DefViewHolder() { DestroyWindow(window); }
};

}  // namespace

// The icons' host is the last window holding a SHELLDLL_DefView that is a
// Progman or WorkerW of the shell's: an old-style dialog open above the
// desktop (the open dialog of "追加" under Wine has that shape) is not the
// last, and another program's WorkerW below it is not the shell's. The lookup first, then the program's picture with a
// dialog open.
TEST(TheLayerIsFoundPastAnOldStyleDialogAndOthersHoldingAnIconView) {
  enum class Holder { kDialogAbove, kForeignWorkerBelow };
  for (const wchar_t* layout : {L"classic", L"24h2"}) {
    const bool classic = std::wstring(layout) == L"classic";
    ForcedComposition composition(true);
    StandInShell shell(layout);
    REQUIRE(shell.Progman());
    shell.Ask(kMakeLayerMessage);  // the layer first, so that all of it is there
    const HWND layer = reinterpret_cast<HWND>(shell.Ask(kGetLayer));
    const HWND progman = shell.Progman();
    REQUIRE(layer);
    for (const Holder kind : {Holder::kDialogAbove, Holder::kForeignWorkerBelow}) {
      std::printf("  layout %ls, %s\n", layout,
                  kind == Holder::kDialogAbove ? "a dialog above"
                                               : "another program's WorkerW below");
      DefViewHolder holder(kind == Holder::kDialogAbove ? L"#32770" : L"WorkerW",
                           kind == Holder::kForeignWorkerBelow);
      const HWND fixture = holder.window;
      REQUIRE(fixture);
      // Where the test means it to be: the first or the last holder of a
      // DefView (Wine may take a moment to settle a new window's place).
      const auto inPlace = [&] {
        HWND first = nullptr, last = nullptr;
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
          if (FindWindowExW(w, nullptr, L"SHELLDLL_DefView", nullptr)) {
            if (!first) first = w;
            last = w;
          }
        if ((kind == Holder::kDialogAbove ? first : last) == fixture) return true;
        SetWindowPos(fixture, kind == Holder::kDialogAbove ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return false;
      };
      REQUIRE(PumpUntil(inPlace, 3000));
      const auto found = win32::FindWallpaperLayer(false);
      REQUIRE(found);
      if (classic) {
        CHECK_EQ(found->parent, layer);
      } else {
        CHECK_EQ(found->parent, progman);
        CHECK_EQ(found->above, FindWindowExW(progman, nullptr, L"SHELLDLL_DefView", nullptr));
        CHECK_EQ(found->worker, layer);
      }
    }
    // The program's picture, with a dialog open above the desktop.
    RunningProgram p;
    DefViewHolder dialog(L"#32770", false);
    p.Open(std::make_pair(640, 480));
    REQUIRE(p.program.Form()->DesktopChanged());
    const HWND player = p.PlayerWindow();
    if (classic) {
      CHECK_EQ(RealParent(player), layer);
    } else {
      CHECK_EQ(RealParent(player), progman);
      CHECK_EQ(ClassOf(GetWindow(player, GW_HWNDPREV)), std::wstring(L"SHELLDLL_DefView"));
      CHECK_EQ(GetWindow(player, GW_HWNDNEXT), layer);
      CHECK((GetWindowLongPtrW(player, GWL_EXSTYLE) & WS_EX_LAYERED) != 0);
    }
    CHECK(IsWindowVisible(player));
    p.Open(std::nullopt);
    CHECK_EQ(RealParent(player), p.Form());
    CHECK(TakeBoxes().empty());
  }
}

namespace {

// The system's wallpaper as Windows keeps it, whatever its length (Wine
// keeps 259 characters): every write is kept.
std::wstring storedWallpaper;
std::vector<std::wstring> wallpaperWrites;
const win32::WallpaperStoreForTesting kLongPathStore{
    [](std::wstring* path, UINT bufferChars) {
      *path = storedWallpaper.substr(0, bufferChars - 1);
      return true;
    },
    [](const std::wstring& path) {
      storedWallpaper = path;
      wallpaperWrites.push_back(path);
      return true;
    }};

}  // namespace

// A wallpaper path longer than MAX_PATH comes back whole after the picture
// has been in the layer and left it, where the layer is cleared by writing
// the wallpaper again.
TEST(ALongWallpaperPathComesBackWholeThroughTheLayer) {
  std::wstring user = L"C:\\Users\\deskloop\\Pictures\\";
  while (user.size() < 300) user += L"壁紙フォルダ\\";
  user = user.substr(0, 300) + L".jpg";
  REQUIRE(user.size() == 304);
  storedWallpaper = user;
  wallpaperWrites.clear();
  win32::ReplaceSystemWallpaperForTesting(&kLongPathStore);
  {
    ForcedComposition composition(true);
    StandInShell shell(L"classic");
    REQUIRE(shell.Progman());
    RunningProgram p;
    p.Open(std::make_pair(640, 480));
    REQUIRE(p.program.Form()->DesktopChanged());
    CHECK_EQ(storedWallpaper, std::wstring());
    CHECK_EQ(ClassOf(RealParent(p.PlayerWindow())), std::wstring(L"WorkerW"));
    p.Open(std::nullopt);
    CHECK(!p.program.Form()->DesktopChanged());
    CHECK_EQ(RealParent(p.PlayerWindow()), p.Form());
    // The program's restore, then the layer's clearing write: both whole.
    REQUIRE(wallpaperWrites.size() >= 3);
    CHECK_EQ(wallpaperWrites.back(), user);
    CHECK_EQ(wallpaperWrites[wallpaperWrites.size() - 2], user);
    CHECK_EQ(storedWallpaper.size(), user.size());
    CHECK_EQ(storedWallpaper, user);
    CHECK(TakeBoxes().empty());
  }
  win32::ReplaceSystemWallpaperForTesting(nullptr);
}
