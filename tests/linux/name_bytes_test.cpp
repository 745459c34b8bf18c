// Names as bytes: through the program's UTF-16 and back unchanged, and
// file URIs decoded to the very bytes they name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/linux/file_uri.h"
#include "platform/linux/name_bytes.h"
#include "platform/linux/qt/qt_open_dialog.h"

namespace deskloop::linux_platform {
namespace {

TEST(NameBytes, EveryNameComesBackAsItsOwnBytes) {
  const std::string names[] = {
      "/v/a.mp4",
      "/ビデオ/夏 休み.mkv",
      "/😀.mp4",
      "/\xFF\xFE.mp4",                  // Latin-1 bytes, not UTF-8
      "/\x83\x72\x83\x66\x83\x49.avi",  // "ビデオ" in Shift_JIS
      "/\xEF\xBF\xBD.mp4",              // a real U+FFFD
      "/\xED\xA0\x80.mp4",              // a surrogate's UTF-8 form
      "/\xC0\xAF.mp4",                  // an overlong '/'
      "/\xE3\x81.mp4",                  // a sequence cut short
      "/\xF4\x90\x80\x80",              // past Unicode's last
  };
  for (const std::string& name : names)
    EXPECT_EQ(Utf16ToNameBytes(NameBytesToUtf16(name)), name) << name;
  // Two names that text would make one stay two.
  EXPECT_NE(NameBytesToUtf16("/\xFF.mp4"), NameBytesToUtf16("/\xEF\xBF\xBD.mp4"));
  // UTF-8 is its characters, as Qt reads it.
  EXPECT_EQ(NameBytesToUtf16("/夏.mp4"), u"/夏.mp4");
  EXPECT_EQ(Utf16ToNameBytes(u"C:\\😀"), "C:\\😀");
}

TEST(FileUri, TheLocalPathIsTheUrisBytes) {
  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  struct Case {
    std::string uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///tmp/a.mp4", "/tmp/a.mp4"},
      {"file:/tmp/a.mp4", "/tmp/a.mp4"},
      {"FILE://localhost/tmp/a.mp4", "/tmp/a.mp4"},
      {"file://" + std::string(host) + "/tmp/a.mp4", "/tmp/a.mp4"},
      {"file:///tmp/%FF%fe.mp4", "/tmp/\xFF\xFE.mp4"},
      {"file:///tmp/%E5%A4%8F%20a.mp4", "/tmp/夏 a.mp4"},
      {"file:///tmp/a.mp4#t=3", "/tmp/a.mp4"},
      {"file:///tmp/%23.mp4", "/tmp/#.mp4"},
      {"file://elsewhere.example/tmp/a.mp4", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:tmp/a.mp4", std::nullopt},
      {"file:///tmp/%0", std::nullopt},
      {"file:///tmp/%zz.mp4", std::nullopt},
      {"file:///tmp/%00.mp4", std::nullopt},
      {"https://example.org/a.mp4", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalPathOfFileUri(c.uri), c.path) << c.uri;
}

TEST(FileUri, AUriListGivesItsLocalFilesInOrder) {
  EXPECT_EQ(LocalFilesOfUriList("# a comment\r\nfile:///b.mp4\r\nhttps://example.org/x\r\n"
                                "file:///%FF.mp4\nfile:///c.mp4"),
            (std::vector<std::string>{"/b.mp4", "/\xFF.mp4", "/c.mp4"}));
  EXPECT_TRUE(LocalFilesOfUriList("").empty());
}

// The dialog gives names as text: one that is not UTF-8 comes with U+FFFD,
// and is found again among its folder's bytes when only one reads so.
TEST(LinuxOpenDialog, ANameReadWithReplacementCharactersIsFoundAgain) {
  char pattern[] = "/tmp/deskloop-dialog-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  const std::string shown = folder.string() + "/\xEF\xBF\xBD.mp4";  // "/…/�.mp4"
  const QString chosen = QString::fromUtf8(shown);
  std::ofstream(folder / "\xFF.mp4");
  EXPECT_EQ(NameOnDisk(chosen), (folder / "\xFF.mp4").string());
  // Two such names read alike: the name is left as the dialog gave it.
  std::ofstream(folder / "\xFE.mp4");
  EXPECT_EQ(NameOnDisk(chosen), shown);
  // A file that really is named so is that file.
  std::ofstream(folder / "\xEF\xBF\xBD.mp4");
  EXPECT_EQ(NameOnDisk(chosen), shown);
  EXPECT_EQ(NameOnDisk(QString::fromUtf8("/tmp/夏.mp4")), "/tmp/夏.mp4");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace deskloop::linux_platform

