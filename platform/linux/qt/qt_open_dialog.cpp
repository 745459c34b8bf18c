/*
 * Runs a modal QFileDialog for the program's open request and returns the chosen files as their
 * on-disk byte names. The request's filter string becomes Qt name filters, and NameOnDisk maps
 * each chosen path back to its bytes. The choice is then measured against the caller's buffer in
 * UTF-16 units before success is reported.
 */
#include "platform/linux/qt/qt_open_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>

#include <dirent.h>
#include <sys/stat.h>

namespace deskloop::linux_platform {

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read in pairs, and a trailing description without patterns is dropped. Example:
  // "Video|*.mp4;*.mkv" gives "Video (*.mp4 *.mkv)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    patterns = patterns.simplified();
    const QString suffix = QStringLiteral("(") + patterns + QStringLiteral(")");
    filters << (description.endsWith(suffix) ? description : description + QLatin1Char(' ') + suffix);
  }
  return filters;
}

namespace {
std::size_t Utf16Units(const QString& s) { return static_cast<std::size_t>(s.size()); }

}  // namespace

std::size_t ExplorerNameBufferNeed(const std::vector<std::string>& files) {
  // With no files, only the closing terminator is needed.
  if (files.empty()) return 1;
  // One file needs the full path, its terminator and the closing one, so "/a/b.mp4" (8 units)
  // needs 10.
  if (files.size() == 1) return Utf16Units(QFile::decodeName(files.front().c_str())) + 2;
  const QFileInfo first(QFile::decodeName(files.front().c_str()));
  // Several files need the first file's folder plus a terminator, then each file name plus a
  // terminator, then one more. Example: "/v/a.mp4" and "/v/b.mp4" need 2+1 + 5+1 + 5+1 + 1 = 16.
  std::size_t need = Utf16Units(first.path()) + 1;
  for (const auto& f : files) need += Utf16Units(QFileInfo(QFile::decodeName(f.c_str())).fileName()) + 1;
  return need + 1;
}

std::string NameOnDisk(const QString& chosen) {
  const QByteArray bytes = QFile::encodeName(chosen);
  struct stat st{};
  // The bytes are kept as they are when the text has no U+FFFD or a file exists under them.
  if (!chosen.contains(QChar::ReplacementCharacter) || ::stat(bytes.constData(), &st) == 0)
    return bytes.toStdString();
  const QFileInfo info(chosen);
  const QByteArray folder = QFile::encodeName(info.path());
  std::string found;
  int matches = 0;
  if (DIR* dir = ::opendir(folder.constData())) {
    while (const dirent* entry = ::readdir(dir)) {
      // Each entry is decoded the same way the dialog decoded it and compared as text, and every
      // match is counted.
      if (QFile::decodeName(entry->d_name) != info.fileName()) continue;
      found = folder.toStdString() + "/" + entry->d_name;
      ++matches;
    }
    ::closedir(dir);
  }
  // Zero or several matches fall back to the text's own encoding.
  return matches == 1 ? found : bytes.toStdString();
}
OpenDialogResult QtOpenDialog::Execute(const OpenDialogRequest& request) {
  QFileDialog dialog;
  dialog.setObjectName("OpenDialog1");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.allowMultiSelect ? QFileDialog::ExistingFiles
                                              : QFileDialog::ExistingFile);
  const QStringList filters = QtNameFilters(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setSizeGripEnabled(request.enableSizing);
  if (!request.initialFileName.empty())
    dialog.selectFile(QFile::decodeName(request.initialFileName.c_str()));

  OpenDialogResult result;
  // A dialog that is not accepted returns the default-constructed result, with no files.
  if (dialog.exec() != QDialog::Accepted) return result;
  for (const QString& f : dialog.selectedFiles()) result.files.push_back(NameOnDisk(f));
  if (result.files.empty()) return result;
  // bufferChars is compared in UTF-16 units, the same measure ExplorerNameBufferNeed uses, and a
  // choice that does not fit returns no files.
  if (ExplorerNameBufferNeed(result.files) > request.bufferChars)
    return OpenDialogResult{DialogOutcome::kBufferTooSmall, {}};
  result.outcome = DialogOutcome::kChosen;
  return result;
}

}  // namespace deskloop::linux_platform
