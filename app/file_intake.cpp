#include "app/file_intake.h"

#include <algorithm>

#include "app/form1.h"

namespace deskloop {

std::string MissingNamesText(const std::vector<std::string>& missing) {
  std::string text = "次のファイルが見つかりません:";
  for (const std::string& name : missing) text += "\n" + name;
  return text;
}

NamedFiles ExpandNames(IFileSystem& fs, const std::vector<std::string>& names) {
  NamedFiles out;
  for (const std::string& name : names) {
    switch (fs.KindOf(name)) {
      case PathKind::kFile:
        out.files.push_back(name);
        break;
      case PathKind::kFolder: {
        std::vector<std::string> inside = fs.FilesIn(name);
        // One folder's full names differ only after the folder's own part,
        // so their byte order is the order of the names themselves.
        std::sort(inside.begin(), inside.end());
        out.files.insert(out.files.end(), inside.begin(), inside.end());
        break;
      }
      case PathKind::kMissing:
        out.missing.push_back(name);
        break;
    }
  }
  return out;
}

void TakeNames(TForm1& form, IFileSystem& fs, IApplication& app,
               const std::vector<std::string>& names) {
  NamedFiles named;
  CatchAndShow(app, [&] { named = ExpandNames(fs, names); });
  // An empty folder or only missing names: nothing to add, nothing to play.
  if (!named.files.empty()) CatchAndShow(app, [&] { form.AddFiles(named.files); });
  if (!named.missing.empty()) {
    CatchAndShow(app, [&] { app.ShowError(kApplicationTitle, MissingNamesText(named.missing)); });
  }
}

void TakeHandOff(TForm1& form, IFileSystem& fs, IApplication& app,
                 const std::function<void()>& bringToFront,
                 const std::vector<std::string>& names) {
  if (names.empty())
    CatchAndShow(app, bringToFront);
  else
    TakeNames(form, fs, app, names);
}

}  // namespace deskloop
