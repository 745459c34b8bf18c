// A QEvent that counts as posted until it is handled or discarded, so that
// ProcessMessages knows when the queue is empty.
#pragma once

#include <QEvent>

#include <atomic>

namespace deskloop::linux_platform {

class CountedEvent : public QEvent {
 public:
  CountedEvent(QEvent::Type type, std::atomic<int>& pending) : QEvent(type), pending_(&pending) {
    ++*pending_;
  }
  ~CountedEvent() override { Settle(); }
  CountedEvent(const CountedEvent&) = delete;
  CountedEvent& operator=(const CountedEvent&) = delete;
  // Called as handling begins: a handler that drains the queue must not
  // wait for its own event.
  void Settle() {
    if (pending_) --*pending_;
    pending_ = nullptr;
  }

 private:
  std::atomic<int>* pending_;
};

}  // namespace deskloop::linux_platform
