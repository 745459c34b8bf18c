// The main window as the program builds it on the real form library: its
// class, caption, children and their rectangles, the scaled layout, the
// message loop, the posted $8000, the error box and the restore on close.
#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "app/form1.h"
#include "app/form_layout.h"
#include "app/form_resource.h"
#include "app/program.h"
#include "desktop/appearance.h"
#include "platform/error.h"
#include "platform/win32/form/win32_controls.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/form/win32_text.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

// Holds one program built on the real Win32 platform, but with a TestFormLibrary as its form
// library. `forms` is declared before `native` so that its null default is set before `native`'s
// constructor runs the factory. Declared after `native`, its default would overwrite the pointer
// the factory stored. `program` comes last because it is built from `native.platform()`.
struct Fixture {
  // Non-owning pointer into the library that `native` owns; it stays null until the factory below
  // runs.
  TestFormLibrary* forms = nullptr;
  win32::Win32Platform native;
  Program program;

  // With no textHeight given, the library is left to its own measuring. fakePlayer is passed
  // straight on to the TestFormLibrary.
  explicit Fixture(std::optional<std::int32_t> textHeight = std::nullopt, bool fakePlayer = false)
      : native([&](win32::Win32Application& app) {
          // Ownership of the library moves to `native`; only the raw pointer is kept here for the
          // tests.
          auto lib = std::make_unique<TestFormLibrary>(app, textHeight, fakePlayer);
          forms = lib.get();
          return lib;
        }),
        program(native.platform()) {}
  // Destroys the window if one is still there, then lets the program finish. Tests that already
  // closed the window reach Finish with a null Form().
  ~Fixture() {
    if (HWND w = Form()) DestroyWindow(w);
    program.Finish();
  }
  TForm1& Form1() { return *program.Form(); }
  // Null before Start has made a form; otherwise the library's opaque handle is read as the HWND.
  HWND Form() {
    return program.Form() ? reinterpret_cast<HWND>(program.Form()->Handle()) : nullptr;
  }
  // Dereferences the library's player with no check.
  FakePlayer& Player() { return *forms->player; }
};

// Writes "left,top widthxheight", the same form as the Bounds overload below, so CHECK_RECT
// compares a RECT with a Bounds as text. For example, RECT{10,20,110,70} becomes "10,20 100x50",
// and a failure prints both sides readably.
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string Describe(const Bounds& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) +
         "x" + std::to_string(b.height);
}

// Compares the two descriptions, so a mismatch in any of position, width or height fails the
// check.
#define CHECK_RECT(r, b) CHECK_EQ(Describe(r), Describe(b))

// Returns the first window whose class matches without regard to case. A null caption accepts any
// caption, while L"" accepts only a window with no caption, which is how the speed button is
// picked out.
const WindowInfo* Find(const std::vector<WindowInfo>& all, const wchar_t* className,
                       const wchar_t* caption = nullptr) {
  for (const auto& w : all)
    if (lstrcmpiW(w.className.c_str(), className) == 0 && (!caption || w.caption == caption))
      return &w;
  return nullptr;
}

// Measures the resource's font through a separate application and library of its own, so the
// layout under test is checked against a height it did not compute itself.
std::int32_t MeasuredTextHeight() {
  win32::Win32Application app;
  win32::Win32FormLibrary lib(app);
  return lib.TextHeight({std::string(resource::kFontName), resource::kFontHeight,
                         resource::kShiftJisCharset});
}

