// Items that mpv opens but cannot play: a picture too large for any decoder
// and a clip whose timestamps never advance each end at once, and played
// again would end at once again, over and over at full CPU. Each attempt is
// one media error, the retry rule decides, and then the player is idle. A
// still picture, which also keeps its position, plays.
#include <gtest/gtest.h>

#include <zlib.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/linux/session.h"

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void PutChunk(std::ofstream& file, const char* type, const std::string& data) {
  std::string chunk;
  PutU32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk += type;
  chunk += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(chunk.data() + 4);
  PutU32(chunk, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(chunk.size() - 4))));
  file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// A black 16384x16384 greyscale PNG, whole and valid, some 260 KB on disk:
// more pixels than ffmpeg decodes.
std::string HugePicture() {
  const char* dir = std::getenv("DESKLOOP_TEST_CLIPS");
  const std::filesystem::path path =
      std::filesystem::path(dir && *dir ? dir : "/tmp/deskloop-test-clips") / "black-16384.png";
  if (std::filesystem::exists(path)) return path.string();
  constexpr std::uint32_t kSide = 16384;
  std::string header;
  PutU32(header, kSide);
  PutU32(header, kSide);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const std::vector<Bytef> row(kSide + 1, 0);  // filter byte, then the row
  std::string idat;
  std::vector<Bytef> out(1 << 16);
  for (std::uint32_t y = 0; y <= kSide; ++y) {
    const bool last = y == kSide;
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  const std::filesystem::path part = path.string() + ".part";
  {
    std::ofstream file(part, std::ios::binary);
    file.write("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", idat);
    PutChunk(file, "IEND", "");
  }
  std::filesystem::rename(part, path);
  return path.string();
}

std::string ZeroTimestampClip() {
  return Clip("zero-timestamps.mkv",
              "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -pix_fmt yuv420p -c:v libx264 "
              "-bsf:v setts=ts=0");
}

std::string StillPicture() {
  return Clip("still-320x240.png", "-f lavfi -i color=c=red:s=320x240 -frames:v 1");
}

// The process's CPU time in seconds: the program and mpv's threads.
double CpuSeconds() {
  unsigned long user = 0, system = 0;
  if (std::FILE* f = std::fopen("/proc/self/stat", "r")) {
    // Fields 14 and 15, after the command's name in parentheses.
    if (std::fscanf(f, "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                    &system) != 2)
      user = system = 0;
    std::fclose(f);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Unplayable {
  const char* name;
  std::string (*file)();
};

void PrintTo(const Unplayable& item, std::ostream* out) { *out << item.name; }

class UnplayableItem : public ::testing::TestWithParam<Unplayable> {};

TEST_P(UnplayableItem, IsOneMediaErrorPerAttemptAndThenIdle) {
  const std::string file = GetParam().file();
  Session s;
  s.ClickCheckBox();  // in the window: this is about the player
  s.AddFiles({file});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("error") >= 2 && s.CountEvent("state 10") >= 2; },
                        seconds(15)))
      << "no media error: the item was taken as played";
  s.Pump(milliseconds(1000));
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = CpuSeconds();
  s.Pump(seconds(2));
  const double busy =
      (CpuSeconds() - cpu) /
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  // The retry, then nothing: two attempts, never an end that plays it again.
  EXPECT_TRUE(InOrder(s.Events(), {"url " + file, "play", "error", "state 10", "play", "error",
                                   "state 10"}));
  EXPECT_EQ(s.CountEvent("error"), 2u);
  EXPECT_EQ(s.CountEvent("state 8"), 0u);
  EXPECT_EQ(s.CountEvent("play"), 2u);
  EXPECT_LT(busy, 0.3) << "the CPU is busy after the item was left";
  EXPECT_TRUE(s.ErrorBoxes().empty()) << "a media error shows nothing";
}

INSTANTIATE_TEST_SUITE_P(
    LinuxPlayback, UnplayableItem,
    ::testing::Values(Unplayable{"PictureTooLargeToDecode", &HugePicture},
                      Unplayable{"TimestampsThatNeverAdvance", &ZeroTimestampClip}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinuxPlayback, AStillPictureKeepsItsPositionAndStillPlays) {
  const std::string file = StillPicture();
  Session s;
  s.ClickCheckBox();
  s.AddFiles({file});
  // Shown for its second, ended, and shown again: a single entry loops.
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 8") >= 2; }, seconds(15)));
  EXPECT_EQ(s.CountEvent("error"), 0u);
  EXPECT_TRUE(InOrder(s.Events(), {"url " + file, "open 13", "state 3", "state 8", "state 1"}));
}

}  // namespace
}  // namespace deskloop::linux_tests
