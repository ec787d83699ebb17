/*
 * Builds a still in which each LED run carries its own centred row of identical text blocks.
 * venueSlate composes the lines and hands each run to slateBlock, which works through a list of
 * layouts from best to barest and draws the first that fits. A run with no fitting layout stays
 * blank, and the result then reports the badge as not placed.
 */
#include "patterns/slate.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/text.h"
#include "media/probe.h"
#include "patterns/facts.h"

namespace patterns {

namespace {

constexpr media::Colour kWhite{255, 255, 255}, kAmber{255, 210, 0}, kGreyBlue{170, 180, 200};

// The root locale makes the result independent of the machine's language settings, under which an
// "i" could otherwise gain a dotted capital. The text may grow, as "ß" becomes "SS".
std::string upper(const std::string& s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// "7 Mar 2026": the day without a leading zero, the English month, the year.
std::string dayText(const std::tm& t) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return fmt::format("{} {} {}", t.tm_mday, kMonths[std::clamp(t.tm_mon, 0, 11)], t.tm_year + 1900);
}

int64_t widestLine(const media::Face& face, const std::vector<std::string>& lines) {
  int64_t w = 0;
  for (const auto& l : lines) w = std::max<int64_t>(w, media::textWidth(face, l));
  return w;
}

enum class place { none, beside, under };

// One layout to try. least is the smallest font size it accepts, so a layout is passed over once
// it would cost the text too much size.
struct attempt {
  bool shortText;
  badgeImage badge;
  place where;
  double least;
};

}  // namespace

// The last match is the date even when the file name holds the same words. The number of lines is
// unchanged, so cols still pairs with lines and both forms share one starting size in slateBlock.
slateText slateText::shortForm() const {
  slateText s = *this;
  if (!s.lines.empty()) {
    std::string& last = s.lines.back();
    if (auto at = last.rfind(" · made "); at != std::string::npos && at > 0) last.resize(at);
  }
  return s;
}

std::vector<std::string> nonEmpty(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts)
    if (auto trimmed = core::jsTrim(t); !trimmed.empty()) out.emplace_back(trimmed);
  return out;
}

std::optional<slateBlockResult> slateBlock(int64_t H, int64_t u, const slateText& full, const badgeImage& badge,
                                           int64_t W, bool tall, int64_t picH) {
  const int64_t f = 4 * u, g = std::max<int64_t>(std::min<int64_t>(std::max<int64_t>(H / 8, 6), W / 40), 2);
  const int64_t tw = W - f - 2 * g - 16;
  const slateText shortText = full.shortForm();
  // The starting size shares the height left after f among the lines, at 1.3 times the font size
  // per line.
  const double s0 = double(H - f) / (double(full.lines.size()) * 1.3);
  const double sFull = fitFace(tw, full.lines, s0, 6).size, sShort = fitFace(tw, shortText.lines, s0, 6).size;

  std::vector<attempt> tries;
  // The full badge may cost the text a quarter of its size when beside it, but nothing when under
  // it. The date is given up next, then half the badge height, and last the badge itself. Order
  // matters, since the first fit wins.
  if (badge) {
    const badgeImage half = badgeOfHeight(std::max<int64_t>(badge->H / 2, 10));
    tries = {{false, badge, place::beside, 0.75 * sFull}, {false, badge, place::under, sFull},
             {true, badge, place::beside, 0.75 * sShort}, {true, badge, place::under, sShort},
             {false, half, place::beside, 0.6 * sFull},   {true, half, place::beside, 6},
             {true, badgeOfHeight(10), place::beside, 6}};
  }
  tries.push_back({true, nullptr, place::none, 6});

  for (const attempt& t : tries) {
    const slateText& text = t.shortText ? shortText : full;
    badgeImage b = t.badge;
    const int64_t bw = b ? b->W : 0;
    const int64_t largest = t.where == place::beside ? W - f - 3 * g - bw - 16 : tw;
    const auto face = fitFace(largest, text.lines, s0, t.least);
    if (!face.fits) continue;
    const int64_t n = static_cast<int64_t>(text.lines.size());
    // The line pitch is rounded up, so size 41 gives 54. The lines together can then pass H, which
    // is why the block height takes the larger of the two.
    const int64_t A = static_cast<int64_t>(std::ceil(std::max(6.0, face.size) * 1.3));
    int64_t C = std::max(H, f + n * A), B = 0;
    // On a tall picture the badge may use the whole picture height below the text, otherwise only
    // H. A badge too high for that room is replaced by a fitted one, and the layout is dropped if
    // the room is under 16 pixels or the new badge is still too high.
    if (t.where == place::under) {
      B = std::max(A / 2, 2 * u);
      const int64_t D = (tall ? picH : H) - n * A - B - f;
      if (D < b->H) {
        if (D < 16) continue;
        b = fitBadge(D + 2 * std::max<int64_t>(D / 10, 2), largest);
        if (!b || b->H > D) continue;
      }
      C = std::max(H, n * A + B + b->H + f);
    }
    const int64_t T = widestLine(*face.face, text.lines), E = f + g;
    int64_t width = E + T + g;
    if (t.where == place::beside) width = f + T + b->W + 3 * g;
    if (t.where == place::under) width = std::max(width, b->W + E + g);
    slateBlockResult out{blankImage(width, C), b != nullptr};
    // Text and any badge under it are centred as one group, while a badge beside the text is
    // centred on its own. The coloured bar spans just the text lines.
    const int64_t y0 = (C - n * A - B - (t.where == place::under ? b->H : 0)) / 2;
    fill(out.block, {0, y0, f, y0 + n * A}, {40, 200, 240});
    for (int64_t j = 0; j < n; ++j)
      patterns::text(out.block, *face.face, text.cols[static_cast<size_t>(j)], E, y0 + A * j + A / 2, 'l',
                     text.lines[static_cast<size_t>(j)]);
    if (t.where == place::under) pasteRGBA(out.block, *b, E, y0 + n * A + B);
    else if (t.where == place::beside) pasteRGBA(out.block, *b, width - g - b->W, (C - b->H) / 2);
    return out;
  }
  return std::nullopt;
}

