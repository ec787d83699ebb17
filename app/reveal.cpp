#include "app/reveal.h"

#include <filesystem>

#include "app/paths.h"
#include "core/proc.h"

namespace app {

namespace {

// Whether c stays as it is in a URI path: ASCII letters and digits, "/-._~" (decided
// without the locale, which the window's toolkit sets).
bool plainInURI(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Returns path as a file:// URI, every other byte percent-encoded, so the URI can stand
// in a quoted D-Bus argument as it is.
std::string fileURI(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    if (plainInURI(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Asks the desktop's file manager to show the item; returns whether it took the call.
bool showItems(const std::string& uri) {
  std::string gdbus = core::proc::lookPath("gdbus");
  if (gdbus.empty()) return false;
  auto exit =
      core::proc::run({.argv = {gdbus, "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
                                "--object-path", "/org/freedesktop/FileManager1", "--method",
                                "org.freedesktop.FileManager1.ShowItems", "['" + uri + "']", ""}},
                      {.onStderr = [](std::string_view) {}, .discardOut = true});
  return exit && exit->ok();
}

struct revealBody {
  std::string path;
};
void fromJSON(const core::json::Reader& r, revealBody& b) { r("path", b.path); }

}  // namespace

core::Result<> reveal(const std::string& path) {
  if (path.empty()) return core::fail("no file to show");
  std::error_code ec;
  std::string item = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) return core::fail(ec.message());
  while (item.size() > 1 && item.back() == '/') item.pop_back();
  if (showItems(fileURI(item))) return {};
  // Only ever a folder goes to xdg-open: a file there would be opened, not shown.
  std::string folder = std::filesystem::path(item).parent_path().string();
  if (!std::filesystem::is_directory(folder, ec)) return core::failf("{} is not a folder", folder);
  return core::proc::start({.argv = {"xdg-open", folder}});
}

core::Result<core::json::Value> revealFile(const Request& req) {
  auto text = req.body();
  if (!text) return std::unexpected(text.error());
  auto body = core::json::decode<revealBody>(*text);
  if (!body) return std::unexpected(body.error());
  auto path = requestPath(body->path);
  if (!path) return std::unexpected(path.error());
  if (auto r = reveal(*path); !r) return std::unexpected(r.error());
  return core::json::Writer().put("ok", true).done();
}

}  // namespace app
