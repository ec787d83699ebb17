// Tests only: temporary user folders per test, and a look at the log since a mark.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/diag.h"

namespace playout::testing {

// Points the configuration and cache folders at a fresh folder named after the test.
class userDirs {
 public:
  userDirs() {
    dir_ = std::filesystem::temp_directory_path() / ("ls-playout-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    save("XDG_CONFIG_HOME", config_);
    save("XDG_CACHE_HOME", cache_);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
  }
  ~userDirs() {
    restore("XDG_CONFIG_HOME", config_);
    restore("XDG_CACHE_HOME", cache_);
    std::filesystem::remove_all(dir_);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path showDir() const { return dir_ / "config" / "Lumastrider" / "playout"; }
  std::filesystem::path cacheDir() const { return dir_ / "cache" / "Lumastrider" / "playout"; }

 private:
  static void save(const char* name, std::string& into) {
    const char* v = std::getenv(name);
    into = v ? std::string("=") + v : "";
  }
  static void restore(const char* name, const std::string& from) {
    if (from.empty()) ::unsetenv(name);
    else ::setenv(name, from.c_str() + 1, 1);
  }
  std::filesystem::path dir_;
  std::string config_, cache_;
};

inline int64_t logMark() { return app::theLog().since(0).second; }

// Returns the log lines after mark as "kind text".
inline std::vector<std::string> logSince(int64_t mark) {
  std::vector<std::string> out;
  for (const auto& l : app::theLog().since(mark).first) out.push_back(l.Kind + " " + l.Text);
  return out;
}

}  // namespace playout::testing
