#include "platform/linux/single_instance.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/native_session.h"
#include "platform/shared/hand_off_message.h"

namespace deskloop::linux_platform {

namespace {

// How long a later start waits for the session's program to take its names:
// a program that has only just started answers once its window is up.
constexpr int kAnswerMs = 15000;
// How long the receiver gives a connection to send its message.
constexpr int kReadMs = 5000;
constexpr char kTaken = 'k';

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { const int f = fd_; fd_ = -1; return f; }

 private:
  int fd_;
};

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

// A folder that only this user can enter: $XDG_RUNTIME_DIR, else one of
// its own under /tmp, made and checked here.
std::string PrivateFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
    return runtime;
  const std::string folder = "/tmp/deskloop-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return folder;
}

bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
         cred.uid == ::getuid();
}

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  if (!FillAddress(path, address)) return -1;
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return -1;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return -1;
  return fd.release();
}

// One connection of a later start, read as it arrives; the names go to
// handler once the whole message is in and well formed, else nothing does.
class Arrival final : public QObject {
 public:
  Arrival(int fd, QObject* parent, NamesHandler& handler)
      : QObject(parent), fd_(fd), handler_(handler),
        notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    QTimer::singleShot(kReadMs, this, [this] { Finish(); });
  }
  ~Arrival() override { if (fd_ >= 0) ::close(fd_); }

 private:
  void Read() {
    std::uint8_t chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) {
        message_.insert(message_.end(), chunk, chunk + n);
        if (message_.size() > kMaxHandOffBytes) return Finish();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      break;  // the whole message is in, or the connection broke
    }
    const auto names = DecodeUtf8Names(message_);
    if (names) {
      const char taken = kTaken;
      [[maybe_unused]] const ssize_t w = ::send(fd_, &taken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    NamesHandler handler = handler_;
    Finish();
    if (names && handler) handler(*names);
  }
  void Finish() {
    notifier_.setEnabled(false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    deleteLater();
  }

  int fd_;
  NamesHandler& handler_;
  QSocketNotifier notifier_;
  std::vector<std::uint8_t> message_;
};

// The main window's drops: local files, in the order of the drop's list.
class DropTarget final : public QObject {
 public:
  DropTarget(QWidget* window, NamesHandler handler) : QObject(window), handler_(std::move(handler)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (LocalFiles(drag->mimeData()).empty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> names = LocalFiles(drop->mimeData());
        if (names.empty()) return false;
        drop->acceptProposedAction();
        // The file manager waits for the drop to end: the files go in after.
        QTimer::singleShot(0, this, [this, names] { handler_(names); });
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  static std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> names;
    if (!data || !data->hasUrls()) return names;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile() && !url.toLocalFile().isEmpty())
        names.push_back(url.toLocalFile().toStdString());
    return names;
  }

  NamesHandler handler_;
};

// Holds the handler for the arrivals, which live as long as the window.
class Listener final : public QObject {
 public:
  Listener(int fd, QWidget* window, NamesHandler handler)
      : QObject(window), fd_(fd), handler_(std::move(handler)),
        notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
  }

 private:
  void Accept() {
    for (;;) {
      const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (!PeerIsThisUser(fd)) {
        ::close(fd);
        continue;
      }
      new Arrival(fd, this, handler_);
    }
  }

  int fd_;
  NamesHandler handler_;
  QSocketNotifier notifier_;
};

}  // namespace

std::string SocketNameFor(const std::string& display) {
  // ":0" and ":0.1" are one display; its screens share the desktop.
  std::string name = display.empty() ? std::string("none") : display;
  const std::size_t colon = name.rfind(':');
  if (colon != std::string::npos) {
    const std::size_t dot = name.find('.', colon);
    if (dot != std::string::npos) name.erase(dot);
  }
  for (char& c : name)
    if (c == '/') c = '_';
  return "deskloop-" + name + ".socket";
}

PathKind PosixFileSystem::KindOf(const std::string& name) {
  struct stat st{};
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return PathKind::kMissing;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

std::vector<std::string> PosixFileSystem::FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return files;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(dir)) {
    // Names beginning with a dot are hidden on Linux; "." and ".." too.
    if (entry->d_name[0] == '.') continue;
    const std::string name = prefix + entry->d_name;
    struct stat st{};
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(name);
  }
  ::closedir(dir);
  return files;
}

