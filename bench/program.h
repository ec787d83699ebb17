// The real program (build/lumastrider) started for a bench, with user folders of its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/fs.h"
#include "core/json.h"
#include "core/proc.h"

namespace bench {

struct programRun {
  std::string token;
  int port = 0, pid = 0;  // port 0: it did not start
};

// Starts the program with its user folders under dir; instance.json says where it serves.
inline programRun startProgram(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "lumastrider";
  core::proc::Command cmd{{program.string()}};
  for (const char* d : {"home", "config", "cache", "docs"}) fs::create_directories(dir / d);
  cmd.env = {{"HOME", (dir / "home").string()},
             {"XDG_CONFIG_HOME", (dir / "config").string()},
             {"XDG_CACHE_HOME", (dir / "cache").string()},
             {"XDG_DOCUMENTS_DIR", (dir / "docs").string()},
             {"MOSAICOR_NO_BROWSER", "1"}};
  (void)core::proc::start(cmd);
  programRun run;
  for (int i = 0; i < 500 && run.port == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto text = core::fs::readFile(dir / "config" / "Lumastrider" / "instance.json");
    if (!text) continue;
    auto v = core::json::parse(*text);
    if (!v) continue;
    std::string url = (*v)["url"];
    run.token = (*v)["token"];
    run.pid = (*v)["pid"];
    run.port = std::stoi(url.substr(url.rfind(':') + 1));
  }
  return run;
}

}  // namespace bench
