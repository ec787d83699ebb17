/*
 * Keeps the approval links list in a JSON file so that it can be shown without asking the service,
 * and counts the links with replies the user hasn't seen. approvalList loads the file, asks the
 * service for a delete or a new list when the request wants it, compares reply counts with the
 * stored ones and writes the file back. One mutex covers both entry points from read to write, so
 * a link added while a list is being fetched waits its turn instead of being overwritten.
 */
#include "online/approval_cache.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

#include "app/diag.h"
#include "app/paths.h"
#include "core/fs.h"
#include "core/text.h"
#include "online/server.h"

namespace online {

namespace {

using core::json::Value;

struct approvalCache {
  // Unix time in seconds of the last list fetch that succeeded.
  int64_t At = 0;
  Value List;  // the service's link objects as received; null before the first fetch
  // Reply count per link id when the links were last marked as seen. An id that isn't here counts
  // as 0.
  std::map<std::string, int64_t> Seen;
};
void fromJSON(const core::json::Reader& r, approvalCache& c) {
  r("at", c.At);
  r("list", c.List);
  r("seen", c.Seen);
}

// Held across every read-modify-write of the file, requests to the service included.
std::mutex& approvalCacheLock() {
  static std::mutex mu;
  return mu;
}

core::Result<std::filesystem::path> cachePath() {
  auto dir = app::configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "approvals.json";
}

// A missing or unreadable file is an empty cache.
approvalCache readCache() {
  auto path = cachePath();
  if (!path) return {};
  auto text = core::fs::readFile(*path);
  if (!text) return {};
  return core::json::decode<approvalCache>(*text).value_or(approvalCache{});
}

// Write errors are ignored: the cache is only a copy.
void writeCache(const approvalCache& c) {
  auto path = cachePath();
  if (!path || !core::fs::makeDirs(path->parent_path())) return;
  Value v = core::json::Writer().put("at", c.At).put("list", c.List).put("seen", c.Seen).done();
  if (auto text = core::json::dump(v, 1)) (void)core::fs::atomicWrite(*path, *text + "\n");
}

struct listReq {
  bool Refresh = false;
  bool Seen = false;
  std::string Delete;
};
void fromJSON(const core::json::Reader& r, listReq& q) {
  r("refresh", q.Refresh);
  r("seen", q.Seen);
  r("delete", q.Delete);
}

struct listReply {
  Value Approvals;
};
void fromJSON(const core::json::Reader& r, listReply& l) { r("approvals", l.Approvals); }

int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void approvalCacheAdd(const std::string& id) {
  std::lock_guard lock(approvalCacheLock());
  approvalCache c = readCache();
  c.Seen[id] = 0;
  writeCache(c);
}

core::Result<Value> approvalList(std::string_view body) {
  listReq q = core::json::decode<listReq>(body).value_or(listReq{});
  std::lock_guard lock(approvalCacheLock());
  approvalCache c = readCache();
  bool refresh = q.Refresh;
  if (!q.Delete.empty()) {
    Value ignored;
    auto deleted =
        serviceLink().approvalServer("/api/approval/delete", core::json::Writer().put("id", q.Delete).done(), ignored);
    // Returning here skips writeCache, so a refused delete leaves the file as it was.
    if (!deleted) return core::fail(core::upperFirst(deleted.error().message));
    app::logf(app::kInfo, "Deleted approval link {}", q.Delete);
    refresh = true;
  }
  std::string error;
  if (refresh) {
    listReply reply;
    // A failed fetch doesn't fail the request: the old list and its time stay, and the message
    // goes into "error" beside them.
    if (auto got = serviceLink().approvalServer("/api/approval/list", Value::object(), reply); !got) {
      error = core::upperFirst(got.error().message);
    } else {
      c.List = reply.Approvals.is_array() ? std::move(reply.Approvals) : Value::array();
      c.At = unixNow();
    }
  }

  std::map<std::string, int64_t> replies;
  int64_t unseen = 0;
  if (c.List.is_array()) {
    for (const Value& link : c.List) {
      const Value* id = core::json::member(link, "id");
      if (!id || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
      const Value* r = core::json::member(link, "replies");
      int64_t count = r && r->is_array() ? int64_t(r->size()) : 0;
      const std::string& key = id->get_ref<const std::string&>();
      replies[key] = count;
      auto seen = c.Seen.find(key);
      // This counts links, not replies: a link with 4 replies of which 1 was seen adds 1, not 3.
      if ((seen == c.Seen.end() ? 0 : seen->second) < count) ++unseen;
    }
  }
  // The answer carries the counts from before this request marks anything, so the caller can still
  // tell which links have new replies.
  std::map<std::string, int64_t> seenBefore = c.Seen;
  if (q.Seen) c.Seen = replies;
  writeCache(c);
  return core::json::Writer()
      .put("approvals", c.List)
      .put("at", c.At)
      .put("error", error)
      .put("seen", seenBefore)
      .put("unseen", unseen)
      .done();
}

}  // namespace online
