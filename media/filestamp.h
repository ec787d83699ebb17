// The modification time and size that key the per-file analysis caches.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace media {

struct fileStamp {
  int64_t mod = 0;   // modification time, nanoseconds since 1970-01-01 UTC
  int64_t size = 0;  // bytes
};

// Returns the file's stamp, or nothing when it can't be examined.
inline std::optional<fileStamp> stampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return fileStamp{static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<int64_t>(st.st_size)};
}

}  // namespace media
