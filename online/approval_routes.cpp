/*
 * Connects the approval link paths to their handlers. Sending, progress, cancelling and the list
 * go to the job and the cache; choosing a file and writing a mail are handled here, by a file
 * dialog and a mailto link opened through the browser.
 */
#include "online/approval_routes.h"

#include "app/browser.h"
#include "media/probe.h"
#include "online/approval_cache.h"
#include "online/approval_job.h"
#include "online/words.h"

namespace online {

namespace {

using core::json::Value;

constexpr size_t kSmallBodyLimit = 64 << 10;

// The mail program keeps these as they are.
constexpr std::string_view kMailKeep = "$+:@";

struct mailReq {
  std::string Subject;
  std::string Body;
};
void fromJSON(const core::json::Reader& r, mailReq& m) {
  r("subject", m.Subject);
  r("body", m.Body);
}

core::Result<Value> approvalMail(const app::Request& req) {
  auto body = req.body(kSmallBodyLimit);
  if (!body) return std::unexpected(body.error());
  auto q = core::json::decode<mailReq>(*body);
  if (!q) return std::unexpected(q.error());
  // "ok" means only that the link could be opened, not that a mail was sent.
  if (auto opened = app::openBrowser(mailtoLink(q->Subject, q->Body)); !opened) return std::unexpected(opened.error());
  return core::json::Writer().put("ok", true).done();
}

core::Result<Value> approvalPick(app::app& a) {
  auto path = a.dialogs.pickFile();
  if (!path) return std::unexpected(path.error());
  // An empty path means the dialog was closed without a choice, which is not an error.
  if (path->empty()) return core::json::Writer().put("cancelled", true).done();
  auto info = media::Probe(a.ffmpeg, *path);
  if (!info) return std::unexpected(info.error());
  return toJSON(*info);
}

}  // namespace

std::string mailtoLink(std::string_view subject, std::string_view body) {
  // Line ends are changed before encoding, since afterwards none are left to find: "a\nb" becomes
  // "a%0D%0Ab".
  return "mailto:?subject=" + percentEncode(subject, kMailKeep) + "&body=" + percentEncode(withCRLF(body), kMailKeep);
}

void addApprovalRoutes(app::Routes& routes, app::app& a) {
  // The lambda holds a by reference, so a must outlive routes.
  routes.handle("/api/approval/send", app::api(a, [&a](const app::Request& req) { return approvalSend(a, req); }));
  routes.handle("/api/approval/progress",
                app::api(a, [](const app::Request&) -> core::Result<Value> { return approvalProgress(); }));
  routes.handle("/api/approval/cancel", app::api(a, [](const app::Request&) -> core::Result<Value> {
                  approvalCancel();
                  return core::json::Writer().put("ok", true).done();
                }));
  routes.handle("/api/approval/list", app::api(a, [](const app::Request& req) -> core::Result<Value> {
                  auto body = req.body(kSmallBodyLimit);
                  // A body that can't be read is passed on as empty text, which selects no option,
                  // so the stored list is still answered.
                  return approvalList(body ? *body : std::string());
                }));
  routes.handle("/api/approval/pick", app::api(a, [&a](const app::Request&) { return approvalPick(a); }));
  routes.handle("/api/approval/mail", app::api(a, approvalMail));
}

}  // namespace online
