// The program's entry: picks the start mode, finds ffmpeg, hands over to a running
// instance, opens the listener, makes the application object, wires every
// subsystem's routes and then serves, with the page in a browser or without.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/browser.h"
#include "app/diag.h"
#include "app/env.h"
#include "app/feed.h"
#include "app/ffmpeg_find.h"
#include "app/instance.h"
#include "app/lifecycle.h"
#include "app/oldprefs.h"
#include "app/paths.h"
#include "app/routes.h"
#include "app/server.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/crypto.h"
#include "core/fs.h"
#include "core/proc.h"
#include "core/text.h"
#include "design/folders.h"
#include "design/routes.h"
#include "jobs/cli.h"
#include "jobs/preview_batch_routes.h"
#include "jobs/routes.h"
#include "jobs/runner.h"
#include "online/feed.h"
#include "online/routes.h"
#include "online/update.h"
#include "patterns/request.h"
#include "patterns/routes.h"
#include "playlists/files.h"
#include "playlists/routes.h"
#include "playout/controller.h"
#include "playout/routes.h"
#include "screens/api.h"
#include "screens/venues.h"

namespace {

using namespace std::chrono_literals;
namespace stdfs = std::filesystem;

[[noreturn]] void fatal(const std::string& msg) {
  std::fprintf(stderr, "%s\n", msg.c_str());
  app::exitProcess(1);
}

// Renames the configuration folder of the program's former name once.
void migrateConfig() {
  stdfs::path base = core::fs::userConfigDir();
  std::error_code ec;
  if (base.empty() || stdfs::exists(base / "Lumastrider", ec) || !stdfs::is_directory(base / "Panelquilt", ec)) return;
  stdfs::rename(base / "Panelquilt", base / "Lumastrider", ec);
}

// Opens the listener on 127.0.0.1:47613; an update restart waits for the old run to
// let the port go. Falls back to any free port.
void openListener(app::Server& server, bool updateRestart) {
  auto r = server.listen("127.0.0.1", app::kPort);
  for (int i = 0; !r && updateRestart && i < 40; ++i) {
    std::this_thread::sleep_for(250ms);
    r = server.listen("127.0.0.1", app::kPort);
  }
  if (!r) r = server.listen("127.0.0.1", 0);
  if (!r) fatal(r.error().message);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);

  // The venue table, before anything else.
  if (!args.empty() && args[0] == "--venues-json") {
    std::fputs(screens::venuesJSON().c_str(), stdout);
    return 0;
  }

  core::proc::ignoreSigpipe();
  app::handleTermSignals();
  (void)app::exePath();  // fixed now, before an update can rename the file
  migrateConfig();

  // ffmpeg: beside the program, else on PATH; the variables override what was found.
  std::string ffmpeg;
  if (auto bundled = app::bundledFFmpeg()) {
    ffmpeg = *bundled;
  } else if (ffmpeg = core::proc::lookPath("ffmpeg"); ffmpeg.empty()) {
    fatal("ffmpeg not found: " + bundled.error().message);
  }
  if (std::string v = app::envValue("MOSAICOR_FFMPEG"); !v.empty()) ffmpeg = v;
  std::string ffmpegHap = app::envValue("MOSAICOR_FFMPEG_HAP");
  if (ffmpegHap.empty()) ffmpegHap = app::hapFFmpeg(ffmpeg);
  if (ffmpegHap.empty()) ffmpegHap = ffmpeg;

  // The command-line renderer.
  if (args.size() >= 2 && args[0] == "--render") {
    return jobs::runCLI(ffmpeg, ffmpegHap, std::vector<std::string>(args.begin() + 1, args.end()));
  }

  // An update restart keeps the old run's token so the open page goes on working.
  std::string restartToken = app::envValue("LS_RESTART_TOKEN");
  ::unsetenv("LS_RESTART_TOKEN");
  const bool updateRestart = !restartToken.empty();
  std::string updatedFrom = app::envValue("LS_UPDATED_FROM");

  // A restart from a version that had no own window may move the open page into it once
  // the page's settings have arrived.
  std::unique_ptr<app::UiHost> host;
  bool windowSwitch = false;
  if (updateRestart && !updatedFrom.empty() && core::verCmp(updatedFrom, "1.9.0") < 0 &&
      app::envSet("MOSAICOR_NO_BROWSER") && !app::envSet("LUMASTRIDER_BROWSER")) {
    host = app::gtkHost();
    windowSwitch = host->available().has_value();
    if (windowSwitch) ::unsetenv("MOSAICOR_NO_BROWSER");
  }

  // A downloaded update is installed before anything else looks at the port.
  std::string installError;
  if (!updateRestart && online::installPendingUpdate(installError)) app::exitProcess(0);

