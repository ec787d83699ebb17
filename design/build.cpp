/*
 * Turns a posted design picture into a folder holding the PNG, an optional design text and a video
 * clip. buildDesign runs the whole path: it checks the request, decodes the picture, blends its
 * transparency into the colours and strips the alpha to get one RGB tile. The clip writers hand
 * frames of that tile to ffmpeg; a scrolling frame is the tile rotated by an offset worked out
 * from its frame number. Checks come before the first file is written, and the finished clip is
 * probed for the JSON reply.
 */
#include "design/build.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/diag.h"
#include "app/server.h"
#include "core/base64.h"
#include "core/fs.h"
#include "core/text.h"
#include "design/body.h"
#include "design/folders.h"
#include "design/frame_pipe.h"
#include "design/staged_clip.h"
#include "design/stall_limit.h"
#include "media/level.h"
#include "media/madewith.h"
#include "media/probe.h"
#include "media/scroll.h"

namespace design {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kStillFrames = 5 * kDesignFPS;
constexpr auto kStallLimit = 10min;  // without ffmpeg taking a frame
constexpr auto kBuildCap = 4h;

constexpr std::string_view kNoPicture = "the design picture didn't come through";

bool vertical(std::string_view direction) { return direction == "up" || direction == "down"; }

// The bytes are widened before shifting, since a plain byte becomes a signed int and 0x80 or more
// shifted by 24 would reach its sign bit.
uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

void fromJSON(const core::json::Reader& r, designBuild& b) {
  r("name", b.Name);
  r("folder", b.Folder);
  r("png", b.PNG);
  r("design", b.Design);
  r("mode", b.Mode);
  r("direction", b.Direction);
  r("length", b.Length);
  r("moves", b.Moves);
}

// Everything up to the first comma is dropped, so "data:image/png;base64,AAAA" decodes "AAAA".
// Text without the "data:" prefix is taken as bare base64.
core::Result<std::string> decodeDataURL(std::string_view text) {
  if (text.starts_with("data:")) {
    if (size_t comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  return core::base64Decode(text);
}

// Reads the size without decoding any pixels: after the 8-byte signature come a 4-byte length and
// the type "IHDR" at byte 12, then width at 16 and height at 20. Returns {0, 0} when the text is
// too short or isn't a PNG header.
std::pair<uint32_t, uint32_t> pngHeaderSize(std::string_view png) {
  static constexpr unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), sig, 8) != 0 || png.substr(12, 4) != "IHDR") return {0, 0};
  auto* p = reinterpret_cast<const unsigned char*>(png.data());
  return {be32(p + 16), be32(p + 20)};
}

// Scales each colour by its alpha, as if the picture lay on black, and leaves the alpha byte
// alone. Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 = 100.
void premultiply(media::rgbaImage& pic) {
  for (size_t i = 0; i + 3 < pic.Pix.size(); i += 4) {
    unsigned a = pic.Pix[i + 3];
    if (a == 255) continue;
    for (size_t c = 0; c < 3; ++c) pic.Pix[i + c] = static_cast<uint8_t>((pic.Pix[i + c] * a + 127) / 255);
  }
}

// Uses the top left pixel. buildDesign calls it after premultiply, so a fully transparent corner
// gives #000000.
std::string cornerColour(const media::rgbaImage& pic) {
  if (pic.Pix.size() < 4) return "#000000";
  return fmt::format("#{:02X}{:02X}{:02X}", pic.Pix[0], pic.Pix[1], pic.Pix[2]);
}

// The negated range tests also refuse NaN, for which every comparison is false. Moves counts tile
// lengths over the whole clip, so the cap is two a second: a 10 s clip takes up to 20.
core::Result<> validScroll(double length, double moves) {
  if (!(length >= 1 && length <= kMaxLength) || length != std::floor(length)) {
    return core::failf("the clip length must be a whole number of seconds, 1 to {}", kMaxLength);
  }
  if (!(moves > 0 && moves <= 2 * length)) return core::fail("pick a scrolling speed");
  return {};
}

// Needs four bytes per pixel in pic. The colours are copied as they are, so premultiply has to run
// first for transparency to show.
rgbTile dropAlpha(const media::rgbaImage& pic) {
  rgbTile t{pic.W, pic.H, std::vector<uint8_t>(size_t(pic.W) * size_t(pic.H) * 3)};
  const uint8_t* s = pic.Pix.data();
  uint8_t* d = t.Pix.data();
  for (size_t n = size_t(pic.W) * size_t(pic.H); n > 0; --n, s += 4, d += 3) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
  return t;
}

