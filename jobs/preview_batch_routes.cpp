/*
 * Binds the preview, thumbnail and batch paths to their functions. Most go through onBody, which
 * reads the request's body and hands its text to an operation that answers JSON or an error. The
 * two picture routes take the request and response directly, since they write PNG bytes instead of
 * JSON.
 */
#include "jobs/preview_batch_routes.h"

#include "jobs/batch.h"
#include "jobs/preview_routes.h"

namespace jobs {

namespace {

// An operation on the request's body.
app::RawHandler onBody(app::app& a, std::function<core::Result<core::json::Value>(std::string_view)> op) {
  return app::api(a, [op = std::move(op)](const app::Request& req) -> core::Result<core::json::Value> {
    auto body = req.body();
    if (!body) return std::unexpected(body.error());
    return op(*body);
  });
}

}  // namespace

// The handlers keep references to r and to its application, so the runner must outlive the routes.
void addPreviewBatchRoutes(app::Routes& routes, jobRunner& r) {
  app::app& a = r.a;
  routes.handle("/api/preview", onBody(a, [&r](std::string_view b) { return preview(r, b); }));
  routes.handle("/api/preview/image", [&r](const app::Request& req, app::Response& res) { previewImage(r, req, res); });
  routes.handle("/api/preview/save", onBody(a, [&r](std::string_view b) { return previewSave(r, b); }));
  routes.handle("/api/thumb", [&a](const app::Request& req, app::Response& res) { thumb(a, req, res); });
  routes.handle("/api/batch/pick", onBody(a, [&a](std::string_view b) { return batchPick(a, b); }));
  routes.handle("/api/batch/check", onBody(a, [&a](std::string_view b) { return batchCheck(a, b); }));
  routes.handle("/api/batch/start", onBody(a, [&r](std::string_view b) { return batchStart(r, b); }));
  routes.handle("/api/batch/fulllength", onBody(a, batchFullLength));
}

}  // namespace jobs