  // Hand over to a running instance.
  if (!updateRestart) {
    if (auto hello = app::askHello(app::kPort, 2s); hello && hello->App == app::kProduct && !hello->URL.empty()) {
      std::string address = app::runningAddress(*hello);
      if (!app::showRunning(address, hello->PID, 2s)) (void)app::openAppWindow(address);
      app::exitProcess(0);
    }
  }

  // The listener, the token and the log file.
  app::Server server;
  openListener(server, updateRestart);
  const std::string serverURL = "http://" + server.address();
  std::string token = app::tokenFor(restartToken);
  const std::string pageAddress = serverURL + "/?t=" + token;
  app::startLogFile();
  app::removeLeftovers({design::defaultDesignFolder(), playlists::playlistsRoot(), patterns::defaultPatternFolder()});
  app::raiseFileLimit();

  // The application object and the job runner. The routes hold on to them for the whole run.
  auto* a = new app::app(ffmpeg, ffmpegHap, token);
  auto* jobRunner = new jobs::jobRunner(*a);
  app::atExit([a] { a->stopJob(); });
  app::atExit(app::removeInstanceFile);
  app::atExit(app::removeRedirectFile);

  // Every subsystem's routes.
  app::Routes routes;
  app::addAppRoutes(routes, *a, serverURL);
  screens::addScreensRoutes(routes, *a);
  jobs::addJobRoutes(routes, *jobRunner);
  jobs::addPreviewBatchRoutes(routes, *jobRunner);
  patterns::addPatternRoutes(routes, *jobRunner);
  design::addDesignRoutes(routes, *a);
  playlists::playlistRoutes(routes, *jobRunner);
  auto* player = new playout::controller(*a);  // lives as long as the process
  app::atExit([player] { player->quit(); });
  playout::addPlayoutRoutes(routes, *a, *player);
  online::addOnlineRoutes(routes, *a);
  server.setRoutes(std::move(routes));

  // The start lines.
  const auto& s = app::settings();
  app::logf(app::kInfo, "{} {} on {}/{} · {}", app::kProduct, s.version, app::kOS, app::kArch, s.copyright);
  if (!updatedFrom.empty()) {
    ::unsetenv("LS_UPDATED_FROM");
    app::logf(app::kOk, "Updated from {} to {}", updatedFrom, s.version);
    a->feed.set([&](app::feedStatus& f) { f.Updated = updatedFrom; });
    if (const auto& exe = app::exePath()) {
      std::thread([old = exe->string() + ".old"] {
        std::this_thread::sleep_for(5s);
        std::error_code ec;
        stdfs::remove(old, ec);
      }).detach();
    }
  }
  if (!installError.empty()) a->feed.set([&](app::feedStatus& f) { f.UpdateError = installError; });
  if (auto pending = online::readPending(); pending && core::verCmp(pending->V, s.version) > 0) {
    a->feed.set([&](app::feedStatus& f) {
      f.Update = *pending;
      f.UpdateReady = true;
    });
  }
  online::startFeed(*a);
  app::logf(app::kInfo, "ffmpeg: {}", ffmpeg);
  if (ffmpegHap != ffmpeg) app::logf(app::kInfo, "ffmpeg for HAP: {}", ffmpegHap);
  std::thread([ffmpeg] { app::ffmpegVersion(ffmpeg); }).detach();
  std::fprintf(stderr, "%s %s running at %s (ffmpeg: %s). %s\n", std::string(app::kProduct).c_str(), s.version.c_str(),
               serverURL.c_str(), ffmpeg.c_str(), s.copyright.c_str());
  std::fflush(stderr);
  app::importOldPrefs();

  if (auto r = app::writeInstanceFile({serverURL, token, ::getpid()}); !r) {
    app::logf(app::kWarn, "Couldn't write the instance file: {}", r.error().message);
  }

  // With the page shown: serve on a task, then the own window, else a browser and the idle watch.
  if (app::envValue("MOSAICOR_NO_BROWSER").empty()) {
    std::thread([&server] {
      auto r = server.serve();
      fatal(r ? "the server stopped" : r.error().message);
    }).detach();
    if (windowSwitch) a->prefsPosted.wait(8s);
    if (!app::envSet("LUMASTRIDER_BROWSER")) {
      if (!host) host = app::gtkHost();
      app::WindowDeps deps{[a] { return a->jobRunning(); }, [player] { return player->live(); },
                           [a] { return a->stopJob(); }, app::openBrowser};
      if (app::runWindow(*a, *host, pageAddress + "&w=1", deps)) app::exitProcess(0);
    }
    if (auto r = app::openAppWindow(pageAddress); !r) {
      app::logf(app::kWarn, "Couldn't open the page in a browser: {}", r.error().message);
    }
    std::thread([a] { a->idleWatch(); }).detach();
    while (true) std::this_thread::sleep_for(24h);
  }

  // Server only.
  std::thread([a] { a->idleWatch(); }).detach();
  auto r = server.serve();
  fatal(r ? "the server stopped" : r.error().message);
}
