// The Linux platform's pure adapters: the dialog's filter and name buffer,
// and the encoding of mpv's errors as result codes.
#include <gtest/gtest.h>

#include <mpv/client.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "platform/linux/mpv/mpv_result.h"
#include "platform/linux/qt/qt_open_dialog.h"
#include "tests/linux/session.h"

namespace deskloop::linux_platform {
namespace {

TEST(LinuxOpenDialog, FiltersAreShownTheWayQtExpects) {
  struct Case {
    const char* filter;
    QStringList want;
  };
  const Case cases[] = {
      {"すべて (*.*)|*.*", {"すべて (*.*)"}},
      {"動画|*.mp4;*.mkv|すべて (*.*)|*.*", {"動画 (*.mp4 *.mkv)", "すべて (*.*)"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.want) << c.filter;
}

TEST(LinuxOpenDialog, NameBufferNeedIsTheExplorerStyleForm) {
  // One file: its path, its terminator and the closing one.
  EXPECT_EQ(ExplorerNameBufferNeed({"/v/a.mp4"}), 8u + 2u);
  // Several: the folder once, then each name, each terminated, then one more.
  EXPECT_EQ(ExplorerNameBufferNeed({"/v/a.mp4", "/v/bb.mp4"}), (2u + 1) + (5 + 1) + (6 + 1) + 1);
  // UTF-16 units, not bytes: "動画" is two units, six bytes.
  EXPECT_EQ(ExplorerNameBufferNeed({"/v/動画.mp4"}), 9u + 2u);
  // The program's buffer of 65519 units and a choice just past it.
  const std::string longName = "/v/" + std::string(65515, 'x');
  EXPECT_EQ(ExplorerNameBufferNeed({longName}), 65520u);
}

TEST(LinuxPlayerResults, MpvErrorsAreNegativeCodesWithJapaneseTexts) {
  struct Case {
    int error;
    const char* text;
  };
  const Case cases[] = {
      {MPV_ERROR_NOMEM, "メモリを確保できません (mpv -2)"},
      {MPV_ERROR_LOADING_FAILED, "ファイルを読み込めません (mpv -13)"},
      {MPV_ERROR_UNKNOWN_FORMAT, "ファイルの形式を認識できません (mpv -17)"},
      {MPV_ERROR_PROPERTY_NOT_FOUND, "プロパティが見つかりません (mpv -8)"},
      {MPV_ERROR_GENERIC, "エラーが発生しました (mpv -20)"},
      {-99, "不明なエラーです (mpv -99)"},  // a code of a later mpv
  };
  for (const Case& c : cases) {
    const HResult hr = MpvResult(c.error);
    EXPECT_LT(hr, 0);
    EXPECT_EQ(MpvErrorOf(hr), c.error);
    EXPECT_EQ(ResultText(hr), c.text);
  }
  // Every code mpv has a text of its own.
  for (int e = MPV_ERROR_EVENT_QUEUE_FULL; e >= MPV_ERROR_GENERIC; --e)
    EXPECT_NE(MpvErrorText(e).rfind("不明", 0), 0u) << e;
  EXPECT_EQ(static_cast<std::uint32_t>(MpvResult(MPV_ERROR_PROPERTY_NOT_FOUND)), 0x8004A008u);
  EXPECT_EQ(MpvResult(0), 0);
  EXPECT_EQ(MpvResult(5), 0);
  // Codes of other origins are not taken for mpv's.
  EXPECT_EQ(MpvErrorOf(static_cast<HResult>(0x80004005u)), 0);
  EXPECT_EQ(ResultText(static_cast<HResult>(0x80004005u)), "エラー 80004005");
  EXPECT_EQ(ResultText(kNoWindow), "プレーヤーのウィンドウがまだありません");
}

}  // namespace
}  // namespace deskloop::linux_platform

namespace deskloop::linux_tests {
namespace {

TEST(LinuxOpenDialog, TheDialogShowsTheFilterTakesSeveralFilesAndACancelAddsNothing) {
  Session s;
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    chooser.stop();
    filters = dialog->nameFilters();
    mode = dialog->fileMode();
    static_cast<QDialog*>(dialog)->reject();
  });
  chooser.start(20);
  s.Control<QPushButton>("Button1")->click();
  EXPECT_EQ(filters, QStringList{QStringLiteral("すべて (*.*)")});
  EXPECT_EQ(mode, QFileDialog::ExistingFiles);
  EXPECT_EQ(s.Form().ComboBox1->Count(), 0);
  EXPECT_EQ(s.CountEvent("play"), 0u);
}

}  // namespace
}  // namespace deskloop::linux_tests
