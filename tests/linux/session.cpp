/*
 * Makes test clips with ffmpeg on first use and runs one program per test. The constructor builds
 * the platform, installs the tap that records the player's events and a timer that answers any
 * modal message box, runs prepare, then starts the program. Tests drive the window through
 * Control, AddFiles and ClickCheckBox, and wait with WaitFor, which pumps Qt's events until a
 * condition holds. Close must run before the program is released; the destructor calls it if a
 * test did not, then drops the program before the platform it was built on.
 */
#include "tests/linux/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/linux/x_fixture.h"

namespace deskloop::linux_tests {

namespace {
// Uses DESKLOOP_TEST_CLIPS when it is set and not empty, otherwise a fixed folder under /tmp. The
// folder is created on every call, so callers can write into it at once.
std::filesystem::path ClipDir() {
  const char* dir = std::getenv("DESKLOOP_TEST_CLIPS");
  std::filesystem::path p = dir && *dir ? dir : "/tmp/deskloop-test-clips";
  std::filesystem::create_directories(p);
  return p;
}
}  // namespace

std::string Clip(const std::string& name, const std::string& arguments) {
  const std::filesystem::path path = ClipDir() / name;
  if (!std::filesystem::exists(path)) {
    // ffmpeg writes to a "part-" name that is renamed only after it succeeds, so a failed run
    // never leaves a file that the exists check would take as finished.
    const std::filesystem::path part = ClipDir() / ("part-" + name);
    const std::string cmd = "ffmpeg -v error -nostdin -y " + arguments + " '" + part.string() + "'";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + cmd);
    std::filesystem::rename(part, path);
  }
  return path.string();
}

std::string BrokenFile() {
  const std::filesystem::path path = ClipDir() / "broken.mp4";
  // Rewritten on every call; its text is not media in any format.
  std::ofstream(path) << "This is not a media file, whatever its name says.\n";
  return path.string();
}

std::string Green640Clip() {
  return Clip("green-640x480.mp4",
              "-f lavfi -i color=c=0x00FF00:s=640x480:r=25:d=3 -pix_fmt yuv420p -c:v libx264");
}

std::string Red320Clip() {
  return Clip("red-320x240.mp4",
              "-f lavfi -i color=c=red:s=320x240:r=25:d=1 -pix_fmt yuv420p -c:v libx264");
}

std::string ToneClip() { return Clip("tone.wav", "-f lavfi -i sine=f=440:d=1"); }

Session::Session(const std::function<void(Session&)>& prepare) {
  platform_ = std::make_unique<linux_platform::LinuxPlatform>();
  // DESKLOOP_TEST_TAP: each event also said on stderr, in order with the
  // Wayland trace, for a run that fails only now and then.
  const bool said = std::getenv("DESKLOOP_TEST_TAP") != nullptr;
  // said is read once, here. events_ grows for the whole session, and CountEvent and InOrder scan
  // it from the start.
  Context().tap = [this, said](const std::string& line) {
    if (said) std::fprintf(stderr, "tap: %s\n", line.c_str());
    events_.push_back(line);
  };
  // DESKLOOP_TEST_MPV_LOG: mpv's own log, at its debug level, in that file.
  if (const char* log = std::getenv("DESKLOOP_TEST_MPV_LOG"); log && *log)
    Context().mpvOptions.emplace_back("log-file", log);
  // An error box would wait for a user: it is answered at once and its
  // text kept.
  auto* answer = new QTimer(qApp);
  // The timer is polled every 50 ms and records each box as "title|icon|buttons|text" before
  // accepting it.
  QObject::connect(answer, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    boxes_.push_back(box->windowTitle().toStdString() + "|" + std::to_string(box->icon()) + "|" +
                     std::to_string(box->standardButtons().toInt()) + "|" +
                     box->text().toStdString());
    box->accept();
  });
  answer->start(50);
  // prepare runs before Program is constructed, so settings such as the work area are in place
  // before the program starts.
  if (prepare) prepare(*this);
  program_ = std::make_unique<Program>(platform_->platform());
  program_->Start();
  Pump(std::chrono::milliseconds(200));
}

Session::~Session() {
  if (!closed_) Close();
  program_.reset();
  platform_.reset();
}

QWidget* Session::Window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("TForm1")) return w;
  return nullptr;
}

void Session::AddFiles(const std::vector<std::string>& files) {
  QString names;
  QString dir;
  for (const auto& f : files) {
    const QFileInfo info(QString::fromStdString(f));
    dir = info.absolutePath();
    names += QLatin1Char('"') + info.fileName() + QStringLiteral("\" ");
  }
  // The click below opens the dialog modally. The dialog's own event loop fires this timer, which
  // fills the dialog in and accepts it.
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    chooser.stop();
    // dir is taken from the last file, so every file is expected to be in one folder.
    dialog->setDirectory(dir);
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      edit->setText(files.size() == 1 ? QFileInfo(QString::fromStdString(files[0])).fileName()
                                      : names.trimmed());
    static_cast<QDialog*>(dialog)->accept();
  });
  chooser.start(20);
  Control<QPushButton>("Button1")->click();
}

void Session::ClickCheckBox() { Control<QCheckBox>("CheckBox1")->click(); }

bool Session::PlayOnTheDesktop(const std::string& clip) {
  AddFiles({clip});
  // Waits up to 20 s for the desktop change and at least one "state 3" from the tap.
  return WaitFor([&] { return Form().DesktopChanged() && CountEvent("state 3") > 0; },
                 std::chrono::seconds(20));
}

void Session::Close() {
  if (closed_) return;
  // Set first, so a second call and the destructor do nothing.
  closed_ = true;
  if (QWidget* w = Window()) w->close();
  program_->Finish();
  // Flushes the X requests, so later checks see the server's state.
  Sync(Context().display);
}

void Session::Pump(std::chrono::milliseconds duration) {
  WaitFor([] { return false; }, duration);
}

bool Session::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // done is checked before the clock, so it runs at least once even with a zero timeout.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::size_t Session::CountEvent(const std::string& line) const {
  std::size_t n = 0;
  for (const auto& e : events_) n += e == line;
  return n;
}

std::vector<std::string> Session::ErrorBoxes() const {
  std::vector<std::string> out;
  for (const auto& e : events_)
    if (e.rfind("errorbox ", 0) == 0) out.push_back(e);
  return out;
}

QImage Session::Screenshot() {
  Sync(Context().display);
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

unsigned long Session::PlayerWindow() { return Form().WindowsMediaPlayer1->Handle(); }

bool InOrder(const std::vector<std::string>& events, const std::vector<std::string>& want,
             std::size_t from) {
  std::size_t k = 0;
  // Greedy match from index from. For events {a,x,b}, want {a,b} gives k=2, which is true, and
  // want {b,a} gives k=1, which is false. An empty want is always true.
  for (std::size_t i = from; i < events.size() && k < want.size(); ++i)
    if (events[i] == want[k]) ++k;
  return k == want.size();
}

}  // namespace deskloop::linux_tests
