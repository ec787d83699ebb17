/*
 * Polls the online service from a detached background thread that checks, then waits for a
 * deadline or a wake-up, for the rest of the run. feedSoon only raises that wake-up, while
 * checkFeed can also be called directly and then works on the caller's thread. A check sends the
 * revision of the cached venue list, stores its time and error in the feed status, and passes on
 * what came back. An accepted offer goes to a further thread, so a long download doesn't delay the
 * next check. Suggestions share the server link but touch neither the loop nor the feed status.
 */
#include "online/feed.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "app/diag.h"
#include "app/settings.h"
#include "core/text.h"
#include "online/offer.h"
#include "online/server.h"
#include "online/update.h"
#include "online/words.h"
#include "screens/screens.h"
#include "screens/venuefeed.h"
#include "screens/venuemerge.h"

namespace online {

namespace {

using namespace std::chrono_literals;
using wall = std::chrono::system_clock;

int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(wall::now().time_since_epoch()).count();
}

// The feed task's wake-up: at most one pending; raising it never waits.
class feedKick {
 public:
  void raise() {
    {
      // Setting the flag under the mutex means a raise during a running check is remembered and
      // ends the next wait at once; several raises before that wait merge into one check.
      std::lock_guard lock(mu_);
      pending_ = true;
    }
    cv_.notify_one();
  }
  // Waits until deadline by the wall clock, in steps, so that after the computer
  // wakes from sleep the next check follows within one step; a wake-up ends it at once.
  void waitUntil(wall::time_point deadline, std::chrono::milliseconds step) {
    std::unique_lock lock(mu_);
    while (wall::now() < deadline) {
      if (cv_.wait_for(lock, step, [this] { return pending_; })) break;
    }
    // Cleared on both ways out, so a raise that coincides with the deadline is answered by the
    // check about to run and causes no second one.
    pending_ = false;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool pending_ = false;
};

feedKick& kick() {
  static feedKick k;
  return k;
}

// Two texts passed on unparsed; checkFeed takes an empty one as nothing to do.
struct feedReply {
  std::string Venues;
  std::string Update;
};
void fromJSON(const core::json::Reader& r, feedReply& f) {
  r("venues", f.Venues);
  r("update", f.Update);
}

// Records an accepted offer; the same version leaves the status as it is.
void recordOffer(app::app& a, const app::updateInfo& offer) {
  a.feed.set([&](app::feedStatus& f) {
    // Later checks can bring the same version while it is downloading or ready, and its progress
    // must not fall back to zero.
    if (f.Update && f.Update->V == offer.V) return;
    f.Update = offer;
    f.UpdateReady = false;
    f.UpdatePct = 0;
    f.UpdateError.clear();
  });
}

void setUpdateError(app::app& a, const core::Error& e) {
  app::logf(app::kWarn, "Update: {}", e.message);
  a.feed.set([&](app::feedStatus& f) { f.UpdateError = core::upperFirst(e.message); });
}

// The download of an accepted offer, on a task of its own.
void startDownload(app::app& a, std::string token) {
  // The thread owns its token, because the caller's reply is gone once checkFeed returns.
  std::thread([&a, token = std::move(token)] {
    core::Result<> r;
    // An exception that left the thread function would end the program, so it becomes an ordinary
    // error here.
    try {
      r = fetchUpdate(a, token);
    } catch (const std::exception& e) { r = core::fail(e.what()); }
    if (!r) setUpdateError(a, r.error());
  }).detach();
}

[[noreturn]] void feedLoop(app::app& a) {
  std::this_thread::sleep_for(3s);
  screens::rebaseVenues(a);
  std::string logged;  // the failure last logged; empty after a success
  for (;;) {
    core::Result<> r;
    try {
      r = checkFeed(a);
    } catch (const std::exception& e) { r = core::fail(e.what()); }
    if (r) {
      // Forgetting the message lets the same failure be logged again after a success: the results
      // A, A, success, A give two log lines.
      logged.clear();
    } else if (r.error().message != logged) {
      logged = r.error().message;
      app::logf(app::kWarn, "Couldn't check for venue and app updates: {}", logged);
    }
    // The 30 minutes count from the end of the check, not from its start.
    kick().waitUntil(wall::now() + 30min, 60s);
  }
}

struct suggestBody {
  screens::Screen Screen;
  std::string Note;
};
void fromJSON(const core::json::Reader& r, suggestBody& b) {
  r("screen", b.Screen);
  r("note", b.Note);
}

// The suggestion's answer; its "ok" is not looked at.
struct okReply {
  bool Ok = false;
};
void fromJSON(const core::json::Reader& r, okReply& o) { r("ok", o.Ok); }

}  // namespace

std::string servicesOff() {
  if (parseBases(app::settings().onlineBases).empty()) return "Online services are off in this build";
  return {};
}

void startFeed(app::app& a) {
  if (std::string off = servicesOff(); !off.empty()) {
    a.feed.set([&](app::feedStatus& f) { f.ServicesOff = off; });
    app::logf(app::kInfo, "{}: it has no server address, so it checks for no venue lists or updates.", off);
    return;
  }
  if (app::settings().publicKey.empty()) return;
  // The detached thread keeps a reference, so a has to outlive it.
  std::thread([&a] { feedLoop(a); }).detach();
}

core::Result<> checkFeed(app::app& a) {
  int64_t rev = screens::cachedVenues().Rev;
  auto request = core::json::Writer()
                     .put("app", app::settings().version)
                     .put("platform", platform())
                     .put("venues", std::to_string(rev))
                     .done();
  feedReply reply;
  auto posted = serviceLink().postServer("/api/feed", request, reply, kFeedReplyCap);
  // Written before the failure return below, so a failed check also counts as recent for feedSoon,
  // and a successful one clears the old error.
  a.feed.set([&](app::feedStatus& f) {
    f.Checked = nowMillis();
    f.CheckError = posted ? std::string() : core::upperFirst(posted.error().message);
  });
  if (!posted) return posted;

  // A refused list is only logged; the update offer is still handled and the check still succeeds.
  if (!reply.Venues.empty()) {
    if (auto merged = screens::applyVenues(a, reply.Venues); !merged)
      app::logf(app::kWarn, "The venue list from the server wasn't used: {}", merged.error().message);
  }
  if (!reply.Update.empty()) {
    auto offer = updateOffer(reply.Update);
    if (!offer) {
      setUpdateError(a, offer.error());
    } else if (*offer) {
      // Recording comes first because it clears UpdateError for a new version; done later, it
      // could wipe an error the download had just set.
      recordOffer(a, **offer);
      startDownload(a, reply.Update);
    }
  }
  return {};
}

bool feedSoon(app::app& a, std::chrono::milliseconds minAge) {
  int64_t checked = a.feed.snapshot().Checked;
  // Zero means no check has finished yet. With minAge at 10 minutes (600000 ms), a check 240000 ms
  // old gives false, one 600000 ms old raises the wake-up.
  if (checked != 0 && nowMillis() - checked < minAge.count()) return false;
  kick().raise();
  return true;
}

core::Result<core::json::Value> suggest(std::string_view text) {
  auto body = core::json::decode<suggestBody>(text);
  if (!body) return std::unexpected(body.error());
  if (std::string off = servicesOff(); !off.empty()) return core::fail(off);
  if (app::settings().publicKey.empty()) return core::fail("this test copy can't send suggestions");
  screens::Screen& s = body->Screen;
  // The on/off state and slot sent are fixed values, whatever the caller's screen held.
  s.On = false;
  s.Slot = 0;
  auto request = core::json::Writer()
                     .put("app", app::settings().version)
                     .put("computer", hostName())
                     .put("note", body->Note)
                     .put("screen", s)
                     .done();
  // postServer needs a type to decode into, so an answer that doesn't decode still fails the
  // suggestion.
  okReply reply;
  auto sent = serviceLink().postServer("/api/suggest", request, reply, kSuggestReplyCap);
  if (!sent) return core::fail(core::upperFirst(sent.error().message));
  std::string name = s.Label();
  app::logf(app::kOk, "Sent {} ({} × {}) to the Lumastrider team as a suggested preset.",
            name.empty() ? "a custom size" : name, s.W, s.H);
  return core::json::Writer().put("ok", true).done();
}

}  // namespace online
