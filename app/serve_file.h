// Serving a file from disk in pieces, with one byte range and conditional requests
// (ETag and Last-Modified from the file's size and modification time), so that audio
// and video elements can seek in files of gigabytes.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/http_message.h"
#include "app/request.h"

namespace app {

// What to answer for a request of one file version.
struct fileReply {
  int status = 200;                 // 200, 206, 304 or 416
  uint64_t start = 0, length = 0;   // the bytes of the file to send
  std::vector<std::pair<std::string, std::string>> headers;  // ETag, Last-Modified, Accept-Ranges, Content-Range
};

// Returns the answer to a request whose header values header() gives (empty when
// absent) for a file of size bytes last modified at mtime: 304 for a matching
// If-None-Match (else If-Modified-Since), 206 for one satisfiable "bytes=" range
// (unless If-Range names another version), 416 for an unsatisfiable one, else 200.
// Ranges and conditions apply to GET and HEAD only; a malformed or multiple Range is ignored.
fileReply planFileReply(std::string_view method, const std::function<std::string(const std::string&)>& header,
                        uint64_t size, struct timespec mtime);

// Returns a media type for a file name's extension; "application/octet-stream" when unknown.
std::string contentTypeFor(const std::filesystem::path& path);

// Answers req with the file at path as planFileReply decides, read in pieces as it is
// sent; 404 "not found" when it can't be opened. contentType empty: contentTypeFor(path).
void serveFile(const Request& req, Response& res, const std::filesystem::path& path, std::string contentType = {});

}  // namespace app
