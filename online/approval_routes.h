// The routes of client approval links: "/api/approval/send", "/progress", "/cancel",
// "/list", "/pick" and "/mail".
#pragma once

#include "app/app.h"
#include "app/server.h"

namespace online {

void addApprovalRoutes(app::Routes& routes, app::app& a);

// The mailto link of "/api/approval/mail": the body's line ends become CR LF and both
// values are percent-encoded, so "&" or "=" in them reach the mail program whole.
std::string mailtoLink(std::string_view subject, std::string_view body);

}  // namespace online
