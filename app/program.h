// Start-up and shut-down of the program on a platform.
#pragma once

#include <memory>

#include "platform/application.h"

namespace deskloop {

class TForm1;

class Program {
 public:
  explicit Program(Platform& platform);
  ~Program();

  // Application.Initialize, CreateForm (FormCreate included), and the first
  // showing of the main window.
  void Start();
  // Releases the form once its window has been destroyed.
  void Finish();
  TForm1* Form() { return form_.get(); }

 private:
  Platform& platform_;
  std::unique_ptr<TForm1> form_;
};

// Start, the message loop until the main window is closed, and Finish.
int RunDeskloop(Platform& platform);

}  // namespace deskloop
