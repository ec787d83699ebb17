// Tests only: stand-ins for desktop tools in a folder that is all of PATH, and a fresh
// temporary folder per test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/fs.h"

namespace app {

// A temporary folder named after the running test with a "bin" folder that is all of
// PATH; removed again by the destructor, which restores PATH and what setEnv changed.
class testTools {
 public:
  testTools() {
    dir_ = std::filesystem::temp_directory_path() / ("ls-tools-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "bin");
    setEnv("PATH", (dir_ / "bin").string());  // only the stand-ins: no real desktop tool runs
  }
  ~testTools() {
    for (auto& [name, old] : saved_) {
      if (old) ::setenv(name.c_str(), old->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    std::filesystem::remove_all(dir_);
  }
  const std::filesystem::path& dir() const { return dir_; }

  // Sets (or with nullptr removes) a variable until the end of the test.
  void setEnv(const std::string& name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }
  void setEnv(const std::string& name, const std::string& value) { setEnv(name, value.c_str()); }

  // Writes an executable shell script named name into the PATH folder; its arguments
  // are recorded one a line in dir()/<name>.args.
  void tool(const std::string& name, const std::string& body) {
    auto path = dir_ / "bin" / name;
    std::string script =
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir_ / (name + ".args")).string() + "'\n" + body + "\n";
    ASSERT_TRUE(core::fs::atomicWrite(path, script, std::filesystem::perms(0755)));
  }
  // Returns what a tool recorded; "" when it did not run.
  std::string args(const std::string& name) const { return core::fs::readFile(dir_ / (name + ".args")).value_or(""); }

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace app
