// Support requests: "/api/support/preview", "/api/support/send" and "/api/support/save",
// each building the diagnostic report afresh.
#pragma once

#include "app/app.h"
#include "app/server.h"

namespace online {

void addSupportRoutes(app::Routes& routes, app::app& a);

}  // namespace online
