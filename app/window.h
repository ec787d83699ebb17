// The program's own window: one top-level window whose whole area is a web view on
// the page. The platform part sits behind UiHost (GTK and WebKitGTK in window_gtk.cpp;
// a fake in tests); what the window does is decided here.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace app {

struct app;

inline constexpr std::string_view kWindowTitle = "Lumastrider";
// The question before closing while a conversion job runs, or while the playout is on air.
inline constexpr std::string_view kCloseJobQuestion =
    "Videos are still being made. Quitting stops them.\n\nQuit anyway?";
inline constexpr std::string_view kCloseLiveQuestion =
    "The LED screens are playing. Quitting stops the output.\n\nQuit anyway?";

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// Where the own window goes and how small it may get.
struct Geometry {
  Rect window;
  int minW = 0, minH = 0;
  bool operator==(const Geometry&) const = default;
};

// Returns the window's size and place, centred in workArea: 1320 × 960 at 96 dpi, kept
// 40 (at 96 dpi) inside the work area, with a minimum of 860 × 560; every size is
// value × dpi / 96 rounded toward zero. A dpi of 0 or less counts as 96.
Geometry windowGeometry(Rect workArea, int dpi);

// What the window asks of the rest of the program. Empty functions answer no.
struct WindowDeps {
  std::function<bool()> jobRunning;  // a conversion job runs
  std::function<bool()> live;        // the playout is on air
  std::function<bool()> stopJob;     // cancels the running job; yes when there was one
  std::function<core::Result<>(const std::string&)> openLink;  // the default browser
};

// Returns the question to ask before the window closes, or nothing when it closes at
// once. The job is asked about first; the playout only when no job runs.
std::optional<std::string> closeQuestion(const WindowDeps& deps);

// What the window does with a navigation of its page.
enum class Navigation {
  stay,      // within the page's origin (and about: pages): the view follows it
  external,  // an http, https or mailto link elsewhere: the default browser opens it
  drop,      // anything else: ignored
};

// Returns what becomes of a navigation from the page at pageUrl to target.
Navigation navigation(std::string_view pageUrl, std::string_view target);

// Everything the host needs to make and run the own window.
struct WindowSpec {
  std::string title;
  std::string url;                  // the page address with "&w=1"
  std::filesystem::path dataDir;    // the web view's data and cache
  bool inspect = false;             // developer tools on
  std::string selftest;             // a script run once after the first navigation; empty: none
  // Asked on the window's thread when the user closes it: the question to put, or
  // nothing to close at once. A yes closes, anything else keeps the window.
  std::function<std::optional<std::string>()> closeQuestion;
  // Called for every navigation: a link that leaves the page's origin goes here.
  std::function<void(const std::string&)> openExternal;
  // Called on the window's thread once the window shows and the view navigates,
  // before the loop runs.
  std::function<void()> ready;
};

// Why a host could not show the window.
struct HostError {
  enum Stage { window, view } stage;  // making the window, or starting the web view in it
  std::string message;
};

// One display as the platform reports it.
struct Monitor {
  std::string name;  // the platform's name for it (GDK: its model, often the connector)
  Rect rect;         // the whole display on the desktop
  Rect work;         // less the desktop's panels
  bool primary = false;
  double scale = 0;  // effective DPI ÷ 96; 0 when the platform can't tell
};

// Where the output window goes and what it shows.
struct OutputSpec {
  Rect rect;
  // A full display: no frame, above other windows, off the task bar and pager, never
  // taking the focus. Otherwise an ordinary window brought to the foreground.
  bool full = false;
  std::string url;  // navigation stays within its origin
};

// What the output window tells its owner, on the window's thread.
struct OutputHooks {
  std::function<void()> closeRequested;  // the user closed it: it stays until hidden or dropped
  std::function<void()> viewFailed;      // its web view ended before a page loaded
};

// The platform layer of the own window. show, close and post are safe from any thread;
// everything else runs on the thread that calls run.
class UiHost {
 public:
  virtual ~UiHost() = default;
  // Returns the web engine's version, or why there is none.
  virtual core::Result<std::string> available() = 0;
  // Makes the window and its view as spec says and runs the window's loop until the
  // window is destroyed. Fails before the loop when the window or the view can't start.
  virtual std::expected<void, HostError> run(const WindowSpec& spec) = 0;
  // Restores the window when it is minimised and brings it to the front.
  virtual void show() = 0;
  // Destroys the window at once, without asking.
  virtual void close() = 0;
  // Runs fn on the window's thread.
  virtual void post(std::function<void()> fn) = 0;
  // Returns whether the window has been made.
  virtual bool exists() const = 0;

  // The playout's output window, made once beside the main window and sharing its web
  // context. Window thread only.
  // Returns the displays in the platform's order.
  virtual std::vector<Monitor> monitors() = 0;
  // Returns the position in monitors() of the display nearest the main window, or -1.
  virtual int mainMonitor() = 0;
  // Makes the output window and its view, hidden, muted video playing by itself.
  virtual std::expected<void, HostError> makeOutput(const std::string& title, OutputHooks hooks) = 0;
  // Restyles, places and shows the output window and navigates its view to spec.url.
  virtual void showOutput(const OutputSpec& spec) = 0;
  // Navigates the view to "about:blank" and hides the window.
  virtual void hideOutput() = 0;
  // Destroys the output window; the next makeOutput makes a new one.
  virtual void dropOutput() = 0;
  // Asks the desktop to keep the display awake, or ends that; best effort.
  virtual void keepAwake(bool on) = 0;
};

// A host without a window: nothing is available, and calls do nothing.
class NullHost : public UiHost {
 public:
  core::Result<std::string> available() override { return core::fail("no window in this run"); }
  std::expected<void, HostError> run(const WindowSpec&) override {
    return std::unexpected(HostError{HostError::window, "no window in this run"});
  }
  void show() override {}
  void close() override {}
  void post(std::function<void()>) override {}
  bool exists() const override { return false; }
  std::vector<Monitor> monitors() override { return {}; }
  int mainMonitor() override { return -1; }
  std::expected<void, HostError> makeOutput(const std::string&, OutputHooks) override {
    return std::unexpected(HostError{HostError::window, "no window in this run"});
  }
  void showOutput(const OutputSpec&) override {}
  void hideOutput() override {}
  void dropOutput() override {}
  void keepAwake(bool) override {}
};

// Returns the GTK and WebKitGTK host.
std::unique_ptr<UiHost> gtkHost();

// Returns the host of the own window once runWindow has shown it for a, else a NullHost.
// Its show and close are the window's hooks; the playout posts to the window's thread.
UiHost& mainWindow(app& a);

// Returns the web view's data folder: the user's cache folder joined with
// "Lumastrider" and "WebView2" (the playout's output window shares it).
std::filesystem::path webviewDataPath();

// Runs the own window on host at url (the page address with "&w=1") until it closes.
// Returns false, with a warning logged, when the window could not be shown. After a
// close that cancelled a running job it waits 300 ms before returning. At most once
// per app object: host stays its main window, so it must outlive a.
bool runWindow(app& a, UiHost& host, const std::string& url, const WindowDeps& deps);

}  // namespace app
