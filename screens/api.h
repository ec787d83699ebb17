// The screens routes: "/api/screens" answers the saved list with the defaults and the
// full-length definitions; "/api/screens/save" stores the page's list.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"
#include "screens/screens.h"
#include "screens/venues.h"

namespace screens {

// The answer of "/api/screens".
struct screensDoc {
  std::vector<Screen> screens;   // the saved list, else the defaults
  std::vector<Screen> defaults;  // the cached venue list, else the built-in table
  bool saved = false;
  std::map<std::string, std::vector<fullLengthInfo>> fullLengths;  // left out when empty
};

core::json::Value toJSON(const screensDoc& d);

// Returns the screens document; never fails.
screensDoc getScreens(app::app& a);

// Stores the list of a body {"screens": [...]} exactly as sent; returns {"ok": true}.
core::Result<core::json::Value> saveScreens(app::app& a, std::string_view body);

// Registers "/api/screens" and "/api/screens/save".
void addScreensRoutes(app::Routes& routes, app::app& a);

}  // namespace screens
