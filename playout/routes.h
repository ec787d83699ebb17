// The playout on the local server: its JSON routes, the output page and the prepared
// clips served to it, and the screen output's control.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"

namespace playout {

class controller;

// Cleans the play cache, starts the controller (its preparation states and task) and
// the output window, and registers every playout route. Once.
void addPlayoutRoutes(app::Routes& routes, app::app& a, controller& p);

// Returns the page origin posted by the desk without one trailing "/"; fails with
// "bad page address" unless it is http on 127.0.0.1 or localhost.
core::Result<std::string> pageBase(std::string_view base);

// Whether name is a prepared clip's file name: 24 lower-case hex digits and ".mp4".
bool mediaName(std::string_view name);

// "/api/playout/output/open": body {"display", "windowed", "base"}.
core::Result<core::json::Value> openOutput(app::app& a, controller& p, std::string_view body);
// "/api/playout/output/close".
core::json::Value closeOutput(app::app& a, controller& p);

}  // namespace playout
