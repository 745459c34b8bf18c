/*
 * Copies the public fields into a request and runs the platform dialog. On a choice it keeps the
 * names in Files and puts the first in FileName.
 */
#include "playback/open_dialog.h"

namespace deskloop {

TOpenDialog::TOpenDialog(std::unique_ptr<IOpenDialog> dialog) : dialog_(std::move(dialog)) {}

bool TOpenDialog::Execute() {
  OpenDialogRequest request;
  request.filter = Filter;
  request.initialFileName = FileName;
  request.allowMultiSelect = AllowMultiSelect;
  request.hideReadOnly = HideReadOnly;
  request.enableSizing = EnableSizing;
  request.bufferChars = BufferChars;
  OpenDialogResult result = dialog_->Execute(request);
  // Files is emptied before the outcome is checked, so a cancel or an empty result leaves no names
  // from an earlier choice.
  Files.clear();
  if (result.outcome != DialogOutcome::kChosen || result.files.empty()) return false;
  Files = std::move(result.files);
  FileName = Files.front();
  return true;
}

}  // namespace deskloop
