// The link to the maker's online service: JSON POSTs tried against the build's list
// of base addresses until one gives an HTTP answer, the base that answered last
// tried first the next time.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "online/http.h"

namespace online {

// Reply caps of the callers of postServer.
inline constexpr size_t kFeedReplyCap = 4 << 20;
inline constexpr size_t kSuggestReplyCap = 64 << 10;
inline constexpr size_t kApprovalReplyCap = 4 << 20;

// The clients of the service, each with its one total time-out.
const httpClient& serviceClient();  // 30 s, one for the run: feed, suggestions, approvals
const httpClient& uploadClient();   // 300 s, one for the run: approval preview uploads
httpClient updateClient();          // 30 minutes, one per update download
httpClient supportClient();         // 90 s, one per support request

// Returns the bases of entries: each entry split at commas, every part trimmed of
// white space and then of trailing "/", empty parts dropped.
std::vector<std::string> parseBases(const std::vector<std::string>& entries);

class serverLink {
 public:
  // entries: the base list as the build gives it (see parseBases); service: the
  // client of postServer.
  serverLink(std::vector<std::string> entries, const httpClient& service)
      : entries_(std::move(entries)), service_(service) {}

  // POSTs body as "application/json" to base + path for each base in turn, the last
  // base that answered first; the first HTTP answer, whatever its status, ends the
  // loop and becomes the last good base. Fails with the last transport error when no
  // base answered, or at once when the build has no base.
  core::Result<httpAnswer> serverPost(const httpClient& client, std::string_view path, std::string_view body,
                                      const bodySink& sink) const;

  // The JSON exchange: sends request through serverPost with the service client,
  // reads at most maxBytes of the answer and returns them once the answer is a 200
  // without an "error" text. Errors: the answer's "error" text as it stands, a
  // message ending with the status line, or one saying that the service couldn't be
  // reached.
  core::Result<std::string> postServer(std::string_view path, const core::json::Value& request, size_t maxBytes) const;

  // postServer decoding the answer into reply.
  template <class Reply>
  core::Result<void> postServer(std::string_view path, const core::json::Value& request, Reply& reply,
                                size_t maxBytes) const {
    auto body = postServer(path, request, maxBytes);
    if (!body) return std::unexpected(body.error());
    auto got = core::json::decode<Reply>(*body);
    if (!got) return std::unexpected(withoutBody(got.error()));
    reply = std::move(*got);
    return {};
  }

  // postServer with the approval cap; a 404 without an error of its own says that the
  // service has no approval links yet.
  template <class Reply>
  core::Result<void> approvalServer(std::string_view path, const core::json::Value& request, Reply& reply) const {
    auto ok = postServer(path, request, reply, kApprovalReplyCap);
    if (!ok) return notReadyForApprovals(ok.error());
    return {};
  }

  // The bases in the order the preview uploads try them: the last good base first,
  // then the others in list order. Uploads do not change the last good base.
  std::vector<std::string> serverList() const;

  // Returns the base that gave the latest answer; empty before the first.
  std::string lastGoodBase() const;

 private:
  static std::unexpected<core::Error> notReadyForApprovals(const core::Error& e);
  // Returns a decoding error without the answer's bytes that the parser quotes: the
  // answer may carry tokens, which are never logged.
  static core::Error withoutBody(core::Error e);

  std::vector<std::string> entries_;
  const httpClient& service_;
  mutable std::mutex lastGoodLock_;  // never held during a request
  mutable std::string lastGood_;
};

// The program's link, on the build's base addresses and the service client.
serverLink& serviceLink();

}  // namespace online
