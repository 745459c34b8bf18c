#include "app/command_line.h"

#include <algorithm>

#include "app/file_intake.h"
#include "app/form1.h"
#include "app/program.h"

namespace deskloop {

namespace {

// A later start may find the session's program just closing: its claim
// still held, its window gone. The claim is tried again after that.
constexpr int kClaimAttempts = 3;

}  // namespace

bool IsOption(const std::string& argument) {
  return argument.rfind("--", 0) == 0 || argument == "/?";
}

void ListenForNames(ISessionLink& link, TForm1& form, IApplication& app) {
  IFileSystem& files = link.Files();
  link.Listen(
      form.Window(),
      [&link, &form, &files, &app](const std::vector<std::string>& handed) {
        TakeHandOff(form, files, app, [&] { link.BringToFront(form.Window()); }, handed);
      },
      [&form, &files, &app](const std::vector<std::string>& dropped) {
        TakeNames(form, files, app, dropped);
      });
}

int StartDeskloop(ISessionLink& link,
                  const std::function<std::unique_ptr<NativePlatform>()>& makePlatform) {
  const std::vector<std::string> names = link.Arguments();
  if (std::any_of(names.begin(), names.end(), IsOption)) {
    link.ShowLine(kUsageLine);
    return 0;
  }
  // The platform comes first: on Linux it forks a helper process, which
  // must not inherit the session's claim.
  const auto native = makePlatform();
  bool claimed = false;
  for (int i = 0; i < kClaimAttempts && !claimed; ++i) {
    claimed = link.Claim();
    if (!claimed && link.HandOff(names)) return 0;
  }
  if (!claimed) {
    link.ShowLine(kNoAnswerLine);
    return 1;
  }

  Platform& platform = native->platform();
  Program program(platform);
  program.Start();
  TForm1& form = *program.Form();
  // Listening first: taking the names plays the first, and a later start
  // that comes meanwhile (an error box of the player, a slow open) must
  // still be answered.
  ListenForNames(link, form, platform.application);
  if (!names.empty()) TakeNames(form, link.Files(), platform.application, names);
  platform.application.Run();
  program.Finish();
  return 0;
}

}  // namespace deskloop
