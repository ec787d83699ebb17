// A stand-in NDI runtime for tests, built in variants: complete, without one of the
// entry points NDI 5 has (FAKE_NDI_OLD), and one that won't start (FAKE_NDI_NO_START).
// Its version is "fake 6.0"; a source is named "<host> (<name>)". Environment:
//   LS_FAKE_NDI_FRAMES    file that gets one line per frame sent: monotonic ns, xres,
//                         yres, FourCC, N/D, stride, timecode, first pixel (4 bytes
//                         in hex), CRC-32 of yres × stride bytes, aspect ratio, format
//   LS_FAKE_NDI_CALLS     file that gets one line per source made or destroyed
//   LS_FAKE_NDI_WATCHERS  the receivers every source reports
//   LS_FAKE_NDI_REFUSE    a name for which no source is made
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <zlib.h>

#define EXPORT __attribute__((visibility("default")))

typedef struct {
  const char* p_ndi_name;
  const char* p_groups;
  bool clock_video;
  bool clock_audio;
} send_create;

typedef struct {
  int xres, yres;
  uint32_t FourCC;
  int frame_rate_N, frame_rate_D;
  float picture_aspect_ratio;
  int frame_format_type;
  int64_t timecode;
  const uint8_t* p_data;
  int line_stride_in_bytes;
  const char* p_metadata;
  int64_t timestamp;
} video_frame;

typedef struct {
  const char* p_ndi_name;
  const char* p_url_address;
} source;

typedef struct {
  source src;
  char name[512];
} instance;

static void note(const char* var, const char* line) {
  const char* path = getenv(var);
  if (!path || !*path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  fputs(line, f);
  fclose(f);
}

EXPORT bool NDIlib_initialize(void) {
#ifdef FAKE_NDI_NO_START
  return false;
#else
  return true;
#endif
}

EXPORT const char* NDIlib_version(void) { return "fake 6.0"; }

EXPORT void* NDIlib_send_create(const send_create* s) {
  const char* refuse = getenv("LS_FAKE_NDI_REFUSE");
  const char* name = s && s->p_ndi_name ? s->p_ndi_name : "";
  char line[700];
  snprintf(line, sizeof line, "create %s groups=%s clock_video=%d clock_audio=%d\n", name,
           s && s->p_groups ? s->p_groups : "none", s ? s->clock_video : 0, s ? s->clock_audio : 0);
  note("LS_FAKE_NDI_CALLS", line);
  if (refuse && strcmp(refuse, name) == 0) return NULL;
  instance* in = calloc(1, sizeof *in);
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  snprintf(in->name, sizeof in->name, "%s (%s)", host, name);
  in->src.p_ndi_name = in->name;
  return in;
}

EXPORT void NDIlib_send_destroy(void* p) {
  instance* in = p;
  char line[600];
  snprintf(line, sizeof line, "destroy %s\n", in ? in->name : "(none)");
  note("LS_FAKE_NDI_CALLS", line);
  free(in);
}

EXPORT void NDIlib_send_send_video_v2(void* p, const video_frame* f) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const uint8_t* d = f->p_data;
  size_t n = (size_t)f->yres * (size_t)f->line_stride_in_bytes;
  unsigned long crc = crc32(crc32(0L, Z_NULL, 0), d, (uInt)n);
  char fcc[5] = {(char)(f->FourCC & 0xff), (char)(f->FourCC >> 8 & 0xff), (char)(f->FourCC >> 16 & 0xff),
                 (char)(f->FourCC >> 24 & 0xff), 0};
  char line[300];
  snprintf(line, sizeof line, "%lld %d %d %s %d/%d %d %lld %02x%02x%02x%02x %08lx %.4f %d\n",
           (long long)t.tv_sec * 1000000000LL + t.tv_nsec, f->xres, f->yres, fcc, f->frame_rate_N,
           f->frame_rate_D, f->line_stride_in_bytes, (long long)f->timecode, d[0], d[1], d[2], d[3], crc,
           f->picture_aspect_ratio, f->frame_format_type);
  note("LS_FAKE_NDI_FRAMES", line);
}

EXPORT int NDIlib_send_get_no_connections(void* p, uint32_t timeout_ms) {
  const char* w = getenv("LS_FAKE_NDI_WATCHERS");
  return w ? atoi(w) : 0;
}

EXPORT const source* NDIlib_send_get_source_name(void* p) { return p ? &((instance*)p)->src : NULL; }

// Looked for but never called by the program.
EXPORT void* NDIlib_find_create_v2(const void* s) {
  return NULL;
}
EXPORT void NDIlib_find_destroy(void* p) {}
EXPORT bool NDIlib_find_wait_for_sources(void* p, uint32_t ms) {
  return false;
}
EXPORT const source* NDIlib_find_get_current_sources(void* p, uint32_t* n) {
  if (n) *n = 0;
  return NULL;
}
EXPORT void* NDIlib_recv_create_v3(const void* s) {
  return NULL;
}
EXPORT void NDIlib_recv_destroy(void* p) {}
EXPORT int NDIlib_recv_capture_v2(void* p, void* v, void* a, void* m, uint32_t ms) {
  return 0;
}
#ifndef FAKE_NDI_OLD
EXPORT void NDIlib_recv_free_video_v2(void* p, const void* v) {
}
#endif
