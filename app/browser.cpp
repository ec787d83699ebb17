/*
 * Opens the page in a browser while keeping its address out of the browser's arguments.
 * openAppWindow first writes a small HTML file that forwards to the address, then passes that
 * file's file: URL to each app browser in turn until one starts, or else to xdg-open. The file
 * stays on disk until removeRedirectFile is called, since a browser may load it after
 * openAppWindow has returned.
 */
#include "app/browser.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/paths.h"
#include "core/fs.h"
#include "core/proc.h"

namespace app {

namespace stdfs = std::filesystem;

core::Result<> openBrowser(const std::string& link) { return core::proc::start({.argv = {"xdg-open", link}}); }

std::vector<stdfs::path> appBrowsers() {
  std::vector<stdfs::path> found;
  for (const char* name : {"chromium", "google-chrome", "microsoft-edge"})
    if (std::string exe = core::proc::lookPath(name); !exe.empty()) found.emplace_back(exe);
  return found;
}

namespace {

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

// Returns the file: URL of an absolute path, percent-encoding all but unreserved bytes and "/".
std::string fileURL(const stdfs::path& path) {
  std::string out = "file://";
  // Bytes are read as unsigned because std::isalnum is undefined for negative values. A blank
  // becomes %20 and "#" becomes %23; a bare "#" would start a fragment and cut the path short.
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

// Writes the redirect file for address and returns its file: URL. Fails rather than
// hand the tokened address itself to a browser's command line.
core::Result<std::string> redirectTo(const std::string& address) {
  auto path = redirectPath();
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  // An error here is not checked: when the folder can't be made, the write below fails and reports
  // it.
  stdfs::create_directories(path->parent_path(), ec);
  std::string html =
      "<!doctype html><meta charset=\"utf-8\"><title>Lumastrider</title>"
      "<meta http-equiv=\"refresh\" content=\"0; url=" +
      escaped(address) + "\">\n";
  if (auto r = core::fs::atomicWrite(*path, html, stdfs::perms(0600)); !r) return std::unexpected(r.error());
  return fileURL(*path);
}

}  // namespace

void removeRedirectFile() {
  if (auto path = redirectPath()) {
    std::error_code ec;
    stdfs::remove(*path, ec);
  }
}

core::Result<> openAppWindow(const std::string& address) {
  auto redirect = redirectTo(address);
  if (!redirect) return std::unexpected(redirect.error());
  const std::string& target = *redirect;
  const char* plain = std::getenv("LUMASTRIDER_BROWSER");
  // An empty LUMASTRIDER_BROWSER counts as unset.
  if (!plain || !*plain) {
    for (const auto& exe : appBrowsers()) {
      std::vector<std::string> argv = {exe.string(), "--app=" + target, "--no-first-run", "--no-default-browser-check",
                                       "--window-size=1320,960"};
      if (auto dir = configDir()) argv.push_back("--user-data-dir=" + (*dir / "window").string());
      // Success means only that the process started. A browser that can't be started is passed
      // over for the next one, and after the last xdg-open gets the same URL.
      if (core::proc::start({.argv = argv})) {
        logf(kInfo, "Opened in an app window ({})", exe.filename().string());
        return {};
      }
    }
  }
  return openBrowser(target);
}

}  // namespace app
