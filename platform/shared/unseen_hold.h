// A player paused while nobody sees its picture, kept apart from the
// program's own play and pause: the program's wish is what it reads back,
// and what the player takes again once the picture is seen.
#pragma once

#include <cstdint>

namespace deskloop {

class UnseenHold {
 public:
  // A new item: the program's wish is the item's start (paused unless it
  // starts by itself), and nothing of the old item is held.
  void Reset(bool programPaused) {
    programPaused_ = programPaused;
    held_ = false;
  }
  // The program plays or pauses: whether the player is told now. While
  // held it stays paused and takes the last wish when released.
  bool ProgramPlay() {
    programPaused_ = false;
    return !held_;
  }
  bool ProgramPause() {
    programPaused_ = true;
    return !held_;
  }
  // The picture is unseen and nothing of the item can be heard: whether
  // the hold begins now. It holds a paused item too, so that the program's
  // play waits for the picture to be seen; the player needs pausing only
  // when the program's wish is to play.
  bool Hold() {
    if (held_) return false;
    held_ = true;
    return true;
  }
  // Seen again: whether the player is to play again. The program's own
  // pause is never undone.
  bool Release() {
    if (!held_) return false;
    held_ = false;
    return !programPaused_;
  }
  // The play state the program is to read for the player's own: paused
  // (2) while held reads as playing (3), what it set.
  std::int32_t Reported(std::int32_t playerState) const {
    return held_ && !programPaused_ && playerState == kPaused ? kPlaying : playerState;
  }
  // Whether a play state the player announces comes from the hold alone.
  bool Swallows(std::int32_t playerState) const { return held_ && playerState == kPaused; }

  bool Held() const { return held_; }
  bool ProgramPaused() const { return programPaused_; }

  static constexpr std::int32_t kPaused = 2;
  static constexpr std::int32_t kPlaying = 3;

 private:
  bool programPaused_ = true;
  bool held_ = false;
};

}  // namespace deskloop
