/*
 * Sends one HTTP request per call with a curl handle of its own, so calls share nothing but curl's
 * global set-up and the fixed time-out. The address is checked before curl starts. During the
 * transfer, curl calls back into a transfer record on send's stack: the header callback fills in
 * the head, the body callback feeds the sink, and the progress callback watches for a stop.
 * Whether a final head arrived then decides between a failure and an answer, which may carry a
 * body error.
 */
#include "online/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace online {

namespace {

void globalInit() {
  // curl_global_init must be finished before any handle is used, so threads sending their first
  // requests together wait here for the one call.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct curlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(char* s) const { curl_free(s); }
};
template <class T>
using curlPtr = std::unique_ptr<T, curlFree>;

// curl's URL parser returns an IPv6 host with its brackets, hence "[::1]".
bool isLoopback(std::string_view host) { return host == "localhost" || host == "[::1]" || host.starts_with("127."); }

// Returns an error when url is not HTTPS, unless it is plain HTTP to this computer.
core::Result<void> checkScheme(const std::string& url) {
  curlPtr<CURLU> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return core::failf("bad address {}", url);
  char* raw = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &raw, 0);
  curlPtr<char> scheme(raw);
  // scheme now owns the first string; clearing raw keeps a failed second look-up from giving the
  // same pointer to two owners.
  raw = nullptr;
  curl_url_get(u.get(), CURLUPART_HOST, &raw, 0);
  curlPtr<char> host(raw);
  std::string_view s = scheme ? scheme.get() : "", h = host ? host.get() : "";
  if (s == "https" || (s == "http" && isLoopback(h))) return {};
  return core::failf("refusing {} to {}: the online service is reached over HTTPS only", s, h);
}

struct transfer {
  const bodySink* sink = nullptr;
  std::stop_token stop;
  httpAnswer head;
  bool headDone = false;   // a final (not 1xx) head has arrived
  bool sinkStopped = false;
};

// Called with one header line at a time, not null-terminated. "HTTP/1.1 502 Bad Gateway" leaves
// the status line "502 Bad Gateway" and the status 502. An interim 1xx head is overwritten by the
// next status line, and its blank line doesn't set headDone.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<transfer*>(user);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    size_t sp = line.find(' ');
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n' || rest.back() == ' ')) rest.remove_suffix(1);
    t->head.statusLine = rest;
    t->head.status = 0;
    for (char c : rest.substr(0, rest.find(' '))) {
      if (c < '0' || c > '9') break;
      t->head.status = t->head.status * 10 + (c - '0');
    }
  } else if ((line == "\r\n" || line == "\n") && t->head.status >= 200) {
    t->headDone = true;
  }
  // curl takes any other count as an error and ends the transfer.
  return size * n;
}

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<transfer*>(user);
  t->headDone = true;
  if (!(*t->sink)(t->head, std::string_view(data, size * n))) {
    // Lets send tell a sink that had enough from a connection that broke, since curl reports an
    // error for both.
    t->sinkStopped = true;
    return 0;  // makes curl end the transfer
  }
  return size * n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

}  // namespace

core::Result<httpAnswer> httpClient::send(const httpRequest& req, const bodySink& sink, std::stop_token stop) const {
  if (auto ok = checkScheme(req.url); !ok) return std::unexpected(ok.error());
  if (stop.stop_requested()) return core::fail("cancelled");
  globalInit();
  curlPtr<CURL> c(curl_easy_init());
  if (!c) return core::fail("couldn't start an HTTP request");
  curlPtr<curl_slist> headers;
  auto addHeader = [&](const std::string& line) {
    // The append returns the list's head, usually the pointer already held, so it is released
    // before the reset; otherwise the live list would be freed. On null the old list stays owned.
    if (curl_slist* l = curl_slist_append(headers.get(), line.c_str())) {
      headers.release();
      headers.reset(l);
    }
  };
  addHeader("Expect:");  // no 100-continue round trip before large bodies
  for (const auto& [name, value] : req.headers) addHeader(name + ": " + value);

  transfer t{.sink = &sink, .stop = stop};
  char err[CURL_ERROR_SIZE] = {};
  CURL* h = c.get();
  curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
  // curl doesn't copy the body, so req.body must stay valid until the transfer ends. Its size is
  // set separately because a string_view has no terminating null.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  // Replaces only the method word; the body is still sent as for a POST.
  if (req.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // HTTP/1.1 answers carry the server's reason phrase for the status line.
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // checkScheme sees only req.url, so a followed redirect would escape its loopback rule.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // several threads send at once
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Without this curl never calls onProgress, and a stop would go unnoticed during the transfer.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

  CURLcode rc = curl_easy_perform(h);
  std::string why = rc == CURLE_ABORTED_BY_CALLBACK ? "cancelled" : err[0] ? err : curl_easy_strerror(rc);
  if (!t.headDone) return core::fail(why);
  // The head is still returned here, so a stop after it arrived shows up as the body error
  // "cancelled", not as a failure.
  if (rc != CURLE_OK && !t.sinkStopped) t.head.bodyError = core::Error{why};
  return t.head;
}

bodySink keepUpTo(std::string& got, size_t cap) {
  return [&got, cap](const httpAnswer&, std::string_view chunk) {
    // With cap 7, 5 bytes held and a chunk of 4, it keeps 2 and returns false. A body of exactly
    // cap bytes is taken whole and doesn't count as stopped. got must start with no more than cap
    // bytes, or the subtraction wraps, and it must outlive the sink.
    size_t take = std::min(chunk.size(), cap - got.size());
    got.append(chunk.substr(0, take));
    return take == chunk.size();
  };
}

}  // namespace online
