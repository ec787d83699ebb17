/*
 * Answers a request with a file from disk, whole or in part. planFileReply decides status, byte
 * span and headers from the request headers, size and modification time alone, without touching
 * the disk, so it can be tested by itself. serveFile opens the file, asks for that plan, copies it
 * into the response and installs a provider that reads the chosen span piece by piece. The
 * descriptor stays open as long as the provider holds it.
 */
#include "app/serve_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "app/byte_range.h"
#include "core/text.h"

namespace app {

namespace {

// The most bytes read at once, 1 MiB, which also bounds the buffer of each answer whatever the
// file's size.
constexpr size_t kPiece = 1 << 20;

// Writes the date with its own English names, so the process's locale can't change the header:
// 784111777 gives "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(time_t t) {
  struct tm tm;
  ::gmtime_r(&t, &tm);
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return fmt::format("{}, {:02d} {} {:04d} {:02d}:{:02d}:{:02d} GMT", days[tm.tm_wday], tm.tm_mday, months[tm.tm_mon],
                     tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Reads an IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"); false when it isn't one.
bool parseHTTPDate(const std::string& s, time_t& out) {
  struct tm tm {};
  const char* end = ::strptime(s.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  // Text left over after "GMT" makes the whole date invalid.
  if (!end || *end != '\0') return false;
  out = ::timegm(&tm);
  return true;
}

// Whether an If-None-Match list names etag (weak comparison) or is "*".
bool noneMatch(std::string_view list, std::string_view etag) {
  list = core::jsTrim(list);
  if (list == "*") return true;
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view tag = core::jsTrim(list.substr(0, comma));
    // The weak mark is dropped before comparing, so both "x" and W/"x" match the tag "x".
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

fileReply planFileReply(std::string_view method, const std::function<std::string(const std::string&)>& header,
                        uint64_t size, struct timespec mtime) {
  fileReply r;
  // Size and modification time in nanoseconds, both in hex, so a change of either gives a new tag.
  // 1000 bytes start it with 3e8.
  const std::string etag = fmt::format("\"{:x}-{:x}\"", size, int64_t(mtime.tv_sec) * 1000000000 + mtime.tv_nsec);
  const std::string modified = httpDate(mtime.tv_sec);
  r.headers = {{"ETag", etag}, {"Last-Modified", modified}, {"Accept-Ranges", "bytes"}};
  r.length = size;
  if (method != "GET" && method != "HEAD") return r;

  // An If-None-Match that is present decides alone: when it doesn't match, If-Modified-Since isn't
  // looked at. The date test uses whole seconds, because the header carries no finer time.
  if (std::string inm = header("If-None-Match"); !inm.empty()) {
    if (noneMatch(inm, etag)) r.status = 304;
  } else if (time_t since; parseHTTPDate(header("If-Modified-Since"), since) && mtime.tv_sec <= since) {
    r.status = 304;
  }
  // This comes before Range, so a client whose copy is current gets 304 even when it asked for a
  // part.
  if (r.status == 304) {
    r.length = 0;
    return r;
  }

  std::string range = header("Range");
  if (range.empty()) return r;
  if (std::string ifRange = header("If-Range"); !ifRange.empty()) {
    time_t at;
    // A part may only be joined to a copy of the same version. A weak tag doesn't start with a
    // quote, fails as a date and so gets the whole file; a date must be equal, not merely later.
    bool same = ifRange.starts_with('"') ? ifRange == etag : parseHTTPDate(ifRange, at) && at == mtime.tv_sec;
    if (!same) return r;
  }
  auto want = rangeOf(range, size);
  if (!want) return r;
  if (!want->satisfiable) {
    r.status = 416;
    r.length = 0;
    r.headers.emplace_back("Content-Range", fmt::format("bytes */{}", size));
    return r;
  }
  r.status = 206;
  r.start = want->start;
  r.length = want->length;
  // The last position is inclusive, hence the minus 1: start 990 and length 10 give "bytes
  // 990-999/1000".
  r.headers.emplace_back("Content-Range",
                         fmt::format("bytes {}-{}/{}", want->start, want->start + want->length - 1, size));
  return r;
}

std::string contentTypeFor(const std::filesystem::path& path) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {".aac", "audio/aac"},       {".aif", "audio/aiff"},  {".aiff", "audio/aiff"}, {".flac", "audio/flac"},
      {".m4a", "audio/mp4"},       {".mp3", "audio/mpeg"},  {".oga", "audio/ogg"},   {".ogg", "audio/ogg"},
      {".opus", "audio/ogg"},      {".wav", "audio/wav"},   {".weba", "audio/webm"}, {".m4v", "video/mp4"},
      {".mov", "video/quicktime"}, {".mp4", "video/mp4"},   {".webm", "video/webm"}, {".mkv", "video/x-matroska"},
      {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"}, {".png", "image/png"},
  };
  // Lower-casing lets "CLIP.MP4" match. A file named just ".mp4" has no extension for the library
  // and gets the default type.
  auto it = types.find(core::asciiLower(path.extension().string()));
  return it == types.end() ? "application/octet-stream" : it->second;
}

void serveFile(const Request& req, Response& res, const std::filesystem::path& path, std::string contentType) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  // The checks use the open descriptor rather than the path, so size and time belong to the very
  // file that is read, even if the path is replaced meanwhile. Folders and devices get 404 like an
  // absent file.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return plainError(res, 404, "not found");
  }
  // Shared ownership closes the descriptor once the last copy of the provider is gone, and also on
  // the early returns below.
  auto file = std::shared_ptr<int>(new int(fd), [](int* f) {
    ::close(*f);
    delete f;
  });
  fileReply r = planFileReply(
      req.method(), [&](const std::string& h) { return req.header(h); }, uint64_t(st.st_size), st.st_mtim);
  res.status = r.status;
  for (const auto& [k, v] : r.headers) res.setHeader(k, v);
  res.setHeader("X-Content-Type-Options", "nosniff");
  if (r.status == 304 || r.status == 416) return;
  if (contentType.empty()) contentType = contentTypeFor(path);
  if (r.length == 0) return res.setContent("", contentType);
  auto buf = std::make_shared<std::vector<char>>();
  res.setProvider(r.length, contentType,
                  [file, buf, start = r.start](uint64_t offset, uint64_t length, BodySink& sink) {
                    // offset counts from the start of the answer, not of the file: for a range
                    // from 990, offset 0 reads at 990. pread leaves no file position to keep, and
                    // only the n bytes really read are passed on.
                    buf->resize(size_t(std::min<uint64_t>(length, kPiece)));
                    ssize_t n;
                    do n = ::pread(*file, buf->data(), buf->size(), off_t(start + offset));
                    while (n < 0 && errno == EINTR);
                    if (n <= 0) return false;  // the file shrank or can't be read: end the answer
                    return sink.write(std::string_view(buf->data(), size_t(n)));
                  });
}

}  // namespace app
