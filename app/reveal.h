// Showing a file selected in the desktop's file manager, and its route "/api/reveal".
#pragma once

#include <string>

#include "app/server.h"
#include "core/json.h"
#include "core/result.h"

namespace app {

// Shows path selected in its folder: the file manager's D-Bus ShowItems call, else
// xdg-open on the folder when that is one. Never opens the file itself. Whether the
// file exists is the file manager's business.
core::Result<> reveal(const std::string& path);

// "/api/reveal": body {"path"}, a whole path (requestPath); answers {"ok": true} or the error.
core::Result<core::json::Value> revealFile(const Request& req);

}  // namespace app
