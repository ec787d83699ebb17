/*
 * Decides what the program's own window does and leaves the platform work to a UiHost. runWindow
 * checks that the host has a web engine, hands it a WindowSpec with callbacks, and blocks in
 * host.run until the window is gone. The ready callback stores the host in a.window, where
 * mainWindow finds it; before that, callers get the shared NullHost. A false result means that the
 * page has to open in a browser instead.
 */
#include "app/window.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/diag.h"
#include "app/env.h"
#include "core/fs.h"

namespace app {

Geometry windowGeometry(Rect workArea, int dpi) {
  if (dpi <= 0) dpi = 96;
  auto scaled = [dpi](int v) { return v * dpi / 96; };
  Geometry g;
  // The margin is 40 at 96 dpi in total, not per side. At 144 dpi in a 1920 × 1040 work area at 0,
  // 0 the width is min(1980, 1860) = 1860 and the height min(1440, 980) = 980, which puts the
  // window at 30, 30.
  g.window.w = std::min(scaled(1320), workArea.w - scaled(40));
  g.window.h = std::min(scaled(960), workArea.h - scaled(40));
  g.window.x = workArea.x + (workArea.w - g.window.w) / 2;
  g.window.y = workArea.y + (workArea.h - g.window.h) / 2;
  g.minW = scaled(860);
  g.minH = scaled(560);
  return g;
}

std::optional<std::string> closeQuestion(const WindowDeps& deps) {
  if (deps.jobRunning && deps.jobRunning()) return std::string(kCloseJobQuestion);
  if (deps.live && deps.live()) return std::string(kCloseLiveQuestion);
  return std::nullopt;
}

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: tolower is undefined for a negative char other than EOF.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Returns the scheme of url in lower case, or empty when it has none.
std::string schemeOf(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  return lower(url.substr(0, colon));
}

// Returns "scheme://authority" of url in lower case, or empty when url has no authority.
std::string originOf(std::string_view url) {
  std::string scheme = schemeOf(url);
  if (scheme.empty() || url.substr(scheme.size(), 3) != "://") return {};
  std::string_view rest = url.substr(scheme.size() + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty()) return {};
  return scheme + "://" + lower(authority);
}

}  // namespace

Navigation navigation(std::string_view pageUrl, std::string_view target) {
  std::string scheme = schemeOf(target);
  std::string page = originOf(pageUrl);
  if (scheme == "about") return Navigation::stay;
  // What follows "blob:" (5 characters) is the address of the origin that made the blob, so that
  // part is compared with the page.
  if (scheme == "blob") return originOf(target.substr(5)) == page ? Navigation::stay : Navigation::drop;
  std::string origin = originOf(target);
  // Two addresses without an authority both give an empty origin; the first test keeps them from
  // counting as the same page.
  if (!origin.empty() && origin == page) return Navigation::stay;
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return Navigation::external;
  return Navigation::drop;
}

namespace {

NullHost theNullHost;  // has no state: every app object without a window shares it

}  // namespace

UiHost& mainWindow(app& a) {
  UiHost* host = a.window.load();
  return host ? *host : theNullHost;
}

std::filesystem::path webviewDataPath() { return core::fs::userCacheDir() / "Lumastrider" / "WebView2"; }

bool runWindow(app& a, UiHost& host, const std::string& url, const WindowDeps& deps) {
  if (auto version = host.available(); !version) {
    logf(kWarn, "WebKitGTK isn't installed ({}), so the page opens in a browser window", version.error().message);
    return false;
  }
  WindowSpec spec;
  spec.title = kWindowTitle;
  spec.url = url;
  spec.dataDir = webviewDataPath();
  spec.inspect = envSet("LUMASTRIDER_INSPECT");
  spec.selftest = envValue("LUMASTRIDER_SELFTEST");
  // The callbacks hold deps by reference, which relies on the host calling them before run
  // returns.
  spec.closeQuestion = [&deps] { return closeQuestion(deps); };
  spec.openExternal = [&deps](const std::string& link) {
    if (!deps.openLink) return;
    if (auto r = deps.openLink(link); !r) logf(kWarn, "Couldn't open {}: {}", link, r.error().message);
  };
  spec.ready = [&a, &host] {
    // From here on mainWindow(a) returns this host; nothing in this function clears it after the
    // window closes.
    a.window.store(&host);
    logf(kInfo, "Opened in Lumastrider's own window (WebKitGTK)");
  };
  if (auto r = host.run(spec); !r) {
    if (r.error().stage == HostError::window)
      logf(kWarn, "Couldn't make the window ({}), so the page opens in a browser window", r.error().message);
    else logf(kWarn, "WebKitGTK didn't start, so the page opens in a browser window");
    return false;
  }
  if (deps.stopJob && deps.stopJob()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return true;
}

}  // namespace app