LinuxSessionLink::LinuxSessionLink(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {
  const std::string folder = PrivateFolder();
  const char* display = std::getenv("DISPLAY");
  if (!folder.empty()) path_ = folder + "/" + SocketNameFor(display ? display : "");
  sockaddr_un address{};
  if (!FillAddress(path_, address)) path_.clear();
}

LinuxSessionLink::~LinuxSessionLink() {
  if (listener_ < 0) return;
  ::close(listener_);
  // Only this link's own socket: a later program may have taken the name.
  struct stat st{};
  if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
    ::unlink(path_.c_str());
}

std::vector<std::string> LinuxSessionLink::Arguments() {
  std::string cwd;
  if (char* here = ::getcwd(nullptr, 0)) {
    cwd = here;
    std::free(here);
  }
  std::vector<std::string> names;
  for (const std::string& a : arguments_) {
    if (a.empty() || a.front() == '/' || cwd.empty() || a.rfind("--", 0) == 0)
      names.push_back(a);
    else
      names.push_back(cwd == "/" ? "/" + a : cwd + "/" + a);
  }
  return names;
}

void LinuxSessionLink::ShowLine(const std::string& line) { std::cout << line << std::endl; }

bool LinuxSessionLink::Claim() {
  if (listener_ >= 0) return true;
  // Without a private folder or a name that fits, there is nothing to
  // claim with: this program runs on its own.
  if (path_.empty()) return true;
  // Two starts that both find a stale socket take it over one after the
  // other, never both.
  Fd lock(::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() >= 0) ::flock(lock.get(), LOCK_EX);
  sockaddr_un address{};
  FillAddress(path_, address);
  for (int attempt = 0; attempt < 2; ++attempt) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return true;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd.get(), 16) == 0) {
      struct stat st{};
      if (::lstat(path_.c_str(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
      }
      listener_ = fd.release();
      return true;
    }
    if (errno != EADDRINUSE) return true;
    // Someone's socket: a program that answers holds the session.
    Fd other(ConnectTo(path_));
    if (other.get() >= 0) return false;
    if (errno != ECONNREFUSED && errno != ENOENT) return false;
    // Left by a program that was killed: taken over, if it is a socket of
    // this user's.
    struct stat st{};
    if (::lstat(path_.c_str(), &st) == 0 &&
        (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()))
      return false;
    ::unlink(path_.c_str());
  }
  return false;
}

bool LinuxSessionLink::HandOff(const std::vector<std::string>& names) {
  std::vector<std::string> sendable;
  for (const std::string& name : names) {
    if (IsValidUtf8(name) && name.find('\0') == std::string::npos && !name.empty())
      sendable.push_back(name);
    else
      std::cerr << "deskloop: a name that is not UTF-8 is left out: " << name << '\n';
  }
  const auto message = EncodeUtf8Names(sendable);
  if (!message) {
    std::cerr << "deskloop: the names are too many to hand over\n";
    return false;
  }
  Fd fd(ConnectTo(path_));
  if (fd.get() < 0 || !PeerIsThisUser(fd.get())) return false;
  const timeval wait{kAnswerMs / 1000, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  std::size_t sent = 0;
  while (sent < message->size()) {
    const ssize_t n = ::send(fd.get(), message->data() + sent, message->size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(fd.get(), SHUT_WR);
  pollfd p{fd.get(), POLLIN, 0};
  if (::poll(&p, 1, kAnswerMs) != 1) return false;
  char answer = 0;
  return ::read(fd.get(), &answer, 1) == 1 && answer == kTaken;
}

void LinuxSessionLink::Listen(IForm& form, NamesHandler onHandOff, NamesHandler onDrop) {
  QWidget* window = QWidget::find(static_cast<WId>(form.Handle()));
  if (!window) return;
  new DropTarget(window, std::move(onDrop));
  if (listener_ >= 0) new Listener(listener_, window, std::move(onHandOff));
}

void LinuxSessionLink::BringToFront(IForm& form) {
  QWidget* window = QWidget::find(static_cast<WId>(form.Handle()));
  if (!window) return;
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace deskloop::linux_platform

namespace deskloop {

std::unique_ptr<ISessionLink> CreateNativeSessionLink(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return std::make_unique<linux_platform::LinuxSessionLink>(std::move(arguments));
}

}  // namespace deskloop
