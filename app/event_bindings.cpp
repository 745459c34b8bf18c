/*
 * Holds the fixed table that pairs each event source and kind with a handler's name and a pointer
 * to the TForm1 member that handles it. EventBindingTable hands the table out as a read-only span,
 * and TForm1::BindEvents walks it row by row to attach each handler to its control, message or
 * form slot.
 */
#include "app/event_bindings.h"

#include <array>

#include "app/form1.h"

namespace deskloop {

namespace {

using S = EventSource;
using E = EventKind;

// Each row's variant takes its alternative from the member pointer's type. The three player state
// handlers take an int32_t and land in StateHandler; every other row lands in NotifyHandler. More
// than 13 rows fails to compile, while fewer would leave default rows at the end.
const std::array<EventBinding, 13> kTable{{
    {S::kForm1, E::kCreate, "FormCreate", &TForm1::FormCreate},
    {S::kForm1, E::kDestroy, "FormDestroy", &TForm1::FormDestroy},
    {S::kForm1, E::kResize, "FormResize", &TForm1::FormResize},
    {S::kComboBox1, E::kSelect, "ComboBox1Select", &TForm1::ComboBox1Select},
    {S::kButton1, E::kClick, "Button1Click", &TForm1::Button1Click},
    {S::kButton2, E::kClick, "Button2Click", &TForm1::Button2Click},
    {S::kMessageWmApp, E::kMessage, "WMPlayNext", &TForm1::WMPlayNext},
    {S::kSpeedButton1, E::kClick, "SpeedButton1Click", &TForm1::SpeedButton1Click},
    {S::kWindowsMediaPlayer1, E::kPlayStateChange, "WindowsMediaPlayer1PlayStateChange",
     &TForm1::WindowsMediaPlayer1PlayStateChange},
    {S::kWindowsMediaPlayer1, E::kMediaError, "WindowsMediaPlayer1MediaError",
     &TForm1::WindowsMediaPlayer1MediaError},
    {S::kCheckBox1, E::kClick, "CheckBox1Click", &TForm1::CheckBox1Click},
    {S::kWindowsMediaPlayer1, E::kOpenStateChange, "WindowsMediaPlayer1OpenStateChange",
     &TForm1::WindowsMediaPlayer1OpenStateChange},
    {S::kMessageDisplayChange, E::kMessage, "WMDisplayChange", &TForm1::WMDisplayChange},
}};

}  // namespace

// The span views storage with static duration, so it stays valid for the whole run.
std::span<const EventBinding> EventBindingTable() { return kTable; }

}  // namespace deskloop
