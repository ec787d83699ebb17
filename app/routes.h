// The routes of the application core, and the stubs of the subsystems not built yet.
#pragma once

#include <string>

#include "app/app.h"
#include "app/server.h"

namespace app {

// Registers "/", "/hello", "/api/info", "/api/log", "/api/show", "/api/quit", "/api/bye",
// "/api/open-link", "/api/feed", "/api/prefs" and "/api/reveal". serverURL is "http://"
// + the listener's address.
void addAppRoutes(Routes& routes, app& a, const std::string& serverURL);

// Registers every route of the unbuilt-routes table (unbuilt.cpp); each answers the
// error "this part of Lumastrider isn't built yet" behind the same checks. Called last.
void addUnbuiltRoutes(Routes& routes, app& a);

}  // namespace app
