#include "context/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/assets/asset_files.hpp"

namespace tallora::context {
namespace {

using asset_files::chunk;
using asset_files::file;
using asset_files::paths_matching;

struct ClipStyle {
  std::string_view name;
  std::uint32_t rate;
  std::array<double, 5> ms;  // key-1, key-2, key-3, equals, clear
  double min_peak_db;        // the loudest sample lies between these two levels
  double max_peak_db;
};

// clang-format off
constexpr ClipStyle styles[] = {
    {"pocket",         44100, {121.5, 128, 127.5, 122,  132},   -3,  -1},
    {"thock",          44100, {150,   150, 125,   185,  175.5}, -3,  -1},
    {"typewriter",     44100, {350,   150, 170,   1080, 850},   -3,  -1},
    {"classic",        44100, {190,   180, 255,   130,  210},   -3,  -1},
    {"desktop",        44100, {250,   250, 250,   250,  250},   -3,  -1},
    {"soft",           48000, {250,   250, 250,   250,  250},   -14, -12},
    {"keyboard-crisp", 48000, {70,    70,  70,    72,   80},    -3,  -1},
    {"keyboard-deep",  48000, {70,    65,  70,    72,   68},    -3,  -1},
};
// clang-format on
constexpr std::array<std::string_view, 5> roles = {"key-1", "key-2", "key-3", "equals", "clear"};

std::uint32_t little_endian(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  }
  return value;
}

std::vector<std::int16_t> samples_of(const std::string& wav) {
  std::vector<std::int16_t> samples;
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(little_endian(wav, at, 2)));
  }
  return samples;
}

TEST(EmbeddedClips, EveryClipIsMonoSixteenBitPcmOfItsRateAndLengthPeakingBelowFullScale) {
  for (const auto& style : styles) {
    for (std::size_t r = 0; r < roles.size(); ++r) {
      const std::string name = std::string(style.name) + "-" + std::string(roles[r]);
      SCOPED_TRACE(name);
      const auto paths = paths_matching("/assets/" + name + "-[A-Za-z0-9_-]{8}\\.wav");
      ASSERT_EQ(paths.size(), 1u);
      const std::string wav = file(paths.front());
      ASSERT_GT(wav.size(), 44u);

      // Only a "fmt " and a "data" chunk: a 44-byte header.
      EXPECT_EQ(wav.substr(0, 4), "RIFF");
      EXPECT_EQ(little_endian(wav, 4, 4), wav.size() - 8);
      EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
      EXPECT_EQ(little_endian(wav, 16, 4), 16u);
      EXPECT_EQ(little_endian(wav, 20, 2), 1u) << "PCM";
      EXPECT_EQ(little_endian(wav, 22, 2), 1u) << "channels";
      EXPECT_EQ(little_endian(wav, 24, 4), style.rate);
      EXPECT_EQ(little_endian(wav, 28, 4), style.rate * 2) << "byte rate";
      EXPECT_EQ(little_endian(wav, 32, 2), 2u) << "block align";
      EXPECT_EQ(little_endian(wav, 34, 2), 16u) << "bits";
      EXPECT_EQ(wav.substr(36, 4), "data");
      EXPECT_EQ(little_endian(wav, 40, 4), wav.size() - 44);

      const auto samples = samples_of(wav);
      EXPECT_NEAR(1000.0 * static_cast<double>(samples.size()) / style.rate, style.ms[r], 1.0);
      int peak = 0;
      for (const auto sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
      }
      const double peak_db = 20 * std::log10(peak / 32768.0);
      EXPECT_GE(peak_db, style.min_peak_db);
      EXPECT_LE(peak_db, style.max_peak_db);
      EXPECT_EQ(samples.back(), 0) << "the clip ends on silence";
    }
  }
  EXPECT_EQ(paths_matching(".*\\.wav").size(), 40u);
}

TEST(EmbeddedClips, TheSoundEngineNamesEveryClip) {
  const std::string engine = file(chunk("sound-engine", "js"));
  for (const auto& path : paths_matching(".*\\.wav")) {
    EXPECT_NE(engine.find('"' + path + '"'), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace tallora::context
