// TWindowsMediaPlayer: the player control as the program sees it, with the
// checked wrappers that turn a failed call into an error carrying the
// platform's text for its result code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/player_control.h"

namespace deskloop {

class IFormLibrary;
class IForm;
struct ControlDesc;

class TWindowsMediaPlayer {
 public:
  TWindowsMediaPlayer(IFormLibrary& forms, IForm& form, const ControlDesc& desc);
  ~TWindowsMediaPlayer();
  TWindowsMediaPlayer(const TWindowsMediaPlayer&) = delete;
  TWindowsMediaPlayer& operator=(const TWindowsMediaPlayer&) = delete;

  // Operation 1; an empty text goes to the control as the null string.
  void SetURL(const std::u16string& url);
  // Operation 2.
  std::int32_t PlayState();
  // Operation 3.
  void Play();
  void Pause();
  // Operation 4. Each call fetches the current media item anew.
  bool HasCurrentMedia();
  // The picture size of the current item; 0 when no item is open.
  std::int32_t CurrentImageSourceWidth();
  std::int32_t CurrentImageSourceHeight();
  // Operations 5 and 6.
  std::unique_ptr<IInPlaceObject> InPlaceObject();
  Hwnd Handle();
  void SetVisible(bool visible);
  bool Visible();

  // From here on no event of the control reaches the slots. A flag rather
  // than clearing them, since a slot may be running when it is called.
  void DetachEvents();

  // The event slots, bound by the form's event table.
  std::function<void(std::int32_t)> OnOpenStateChange;
  std::function<void(std::int32_t)> OnPlayStateChange;
  std::function<void()> OnMediaError;

 private:
  class Sink;
  void CheckStatus(HResult hr);    // operations 1 and 2: anything but success
  void CheckNegative(HResult hr);  // operations 3 and 4: a negative code
  std::unique_ptr<IMediaItem> CurrentMedia();
  template <class Read>
  std::int32_t ReadCurrentMedia(Read read);

  std::unique_ptr<Sink> sink_;
  std::unique_ptr<IPlayerControl> control_;
};

}  // namespace deskloop
