/*
 * Ties the layer-shell picture to Qt's primary screen. ConnectDesktopPicture connects with the
 * current primary and wraps the result in PrimaryFollowed. PrimaryFollowed passes each
 * DesktopPicture call through and sends the primary screen again whenever Qt names a new primary
 * or the current one's geometry changes. WaylandDesktopSettings builds its backdrop setter and its
 * area getter on the picture.
 */
#include "platform/linux/wayland/wayland_desktop.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <utility>

#include "platform/linux/wayland/layer_wallpaper.h"

namespace deskloop::linux_platform {

namespace {

// The layer shell's picture, told when Qt's primary screen changes or moves.
class PrimaryFollowed final : public DesktopPicture {
 public:
  explicit PrimaryFollowed(std::unique_ptr<LayerWallpaper> picture)
      : picture_(std::move(picture)) {
    // follower_ is the context object, so this connection and the geometry one end when this
    // object is destroyed.
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, &follower_,
                     [this] { Follow(); });
    Follow();
  }
  static LayerWallpaper::Screen Primary() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen, the picture is told an empty name and a zero rectangle.
    if (!s) return {};
    const QRect g = s->geometry();
    // The rectangle holds edges, not a size: a 2560x1440 screen at 1920,0 gives {1920, 0, 4480,
    // 1440}.
    return {s->name().toStdString(), {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}};
  }
  Output Geometry() override { return picture_->Geometry(); }
  bool Connected() override { return picture_->Connected(); }
  void Attach(mpv_render_context* renderer) override { picture_->Attach(renderer); }
  void Show(const Rect& video) override { picture_->Show(video); }
  void Hide() override { picture_->Hide(); }
  void SetBackdrop(std::uint32_t colour) override { picture_->SetBackdrop(colour); }
  void OnChange(std::function<void()> listener) override {
    picture_->OnChange(std::move(listener));
  }

 private:
  std::unique_ptr<LayerWallpaper> picture_;
  void Follow() {
    // Drops the old primary's geometry connection, so only the current primary's moves are
    // followed.
    QObject::disconnect(moved_);
    if (const QScreen* s = QGuiApplication::primaryScreen())
      moved_ = QObject::connect(s, &QScreen::geometryChanged, &follower_,
                                [this] { picture_->SetPrimaryOutput(Primary()); });
    // Sent at once, so the picture learns of the new primary without waiting for it to move.
    picture_->SetPrimaryOutput(Primary());
  }

  QMetaObject::Connection moved_;
  QObject follower_;  // declared last: disconnected first
};

}  // namespace

// Null when LayerWallpaper::Connect gives null, so callers must check.
std::unique_ptr<DesktopPicture> ConnectDesktopPicture() {
  auto picture = LayerWallpaper::Connect(PrimaryFollowed::Primary());
  if (!picture) return nullptr;
  return std::make_unique<PrimaryFollowed>(std::move(picture));
}

WaylandDesktopSettings::WaylandDesktopSettings(DesktopPicture& picture)
    : OwnDesktopSettings([&picture](std::uint32_t colour) { picture.SetBackdrop(colour); },
                         [&picture](Rect* area) {
                           // The picture fills the whole output, under any
                           // panel: the output it is (or was last) on, which
                           // the compositor may have chosen, else the
                           // primary screen.
                           const DesktopPicture::Output out = picture.Geometry();
                           // This area is relative to the output's own origin, so a 2560x1440
                           // output gives {0, 0, 2560, 1440}. The fallback below uses desktop
                           // coordinates instead.
                           if (out.width > 0 && out.height > 0) {
                             *area = {0, 0, out.width, out.height};
                             return true;
                           }
                           const QScreen* screen = QGuiApplication::primaryScreen();
                           // With neither an output size nor a primary screen, no area is
                           // reported.
                           if (!screen) return false;
                           const QRect g = screen->geometry();
                           *area = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
                           return true;
                         }) {}

}  // namespace deskloop::linux_platform