namespace {
// The tile offset that frame position 0 takes for a shift of a tile length d.
int64_t offsetOf(int64_t shift, int64_t d, bool reverse) {
  // The inner remainder can be negative; adding d before the second one brings it into 0 … d − 1.
  // With d = 100, a shift of 30 gives 30, or 70 in reverse, and the last remainder keeps a
  // reversed 0 at 0 instead of d.
  int64_t s = (shift % d + d) % d;
  return reverse ? (d - s) % d : s;
}
}  // namespace

// Rotates each row left by the offset: first the part from the offset to the row's end, then the
// part before it. A row of pixels 0 1 2 3 with offset 1 becomes 1 2 3 0. The frame must already
// have the tile's size in bytes.
void fillRGB(std::vector<uint8_t>& frame, const rgbTile& tile, int64_t shift, bool reverse) {
  const size_t row = size_t(tile.W) * 3;
  const size_t o = size_t(offsetOf(shift, tile.W, reverse)) * 3;
  for (int y = 0; y < tile.H; ++y) {
    const uint8_t* src = tile.Pix.data() + y * row;
    uint8_t* dst = frame.data() + y * row;
    std::memcpy(dst, src + o, row - o);
    std::memcpy(dst + row - o, src, o);
  }
}

// Whole rows move here, wrapping at the bottom: with 100 rows and offset 30, frame row 0 comes
// from tile row 30 and row 80 from row 10.
void fillRGBVertical(std::vector<uint8_t>& frame, const rgbTile& tile, int64_t shift, bool reverse) {
  const size_t row = size_t(tile.W) * 3;
  const int64_t o = offsetOf(shift, tile.H, reverse);
  for (int y = 0; y < tile.H; ++y) {
    std::memcpy(frame.data() + y * row, tile.Pix.data() + ((y + o) % tile.H) * row, row);
  }
}

// Each position is computed from the frame number, so rounding errors don't add up along the clip.
// With d = 1000, moves = 2 and n = 250, frame 200 is at 1600, which wraps to 600. For a whole
// number of moves, frame n would land on 0 again, so the last frame leads back into the first.
int64_t scrollShift(int64_t d, double moves, int64_t i, int64_t n) {
  int64_t s = std::llround(double(d) * moves * double(i) / double(n));
  return (s % d + d) % d;
}

core::Result<> writeStillClip(std::stop_token stop, const std::string& ffmpeg, const rgbTile& tile,
                              const std::string& out, const frameTick& tick) {
  // The one frame crosses the pipe once and ffmpeg repeats it: the clip's frames are
  // those of sending it kStillFrames times, without moving 250 copies through the pipe.
  const std::vector<std::string> repeat{"-vf", fmt::format("loop=loop={}:size=1:start=0", kStillFrames - 1), "-c:v",
                                        "png"};
  return pipeFramesTo(
      stop, ffmpeg, tile.W, tile.H, 1,
      [&](int64_t, std::vector<uint8_t>& frame) {
        if (tick) tick();
        fillRGB(frame, tile, 0, false);
      },
      rgbMovArgs(repeat, out));
}

core::Result<> writeScrollClip(std::stop_token stop, const std::string& ffmpeg, const rgbTile& tile,
                               const std::string& direction, const std::string& out, double length, double moves,
                               const frameTick& tick) {
  const int64_t n = std::llround(length * kDesignFPS);
  const bool vert = vertical(direction);
  // A growing offset carries the picture left or up; the other two directions use the mirrored
  // offset.
  const bool reverse = direction == "right" || direction == "down";
  const int64_t d = vert ? tile.H : tile.W;
  return pipeFrames(stop, ffmpeg, tile.W, tile.H, n, out, [&](int64_t i, std::vector<uint8_t>& frame) {
    if (tick) tick();
    int64_t s = scrollShift(d, moves, i, n);
    if (vert) fillRGBVertical(frame, tile, s, reverse);
    else fillRGB(frame, tile, s, reverse);
  });
}