// The whole tree of the main window against the layout for textHeight.
void CheckLayout(Fixture& f, std::int32_t textHeight) {
  // Every expected rectangle below comes from the same layout functions the program uses, fed with
  // the given text height.
  const ScaledLayout l = LayoutForTextHeight(textHeight);
  HWND form = f.Form();
  REQUIRE(form);
  CHECK_EQ(ClassOf(form), std::wstring(L"TForm1"));
  wchar_t caption[64] = {};
  GetWindowTextW(form, caption, 63);
  CHECK_EQ(std::wstring(caption), std::wstring(L"Form1"));
  CHECK(IsWindowVisible(form));
  RECT client;
  GetClientRect(form, &client);
  // The client area itself must have the layout's size, not just the children.
  CHECK_EQ(client.right, l.clientWidth);
  CHECK_EQ(client.bottom, l.clientHeight);

  const auto top = DirectChildren(form);
  CHECK_EQ(top.size(), std::size_t{3});  // two strips and the player
  std::vector<const WindowInfo*> panels;
  const WindowInfo* player = nullptr;
  for (const auto& w : top) {
    if (w.className == L"TPanel") panels.push_back(&w);
    else player = &w;
  }
  REQUIRE(panels.size() == 2 && player);
  // DirectChildren's order is not relied on: the strip at top 0 is taken as the upper one, and the
  // other as the lower.
  const WindowInfo* panel1 = panels[0]->rect.top == 0 ? panels[0] : panels[1];
  const WindowInfo* panel2 = panel1 == panels[0] ? panels[1] : panels[0];
  // The strips are aligned against the full client size, just as the form does it.
  const StripBounds strips = AlignStrips(l, l.clientWidth, l.clientHeight);
  CHECK_RECT(panel1->rect, strips.panel1);
  CHECK_RECT(panel2->rect, strips.panel2);
  // The player fills the space between the strips.
  CHECK_RECT(player->rect, (Bounds{0, l.panel1.height, l.clientWidth,
                                   l.clientHeight - l.panel1.height - l.panel2.height}));
  CHECK(IsWindowVisible(player->window));

  const auto inTop = DirectChildren(panel1->window);
  REQUIRE(inTop.size() == 1);
  CHECK_EQ(inTop[0].className, std::wstring(L"ComboBox"));
  // The low two bits of a combo box style choose between simple, drop-down and drop-down list.
  CHECK_EQ(inTop[0].style & 0x3, LONG_PTR{CBS_DROPDOWNLIST});
  CHECK_RECT(inTop[0].rect, strips.comboBox1);

  const auto inBottom = DirectChildren(panel2->window);
  CHECK_EQ(inBottom.size(), std::size_t{4});
  const WindowInfo* add = Find(inBottom, L"Button", L"追加");
  const WindowInfo* clear = Find(inBottom, L"Button", L"クリア");
  const WindowInfo* box = Find(inBottom, L"Button", L"壁紙ビデオ");
  // The speed button is the one button with an empty caption.
  const WindowInfo* speed = Find(inBottom, L"Button", L"");
  REQUIRE(add && clear && box && speed);
  CHECK_RECT(add->rect, l.button1);
  CHECK_RECT(clear->rect, l.button2);
  CHECK_RECT(box->rect, l.checkBox1);
  CHECK_RECT(speed->rect, l.speedButton1);
  CHECK_EQ(box->style & BS_TYPEMASK, LONG_PTR{BS_AUTOCHECKBOX});
  CHECK_EQ(SendMessageW(box->window, BM_GETCHECK, 0, 0), LRESULT{BST_CHECKED});
  CHECK_EQ(speed->style & BS_TYPEMASK, LONG_PTR{BS_OWNERDRAW});
  CHECK_EQ(add->style & BS_TYPEMASK, LONG_PTR{BS_PUSHBUTTON});
}

}  // namespace

// The default Fixture runs with the real player and the real measured height.
TEST(MainWindowLayoutAtTheMeasuredTextHeight) {
  const std::int32_t measured = MeasuredTextHeight();
  std::printf("  measured text height of the form font: %d\n", measured);
  CHECK(measured > 0);
  Fixture f;
  f.program.Start();
  CheckLayout(f, measured);
  // Loading the form ran no click handler: nothing was played or moved.
  CHECK(!f.Form1().HasVideo());
  CHECK(!f.Form1().DesktopChanged());
  CHECK(TakeBoxes().empty());
}

TEST(MainWindowLayoutScaledForOtherTextHeights) {
  // 100 %, 125 % and 150 % display scale, where the font comes out at 12,
  // 15 and 18 pixels; and a font smaller than the design's.
  for (std::int32_t height : {12, 15, 18, 9}) {
    // The fixed height is handed to the test library, so the layout is checked at each height
    // without changing the display.
    Fixture f(height, true);
    f.program.Start();
    CheckLayout(f, height);
  }
}

