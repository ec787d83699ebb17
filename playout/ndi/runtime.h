// The NDI runtime as this program calls it: our own declarations of the records and
// entry points it uses, and the loading of one runtime file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "playout/ndi/error.h"

namespace playout::ndi {

// NDIlib_send_create_t.
struct sendCreate {
  const char* p_ndi_name;
  const char* p_groups;
  bool clock_video;
  bool clock_audio;
};

// NDIlib_video_frame_v2_t.
struct videoFrame {
  int xres, yres;
  uint32_t FourCC;
  int frame_rate_N, frame_rate_D;
  float picture_aspect_ratio;
  int frame_format_type;  // 1: progressive
  int64_t timecode;
  const uint8_t* p_data;
  int line_stride_in_bytes;
  const char* p_metadata;
  int64_t timestamp;
};

// NDIlib_source_t: only its first member is read.
struct sourceName {
  const char* p_ndi_name;
};

// A FourCC as the runtime reads it: the first letter in the lowest byte.
constexpr uint32_t fourCC(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}

// The entry points that are called.
struct entryPoints {
  bool (*initialize)();
  const char* (*version)();
  void* (*send_create)(const sendCreate*);
  void (*send_destroy)(void*);
  void (*send_send_video_v2)(void*, const videoFrame*);
  int (*send_get_no_connections)(void*, uint32_t timeout_ms);
  const sourceName* (*send_get_source_name)(void*);
};

// One opened runtime file; it stays loaded for the life of the process.
struct library {
  std::string path;
  std::string version;
  entryPoints fn;
};

// Opens the runtime file at path (dlopen's own search when it has no slash), checks that
// it has all fifteen entry points of NDI 5 and starts it. A failure leaves the file
// unloaded: the loader's own message, errTooOld or errNoStart.
Result<library> open(const std::string& path);

}  // namespace playout::ndi
