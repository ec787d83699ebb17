#include "app/browser.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/diag.h"
#include "app/paths.h"
#include "core/fs.h"
#include "core/proc.h"

namespace app {

namespace stdfs = std::filesystem;

core::Result<> openBrowser(const std::string& link) {
  return core::proc::start({.argv = {"xdg-open", link}});
}

namespace {

const char* const appBrowsers[] = {"chromium", "google-chrome", "microsoft-edge"};

core::Result<stdfs::path> redirectPath() {
  auto dir = configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "open-page.html";
}

// Escapes text for an HTML attribute in double quotes.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes the redirect file for address and returns its file: URL; the address itself
// when the file can't be written.
std::string redirectTo(const std::string& address) {
  auto path = redirectPath();
  if (!path) return address;
  std::error_code ec;
  stdfs::create_directories(path->parent_path(), ec);
  std::string html = "<!doctype html><meta charset=\"utf-8\"><title>Lumastrider</title>"
                     "<meta http-equiv=\"refresh\" content=\"0; url=" + escaped(address) + "\">\n";
  if (!core::fs::atomicWrite(*path, html, stdfs::perms(0600))) return address;
  return "file://" + path->string();
}

}  // namespace

void removeRedirectFile() {
  if (auto path = redirectPath()) {
    std::error_code ec;
    stdfs::remove(*path, ec);
  }
}

core::Result<> openAppWindow(const std::string& address) {
  std::string target = redirectTo(address);
  const char* plain = std::getenv("LUMASTRIDER_BROWSER");
  if (!plain || !*plain) {
    for (const char* name : appBrowsers) {
      std::string exe = core::proc::lookPath(name);
      if (exe.empty()) continue;
      std::vector<std::string> argv = {exe, "--app=" + target, "--no-first-run", "--no-default-browser-check",
                                       "--window-size=1320,960"};
      if (auto dir = configDir()) argv.push_back("--user-data-dir=" + (*dir / "window").string());
      if (core::proc::start({.argv = argv})) {
        logf(kInfo, "Opened in an app window ({})", stdfs::path(exe).filename().string());
        return {};
      }
    }
  }
  return openBrowser(target);
}

}  // namespace app
