// Names crawls: a long list of names drawn by the page as PNG pieces, joined into one
// strip and slid over a background into an H.264 RGB clip; one build at a time, with
// progress and cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"

namespace design {

// Returns the output arguments of a crawl on a board window px wide: H.264 RGB in MOV,
// or PNG-coded frames past H.264's widest picture.
std::vector<std::string> namesOutputArgs(int64_t window, const std::string& path);

class namesCrawl {
 public:
  explicit namesCrawl(app::app& a) : a_(a) {}

  // "/api/design/names": builds the clip inside the request; the clip as a scrolling
  // source, or {"cancelled": true}.
  core::Result<core::json::Value> designNames(const app::Request& req);
  // "/api/design/names/progress": {"running", "done"}.
  core::json::Value namesProgress();
  // "/api/design/names/cancel": cancels the running build; {}.
  core::json::Value namesCancel();

 private:
  app::app& a_;
  std::mutex mu_;  // the names mutex: the three fields below
  bool running_ = false;
  double done_ = 0;
  std::function<void()> cancel_;
};

}  // namespace design
