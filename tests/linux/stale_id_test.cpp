// A saved wallpaper id is published again only while it still names the
// same pixmap: after the program that made it restarted and published its
// new one, theirs stays; an id that another client has reused for a pixmap
// of its own is never published, and the saved colour shows instead.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::seconds;

bool OneColour(const QImage& image) {
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != image.pixel(0, 0)) return false;
  return true;
}

TEST(LinuxStaleIds, TheRestartedProgramsNewWallpaperStays) {
  _XDisplay* first = nullptr;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    first = XOpenDisplay(nullptr);
    SetRootPixmap(first, true, true);
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));

  // The wallpaper's program restarts: its pixmap goes with its connection,
  // and the new one publishes another.
  XCloseDisplay(first);
  _XDisplay* second = XOpenDisplay(nullptr);
  XCreatePixmap(second, Root(second), 3, 3, 24);  // another id than the first's
  const unsigned long theirs = SetRootPixmap(second, true, true);

  s.Close();
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), theirs);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), theirs);
  // Their pattern (x_fixture's SetRootPixmap) stays the root's background.
  const QImage after = s.Screenshot();
  EXPECT_EQ(after.pixel(10, 10), qRgb(0xFF, 0xC0, 0x00));
  EXPECT_EQ(after.pixel(42, 10), qRgb(0x20, 0x40, 0x80));
  EXPECT_EQ(after.pixel(10 + 640, 42 + 640), qRgb(0xFF, 0xFF, 0xFF));
  XCloseDisplay(second);
}

TEST(LinuxStaleIds, AnIdReusedByAnotherClientIsNotPublished) {
  _XDisplay* owner = nullptr;
  unsigned long wallpaper = 0;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    owner = XOpenDisplay(nullptr);
    wallpaper = SetRootPixmap(owner, true, true);
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));

  // The owner goes; a new client takes its place in the server and, with
  // it, its ids: one of its own pixmaps gets the old wallpaper's id.
  XCloseDisplay(owner);
  _XDisplay* other = XOpenDisplay(nullptr);
  unsigned long reused = 0;
  for (int i = 0; i < 64 && reused < wallpaper; ++i)
    reused = XCreatePixmap(other, Root(other), 8, 8, 24);
  ASSERT_EQ(reused, wallpaper) << "the server gave the new client other ids";
  GC gc = XCreateGC(other, reused, 0, nullptr);
  XSetForeground(other, gc, 0xFF00FF);
  XFillRectangle(other, reused, gc, 0, 0, 8, 8);
  XFreeGC(other, gc);
  XSync(other, False);

  s.Close();
  EXPECT_FALSE(RootPixmapProperty(d, "_XROOTPMAP_ID"));
  EXPECT_FALSE(RootPixmapProperty(d, "ESETROOT_PMAP_ID"));
  const QImage after = s.Screenshot();
  EXPECT_TRUE(OneColour(after)) << "the saved colour, not the other client's pixmap";
  EXPECT_NE(after.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
  XCloseDisplay(other);
}

}  // namespace
}  // namespace deskloop::linux_tests
