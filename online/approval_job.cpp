/*
 * Makes one approval link at a time on a background thread and reports how far it is. approvalSend
 * checks the request, resets the shared record and starts runJob, which calls makeApproval to
 * encode the previews, create the link on the service and upload the files with the id and token
 * it got back. The worker writes its step and fraction into the record; approvalProgress reads
 * them and approvalCancel asks the worker to stop. All access to the record goes through
 * approvalLock, which is not held while the worker encodes or uploads.
 */
#include "online/approval_job.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/diag.h"
#include "app/paths.h"
#include "core/crypto.h"
#include "core/fs.h"
#include "core/text.h"
#include "online/approval_cache.h"
#include "online/approval_video.h"
#include "online/feed.h"
#include "online/server.h"
#include "online/words.h"

namespace online {

namespace {

namespace stdfs = std::filesystem;
using core::json::Value;

constexpr size_t kMaxRibbons = 6;
constexpr size_t kSendBodyLimit = 1 << 20;
constexpr size_t kUploadReplyCap = 64 << 10;

struct approvalItemReq {
  std::string Path;
  std::string Label;
};
void fromJSON(const core::json::Reader& r, approvalItemReq& i) {
  r("path", i.Path);
  r("label", i.Label);
}

struct approvalReq {
  std::string Title, Client, From, Note, Day;
  int64_t Days = 0;
  std::vector<approvalItemReq> Items;
};
void fromJSON(const core::json::Reader& r, approvalReq& q) {
  r("title", q.Title);
  r("client", q.Client);
  r("from", q.From);
  r("note", q.Note);
  r("day", q.Day);
  r("days", q.Days);
  r("items", q.Items);
}

struct approvalResult {
  std::string Client, Id, Link, Title;
};
Value toJSON(const approvalResult& r) {
  return core::json::Writer().put("client", r.Client).put("id", r.Id).put("link", r.Link).put("title", r.Title).done();
}

// The job's record, in memory only; guarded by approvalLock.
struct approvalState {
  bool Running = false;
  std::string Step;
  double Pct = 0;
  std::string Error;
  std::optional<approvalResult> Result;
  std::function<void()> cancel;
};

std::mutex approvalLock;
approvalState state;

void setStep(const std::string& step, double pct) {
  std::lock_guard lock(approvalLock);
  state.Step = step;
  state.Pct = pct;
}
void setPct(double pct) {
  std::lock_guard lock(approvalLock);
  state.Pct = pct;
}

// A working folder in the system's temporary folder, removed with everything in it.
struct workDir {
  stdfs::path path = stdfs::temp_directory_path() / ("lumastrider-approval-" + core::randomHex(8));
  workDir() { stdfs::create_directories(path); }
  ~workDir() {
    std::error_code ec;
    // The error_code form reports a failed removal through ec instead of throwing; an exception
    // leaving a destructor would end the program.
    stdfs::remove_all(path, ec);
  }
  workDir(const workDir&) = delete;
  workDir& operator=(const workDir&) = delete;
};

struct createReply {
  std::string Token, Id, Link;
};
void fromJSON(const core::json::Reader& r, createReply& c) {
  r("token", c.Token);
  r("id", c.Id);
  r("link", c.Link);
}

struct uploadReply {
  bool Ok = false;
  std::string Error;
};
void fromJSON(const core::json::Reader& r, uploadReply& u) {
  r("ok", u.Ok);
  r("error", u.Error);
}

// PUTs one preview to the bases in turn. The bearer token goes in a header only and is
// never logged.
core::Result<> approvalUpload(std::stop_token stop, const std::string& id, const std::string& token, size_t n,
                              const stdfs::path& file) {
  auto data = core::fs::readFile(file);
  if (!data) return std::unexpected(data.error());
  online::httpRequest req{.method = "PUT",
                          .url = {},
                          .headers = {{"Content-Type", "video/mp4"}, {"Authorization", "Bearer " + token}},
                          .body = *data};
  std::string got;
  const bodySink sink = keepUpTo(got, kUploadReplyCap);
  std::optional<httpAnswer> answer;
  core::Error last{"no Lumastrider server address is set in this build"};
  for (const auto& base : serviceLink().serverList()) {
    req.url = base + "/api/approval/video?id=" + percentEncode(id) + "&n=" + std::to_string(n);
    // A base that failed midway may have left part of a reply here, which would spoil the decoding
    // of the next one.
    got.clear();
    auto sent = uploadClient().send(req, sink, stop);
    // The first base that answers ends the loop, whatever its status; the next one is tried only
    // when the sending itself failed.
    if (sent) {
      answer = std::move(*sent);
      break;
    }
    // Without this check a cancel would count as a failed base and the upload would go on to the
    // next.
    if (stop.stop_requested()) return core::fail("cancelled");
    last = sent.error();
  }
  if (!answer) return core::failf("couldn't upload the preview: {}", last.message);
  // An error text in the reply wins over the status. A reply that doesn't decode is judged by the
  // status alone.
  if (auto reply = core::json::decode<uploadReply>(got); reply && !reply->Error.empty())
    return core::fail(reply->Error);
  if (answer->status == 200) return {};
  return core::failf("the server said {}", answer->statusLine);
}

struct preview {
  stdfs::path path;
  approvalLayout layout;
  media::VideoInfo info;
  int64_t bytes = 0;
};

core::Result<approvalResult> makeApproval(std::stop_token stop, const std::string& ffmpeg, const approvalReq& q) {
  // Declared first so that the previews exist until the last upload; every way out of the function
  // runs its destructor.
  workDir dir;
  app::logf(app::kStep, "Making a client approval link: {}", q.Title);
  const size_t n = q.Items.size();
  std::vector<preview> made;
  for (size_t i = 0; i < n; ++i) {
    const auto& item = q.Items[i];
    std::string base = stdfs::path(item.Path).filename().string();
    auto info = media::Probe(ffmpeg, item.Path);
    if (!info) return core::failf("couldn't read {}: {}", base, info.error().message);
    std::string label = item.Label.empty() ? fmt::format("{} × {}", info->Width, info->Height) : item.Label;
    setStep(fmt::format("Making the phone preview of {} ({} of {})", label, i + 1, n), double(i) / double(n) * 0.7);
    // Encoding fills 0 to 0.7 of the progress in equal shares: halfway through the second of two
    // ribbons gives (1 + 0.5) / 2 * 0.7 = 0.525.
    auto video = approvalVideo(stop, ffmpeg, *info, dir.path, int(i),
                               [&](double x) { setPct((double(i) + x) / double(n) * 0.7); });
    if (!video) return std::unexpected(video.error());
    std::error_code ec;
    auto size = stdfs::file_size(video->path, ec);
    made.push_back({video->path, video->layout, *info, ec ? 0 : int64_t(size)});
  }

  setStep("Making the link", 0.72);
  Value items = Value::array();
  for (size_t i = 0; i < n; ++i) {
    const preview& p = made[i];
    // The label is sent as given, even when empty; the size text made above is only for the
    // progress step. A 200 s source is sent with a duration of 90, the length of its preview.
    items.push_back(core::json::Writer()
                        .put("bytes", p.bytes)
                        .put("dur", std::min(p.info.Duration, kApprovalMaxSeconds))
                        .put("h", p.info.Height)
                        .put("label", q.Items[i].Label)
                        .put("rh", p.layout.RH)
                        .put("rows", p.layout.Rows)
                        .put("rw", p.layout.RowW)
                        .put("vw", p.layout.VW)
                        .put("w", p.info.Width)
                        .done());
  }
  Value request = core::json::Writer()
                      .put("client", q.Client)
                      .put("computer", hostName())
                      .put("day", q.Day)
                      .put("days", q.Days)
                      .put("from", q.From)
                      .put("items", items)
                      .put("note", q.Note)
                      .put("title", q.Title)
                      .done();
  createReply link;
  // This has to come before the uploads, which need the id and token from the reply. The call
  // takes no stop token, so a cancel during it can act only once the uploads begin.
  if (auto created = serviceLink().approvalServer("/api/approval/create", request, link); !created)
    return std::unexpected(created.error());

  for (size_t k = 0; k < n; ++k) {
    setStep(fmt::format("Uploading {} of {} ({})", k + 1, n, humanBytes(made[k].bytes)),
            0.75 + double(k) * 0.25 / double(n));
    if (auto up = approvalUpload(stop, link.Id, link.Token, k, made[k].path); !up) return std::unexpected(up.error());
  }
  app::logf(app::kOk, "Approval link ready: {}", link.Link);
  // Reached only when every preview is uploaded, so a link that failed halfway isn't entered in
  // the cache.
  approvalCacheAdd(link.Id);
  return approvalResult{q.Client, link.Id, link.Link, q.Title};
}

void runJob(std::shared_ptr<std::stop_source> stop, std::string ffmpeg, approvalReq q) {
  core::Result<approvalResult> r;
  // An exception that left the thread function would end the whole program, so it becomes the
  // job's error instead.
  try {
    r = makeApproval(stop->get_token(), ffmpeg, q);
  } catch (const std::exception& e) { r = core::fail(e.what()); }
  // Locked only now: setStep and setPct take the same mutex, which one thread can't lock twice.
  // The outcome and Running change together, so nobody reads a finished job without its outcome.
  std::lock_guard lock(approvalLock);
  state.Running = false;
  state.cancel = nullptr;
  if (!r) {
    state.Error = core::upperFirst(r.error().message);
    app::logf(app::kWarn, "Approval link not made: {}", r.error().message);
  } else {
    state.Result = std::move(*r);
    state.Step = "Done";
    state.Pct = 1;
  }
}

}  // namespace

core::Result<Value> approvalSend(app::app& a, const app::Request& req) {
  auto body = req.body(kSendBodyLimit);
  if (!body) return std::unexpected(body.error());
  auto q = core::json::decode<approvalReq>(*body);
  if (!q) return std::unexpected(q.error());
  if (std::string off = servicesOff(); !off.empty()) return core::fail(off);
  if (q->Items.empty()) return core::fail("tick at least one ribbon to send");
  if (q->Items.size() > kMaxRibbons) return core::failf("one link can show up to {} ribbons", kMaxRibbons);
  for (auto& item : q->Items) {
    auto path = app::requestPath(item.Path);
    if (!path) return std::unexpected(path.error());
    if (!app::requestFile(*path)) return core::failf("can't find {} any more", stdfs::path(*path).filename().string());
  }

  // Held from the check to the thread's start; otherwise two requests could both find no job
  // running and start two.
  std::lock_guard lock(approvalLock);
  if (state.Running) return core::fail("a link is already being made. Wait for it to finish");
  auto stop = std::make_shared<std::stop_source>();
  // A fresh record also drops the error and result of the previous job. The lambda shares
  // ownership of the stop source, so it stays valid after this function returns.
  state = approvalState{.Running = true, .Step = "Getting ready", .cancel = [stop] { stop->request_stop(); }};
  std::thread(runJob, stop, a.ffmpeg, std::move(*q)).detach();
  return core::json::Writer().put("started", true).done();
}

core::json::Value approvalProgress() {
  std::lock_guard lock(approvalLock);
  core::json::Writer w;
  w.put("running", state.Running).put("step", state.Step).put("pct", state.Pct).omitEmpty("error", state.Error);
  if (state.Result) w.put("result", *state.Result);
  return w.done();
}

// Only asks for the stop. Running stays true until runJob finishes, so a new send is refused until
// then.
void approvalCancel() {
  std::lock_guard lock(approvalLock);
  if (state.cancel) state.cancel();
}

}  // namespace online
