// Playback sequencing: the list plays through and wraps, a failed entry is
// retried once, and the play/pause button.
#include <cstdint>

#include "app/checked_arith.h"
#include "app/form1.h"

namespace deskloop {

namespace {
constexpr std::int32_t kStopped = 1;
constexpr std::int32_t kPlaying = 3;
constexpr std::int32_t kMediaEnded = 8;
constexpr std::int32_t kReady = 10;
}  // namespace

void TForm1::WindowsMediaPlayer1PlayStateChange(std::int32_t NewState) {
  switch (NewState) {
    case kMediaEnded:
      if (ComboBox1->ItemIndex() == CheckedSub(ComboBox1->Count(), 1))
        ComboBox1->SetItemIndex(0);
      else
        ComboBox1->SetItemIndex(CheckedAdd(ComboBox1->ItemIndex(), 1));
      FPlayNextPending = true;
      break;
    case kStopped:
      // Posted, not sent: the next entry starts once this event has
      // returned to the message loop.
      if (FPlayNextPending) platform().windows.PostMessageA(Handle(), kWmApp, 0, 0);
      FPlayNextPending = false;
      break;
    case kReady:
      if (FErrorCount == 1) {
        if (WindowsMediaPlayer1->HasCurrentMedia()) WindowsMediaPlayer1->Play();
      } else {
        FErrorCount = 0;
      }
      break;
    default:
      break;
  }
}

void TForm1::WindowsMediaPlayer1MediaError() { FErrorCount = CheckedAdd(FErrorCount, 1); }

void TForm1::SpeedButton1Click() {
  if (!WindowsMediaPlayer1->HasCurrentMedia()) return;
  if (WindowsMediaPlayer1->PlayState() == kPlaying)
    WindowsMediaPlayer1->Pause();
  else
    WindowsMediaPlayer1->Play();
}

}  // namespace deskloop
