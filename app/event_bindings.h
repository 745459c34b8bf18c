// The table that binds each user-interface and player event to its handler
// by name, as the form resource does.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace deskloop {

class TForm1;

enum class EventSource {
  kForm1,
  kComboBox1,
  kButton1,
  kButton2,
  kSpeedButton1,
  kCheckBox1,
  kWindowsMediaPlayer1,
  kMessageWmApp,
  kMessageDisplayChange,
};

enum class EventKind {
  kCreate,
  kDestroy,
  kResize,
  kSelect,
  kClick,
  kMessage,
  kPlayStateChange,
  kMediaError,
  kOpenStateChange,
};

using NotifyHandler = void (TForm1::*)();
using StateHandler = void (TForm1::*)(std::int32_t);

struct EventBinding {
  EventSource source;
  EventKind event;
  std::string_view handlerName;
  std::variant<NotifyHandler, StateHandler> handler;
};

std::span<const EventBinding> EventBindingTable();

}  // namespace deskloop
