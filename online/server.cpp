/*
 * Finds a server that answers and exchanges JSON with it. serverPost walks the base addresses and
 * remembers the one that answered; postServer builds on it and turns transport failures, broken
 * bodies, error texts and bad statuses into messages for the user. The remembered base is the
 * state that requests share, guarded by a mutex because several threads may post at once.
 */
#include "online/server.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/settings.h"

namespace online {

using namespace std::chrono_literals;

const httpClient& serviceClient() {
  static const httpClient c(30s);
  return c;
}
const httpClient& uploadClient() {
  static const httpClient c(300s);
  return c;
}
httpClient updateClient() { return httpClient(30min); }
httpClient supportClient() { return httpClient(90s); }

// The entry "a/ ,, b//" is cut into "a/ ", "" and " b//", which gives "a" and "b".
std::vector<std::string> parseBases(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (std::string_view entry : entries) {
    while (true) {
      size_t cut = entry.find(',');
      std::string_view one = entry.substr(0, cut);
      while (!one.empty() && std::isspace(static_cast<unsigned char>(one.front()))) one.remove_prefix(1);
      while (!one.empty() && std::isspace(static_cast<unsigned char>(one.back()))) one.remove_suffix(1);
      while (!one.empty() && one.back() == '/') one.remove_suffix(1);
      if (!one.empty()) out.emplace_back(one);
      if (cut == std::string_view::npos) break;
      entry.remove_prefix(cut + 1);
    }
  }
  return out;
}

namespace {

core::Error noBase() { return {"no Lumastrider server address is set in this build"}; }

// The "error" member of an answer; decoding errors mean there is none.
struct errorReply {
  std::string error;
};
void fromJSON(const core::json::Reader& r, errorReply& e) { r("error", e.error); }

}  // namespace

std::string serverLink::lastGoodBase() const {
  std::lock_guard lock(lastGoodLock_);
  return lastGood_;
}

core::Result<httpAnswer> serverLink::serverPost(const httpClient& client, std::string_view path, std::string_view body,
                                                const bodySink& sink) const {
  std::vector<std::string> bases = parseBases(entries_);
  // Also protects the search below, which starts at the second element and so needs at least one.
  // With a, b, c and c last good, the order becomes c, b, a.
  if (bases.empty()) return std::unexpected(noBase());
  // The last good base trades places with the first; the rest keep their order.
  if (auto it = std::find(bases.begin() + 1, bases.end(), lastGoodBase()); it != bases.end())
    std::iter_swap(bases.begin(), it);

  httpRequest req{.url = {}, .headers = {{"Content-Type", "application/json"}}, .body = body};
  core::Error last;
  for (const auto& base : bases) {
    req.url = base + std::string(path);
    auto answer = client.send(req, sink);
    // send fails only when no head arrived, and then the sink was never called, so the next base
    // starts with nothing collected.
    if (!answer) {
      last = answer.error();
      continue;
    }
    // A 500 or a body that broke off also counts: the base was reachable, and trying another could
    // repeat the request.
    std::lock_guard lock(lastGoodLock_);
    lastGood_ = base;
    return answer;
  }
  return std::unexpected(last);
}

core::Result<std::string> serverLink::postServer(std::string_view path, const core::json::Value& request,
                                                 size_t maxBytes) const {
  // Checked here as well because the message for a failed serverPost would otherwise hide that the
  // build has no address.
  if (parseBases(entries_).empty()) return std::unexpected(noBase());
  auto body = core::json::dump(request);
  if (!body) return std::unexpected(body.error());

  std::string got;
  auto answer = serverPost(service_, path, *body, keepUpTo(got, maxBytes));
  if (!answer) return core::fail("couldn't reach the Lumastrider server. Check the internet connection");
  if (answer->bodyError)
    return core::failf("the Lumastrider server's answer broke off: {}", answer->bodyError->message);

  // Read before the status, so the service's own text wins over "403 Forbidden". A body that isn't
  // JSON, or was cut at the cap, fails to decode and leaves the decision to the status.
  if (auto e = core::json::decode<errorReply>(got); e && !e->error.empty()) return core::fail(e->error);
  if (answer->status != 200) {
    // notReadyForApprovals goes by this kind, not by the text, so a message that merely mentions
    // 404 isn't mistaken for a missing service.
    return core::fail(fmt::format("the Lumastrider server answered {}", answer->statusLine),
                      answer->status == 404 ? core::errorKind::notFound : core::errorKind::outside);
  }
  return got;
}

std::unexpected<core::Error> serverLink::notReadyForApprovals(const core::Error& e) {
  if (e.kind == core::errorKind::notFound)
    return core::fail(
        "the Lumastrider server isn't ready for approval links yet. Please try again after the next update");
  return std::unexpected(e);
}

core::Error serverLink::withoutBody(core::Error e) {
  if (size_t cut = e.message.find("; last read:"); cut != std::string::npos) e.message.resize(cut);
  return e;
}

// Unlike serverPost's swap, this moves the last good base to the front: a, b, c with c last good
// gives c, a, b.
std::vector<std::string> serverLink::serverList() const {
  std::vector<std::string> out;
  std::string good = lastGoodBase();
  if (!good.empty()) out.push_back(good);
  for (auto& base : parseBases(entries_))
    if (base != good) out.push_back(std::move(base));
  return out;
}

serverLink& serviceLink() {
  // Built on the first call with a copy of the base list, so the settings must be loaded by then.
  static serverLink l(app::settings().onlineBases, serviceClient());
  return l;
}

}  // namespace online
