/*
 * Turns a posted support request into a diagnostic report and then returns it as text, posts it to
 * the support service or writes it to a file. The routes share readRequest, so the same limits,
 * checks and error wording apply to each. The report reflects the moment it is built, so what is
 * sent can differ from an earlier preview. Failures come back as errors worded for the person at
 * the page, and technical detail about an unreachable server goes to the log.
 */
#include "online/support.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/reveal.h"
#include "app/settings.h"
#include "app/startup.h"
#include "core/fs.h"
#include "core/text.h"
#include "online/feed.h"
#include "online/server.h"
#include "online/support_report.h"
#include "online/words.h"

namespace online {

namespace {

namespace stdfs = std::filesystem;
using core::json::Value;

// 4 MiB for a request, because the page's whole state travels in it; 64 KiB is plenty for the
// service's short JSON reply.
constexpr size_t kSupportBodyLimit = 4 << 20;
constexpr size_t kSupportReplyCap = 64 << 10;
constexpr std::string_view kSaveInstead = "Click Save as a file and email it to us instead.";

// Reads a request's body and checks it; its errors are answered upper-cased.
core::Result<supportReq> readRequest(const app::Request& req) {
  auto body = req.body(kSupportBodyLimit);
  if (!body) return core::fail(core::upperFirst(body.error().message));
  auto q = readSupportReq(*body);
  if (!q) return core::fail(core::upperFirst(q.error().message));
  return q;
}

struct supportReply {
  bool Ok = false;
  std::string Ref, Email, Error;
};
void fromJSON(const core::json::Reader& r, supportReply& s) {
  r("ok", s.Ok);
  r("ref", s.Ref);
  r("email", s.Email);
  r("error", s.Error);
}

core::Result<Value> supportSend(app::app& a, const app::Request& req) {
  auto q = readRequest(req);
  if (!q) return std::unexpected(q.error());
  // A non-empty text is the reason the services are off. It ends the call before a report is built
  // or anything is posted.
  if (std::string off = servicesOff(); !off.empty()) return core::fail(off);
  std::string report = supportReport(a, *q);
  app::logf(app::kStep, "Sending the log to Quorvane support ({})\u2026", humanBytes(int64_t(report.size())));
  auto body = core::json::dump(core::json::Writer()
                                   .put("app", app::settings().version)
                                   .put("computer", hostName())
                                   .put("email", q->email)
                                   .put("note", q->note)
                                   .put("os", fmt::format("{}/{}", app::kOS, app::kArch))
                                   .put("report", report)
                                   .done());
  if (!body) return std::unexpected(body.error());
  std::string got;
  auto answer = serviceLink().serverPost(supportClient(), "/api/support", *body, keepUpTo(got, kSupportReplyCap));
  if (!answer) {
    app::logf(app::kWarn, "Couldn't reach the support server: {}", answer.error().message);
    return core::fail(
        "Couldn't reach Quorvane. Check the internet connection, or click Save as a file and email it to us.");
  }
  auto decoded = core::json::decode<supportReply>(got);
  supportReply reply = decoded.value_or(supportReply{});
  // Three cases get a message made here: a reply that doesn't decode, a refusal without a reason,
  // and a 404 saying just "Not found". A 404 with any other error text keeps the server's own
  // words.
  if (!decoded || (!reply.Ok && reply.Error.empty()) || (answer->status == 404 && reply.Error == "Not found")) {
    reply.Error = answer->status == 404 ? fmt::format("the support server isn't ready for logs yet. {}", kSaveInstead)
                                        : fmt::format("the support server sent an unexpected reply ({}). {}",
                                                      answer->statusLine, kSaveInstead);
  }
  // An error text counts as failure even if the reply also says ok.
  if (!reply.Error.empty()) {
    app::logf(app::kWarn, "Support log not sent: {}", reply.Error);
    return core::fail(core::upperFirst(reply.Error));
  }
  app::logf(app::kOk, "Sent the log to Quorvane support, reference {}", reply.Ref);
  return core::json::Writer()
      .put("ok", reply.Ok)
      .put("ref", reply.Ref)
      .put("email", reply.Email)
      .put("error", reply.Error)
      .done();
}

// The Desktop, else Downloads, else the home folder itself.
core::Result<stdfs::path> saveFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return core::fail("couldn't find your Desktop or Downloads folder");
  for (const char* sub : {"Desktop", "Downloads"}) {
    // With an error code, is_directory returns false for a missing or unreadable folder instead of
    // throwing, so the loop moves on.
    std::error_code ec;
    if (stdfs::is_directory(stdfs::path(home) / sub, ec)) return stdfs::path(home) / sub;
  }
  return stdfs::path(home);
}

core::Result<Value> supportSave(app::app& a, const app::Request& req) {
  auto q = readRequest(req);
  if (!q) return std::unexpected(q.error());
  auto folder = saveFolder();
  if (!folder) return std::unexpected(folder.error());
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0. 28 December 2026 at 6:09 gives "Lumastrider
  // support log 2026-12-28 0609.txt".
  std::string name = fmt::format("Lumastrider support log {:04d}-{:02d}-{:02d} {:02d}{:02d}.txt", tm.tm_year + 1900,
                                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  stdfs::path path = *folder / name;
  // Only the saved file gets CRLF line ends; the preview and the sent report keep "\n".
  if (auto saved = core::fs::atomicWrite(path, withCRLF(supportReport(a, *q))); !saved)
    return core::failf("couldn't save the log: {}", saved.error().message);
  // The file exists by now, so the result of reveal is dropped and the reply still reports
  // success.
  app::logf(app::kOk, "Saved a support log to {}", path.string());
  (void)app::reveal(path.string());
  return core::json::Writer()
      .put("folder", folder->filename().string())
      .put("name", name)
      .put("path", path.string())
      .done();
}

}  // namespace

// The handlers capture the app by reference, so it must outlive the routes.
void addSupportRoutes(app::Routes& routes, app::app& a) {
  // The lambda names its return type because its two returns differ in type.
  routes.handle("/api/support/preview", app::api(a, [&a](const app::Request& req) -> core::Result<Value> {
                  auto q = readRequest(req);
                  if (!q) return std::unexpected(q.error());
                  return core::json::Writer().put("text", supportReport(a, *q)).done();
                }));
  routes.handle("/api/support/send", app::api(a, [&a](const app::Request& req) { return supportSend(a, req); }));
  routes.handle("/api/support/save", app::api(a, [&a](const app::Request& req) { return supportSave(a, req); }));
}

}  // namespace online
