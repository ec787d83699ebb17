// Helpers shared by the media tests: a reader of the LTC signal, ffmpeg and
// ffprobe runs on small lavfi fixtures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/proc.h"
#include "media/ltc.h"

namespace media::testing {

// Decodes biphase-mark LTC from 48 kHz samples whose half-bit is halfBit samples
// long; returns the timecode of each whole frame that carries the sync word.
inline std::vector<timecode> decodeLTC(const std::vector<int16_t>& s, double halfBit) {
  std::vector<uint8_t> bits;
  size_t i = 0;
  auto run = [&] {  // length of the next stretch of one sign
    size_t start = i;
    bool pos = s[i] > 0;
    while (i < s.size() && s[i] != 0 && (s[i] > 0) == pos) ++i;
    return double(i - start);
  };
  while (i < s.size() && s[i] != 0) {
    double a = run();
    if (a > 1.5 * halfBit) {
      bits.push_back(0);
    } else {
      if (i >= s.size() || s[i] == 0) break;
      run();
      bits.push_back(1);
    }
  }
  std::vector<timecode> out;
  static const uint8_t sync[16] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
  auto field = [&](size_t at, int width) {
    int v = 0;
    for (int b = 0; b < width; ++b) v |= bits[at + b] << b;
    return v;
  };
  for (size_t f = 0; f + 80 <= bits.size(); f += 80) {
    if (!std::equal(sync, sync + 16, bits.begin() + f + 64)) continue;
    out.push_back({field(f + 48, 4) + 10 * field(f + 56, 2), field(f + 32, 4) + 10 * field(f + 40, 3),
                   field(f + 16, 4) + 10 * field(f + 24, 3), field(f, 4) + 10 * field(f + 8, 2)});
  }
  return out;
}

inline std::string fmtTimecode(const timecode& t) {
  return fmt::format("{:02d}:{:02d}:{:02d}:{:02d}", t.hours, t.minutes, t.seconds, t.frames);
}

// A fresh temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "media-test-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Runs a command; returns its standard output, or "" when it failed.
// Sets an environment variable for one scope and puts the old value back on every way out,
// so a failed assertion can't leave it pointing at a removed folder.
struct ScopedEnv {
  ScopedEnv(const char* name, const std::string& value) : name(name) {
    if (const char* old = std::getenv(name)) saved = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved) ::setenv(name, saved->c_str(), 1);
    else ::unsetenv(name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  const char* name;
  std::optional<std::string> saved;
};

inline std::string runOut(std::vector<std::string> argv) {
  auto r = core::proc::run({std::move(argv)}, {.onStderr = [](std::string_view) {}});
  return r && r->ok() ? r->out : std::string();
}

// Runs ffmpeg with args to make a fixture; returns whether it succeeded.
inline bool ffmpeg(std::vector<std::string> args) {
  std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin", "-y", "-loglevel", "error"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto r = core::proc::run({std::move(argv)}, {.onStderr = [](std::string_view) {}, .discardOut = true});
  return r && r->ok();
}

// One ffprobe value, such as ("stream=codec_name", "v:0").
inline std::string probeValue(const std::string& path, const std::string& entries, const std::string& streams = "") {
  std::vector<std::string> argv{"ffprobe", "-v", "error"};
  if (!streams.empty()) argv.insert(argv.end(), {"-select_streams", streams});
  argv.insert(argv.end(), {"-show_entries", entries, "-of", "default=nw=1:nk=1", path});
  std::string out = runOut(std::move(argv));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// ffprobe's streams and format of a file as JSON (null when it fails).
inline core::json::Value probeJSON(const std::string& path) {
  auto v = core::json::parse(runOut({"ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path}));
  return v ? *v : core::json::Value();
}

// The first stream of a type ("video", "audio", "data") in probeJSON's answer.
inline core::json::Value probeStream(const core::json::Value& probe, const std::string& type) {
  if (probe.contains("streams"))
    for (const auto& s : probe["streams"])
      if (s.value("codec_type", "") == type) return s;
  return core::json::Value::object();
}

}  // namespace media::testing
