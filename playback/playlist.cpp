// The playlist: the entries of ComboBox1, and PlayItem, the one way an entry
// starts playing.
#include <cstdint>
#include <string>
#include <vector>

#include "app/form1.h"
#include "platform/error.h"

namespace deskloop {

namespace {

// An entry is read back through a buffer of this many bytes, terminator
// included.
constexpr std::int32_t kEntryBufferSize = 4096;

std::string EntryText(IComboBox& box, std::int32_t index) {
  std::vector<char> buffer(kEntryBufferSize, '\0');
  const std::int32_t n = box.GetItemText(index, buffer.data(), kEntryBufferSize);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(std::min(n, kEntryBufferSize - 1)));
}

}  // namespace

void TForm1::PlayItem(std::int32_t Index) {
  ComboBox1->SetItemIndex(Index);
  const std::string text = EntryText(*ComboBox1, Index);
  WindowsMediaPlayer1->SetURL(platform().forms.ToWide(text));
  WindowsMediaPlayer1->Play();
}

void TForm1::Button1Click() {
  if (!OpenDialog1->Execute()) return;
  AddFiles(OpenDialog1->Files);
}

void TForm1::AddFiles(const std::vector<std::string>& files) {
  const std::int32_t n = ComboBox1->Count();
  for (const std::string& file : files) {
    if (!ComboBox1->Append(file)) throw Error("行を挿入できません");
  }
  PlayItem(n);
}

void TForm1::Button2Click() {
  ComboBox1->Clear();
  FFailedInRow = 0;
}

void TForm1::ComboBox1Select() { PlayItem(ComboBox1->ItemIndex()); }

void TForm1::WMPlayNext() { PlayItem(ComboBox1->ItemIndex()); }

}  // namespace deskloop