core::Result<core::json::Value> buildDesign(app::app& a, const app::Request& req) {
  auto b = core::json::decode<designBuild>(bodyUpTo(req));
  if (!b) return std::unexpected(b.error());
  if (a.jobRunning()) return core::fail("files are still being made; build the design when they're done");

  auto png = decodeDataURL(b->PNG);
  if (!png) return core::fail(std::string(kNoPicture));
  auto [hw, hh] = pngHeaderSize(*png);
  if (hw == 0 && hh == 0) return core::fail(std::string(kNoPicture));
  // The size is checked from the header, before decodePNG, so an oversized picture is refused
  // without unpacking its pixels.
  if (hw < 8 || hh < 8 || hw > kMaxDesignW || hh > kMaxDesignH) {
    return core::failf("a design must be between 8 × 8 and {} × {} pixels", kMaxDesignW, kMaxDesignH);
  }
  auto pic = media::decodePNG(*png);
  if (!pic) return core::fail(std::string(kNoPicture));
  premultiply(*pic);

  const bool scrolling = b->Mode == "scrolling";
  if (scrolling) {
    if (auto v = validScroll(b->Length, b->Moves); !v) return std::unexpected(v.error());
  }
  std::string direction = b->Direction.empty() ? "left" : b->Direction;
  if (direction != "left" && direction != "right" && !vertical(direction))
    return core::fail("pick a scrolling direction");

  const std::string name = designName(b->Name);
  auto parent = chosenFolder(b->Folder);
  if (!parent) return std::unexpected(parent.error());
  const stdfs::path folder = stdfs::path(*parent) / name;
  if (auto r = makeFolder(folder.string()); !r) return std::unexpected(r.error());
  // The PNG is made from the uploaded bytes, not from the premultiplied pixels in pic.
  if (auto r = core::fs::atomicWrite(folder / (name + ".png"), media::tagPNG(*png)); !r) {
    return std::unexpected(r.error());
  }
  // A failure to save the design text is ignored; the picture and the clip are made all the same.
  if (!b->Design.empty()) (void)core::fs::atomicWrite(folder / (name + ".ribbon.json"), b->Design);

  const auto began = std::chrono::steady_clock::now();
  // The clip writers get this source's token, and each frame they fill calls limit.touch(). The
  // source is declared before limit, which refers to it, so it is destroyed after it.
  std::stop_source deadline;
  stallLimit limit(deadline, kStallLimit, kBuildCap);
  const rgbTile tile = dropAlpha(*pic);
  const std::string clip = (folder / (name + (scrolling ? "_scroll.mov" : ".mov"))).string();
  // Written under a temporary name: a failure or a crash keeps an earlier clip whole.
  stagedClip staged(clip);
  core::Result<> made;
  if (scrolling) {
    app::logf(app::kStep, "Designer: making a {} s scrolling clip of {} ({} × {}, moving {} {:.3f} tiles)",
              core::fmtNum(b->Length), name, tile.W, tile.H, direction, b->Moves);
    made = writeScrollClip(deadline.get_token(), a.ffmpeg, tile, direction, staged.temp(), b->Length, b->Moves,
                           [&] { limit.touch(); });
  } else {
    app::logf(app::kStep, "Designer: making a still clip of {} ({} × {})", name, tile.W, tile.H);
    made = writeStillClip(deadline.get_token(), a.ffmpeg, tile, staged.temp(), [&] { limit.touch(); });
  }
  // Only a clip written without error is committed, and a failed commit is reported like a failed
  // write.
  if (made) made = staged.commit();
  if (!made) return core::failf("couldn't make the design clip: {}", made.error().message);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  app::logf(app::kOk, "✓ {} ({}, {})", stdfs::path(clip).filename().string(), app::humanSize(clip),
            core::goDuration(std::round(took * 10) / 10));

  auto info = media::Probe(a.ffmpeg, clip);
  if (!info) return std::unexpected(info.error());
  // Stays at its defaults for still clips and for vertical scrolling. Otherwise the speed is in
  // pixels a second: a tile 1920 wide moving 2 tiles in 10 s gives 384.
  media::ScrollInfo scroll;
  if (scrolling && !vertical(direction)) {
    scroll = {.Scrolling = true,
              .Direction = direction,
              .Speed = tile.W * b->Moves / b->Length,
              .Seamless = true,
              .Share = 1};
  }
  return core::json::Writer()
      .put("background", cornerColour(*pic))
      .put("design", true)
      .put("folder", folder.string())
      .put("info", *info)
      .put("level", media::LevelInfo{})
      .put("scroll", scroll)
      .done();
}

}  // namespace design
