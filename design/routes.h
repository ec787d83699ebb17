// The routes of the design studio's back end.
#pragma once

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"

namespace design {

// "/api/design/info": {"folder": the designs folder, "fps": 50, "maxLength": 300}.
core::json::Value designInfo();

// Registers every design route: info, build, music, names crawls, fonts, videos, brand kits and the frame streams.
void addDesignRoutes(app::Routes& routes, app::app& a);

}  // namespace design
