// The media player control hosted in the main window: the operations the
// program asks of it and the three events it sends back.
//
// Every operation returns the control's result code unchanged; the program's
// checked wrappers decide what counts as failure. Events are delivered on
// the main thread, directly inside the control's notification: when the
// control notifies during one of these calls, the handler runs before the
// call returns. The platform delivers each event through CatchAndShow
// (platform/application.h), so an error escaping a handler is shown and the
// control is told that the event succeeded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace deskloop {

// The control's current media item (IWMPMedia). Released when destroyed.
class IMediaItem {
 public:
  virtual ~IMediaItem() = default;
  // Picture size in pixels; 0 for an item without a picture.
  virtual HResult GetImageSourceWidth(std::int32_t* width) = 0;
  virtual HResult GetImageSourceHeight(std::int32_t* height) = 0;
};

// The control's in-place object (IOleInPlaceObject). Released when
// destroyed.
class IInPlaceObject {
 public:
  virtual ~IInPlaceObject() = default;
  // Rectangles in the client coordinates of the player window's parent.
  virtual HResult SetObjectRects(const Rect& position, const Rect& clip) = 0;
};

class IPlayerEvents {
 public:
  virtual ~IPlayerEvents() = default;
  virtual void OnOpenStateChange(std::int32_t newState) = 0;  // DISPID 5001
  virtual void OnPlayStateChange(std::int32_t newState) = 0;  // DISPID 5101
  virtual void OnMediaError() = 0;                            // DISPID 5821
};

class IPlayerControl {
 public:
  virtual ~IPlayerControl() = default;

  // Operation 1: URL (DISPID 1). UTF-16; nullptr is the null string.
  virtual HResult PutURL(const char16_t* url) = 0;
  // Operation 2: playState (DISPID 10).
  virtual HResult GetPlayState(std::int32_t* state) = 0;
  // Operation 3: the controls object's play and pause. The result of
  // fetching the controls object is returned if that fails.
  virtual HResult Play() = 0;
  virtual HResult Pause() = 0;
  // Operation 4: currentMedia; *item is left null when no item is open.
  virtual HResult GetCurrentMedia(std::unique_ptr<IMediaItem>* item) = 0;
  // Operation 5: the in-place object, or null when the control has none.
  virtual std::unique_ptr<IInPlaceObject> QueryInPlaceObject() = 0;
  // Operation 6: the control's window. The first call creates it, hands the
  // control its persisted state and connects the events; it throws Error
  // when the control cannot be activated in place.
  virtual Hwnd Handle() = 0;
  // Hides or shows the window without moving or sizing it.
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() = 0;

  // The platform's text for a failed result code.
  virtual std::string ErrorText(HResult code) = 0;
};

}  // namespace deskloop
