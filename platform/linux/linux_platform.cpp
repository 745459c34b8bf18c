#include "platform/linux/linux_platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/linux/desktop_path.h"
#include "platform/linux/own_desktop.h"
#include "platform/linux/x11/cover_watch.h"
#include "platform/linux/x11/desktop_window_path.h"
#include "platform/linux/x11/root_path.h"
#include "platform/linux/x11/xwayland.h"
#include "platform/linux/x11/desktop_stacking.h"
#include "platform/linux/x11/display_loss.h"
#include "platform/linux/guardian.h"
#include "platform/linux/qt/qt_application.h"
#include "platform/linux/qt/qt_form_library.h"
#include "platform/linux/x11/work_area.h"
#include "platform/linux/x11/x11_desktop.h"
#include "platform/linux/signal_watch.h"
#include "platform/linux/x11/x11_util.h"
#include "platform/linux/x11/x11_windows.h"
#include "platform/linux/wayland/desktop_picture.h"
#ifdef DESKLOOP_WAYLAND
#include "platform/linux/wayland/layer_path.h"
#include "platform/linux/wayland/wayland_desktop.h"
#endif

namespace deskloop::linux_platform {

namespace {
// The program reads no command line: Qt gets a made-up one that lives as
// long as the process. It names Qt's X11 platform: the window system and
// the desktop are X11's (XWayland on a Wayland session).
int gArgc = 3;
char gArg0[] = "deskloop";
char gArg1[] = "-platform";
char gArg2[] = "xcb";
char* gArgv[] = {gArg0, gArg1, gArg2, nullptr};

bool Said(const char* name, const char* value = nullptr) {
  const char* v = std::getenv(name);
  return v && *v && (!value || std::strcmp(v, value) == 0);
}
}  // namespace

LinuxPlatform::LinuxPlatform() {
  ExitUnlessDisplayOpens();
  // Forked while this is the only thread: the guardian lives on plain
  // read() and Xlib.
  guardian_ = std::make_unique<Guardian>();
  context_.guardian = guardian_.get();
  qt_ = std::make_unique<QApplication>(gArgc, gArgv);
  // Qt took the user's locale from the environment. mpv reads and writes
  // numbers with the C library and refuses to start unless they are C's, as
  // are the numbers the player's options are given in (std::to_string); the
  // rest stays the user's, so Qt's own texts and dialogs keep the language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("deskloop");
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own texts, the file dialog's among them, in the system's language,
  // as the system's own dialogs are: Qt's translations where Qt keeps them.
  auto* qtTexts = new QTranslator(qt_.get());
  if (qtTexts->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qtTexts);
  auto* x11 = qt_->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) throw std::runtime_error("deskloop needs an X11 display");
  context_.display = x11->display();
  displayLoss_ = std::make_unique<DisplayLossWatch>(context_.display);
  context_.root = x11::DefaultRoot(context_.display);
  signals_ = std::make_unique<SignalWatch>(context_);
  stacking_ = std::make_unique<DesktopStacking>(x11::DisplayName(context_.display));
  context_.stacking = stacking_.get();
  cover_ = std::make_unique<CoverWatch>(x11::DisplayName(context_.display));
  context_.cover = cover_.get();

  application_ = std::make_unique<QtApplication>(context_);
  context_.application = application_.get();
  windows_ = std::make_unique<X11WindowSystem>(context_);
  ChooseDesktopPath();
  forms_ = std::make_unique<QtFormLibrary>(context_, *application_, *windows_);
  platform_ = std::make_unique<Platform>(Platform{*application_, *forms_, *windows_, *desktop_});
  // The picture on the desktop counts only inside the work area, worked out
  // as for its placement, and again after the stacking's connection hears
  // of a change (_NET_WORKAREA, _NET_CURRENT_DESKTOP, RandR).
  cover_->WorkAreaFrom([this] { return PrimaryWorkArea(context_.display, context_.root); });
  stacking_->OnAreaChanged([this] {
    if (cover_) cover_->WorkAreaChanged();
    PlaceAgain();
  });
}

void LinuxPlatform::ChooseDesktopPath() {
  // The one place where the session decides how the picture on the desktop
  // is shown (desktop_path.h), and with it the desktop settings.
#ifdef DESKLOOP_WAYLAND
  picture_ = ConnectDesktopPicture();  // the layer shell, where offered
  context_.picture = picture_.get();
  if (picture_) {
    path_ = std::make_unique<LayerPath>(context_.display, *picture_);
    desktop_ = std::make_unique<WaylandDesktopSettings>(*picture_);
  }
#endif
  // A Wayland session, also when only the session type or XWayland itself
  // tells it: the compositor places XWayland's windows, so the root path's
  // override-redirect picture would be drawn over every window.
  if (!path_ && (Said("WAYLAND_DISPLAY") || Said("XDG_SESSION_TYPE", "wayland") ||
                 IsXWayland(context_.display))) {
    auto window = std::make_unique<DesktopWindowPath>(context_);
    DesktopWindowPath* shown = window.get();
    path_ = std::move(window);
    desktop_ = std::make_unique<OwnDesktopSettings>(
        [shown](std::uint32_t colour) { shown->SetBackdrop(colour); },
        [this](Rect* area) {
          *area = PrimaryWorkArea(context_.display, context_.root);
          return true;
        });
  }
  if (!path_) {
    path_ = std::make_unique<RootPath>(context_);
    desktop_ = std::make_unique<X11DesktopSettings>(context_);
  }
  context_.desktop = path_.get();
}

void LinuxPlatform::PlaceAgain() {
  // The screen, its monitors or the work area changed: the program's
  // windows hear of it as Windows' hear WM_DISPLAYCHANGE, while a picture is
  // on the X desktop (the Wayland surface follows its output itself).
  if (context_.hiddenShown.empty()) return;
  const auto handlers = context_.displayChangeHandlers;
  for (const auto& [handle, handler] : handlers)
    if (handler) CatchAndShow(*application_, handler);
}

LinuxPlatform::~LinuxPlatform() {
  platform_.reset();
  forms_.reset();
  desktop_.reset();
  context_.desktop = nullptr;
  path_.reset();
  context_.picture = nullptr;
  picture_.reset();
  windows_.reset();
  application_.reset();
  StopFollowingCover();
  context_.stacking = nullptr;
  stacking_.reset();
  signals_.reset();
  if (context_.display) x11::Sync(context_.display);
  displayLoss_.reset();
  qt_.reset();
  context_.guardian = nullptr;
  guardian_.reset();
}

void LinuxPlatform::StopFollowingCover() {
  context_.cover = nullptr;
  cover_.reset();
}

}  // namespace deskloop::linux_platform

namespace deskloop {

std::unique_ptr<NativePlatform> CreateNativePlatform() {
  return std::make_unique<linux_platform::LinuxPlatform>();
}

}  // namespace deskloop
