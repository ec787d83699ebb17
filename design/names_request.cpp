/*
 * Reads a crawl's request in one streaming pass and joins its PNG pieces into a single strip. The
 * reader tracks its nesting depth and the current top-level key, and from these decides whether a
 * value is stored, skipped or refused. Pictures that fail to decode from their data URLs are kept
 * as empty strings, so the refusal comes later, from the code that needs the picture. Joining goes
 * over the pieces twice, first over the headers for size and limits, then over the pixels.
 */
#include "design/names_request.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <spng.h>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/text.h"
#include "design/build.h"

namespace design {

namespace {

constexpr std::string_view kNoNames = "the names didn't come through";

// The members of the request, read as the parser meets them: top-level members by name
// (ignoring letter case), the texts of "names" and "chunks" one by one; anything else
// is passed over.
class namesReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit namesReader(namesBuild& out) : out_(out) {}
  std::string error;

  bool null() override {
    return scalar("null", [] { return true; });
  }
  bool boolean(bool v) override {
    return scalar("a boolean", [&] { return is("loop") && (out_.loop = v, true); });
  }
  bool number_integer(number_integer_t v) override { return number(double(v), true); }
  bool number_unsigned(number_unsigned_t v) override { return number(double(v), true); }
  // A float without a fraction counts as whole, so a window of 16.0 is taken and 1.5 is refused.
  bool number_float(number_float_t v, const string_t&) override { return number(v, v == std::trunc(v)); }
  bool string(string_t& v) override {
    // Takes only texts that sit directly in a top-level list. Those nested deeper go on to scalar,
    // which passes over them.
    if (depth_ == 2 && inList_) {
      if (is("names")) out_.names.push_back(std::move(v));
      else if (is("chunks")) addChunk(v);
      return true;
    }
    return scalar("a text", [&] {
      if (is("name")) out_.name = std::move(v);
      else if (is("folder")) out_.folder = std::move(v);
      else if (is("design")) out_.design = std::move(v);
      else if (is("background")) {
        auto png = decodeDataURL(v);
        out_.background = png ? std::move(*png) : std::string();
      } else return !isKnown();
      return true;
    });
  }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    // Only top-level keys are remembered. Keys inside nested objects leave key_ alone, so a nested
    // "window" can't set the real one.
    if (depth_ == 1) key_ = core::asciiLower(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (error.empty()) error = e.what();
    return false;
  }

 private:
  bool is(std::string_view k) const { return key_ == k; }
  bool isKnown() const {
    for (std::string_view k : {"name", "folder", "design", "names", "chunks", "background", "window", "speed", "loop"})
      if (key_ == k) return true;
    return false;
  }
  // Returning false from a handler ends the parse, so the first wrong member is the one reported,
  // for example "window: a text is the wrong type".
  bool wrong(std::string_view what) {
    error = fmt::format("{}: {} is the wrong type", key_, what);
    return false;
  }
  // A value directly under the top-level object; fine tells whether it fits its member.
  template <class F>
  bool scalar(std::string_view what, F&& fine) {
    if (depth_ == 0) return wrong(what);
    if (depth_ > 1) {
      // Elements of the two lists must be texts, so a number in "chunks" is refused, while a null
      // there is passed over and adds nothing.
      if (depth_ == 2 && inList_ && (is("names") || is("chunks")) && what != "null") return wrong(what);
      return true;
    }
    // A null member keeps its default, as if it had been left out.
    if (what == "null") return true;
    return fine() || wrong(what);
  }
  bool number(double v, bool whole) {
    return scalar("a number", [&] {
      if (is("speed")) return (out_.speed = v, true);
      // The bound keeps the cast to int64_t in range; whether the width is usable is decided
      // later, when the background is checked.
      if (is("window")) return whole && std::abs(v) < 1e15 && (out_.window = int64_t(v), true);
      return !isKnown();
    });
  }
  bool open(bool array) {
    // Counted before anything else, so depth_ is 1 inside the top-level object and 2 inside a
    // member's own list or object.
    if (++depth_ > core::json::kMaxDepth) {
      error = "the request is nested too deeply";
      return false;
    }
    if (depth_ == 1) return !array || wrong("an array");
    if (depth_ == 2) {
      inList_ = array;
      // Clearing on entry means that when a list comes twice, the later one replaces the earlier
      // instead of adding to it.
      if (is("names") || is("chunks")) {
        if (!array) return wrong("an object");
        (is("names") ? out_.names : out_.chunks).clear();
        return true;
      }
      return !isKnown() || wrong(array ? "an array" : "an object");
    }
    if (depth_ == 3 && inList_ && (is("names") || is("chunks"))) return wrong(array ? "an array" : "an object");
    return true;
  }
  bool close() {
    // Back at the top level, the list just left must no longer count as open.
    if (--depth_ == 1) inList_ = false;
    return true;
  }
  void addChunk(std::string& text) {
    auto png = decodeDataURL(text);
    // Freed at once: base64 spends four characters on three bytes, so the text is larger than the
    // picture it held.
    std::string().swap(text);
    // A piece that didn't decode keeps its place as an empty one, so joinStrip refuses the list
    // instead of quietly leaving names out.
    out_.chunks.push_back(png ? std::move(*png) : std::string());
  }