namespace {

// The form font as made for dpi pixels per inch, measured apart from the
// library: its character height and its text height.
std::pair<LONG, std::int32_t> FontAtDpi(int dpi) {
  // MulDiv scales the resource height by dpi/96 with rounding. For example, -12 at 144 gives -18.
  HFONT font = CreateFontW(MulDiv(resource::kFontHeight, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE,
                           FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           L"ＭＳ Ｐゴシック");
  LOGFONTW lf{};
  // The height is read back from the font object, which yields the value that was requested.
  GetObjectW(font, sizeof lf, &lf);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  // The first value is compared with each control's font; the second drives the expected layout.
  return {lf.lfHeight, static_cast<std::int32_t>(tm.tmHeight)};
}

// Returns 0 when the control reports no font or the font cannot be read, so a control with no font
// of its own fails the comparison.
LONG FontHeightOf(HWND control) {
  LOGFONTW lf{};
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (!font || !GetObjectW(font, sizeof lf, &lf)) return 0;
  return lf.lfHeight;
}

}  // namespace

TEST(MainWindowFollowsADisplayScaleChange) {
  // Dragged onto displays of 150 %, 125 % and back to 100 %: each time the
  // window takes the suggested rectangle, every control's font is made for
  // the new scale, and the whole tree is laid out for its text height.
  Fixture f(std::nullopt, true);
  f.program.Start();
  HWND form = f.Form();
  REQUIRE(form);
  const struct {
    int dpi;
    POINT at;
  } moves[] = {{144, {40, 30}}, {120, {300, 60}}, {96, {10, 10}}};
  for (const auto& move : moves) {
    // The expected font and text height are computed apart from the program for each target dpi.
    const auto [fontHeight, textHeight] = FontAtDpi(move.dpi);
    std::printf("  %d pixels per inch: font %ld, text height %d\n", move.dpi,
                static_cast<long>(fontHeight), textHeight);
    const ScaledLayout l = LayoutForTextHeight(textHeight);
    // The suggested rectangle is the layout's client size grown to a window size with the form's
    // own styles, then moved so that its top-left corner lands on move.at.
    RECT suggested{0, 0, l.clientWidth, l.clientHeight};
    AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(form, GWL_EXSTYLE)));
    OffsetRect(&suggested, move.at.x - suggested.left, move.at.y - suggested.top);
    // Both words of wParam carry the new dpi and lParam points at the suggested rectangle. The
    // message is sent rather than posted, so the handler has finished before the checks below run.
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(move.dpi, move.dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    GetWindowRect(form, &now);
    // The window must take exactly the suggested rectangle.
    CHECK_EQ(Describe(now), Describe(suggested));
    CheckLayout(f, textHeight);
    const auto all = DirectChildren(form);
    for (const auto& strip : all) {
      // Only the strips' children carry text; the player window is skipped.
      if (strip.className != L"TPanel") continue;
      for (const auto& c : DirectChildren(strip.window))
        // The speed button draws its glyph and has no text or font.
        if (c.className == L"ComboBox" || !c.caption.empty())
          CHECK_EQ(FontHeightOf(c.window), fontHeight);
    }
  }
  CHECK(TakeBoxes().empty());
}

