// The routes of the application core.
#pragma once

#include <string>

#include "app/app.h"
#include "app/server.h"

namespace app {

// Registers "/", "/hello", "/api/info", "/api/log", "/api/show", "/api/quit", "/api/bye",
// "/api/open-link", "/api/feed", "/api/prefs" and "/api/reveal". serverURL is "http://"
// + the listener's address.
void addAppRoutes(Routes& routes, app& a, const std::string& serverURL);

}  // namespace app
