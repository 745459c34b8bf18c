#include "platform/linux/single_instance.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "platform/linux/file_uri.h"
#include "platform/native_session.h"

namespace deskloop::linux_platform {

namespace {

// How long the receiver waits on a connection that sends nothing more.
constexpr int kReadMs = 5000;
// The answers: the receiver holds the whole hand-off, the sender still
// wants it taken, the receiver has taken it.
constexpr char kHeld = 'k';
constexpr char kCommit = 'c';
constexpr char kDone = 'd';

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

// A stopped program's full backlog makes connect wait: for ms at most.
int ConnectTo(const std::string& path, int ms) {
  sockaddr_un address{};
  if (!FillAddress(path, address)) return -1;
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return -1;
  const timeval wait{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return -1;
  return fd.release();
}

// Waits up to ms for fd to be ready for events; false at the timeout.
bool WaitReady(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, ms);
    if (n < 0 && errno == EINTR) continue;
    return n == 1;
  }
}

// Sends it all; false once the receiver takes nothing for ms.
bool SendAll(int fd, const std::uint8_t* data, std::size_t size, int ms) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitReady(fd, POLLOUT, ms)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool Expect(int fd, char answer, int ms) {
  if (!WaitReady(fd, POLLIN, ms)) return false;
  char got = 0;
  return ::recv(fd, &got, 1, MSG_DONTWAIT) == 1 && got == answer;
}

// Unique to this start: random where the kernel gives it, else the
// process and the time.
HandOffId NewHandOffId() {
  HandOffId id{};
  if (::getrandom(id.data(), id.size(), 0) == static_cast<ssize_t>(id.size())) return id;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t a = static_cast<std::uint64_t>(::getpid());
  const std::uint64_t b = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                          static_cast<std::uint64_t>(now.tv_nsec);
  std::memcpy(id.data(), &a, 8);
  std::memcpy(id.data() + 8, &b, 8);
  return id;
}

// One connection of a later start, read as it arrives. Its parts go into
// the listener's assembler; once they make a whole hand-off it is held,
// and taken only when the sender, still there, says so.
class Arrival final : public QObject {
 public:
  Arrival(int fd, QObject* parent, NamesHandler& handler, ByteAssembler& assembler)
      : QObject(parent), fd_(fd), handler_(handler), assembler_(assembler),
        notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] { Finish(); });
    idle_.start(kReadMs);
  }
  ~Arrival() override { if (fd_ >= 0) ::close(fd_); }

 private:
  void Read() {
    std::uint8_t chunk[65536];
    bool ended = false;
    for (;;) {
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.insert(buffer_.end(), chunk, chunk + n);
        if (!Parse()) return Finish();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      ended = true;  // the sender closed its end, or the connection broke
      break;
    }
    idle_.start(kReadMs);
    // A sender that has gone gave up: what it sent is let go.
    if (ended) return Finish();
    if (!held_) return;
    if (!answered_) {
      answered_ = true;
      if (!buffer_.empty() || !Answer(kHeld)) Finish();
      return;
    }
    if (buffer_.empty()) return;
    if (buffer_.size() != 1 || buffer_.front() != kCommit) return Finish();
    if (!assembler_.Take(id_)) names_.reset();  // a retry of one already taken
    Answer(kDone);
    std::optional<std::vector<std::string>> names = std::move(names_);
    NamesHandler handler = handler_;
    Finish();
    if (names && handler) handler(*names);
  }

  // Takes the whole parts in the buffer; false on anything malformed.
  bool Parse() {
    if (held_) return buffer_.size() <= 1;
    std::size_t at = 0;
    while (buffer_.size() - at >= kHandOffPrefixBytes) {
      const std::span<const std::uint8_t> rest(buffer_.data() + at, buffer_.size() - at);
      const auto size = HandOffMessageSize(rest);
      if (!size) return false;
      if (rest.size() < *size) break;
      auto part = DecodeBytePart(rest.first(*size));
      if (!part || (parts_ > 0 && part->id != id_)) return false;
      id_ = part->id;
      ++parts_;
      at += *size;
      if (auto names = assembler_.Add(std::move(*part))) {
        held_ = true;
        names_ = std::move(names);
        if (at != buffer_.size()) return false;
        break;
      }
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }

  bool Answer(char answer) {
    return ::send(fd_, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
  }

  void Finish() {
    notifier_.setEnabled(false);
    idle_.stop();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    deleteLater();
  }

  int fd_;
  NamesHandler& handler_;
  ByteAssembler& assembler_;
  QSocketNotifier notifier_;
  QTimer idle_;
  std::vector<std::uint8_t> buffer_;
  HandOffId id_{};
  std::size_t parts_ = 0;
  bool held_ = false;
  bool answered_ = false;
  std::optional<std::vector<std::string>> names_;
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
  // Read from the list's own bytes: a name that is not UTF-8 comes as its
  // %XX, which a QUrl would turn into U+FFFD.
  static std::vector<std::string> LocalFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QByteArray list = data->data(QStringLiteral("text/uri-list"));
    return LocalFilesOfUriList(std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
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
      new Arrival(fd, this, handler_, assembler_);
    }
  }

  int fd_;
  NamesHandler handler_;
  ByteAssembler assembler_;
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

LinuxSessionLink::LinuxSessionLink(std::vector<std::string> arguments, int answerMs)
    : arguments_(std::move(arguments)), answerMs_(answerMs), id_(NewHandOffId()) {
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
    // A file manager's "open with" may give URIs: the file's own bytes.
    if (IsFileUri(a)) {
      const auto path = LocalPathOfFileUri(a);
      names.push_back(path ? *path : a);
      continue;
    }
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
    Fd other(ConnectTo(path_, answerMs_));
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
  // An empty argument names no file; nothing else a command line holds
  // could not be sent.
  std::vector<std::string> sendable;
  for (const std::string& name : names)
    if (!name.empty()) sendable.push_back(name);
  const auto messages = EncodeByteNames(id_, sendable);
  if (!messages) {
    std::cerr << "deskloop: a name is too long to hand over\n";
    return false;
  }
  Fd fd(ConnectTo(path_, answerMs_));
  if (fd.get() < 0 || !PeerIsThisUser(fd.get())) return false;
  for (const auto& message : *messages)
    if (!SendAll(fd.get(), message.data(), message.size(), answerMs_)) return false;
  if (!Expect(fd.get(), kHeld, answerMs_)) return false;
  const char commit = kCommit;
  if (!SendAll(fd.get(), reinterpret_cast<const std::uint8_t*>(&commit), 1, answerMs_))
    return false;
  return Expect(fd.get(), kDone, answerMs_);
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