  namesBuild& out_;
  int depth_ = 0;
  bool inList_ = false;
  std::string key_;
};

using ctxPtr = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// Decodes one piece into the strip at column x, each row premultiplied as it comes.
bool drawPiece(const std::string& png, namesStrip& strip, int64_t x) {
  ctxPtr ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx || spng_set_png_buffer(ctx.get(), png.data(), png.size())) return false;
  spng_ihdr ihdr{};
  // Progressive decoding with no output buffer only sets up the work; the rows are then fetched
  // one by one, straight into the strip. The TRNS flag turns a transparency chunk into alpha.
  if (spng_get_ihdr(ctx.get(), &ihdr) ||
      spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
    return false;
  }
  // Interlaced pictures come pass by pass: each pass fills its own pixels of a row.
  const size_t rowBytes = size_t(ihdr.width) * 4;
  for (int err = 0; err != SPNG_EOI;) {
    spng_row_info info{};
    if (spng_get_row_info(ctx.get(), &info) || info.row_num >= ihdr.height) return false;
    // Rows are strip.w pixels apart, not the piece's own width. The write stays inside the strip
    // because joinStrip sized it from these same headers and moves x on by each width.
    uint8_t* dst = strip.pix.data() + (size_t(info.row_num) * size_t(strip.w) + size_t(x)) * 4;
    // SPNG_EOI comes with the last row and means the picture is complete, so it ends the loop
    // without counting as an error.
    if ((err = spng_decode_row(ctx.get(), dst, rowBytes)) && err != SPNG_EOI) return false;
  }
  // Premultiplied once the last pass is in.
  for (uint32_t y = 0; y < ihdr.height; ++y) {
    // Doing this row by row during decoding would scale the pixels of earlier passes again each
    // time an interlaced row came back.
    uint8_t* p = strip.pix.data() + (size_t(y) * size_t(strip.w) + size_t(x)) * 4;
    for (uint32_t i = 0; i < ihdr.width; ++i, p += 4) {
      // Adding 127 rounds to nearest: red 200 at alpha 128 becomes 25727 ÷ 255, so 100. Opaque
      // pixels would not change and are skipped.
      const unsigned a = p[3];
      if (a == 255) continue;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * a + 127) / 255);
    }
  }
  return true;
}

}  // namespace

core::Result<namesBuild> readNamesBuild(std::string_view body) {
  namesBuild out;
  namesReader reader(out);
  const bool ok = nlohmann::json::sax_parse(body.begin(), body.end(), &reader);
  if (!ok) return core::fail(reader.error.empty() ? "the request didn't come through" : reader.error);
  return out;
}

core::Result<namesStrip> joinStrip(std::vector<std::string>& pieces) {
  if (pieces.empty()) return core::fail("add some names first");
  int64_t width = 0, height = -1;
  for (const auto& p : pieces) {
    auto [w, h] = pngHeaderSize(p);
    // This also catches the empty strings left by data URLs that didn't decode.
    if (w == 0 || h < 8 || h > 1080) return core::fail(std::string(kNoNames));
    if (height >= 0 && int64_t(h) != height) {
      return core::fail("the names didn't come through (the pieces differ in height)");
    }
    height = h;
    width += w;
    // Checked after each piece, so the running product stays far from overflowing. At a height of
    // 1000 the limit is a strip of 120000 px.
    if (width * height > kMaxStripPixels) {
      return core::failf(
          "that's too many names for one clip (the strip would be over {} px long). Split the list into two",
          kMaxStripPixels / std::max<int64_t>(height, 1));
    }
  }
  namesStrip strip{width, height, std::vector<uint8_t>(size_t(width * height) * 4)};
  int64_t x = 0;
  for (auto& p : pieces) {
    // The width has to be read before the piece is released below. Releasing each piece once drawn
    // keeps the PNG bytes from all staying in memory beside the finished strip.
    const int64_t w = pngHeaderSize(p).first;
    if (!drawPiece(p, strip, x)) return core::fail(std::string(kNoNames));
    std::string().swap(p);
    x += w;
  }
  return strip;
}

}  // namespace design
