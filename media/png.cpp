/*
 * Wraps libspng's C interface so that callers see only byte buffers and Result values. Both
 * directions run as a chain on one context: the first error code is kept, later steps are skipped,
 * and the code is turned into a message at the end. The context frees itself on every return path.
 */
#include "media/png.h"

#include <cstdlib>
#include <memory>

#include <spng.h>

namespace media {

namespace {

using ctxPtr = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

std::unexpected<core::Error> spngError(const char* what, int err) {
  return core::failf("{}: {}", what, spng_strerror(err));
}

}  // namespace

core::Result<rgbaImage> decodePNG(std::string_view png) {
  ctxPtr ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return core::fail("can't read the PNG: out of memory");
  // The context reads from the caller's bytes without copying them, so png must stay alive until
  // decoding ends.
  int err = spng_set_png_buffer(ctx.get(), png.data(), png.size());
  spng_ihdr ihdr{};
  if (!err) err = spng_get_ihdr(ctx.get(), &ihdr);
  size_t size = 0;
  if (!err) err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (err) return spngError("can't read the PNG", err);
  rgbaImage img{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), std::vector<uint8_t>(size)};
  // The size came from libspng for RGBA8, so the buffer fits whatever colour type the file has.
  if ((err = spng_decode_image(ctx.get(), img.Pix.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)))
    return spngError("can't read the PNG", err);
  return img;
}

core::Result<std::string> encodePNG(const uint8_t* rgba, int w, int h, PNGSpeed speed) {
  // Checked before the casts below, where a negative size would turn into a huge unsigned one.
  if (w <= 0 || h <= 0) return core::failf("can't write a PNG of {}x{} pixels", w, h);
  ctxPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) return core::fail("can't write the PNG: out of memory");
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(w);
  ihdr.height = static_cast<uint32_t>(h);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int err = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (!err && speed == PNGSpeed::Fastest) {
    err = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
    if (!err) err = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING);
  }
  if (!err) err = spng_set_ihdr(ctx.get(), &ihdr);
  // SPNG_FMT_PNG says that the pixels already have the layout set in ihdr. The factors are widened
  // first so that the product can't overflow an int, and FINALIZE writes the closing chunk.
  if (!err) err = spng_encode_image(ctx.get(), rgba, size_t(w) * size_t(h) * 4, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (err) return spngError("can't write the PNG", err);
  size_t len = 0;
  void* buf = spng_get_png_buffer(ctx.get(), &len, &err);
  if (!buf) return spngError("can't write the PNG", err);
  // libspng hands over a malloc'd buffer, so it is copied out and then released with free.
  std::string out(static_cast<const char*>(buf), len);
  std::free(buf);
  return out;
}

}  // namespace media