slateResult venueSlate(int64_t w, int64_t h, const std::vector<screens::segment>& runs, const badgeImage& badge,
                       const std::tm& made, double fps, double secs, const genInfo& facts) {
  const bool tall = isTall(w, h);
  const int64_t u = unitOf(w, h);
  // A tall picture gets a band rather than its full height: 1080 × 1920, when tall, gives the
  // largest of 154, 64 and 480, so 480.
  const int64_t blockH =
      tall ? std::max<int64_t>(std::max<int64_t>(std::min<int64_t>(std::min(w, h) / 7, 320), 64), h / 4) : h;
  std::string title = upper(fmt::format("{}", fmt::join(nonEmpty({facts.Venue, facts.Screen}), " · ")));
  if (title.empty()) title = "SCREEN";
  const std::string file = facts.File.empty() ? "Venue slate" : facts.File;

  slateResult out{blankImage(w, h), bool(badge), static_cast<int64_t>(runs.size())};
  const int64_t n = static_cast<int64_t>(runs.size());
  for (int64_t i = 0; i < n; ++i) {
    const auto& r = runs[static_cast<size_t>(i)];
    std::string two = fmt::format("{} × {} px · {} fps · {} s", w, h, media::fmtFPS(fps), media::fmtFPS(secs));
    if (n >= 2) two += fmt::format(" · LED run {} of {} (px {}–{})", i + 1, n, r.X, r.X + r.W);
    const std::string three = fmt::format("File: {} · made {}", file, dayText(made));
    slateText text;
    // Low blocks join the title and the picture facts on one line, so that two lines share the
    // height instead of three.
    if (blockH > 39) text = {{title, two, three}, {kWhite, kAmber, kGreyBlue}};
    else text = {{title + " · " + two, three}, {kWhite, kGreyBlue}};
    auto block = slateBlock(blockH, u, text, badge, r.W, tall, h);
    // One run without a badge clears the flag for the whole slate.
    if (!block || !block->badgeDrawn) out.badgePlaced = false;
    if (!block) continue;
    const int64_t bw = block->block.W, bh = block->block.H;
    // As many blocks as fit with a gap between them, and at least one. A run of 1920 with blocks
    // of 400 has gaps of 100 and takes 2020 / 500 = 4 blocks; they span 1900, so the first starts
    // 10 pixels in.
    const int64_t gap = std::max<int64_t>(bw / 4, 40), k = std::max<int64_t>(1, (r.W + gap) / (bw + gap));
    for (int64_t c = 0, x = r.X + (r.W - k * bw - (k - 1) * gap) / 2; c < k; ++c, x += bw + gap)
      pasteRGBA(out.still, block->block, x, (h - bh) / 2);
  }
  return out;
}

}  // namespace patterns
