/*
 * Builds the main window. TForm scales the resource layout to the system text height and creates
 * the window. TForm1 then creates its components from the resource, wires every handler from the
 * event table and runs the create handler. Resize, scale-change and destroy events go through
 * wrappers set here: resize realigns the strips before FormResize, a scale change recomputes the
 * layout and re-places the controls, and destroy cuts off player events after FormDestroy.
 */
#include "app/form1.h"

#include <climits>
#include <stdexcept>

#include "app/event_bindings.h"
#include "app/form_resource.h"

namespace deskloop {

namespace {

// The form library's colour value clBackground ($80000001) as the signed
// colour field holds it.
constexpr std::int32_t clBackground = INT32_MIN + 1;

FontDesc FormFont() {
  return {std::string(resource::kFontName), resource::kFontHeight,
          resource::kShiftJisCharset};
}

ControlDesc Desc(const resource::ControlResource& r, const Bounds& scaled) {
  return {std::string(r.name), scaled, std::string(r.caption), r.tabOrder};
}

}  // namespace

// The forwarder reads OnClick at click time. A click that arrives before BindEvents has filled the
// slot does nothing.
TCheckBox::TCheckBox(std::unique_ptr<ICheckBox> control) : control_(std::move(control)) {
  control_->SetOnClick([this] {
    if (OnClick) OnClick();
  });
}

// layout_ is declared before window_, so it is already computed when the window is created from
// its client size.
TForm::TForm(Platform& platform)
    : platform_(platform),
      layout_(LayoutForTextHeight(platform.forms.TextHeight(FormFont()))),
      window_(platform.forms.CreateForm(std::string(resource::kFormClass),
                                        std::string(resource::kFormCaption),
                                        layout_.clientWidth, layout_.clientHeight,
                                        FormFont())) {
  window_->SetOnResize([this] {
    if (OnResize) OnResize();
  });
  window_->SetOnDestroy([this] {
    if (OnDestroy) OnDestroy();
  });
  // On a display of another scale the layout follows the new text height,
  // as it did at creation.
  window_->SetOnScaleChange([this] {
    layout_ = LayoutForTextHeight(platform_.forms.TextHeight(FormFont()));
    PlaceComponents();
  });
}

TForm::~TForm() = default;

// BindEvents dereferences every component pointer, so the components must exist first. OnCreate is
// only set by BindEvents, which is why it is tested after both steps.
TForm1::TForm1(Platform& platform) : TForm(platform) {
  CreateComponents();
  BindEvents();
  if (OnCreate) OnCreate();
}

TForm1::~TForm1() = default;

// The panels are made before the controls that use them as parents: ComboBox1 goes in Panel1, the
// buttons, check box and speed button go in Panel2, and the player sits on the window itself. The
// strips are first aligned to the scaled design client size.
void TForm1::CreateComponents() {
  using namespace resource;
  IFormLibrary& forms = platform().forms;
  const ScaledLayout& l = Layout();
  const StripBounds strips = AlignStrips(l, l.clientWidth, l.clientHeight);

  Panel1 = std::make_unique<TPanel>(forms.CreatePanel(Window(), Desc(kPanel1, strips.panel1)),
                                    strips.panel1);
  ComboBox1 = forms.CreateComboBox(Panel1->Control(), Desc(kComboBox1, strips.comboBox1));
  Panel2 = std::make_unique<TPanel>(forms.CreatePanel(Window(), Desc(kPanel2, strips.panel2)),
                                    strips.panel2);
  SpeedButton1 = forms.CreateSpeedButton(Panel2->Control(), Desc(kSpeedButton1, l.speedButton1),
                                         PlayPauseGlyph(), kSpeedButton1Flat);
  Button1 = forms.CreateButton(Panel2->Control(), Desc(kButton1, l.button1));
  Button2 = forms.CreateButton(Panel2->Control(), Desc(kButton2, l.button2));
  // The checked state comes from the resource before any handler is bound,
  // so loading the form runs no click handler.
  CheckBox1 = std::make_unique<TCheckBox>(
      forms.CreateCheckBox(Panel2->Control(), Desc(kCheckBox1, l.checkBox1), kCheckBox1Checked));
  WindowsMediaPlayer1 = std::make_unique<TWindowsMediaPlayer>(
      forms, Window(), Desc(kWindowsMediaPlayer1, l.windowsMediaPlayer1));
  OpenDialog1 = std::make_unique<TOpenDialog>(forms.CreateOpenDialog());
  OpenDialog1->Filter = std::string(kOpenDialogFilter);
  OpenDialog1->HideReadOnly = true;
  OpenDialog1->AllowMultiSelect = true;
  OpenDialog1->EnableSizing = true;
  OpenDialog1->BufferChars = kOpenDialogBufferChars;
}

namespace {

// Throws logic_error when a row's variant holds the other kind, for example a state handler bound
// to a notify slot. The returned closure keeps the raw form pointer and the member pointer.
Handler Notify(TForm1* self, const EventBinding& b) {
  const auto* h = std::get_if<NotifyHandler>(&b.handler);
  if (!h) throw std::logic_error("event table: wrong handler kind");
  return [self, fn = *h] { (self->*fn)(); };
}

std::function<void(std::int32_t)> WithState(TForm1* self, const EventBinding& b) {
  const auto* h = std::get_if<StateHandler>(&b.handler);
  if (!h) throw std::logic_error("event table: wrong handler kind");
  return [self, fn = *h](std::int32_t s) { (self->*fn)(s); };
}

}  // namespace

// Each row fills one slot. A form row whose kind is neither create, destroy nor resize, or a
// player row of another kind, sets nothing.
void TForm1::BindEvents() {
  for (const EventBinding& b : EventBindingTable()) {
    switch (b.source) {
      case EventSource::kForm1: {
        Handler h = Notify(this, b);
        if (b.event == EventKind::kCreate) OnCreate = h;
        // A destroyed form's components go with it, so once FormDestroy
        // has run (or raised) no player event reaches a handler: an open
        // state arriving in the closing pump must not blank the desktop
        // that FormDestroy has just restored.
        if (b.event == EventKind::kDestroy)
          OnDestroy = [this, h] {
            // DetachEvents runs from this local's destructor, so it also runs while an exception
            // from h() unwinds.
            struct Detach {
              TWindowsMediaPlayer& player;
              ~Detach() { player.DetachEvents(); }
            } detach{*WindowsMediaPlayer1};
            h();
          };
        // The strips are aligned before the form's own resize handler runs.
        if (b.event == EventKind::kResize) OnResize = [this, h] { Realign(); h(); };
        break;
      }
      case EventSource::kComboBox1:
        ComboBox1->SetOnSelect(Notify(this, b));
        break;
      case EventSource::kButton1:
        Button1->SetOnClick(Notify(this, b));
        break;
      case EventSource::kButton2:
        Button2->SetOnClick(Notify(this, b));
        break;
      case EventSource::kSpeedButton1:
        SpeedButton1->SetOnClick(Notify(this, b));
        break;
      case EventSource::kCheckBox1:
        // This fills the slot that the TCheckBox constructor's forwarder reads.
        CheckBox1->OnClick = Notify(this, b);
        break;
      case EventSource::kMessageWmApp:
        Window().SetMessageHandler(kWmApp, Notify(this, b));
        break;
      case EventSource::kMessageDisplayChange:
        Window().SetOnDisplayChange(Notify(this, b));
        break;
      case EventSource::kWindowsMediaPlayer1:
        if (b.event == EventKind::kMediaError)
          WindowsMediaPlayer1->OnMediaError = Notify(this, b);
        else if (b.event == EventKind::kPlayStateChange)
          WindowsMediaPlayer1->OnPlayStateChange = WithState(this, b);
        else if (b.event == EventKind::kOpenStateChange)
          WindowsMediaPlayer1->OnOpenStateChange = WithState(this, b);
        break;
    }
  }
}

// Only the strips and the combo box follow the current client size; the other controls keep their
// scaled layout bounds.
void TForm1::Realign() {
  const StripBounds s = AlignStrips(Layout(), ClientWidth(), ClientHeight());
  Panel1->SetBounds(s.panel1);
  ComboBox1->SetBounds(s.comboBox1);
  Panel2->SetBounds(s.panel2);
}

void TForm1::PlaceComponents() {
  const ScaledLayout& l = Layout();
  SpeedButton1->SetBounds(l.speedButton1);
  Button1->SetBounds(l.button1);
  Button2->SetBounds(l.button2);
  CheckBox1->SetBounds(l.checkBox1);
  if (OnResize) OnResize();
}

// Each step runs through CatchAndShow on its own, so a failing resize handler or player window
// request is reported and the window is still shown.
void TForm1::Show() {
  IApplication& app = platform().application;
  CatchAndShow(app, [this] {
    if (OnResize) OnResize();
  });
  CatchAndShow(app, [this] { WindowsMediaPlayer1->Handle(); });
  Window().Show();
}

// Puts the three desktop fields in their starting state: no change marked, an empty saved
// wallpaper name, and clBackground as the saved colour.
void TForm1::FormCreate() {
  SetColor(BackdropColor);
  FDesktopChanged = false;
  FSavedWallpaper.clear();
  FSavedDesktopColor = clBackground;
}

}  // namespace deskloop
