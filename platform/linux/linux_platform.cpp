#include "platform/linux/linux_platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <stdexcept>

#include "platform/linux/x11/cover_watch.h"
#include "platform/linux/x11/desktop_stacking.h"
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

bool WaylandSession() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland && *wayland;
}
}  // namespace

LinuxPlatform::LinuxPlatform() {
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
  context_.root = x11::DefaultRoot(context_.display);
  signals_ = std::make_unique<SignalWatch>(context_);
  stacking_ = std::make_unique<DesktopStacking>(x11::DisplayName(context_.display));
  context_.stacking = stacking_.get();
  cover_ = std::make_unique<CoverWatch>(x11::DisplayName(context_.display));
  context_.cover = cover_.get();

  application_ = std::make_unique<QtApplication>(context_);
  context_.application = application_.get();
  windows_ = std::make_unique<X11WindowSystem>(context_);
#ifdef DESKLOOP_WAYLAND
  picture_ = ConnectDesktopPicture();
  context_.picture = picture_.get();
  if (picture_) desktop_ = std::make_unique<WaylandDesktopSettings>(*picture_);
#endif
  if (!desktop_) desktop_ = std::make_unique<X11DesktopSettings>(context_);
  context_.desktopUnseen = !picture_ && WaylandSession();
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

void LinuxPlatform::PlaceAgain() {
  // The picture on the desktop covers the work area it was placed in: after
  // a change of screen or work area it is placed again as the program
  // places it when its box is clicked again.
  if (context_.hiddenShown.empty()) return;
  const auto targets = context_.messageTargets;
  for (const auto& [handle, target] : targets)
    if (auto* window = qobject_cast<QWidget*>(target))
      for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->isChecked()) emit box->clicked(true);
}

LinuxPlatform::~LinuxPlatform() {
  platform_.reset();
  forms_.reset();
  desktop_.reset();
  context_.picture = nullptr;
  picture_.reset();
  windows_.reset();
  application_.reset();
  StopFollowingCover();
  context_.stacking = nullptr;
  stacking_.reset();
  signals_.reset();
  if (context_.display) x11::Sync(context_.display);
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