TEST(FormBackgroundIsTheBackdropColour) {
  Fixture f(std::nullopt, true);
  f.program.Start();
  // Hiding the player uncovers the form, so the erase paints the form's own background where it
  // was.
  f.Player().SetVisible(false);  // the form shows through where the player was
  RedrawWindow(f.Form(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(f.Form());
  const COLORREF c = GetPixel(dc, 100, 100);
  ReleaseDC(f.Form(), dc);
  CHECK_EQ(c, COLORREF{BackdropColor});
}

// The speed button is found by its owner-draw style rather than its caption, which is empty.
TEST(SpeedButtonShowsTheGlyphWithItsTransparentColour) {
  Fixture f(12, true);
  f.program.Start();
  const auto strips = DirectChildren(f.Form());
  HWND speed = nullptr;
  for (const auto& s : strips)
    for (const auto& c : DirectChildren(s.window))
      if ((c.style & BS_TYPEMASK) == BS_OWNERDRAW) speed = c.window;
  REQUIRE(speed);
  RedrawWindow(speed, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(speed);
  // A 30 x 30 button centres the 18 x 18 glyph at 6,6.
  const COLORREF a = GetPixel(dc, 6 + 5, 6 + 7);       // 'a' = 20 20 20
  const COLORREF d = GetPixel(dc, 6 + 7, 6 + 7);       // 'd' = C0 C0 C0
  const COLORREF background = GetPixel(dc, 6 + 1, 6 + 1);
  ReleaseDC(speed, dc);
  CHECK_EQ(a, RGB(0x20, 0x20, 0x20));
  CHECK_EQ(d, RGB(0xC0, 0xC0, 0xC0));
  CHECK_EQ(background, GetSysColor(COLOR_BTNFACE));
}

TEST(PostedWmAppReachesWMPlayNext) {
  Fixture f(std::nullopt, true);
  f.program.Start();
  TForm1& form = f.Form1();
  REQUIRE(form.ComboBox1->Append("C:\\media\\a.avi"));
  REQUIRE(form.ComboBox1->Append("C:\\media\\b.avi"));
  form.ComboBox1->SetItemIndex(1);
  // The message goes through the platform's own window layer, with kWmApp as its number.
  CHECK(f.native.platform().windows.PostMessageA(form.Handle(), kWmApp, 0, 0));
  // Posted, so nothing happens before the queue is dispatched.
  CHECK_EQ(f.Player().plays, 0);
  // ProcessMessages dispatches what is queued and returns, so the play happens here.
  f.native.platform().application.ProcessMessages();
  CHECK_EQ(f.Player().url, std::u16string(u"C:\\media\\b.avi"));
  CHECK_EQ(f.Player().plays, 1);

  // Through the message loop too: $8000, then the close that ends it.
  form.ComboBox1->SetItemIndex(0);
  PostMessageA(f.Form(), kWmApp, 0, 0);
  PostMessageA(f.Form(), WM_CLOSE, 0, 0);
  // Run keeps dispatching until the close ends the loop; the kWmApp posted before WM_CLOSE is
  // handled first.
  f.native.platform().application.Run();
  CHECK_EQ(f.Player().url, std::u16string(u"C:\\media\\a.avi"));
  CHECK_EQ(f.Player().plays, 2);
}

TEST(ErrorInAHandlerIsShownInABoxAndTheProgramGoesOn) {
  Fixture f(std::nullopt, true);
  f.program.Start();
  // Clears any boxes left over from start-up, so that only this handler's box is counted.
  TakeBoxes();
  f.Player().failUrl = E_NOTIMPL;
  PostMessageA(f.Form(), kWmApp, 0, 0);
  f.native.platform().application.ProcessMessages();
  const auto boxes = TakeBoxes();
  REQUIRE(boxes.size() == 1);
  CHECK_EQ(boxes[0].caption, std::wstring(L"deskloop"));
  // The box shows the system's text for the failing HRESULT.
  CHECK_EQ(boxes[0].text, Widen(win32::SystemErrorText(E_NOTIMPL)));
  CHECK(boxes[0].errorIcon);
  CHECK_EQ(f.Player().plays, 0);  // the handler ended at the failing call

  f.Player().failUrl = 0;
  PostMessageA(f.Form(), kWmApp, 0, 0);
  f.native.platform().application.ProcessMessages();
  CHECK_EQ(f.Player().plays, 1);
  CHECK(TakeBoxes().empty());
}

TEST(ErrorTextIsTheSystemsOrAnOleErrorNumber) {
  const std::string notImpl = win32::SystemErrorText(E_NOTIMPL);
  CHECK(!notImpl.empty());
  CHECK(notImpl.back() != '.' && notImpl.back() != '\n');
  // rfind at position 0 tests for a prefix: a code the system knows must not fall back to the "OLE
  // error" form.
  CHECK(notImpl.rfind("OLE error", 0) != 0);
  // A Windows Media code: not in the system's message table.
  CHECK_EQ(win32::SystemErrorText(static_cast<HRESULT>(0xC00D1197)),
           std::string("OLE error C00D1197"));
  CHECK_EQ(win32::SystemErrorText(static_cast<HRESULT>(0x8004FFFF)),
           std::string("OLE error 8004FFFF"));
}

TEST(ToWideUsesTheSystemCodePage) {
  win32::Win32Application app;
  win32::Win32FormLibrary lib(app);
  CHECK_EQ(lib.ToWide("C:\\media\\a.avi"), std::u16string(u"C:\\media\\a.avi"));
  CHECK_EQ(lib.ToWide(""), std::u16string());
  // A byte above 0x7F means what the code page says it means.
  const char high[] = "\xB1";
  wchar_t expected[4] = {};
  // The expectation comes from the same system code page, so the check holds whatever that page
  // maps the byte 0xB1 to.
  MultiByteToWideChar(CP_ACP, 0, high, 1, expected, 4);
  CHECK_EQ(lib.ToWide(high), std::u16string(1, static_cast<char16_t>(expected[0])));
}

TEST(ResizeHandlerRunsForSizeChangesAfterShowOnly) {
  win32::Win32Application app;
  win32::Win32FormLibrary lib(app);
  auto form = lib.CreateForm("TResizeTest", "resize", 200, 100, {"Tahoma", -12, 0});
  int resizes = 0;
  std::int32_t seenHeight = -1;
  form->SetOnResize([&] {
    ++resizes;
    seenHeight = form->ClientHeight();
  });
  // Before Show, a size change runs no resize handler, yet it still sets the height.
  form->SetClientHeight(120);
  CHECK_EQ(resizes, 0);
  CHECK_EQ(form->ClientHeight(), 120);
  form->Show();
  CHECK_EQ(resizes, 0);
  form->SetClientHeight(150);
  // The handler runs synchronously, and inside it the new height can already be read.
  CHECK_EQ(resizes, 1);  // before SetClientHeight returned
  CHECK_EQ(seenHeight, 150);
  CHECK_EQ(form->ClientWidth(), 200);
  // Setting the same height again changes nothing and raises no event.
  form->SetClientHeight(150);
  CHECK_EQ(resizes, 1);

  // A failing resize handler is shown; the size change itself stands.
  TakeBoxes();
  form->SetOnResize([] { throw Error("resize failed"); });
  // The exception is caught and shown in a box; it does not propagate out of SetClientHeight.
  form->SetClientHeight(90);
  const auto boxes = TakeBoxes();
  REQUIRE(boxes.size() == 1);
  CHECK_EQ(boxes[0].text, std::wstring(L"resize failed"));
  CHECK_EQ(form->ClientHeight(), 90);
}

TEST(CloseHidesThenRunsTheDestroyHandlerWhileControlsExist) {
  win32::Win32Application app;
  win32::Win32FormLibrary lib(app);
  auto form = lib.CreateForm("TCloseTest", "close", 200, 100, {"Tahoma", -12, 0});
  auto panel = lib.CreatePanel(*form, {"Panel1", {0, 0, 200, 20}, "", 0});
  auto button = lib.CreateButton(*panel, {"Button1", {0, 0, 50, 20}, "x", 0});
  HWND window = reinterpret_cast<HWND>(form->Handle());
  HWND buttonWindow = dynamic_cast<win32::Win32Button&>(*button).Window();
  form->Show();
  int destroys = 0;
  bool visibleThen = true, buttonThen = false;
  // Records the state while destroying: the form is already hidden, but its child controls are
  // still windows.
  form->SetOnDestroy([&] {
    ++destroys;
    visibleThen = IsWindowVisible(window) != FALSE;
    buttonThen = IsWindow(buttonWindow) != FALSE;
  });
  PostMessageW(window, WM_CLOSE, 0, 0);
  app.Run();  // returns once the window is gone
  CHECK_EQ(destroys, 1);
  CHECK(!visibleThen);
  CHECK(buttonThen);
  CHECK(!IsWindow(window));
}

TEST(QuitFoundByProcessMessagesOnlyMarksTheEnd) {
  Fixture f(std::nullopt, true);
  f.program.Start();
  HWND form = f.Form();
  PostQuitMessage(0);
  f.native.platform().application.ProcessMessages();
  // ProcessMessages only records the quit; the window stays until Run is called.
  CHECK(IsWindow(form));  // still there: only marked
  CHECK(f.native.application().Terminated());
  // Run ends at once and takes the window down with its destroy handler.
  f.native.platform().application.Run();
  CHECK(!IsWindow(form));
}

TEST(ControlsBehaveAsTheFormLibrarysControls) {
  Fixture f(std::nullopt, true);
  f.program.Start();
  TForm1& form = f.Form1();
  IComboBox& box = *form.ComboBox1;
  CHECK_EQ(box.Count(), 0);
  CHECK_EQ(box.ItemIndex(), -1);
  REQUIRE(box.Append("C:\\a\\first.avi"));
  REQUIRE(box.Append("C:\\a\\second.avi"));
  REQUIRE(box.Append("C:\\a\\first.avi"));  // duplicates stay, unsorted
  CHECK_EQ(box.Count(), 3);
  char buf[64];
  // The return value is the length copied without the terminator; "C:\a\second.avi" is 15
  // characters.
  CHECK_EQ(box.GetItemText(1, buf, sizeof buf), 15);
  CHECK_EQ(std::string(buf), std::string("C:\\a\\second.avi"));
  // With a size of 5, only 4 characters fit before the terminator.
  CHECK_EQ(box.GetItemText(1, buf, 5), 4);  // cut to size - 1 bytes
  CHECK_EQ(std::string(buf), std::string("C:\\a"));
  // Index 3 lies past the last of the three entries, and -1 lies before the first; both return -1.
  CHECK_EQ(box.GetItemText(3, buf, sizeof buf), -1);
  CHECK_EQ(box.GetItemText(-1, buf, sizeof buf), -1);
  box.SetItemIndex(2);
  CHECK_EQ(box.ItemIndex(), 2);
  // An index out of range clears the selection instead of keeping 2.
  box.SetItemIndex(7);
  CHECK_EQ(box.ItemIndex(), -1);

  // The user's selection (a key in the box) raises the select event, which
  // plays the entry; setting the index from the program raises none.
  const int before = f.Player().plays;
  box.SetItemIndex(0);
  CHECK_EQ(f.Player().plays, before);
  HWND combo = dynamic_cast<win32::Win32ComboBox&>(box).Window();
  // In a drop-down list, the down key moves the selection to the next entry and raises the select
  // event, just as a user's key would.
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  CHECK_EQ(box.ItemIndex(), 1);
  CHECK_EQ(f.Player().plays, before + 1);
  CHECK_EQ(f.Player().url, std::u16string(u"C:\\a\\second.avi"));

  box.Clear();
  CHECK_EQ(box.Count(), 0);
  CHECK_EQ(box.ItemIndex(), -1);
  CHECK(TakeBoxes().empty());
}

TEST(CheckBoxClickFlipsItThenRunsTheHandler) {
  Fixture f(std::nullopt, true);
  f.program.Start();
  HWND boxWindow = nullptr;
  for (const auto& s : DirectChildren(f.Form()))
    for (const auto& c : DirectChildren(s.window))
      if (c.caption == L"壁紙ビデオ") boxWindow = c.window;
  REQUIRE(boxWindow);
  TForm1& form = f.Form1();
  bool checkedInHandler = true;
  form.CheckBox1->OnClick = [&] { checkedInHandler = form.CheckBox1->Checked(); };
  // BM_CLICK flips the box before OnClick runs. The box starts checked, so the handler must
  // already see it unchecked.
  SendMessageW(boxWindow, BM_CLICK, 0, 0);
  CHECK(!checkedInHandler);
  CHECK(!form.CheckBox1->Checked());
}

TEST(WallpaperModeIsUndoneWhenTheWindowCloses) {
  // The desktop is set to known values, and the user's own settings are saved and restored at the
  // end.
  win32::Win32DesktopSettings desktop;
  const std::string originalWallpaper = GetWallpaper(desktop);
  const std::int32_t originalColour = GetDesktopColor(desktop);
  const std::string wallpaper = "C:\\windows\\deskloop-user.bmp";
  SetWallpaper(desktop, wallpaper);
  SetDesktopColor(desktop, 0x00405060);

  Fixture f(std::nullopt, true);
  f.program.Start();
  TForm1& form = f.Form1();
  // An item with a picture opens while the box is checked.
  f.Player().media = std::make_pair(640, 480);
  // The faked open state, with a picture size set, makes the form switch to wallpaper mode.
  f.Player().FireOpenState(13);
  CHECK(TakeBoxes().empty());
  CHECK(form.DesktopChanged());
  CHECK_EQ(GetWallpaper(desktop), std::string(""));
  CHECK_EQ(GetDesktopColor(desktop), std::int32_t{0x00100010});
  CHECK(!f.Player().Visible());
  // In wallpaper mode the player is taken out of the form.
  CHECK(GetParent(reinterpret_cast<HWND>(f.Player().Handle())) != f.Form());

  // Resizing the window leaves the player on the desktop alone.
  const std::size_t placed = f.Player().rects.size();
  // The count of placements must not grow, so a resize does not move the player on the desktop.
  form.SetClientHeight(300);
  CHECK_EQ(f.Player().rects.size(), placed);

  PostMessageW(f.Form(), WM_CLOSE, 0, 0);
  f.native.platform().application.Run();
  CHECK(!IsWindow(f.Form()));
  // The close must put back exactly the wallpaper and colour that were set before the program
  // started.
  CHECK_EQ(GetWallpaper(desktop), wallpaper);
  CHECK_EQ(GetDesktopColor(desktop), std::int32_t{0x00405060});
  SetWallpaper(desktop, originalWallpaper);
  SetDesktopColor(desktop, originalColour);
}
