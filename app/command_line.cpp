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
  IFileSystem& files = link.Files();
  if (!names.empty()) TakeNames(form, files, platform.application, names);
  link.Listen(
      form.Window(),
      [&](const std::vector<std::string>& handed) {
        TakeHandOff(form, files, platform.application,
                    [&] { link.BringToFront(form.Window()); }, handed);
      },
      [&](const std::vector<std::string>& dropped) {
        TakeNames(form, files, platform.application, dropped);
      });
  platform.application.Run();
  program.Finish();
  return 0;
}

}  // namespace deskloop
