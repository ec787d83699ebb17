/*
 * Resolves every listed symbol before calling any, then starts the runtime and returns its path,
 * version text and typed function pointers. An error after dlopen closes the handle. On success
 * the handle isn't kept, so nothing here can unload the library.
 */
#include "playout/ndi/runtime.h"

#include <dlfcn.h>

namespace playout::ndi {

namespace {

// NDI 5 and later have all of these; only the first seven are called.
constexpr const char* kEntryPoints[] = {
    "NDIlib_initialize",
    "NDIlib_version",
    "NDIlib_send_create",
    "NDIlib_send_destroy",
    "NDIlib_send_send_video_v2",
    "NDIlib_send_get_no_connections",
    "NDIlib_send_get_source_name",
    "NDIlib_find_create_v2",
    "NDIlib_find_destroy",
    "NDIlib_find_wait_for_sources",
    "NDIlib_find_get_current_sources",
    "NDIlib_recv_create_v3",
    "NDIlib_recv_destroy",
    "NDIlib_recv_capture_v2",
    "NDIlib_recv_free_video_v2",
};

// Takes the pointer type from the destination field, so each signature is written just once, in
// entryPoints.
template <class F>
void take(void* sym, F& into) {
  into = reinterpret_cast<F>(sym);
}

}  // namespace

Result<library> open(const std::string& path) {
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    return std::unexpected(Error(why ? why : "the library couldn't be loaded"));
  }
  void* sym[std::size(kEntryPoints)];
  for (size_t i = 0; i < std::size(kEntryPoints); ++i) {
    sym[i] = ::dlsym(h, kEntryPoints[i]);
    if (!sym[i]) {
      ::dlclose(h);
      return std::unexpected(Error(errTooOld));
    }
  }
  library lib{.path = path};
  // These indexes follow the order of kEntryPoints. Moving a name there without changing them
  // would bind a function to the wrong signature, and the cast would hide it.
  take(sym[0], lib.fn.initialize);
  take(sym[1], lib.fn.version);
  take(sym[2], lib.fn.send_create);
  take(sym[3], lib.fn.send_destroy);
  take(sym[4], lib.fn.send_send_video_v2);
  take(sym[5], lib.fn.send_get_no_connections);
  take(sym[6], lib.fn.send_get_source_name);
  if (!lib.fn.initialize()) {
    ::dlclose(h);
    return std::unexpected(Error(errNoStart));
  }
  if (const char* v = lib.fn.version()) lib.version = v;
  return lib;
}

}  // namespace playout::ndi
