// Playback sequencing: the list plays through and wraps, a failed entry is
// retried once and then passed over, and the play/pause button.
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
      SelectNextEntry();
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
        // A count above 1 means the retry failed as well.
        const bool retryFailed = FErrorCount > 1;
        FErrorCount = 0;
        if (retryFailed) SkipFailedEntry();
      }
      break;
    default:
      break;
  }
}

void TForm1::SelectNextEntry() {
  if (ComboBox1->ItemIndex() == CheckedSub(ComboBox1->Count(), 1))
    ComboBox1->SetItemIndex(0);
  else
    ComboBox1->SetItemIndex(CheckedAdd(ComboBox1->ItemIndex(), 1));
}

// A broken entry must not end the endless play-through: the list goes on
// as if the entry had ended. Only when every entry has failed in a row is
// there nothing left to try, and play stops rather than spinning.
void TForm1::SkipFailedEntry() {
  FFailedInRow = CheckedAdd(FFailedInRow, 1);
  if (FFailedInRow >= ComboBox1->Count()) return;
  SelectNextEntry();
  platform().windows.PostMessageA(Handle(), kWmApp, 0, 0);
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
