// A running program on the Linux platform for one test: the platform, the
// program started and shown, the player's events as the tap reports them,
// and helpers that drive the window as a user does.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/program.h"
#include "platform/linux/linux_platform.h"

namespace deskloop::linux_tests {

// A clip made by ffmpeg on first use from arguments (its input and codec
// options), in $DESKLOOP_TEST_CLIPS (tests/linux/run.sh makes them there).
std::string Clip(const std::string& name, const std::string& arguments);
// A file that no player can play.
std::string BrokenFile();
// The clips several tests share.
std::string Green640Clip();  // 640x480, green, 3 s
std::string Red320Clip();    // 320x240, red, 1 s
std::string ToneClip();      // 1 s of sound, no picture

class Session {
 public:
  // prepare runs once the X connection exists, before the program starts.
  explicit Session(const std::function<void(Session&)>& prepare = {});
  ~Session();

  linux_platform::LinuxContext& Context() { return platform_->context(); }
  Platform& Plat() { return platform_->platform(); }
  linux_platform::LinuxPlatform& Native() { return *platform_; }
  TForm1& Form() { return *program_->Form(); }
  QWidget* Window();
  template <class W>
  W* Control(const char* name) {
    return Window()->findChild<W*>(QString::fromLatin1(name));
  }

  // The user adds files through the open dialog.
  void AddFiles(const std::vector<std::string>& files);
  void ClickCheckBox();
  // Adds the clip (the box is checked from the start) and waits until it
  // plays on the desktop.
  bool PlayOnTheDesktop(const std::string& clip);
  // Closes the window as the user does, then releases the program.
  void Close();

  // Runs the loop until done or the timeout.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  void Pump(std::chrono::milliseconds duration);

  const std::vector<std::string>& Events() const { return events_; }
  std::size_t CountEvent(const std::string& line) const;
  std::vector<std::string> ErrorBoxes() const;
  // Every message box answered: "title|icon|buttons|text", icon and
  // buttons as Qt's numbers.
  const std::vector<std::string>& BoxesAnswered() const { return boxes_; }

  // The root window as the screen shows it.
  QImage Screenshot();
  unsigned long PlayerWindow();

 private:
  std::unique_ptr<linux_platform::LinuxPlatform> platform_;
  std::unique_ptr<Program> program_;
  std::vector<std::string> events_;
  std::vector<std::string> boxes_;
  bool closed_ = false;
};

// True when the events contain want in this order (others may lie between).
bool InOrder(const std::vector<std::string>& events, const std::vector<std::string>& want,
             std::size_t from = 0);

}  // namespace deskloop::linux_tests
