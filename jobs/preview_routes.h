// The preview routes: rendering a preview sheet, its pages as PNG, saving one beside the outputs, and the
// source thumbnail. The byte routes check the token themselves and answer plain text
// on failure.
#pragma once

#include <string_view>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"

namespace jobs {

struct jobRunner;

// "/api/preview": body a conversion request with "at"; renders the sheet of every
// distinct output at that moment, stores it and answers {"id", "pages", "duration",
// "at", "items"}.
core::Result<core::json::Value> preview(jobRunner& r, std::string_view body);

// GET "/api/preview/image?id=&page=": the page's PNG, 404 "no preview" or 403 "forbidden".
void previewImage(jobRunner& r, const app::Request& req, app::Response& res);

// "/api/preview/save": body {"id", "page"}; answers {"path": the file written}.
core::Result<core::json::Value> previewSave(jobRunner& r, std::string_view body);

// GET "/api/thumb?path=&at=": a PNG of the source, 404 "no frame" or 403 "forbidden".
void thumb(const app::app& a, const app::Request& req, app::Response& res);

}  // namespace jobs
