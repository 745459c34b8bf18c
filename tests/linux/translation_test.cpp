// Qt's own texts follow the system's language: on a Japanese desktop the
// open dialog's buttons and labels are Japanese, like the window's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/linux/session.h"

namespace deskloop::linux_tests {
namespace {

struct DialogTexts {
  QStringList buttons;
  QString fileNameLabel;
};

// Opens the real dialog with "追加" and reads its texts before cancelling.
DialogTexts OpenDialogTexts(const char* lang) {
  // The system's language as a desktop session sets it; each test runs in
  // a process of its own, so Qt reads it afresh.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANGUAGE");
  setenv("LANG", lang, 1);
  Session s;
  DialogTexts texts;
  bool seen = false;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    reader.stop();
    seen = true;
    if (auto* box = dialog->findChild<QDialogButtonBox*>())
      for (auto* button : box->buttons()) texts.buttons << button->text();
    if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
      texts.fileNameLabel = label->text();
    static_cast<QDialog*>(dialog)->reject();
  });
  reader.start(20);
  s.Control<QPushButton>("Button1")->click();
  EXPECT_TRUE(seen) << "no open dialog appeared";
  return texts;
}

struct LanguageCase {
  const char* lang;
  const char* open;
  const char* cancel;
  const char* fileName;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "LANG=" << c.lang; }

class LinuxTranslations : public testing::TestWithParam<LanguageCase> {};

TEST_P(LinuxTranslations, TheOpenDialogSpeaksTheSystemsLanguage) {
  const LanguageCase& c = GetParam();
  const DialogTexts texts = OpenDialogTexts(c.lang);
  EXPECT_TRUE(texts.buttons.contains(QString::fromUtf8(c.open))) << texts.buttons.join('|').toStdString();
  EXPECT_TRUE(texts.buttons.contains(QString::fromUtf8(c.cancel))) << texts.buttons.join('|').toStdString();
  EXPECT_EQ(texts.fileNameLabel.toStdString(), c.fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LinuxTranslations,
    testing::Values(LanguageCase{"ja_JP.UTF-8", "開く(&O)", "キャンセル", "ファイル名(&N):"},
                    // No translation for the language: Qt's own English.
                    LanguageCase{"C.UTF-8", "&Open", "Cancel", "File &name:"}),
    [](const testing::TestParamInfo<LanguageCase>& info) {
      std::string name = info.param.lang;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace deskloop::linux_tests
