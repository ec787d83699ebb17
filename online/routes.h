// The online services' routes: "/api/feed/check", "/api/feed/soon", "/api/suggest",
// "/api/update/install", the approval links' "/api/approval/…" and support's "/api/support/…". ("/api/feed" itself is
// the core's: start-up and the venue merge write its status before the online services exist.)
#pragma once

#include "app/app.h"
#include "app/server.h"

namespace online {

void addOnlineRoutes(app::Routes& routes, app::app& a);

}  // namespace online
