/*
 * Builds the main form after the application's initialisation, runs the message loop, and then
 * releases the form; RunDeskloop keeps that order and returns 0.
 */
#include "app/program.h"

#include "app/form1.h"

namespace deskloop {

Program::Program(Platform& platform) : platform_(platform) {}

Program::~Program() = default;

void Program::Start() {
  platform_.application.Initialize();
  form_ = std::make_unique<TForm1>(platform_);
  form_->Show();
}

void Program::Finish() { form_.reset(); }

int RunDeskloop(Platform& platform) {
  Program program(platform);
  program.Start();
  platform.application.Run();
  program.Finish();
  return 0;
}

}  // namespace deskloop
