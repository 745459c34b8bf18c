// The start of the program from its command line: names of files and
// folders, and no options. A start while the desktop session already runs
// the program hands its names to that one and ends, so that only one of
// them ever saves and puts back the desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/native_platform.h"
#include "platform/session_link.h"

namespace deskloop {

inline constexpr const char* kUsageLine = "使い方: deskloop [ファイルまたはフォルダー]...";
// Shown when the session's program holds the session but takes no names.
inline constexpr const char* kNoAnswerLine = "deskloop は起動していますが、応答しません";

// An argument that asks for options rather than naming a file: a word that
// begins with "--" (Linux's way) or "/?" (Windows's). The program has none,
// so each of them shows the usage line.
bool IsOption(const std::string& argument);

class TForm1;

// From now on, names that reach the link (a later start's, a drop's) go into
// form's list (app/file_intake.h).
void ListenForNames(ISessionLink& link, TForm1& form, IApplication& app);

// The whole run of one start: 0 when it ran, showed the usage line or handed
// its names over; 1 when the session's program would not take them.
int StartDeskloop(ISessionLink& link,
                  const std::function<std::unique_ptr<NativePlatform>()>& makePlatform);

}  // namespace deskloop
