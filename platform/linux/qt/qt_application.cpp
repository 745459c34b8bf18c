#include "platform/linux/qt/qt_application.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace deskloop::linux_platform {

void QtApplication::Run() {
  if (finished_) return;
  QApplication::exec();
}

void QtApplication::ProcessMessages() {
  // Events posted while a round runs are handled by the next round; the
  // bound only guards against a handler that posts for ever.
  constexpr int kMaxRounds = 100000;
  for (int round = 0; round < kMaxRounds; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (context_.pendingPosted.load() <= 0) break;
  }
}

void QtApplication::ShowError(const std::string& title, const std::string& message) {
  context_.Tap("errorbox " + message);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(title), QString::fromUtf8(message),
                  QMessageBox::Ok);
  box.setObjectName("ErrorBox");
  box.exec();
}

void QtApplication::MainWindowDestroyed() {
  finished_ = true;
  QCoreApplication::exit(0);
}

}  // namespace deskloop::linux_platform
