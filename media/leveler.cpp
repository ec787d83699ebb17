/*
 * Measures how many rows each copy of a repeated logo sits above or below the leftmost whole copy
 * of similar width, and shifts its columns back. analyse sets bg first, because elements measures
 * ink as distance from bg; elements then fills ink and padded_, which the two comparisons read.
 * verdict turns a comparison's score into a move. apply fills uncovered rows with the bg left by
 * the last background call, so it belongs after the analysis of the same frame. fillUnsure works
 * on the move lists of several frames and needs no pixels.
 */
#include "media/leveler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace media {

namespace {

constexpr float kInked = 60;  // a column with a pixel above this much ink is inked
constexpr int kNudge = 4;     // horizontal nudges of the box comparison: -4 … +4
constexpr int kLanes = 12;    // nudges summed side by side (three vectors of four)
// The padding covers the outermost lanes: a box at column 0 starts reading 4 columns to its left,
// and lane 11 of a box's last column reads 7 columns past it.
constexpr int kPadL = kNudge, kPadR = kLanes - kNudge;

// Whether width c counts as the listed width l.
bool sameWidth(int l, int c) { return std::abs(l - c) <= std::max(3, l / 50); }

typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

// Loads through memcpy because the box comparison advances one float at a time, so p is often not
// 16-byte aligned.
inline v4f load4(const float* p) {
  v4f v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Clears the sign bit of each lane; casts between vectors of equal size keep the bits and convert
// nothing.
inline v4f absDiff(v4f a, v4f b) { return (v4f)((v4i)(a - b) & 0x7fffffff); }

}  // namespace

// margin is computed from the member gap, so gap has to stay declared before it in the class. A
// height of 100 gives maxShift 8 (7.5 rounded), gap 31, minW 12 and margin 15. keyCount_ has one
// slot per 15-bit colour key.
leveler::leveler(int w, int h)
    : w(w),
      h(h),
      maxShift(std::max(4, static_cast<int>(std::lround(6.0 * h / 80.0)))),
      gap(std::max(12, 25 * h / 80)),
      minW(std::max(6, h / 8)),
      margin(gap / 2),
      ink(static_cast<size_t>(w) * h),
      colInked_(w),
      keyCount_(1 << 15) {
  padW_ = w + kPadL + kPadR;
  padded_.assign(static_cast<size_t>(padW_) * (h + 2 * maxShift), 0.0f);
}

// Bins colours by the top five bits of each channel, so 16 to 23 share a bin, then averages the
// true colours in the fullest bin. keyCount_ must be all zero on entry.
void leveler::background(std::span<const uint8_t> frame) {
  const size_t row = static_cast<size_t>(w) * 3;
  const uint8_t* rows[2] = {frame.data(), frame.data() + (h - 1) * row};
  auto key = [](const uint8_t* p) { return (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3); };
  int best = -1, bestN = 0;
  for (const uint8_t* r : rows) {
    for (int x = 0; x < w; ++x) {
      int k = key(r + 3 * x);
      int n = ++keyCount_[k];
      if (n > bestN || (n == bestN && k < best)) best = k, bestN = n;
    }
  }
  uint64_t sum[3] = {0, 0, 0};
  int64_t count = 0;
  for (const uint8_t* r : rows) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = r + 3 * x;
      // Resets just the slots this frame touched, at most 2 * w of the 32768; best is already
      // settled by now.
      keyCount_[key(p)] = 0;
      if (key(p) != best) continue;
      sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
      ++count;
    }
  }
  for (int c = 0; c < 3; ++c) bg[c] = static_cast<float>(static_cast<double>(sum[c]) / count);
}

std::vector<lvElem> leveler::elements(std::span<const uint8_t> frame) {
  // Ink of every pixel, and which columns hold any real ink.
  std::fill(colInked_.begin(), colInked_.end(), 0);
  const float bR = bg[0], bG = bg[1], bB = bg[2];
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = frame.data() + static_cast<size_t>(y) * w * 3;
    float* out = ink.data() + static_cast<size_t>(y) * w;
    // The row lands maxShift rows down and kPadL columns in. The border around it keeps the zeros
    // from the constructor.
    float* pad = padded_.data() + static_cast<size_t>(y + maxShift) * padW_ + kPadL;
    for (int x = 0; x < w; ++x) {
      float v = std::fabs(p[3 * x] - bR) + std::fabs(p[3 * x + 1] - bG) + std::fabs(p[3 * x + 2] - bB);
      out[x] = v;
      pad[x] = v;
      colInked_[x] |= v > kInked;
    }
  }

  struct run {
    int a, b;
  };
  std::vector<run> runs;
  for (int x = 0; x < w; ++x) {
    if (!colInked_[x]) continue;
    // With h = 40 the gap is 12, so up to 11 blank columns are bridged before a new run starts.
    if (!runs.empty() && x - runs.back().b <= gap) runs.back().b = x;
    else runs.push_back({x, x});
  }

  // Widths come from runs clear of both edges, since a run touching an edge may be cut short. A
  // listed width of 30 absorbs 27 to 33, and one of 300 absorbs 294 to 306.
  std::vector<int> widths;
  for (const run& r : runs) {
    int c = r.b - r.a + 1;
    if (c < minW || r.a == 0 || r.b == w - 1) continue;
    if (std::none_of(widths.begin(), widths.end(), [&](int l) { return sameWidth(l, c); })) widths.push_back(c);
  }

  std::vector<lvElem> elems;
  for (const run& r : runs) {
    int c = r.b - r.a + 1;
    if (c < minW) continue;
    lvElem e{r.a, r.b, 0, -1};
    // A run clear of the edges finds a match here, because the loop above listed its width or a
    // near one. Only edge runs can therefore end up partial.
    auto it = std::find_if(widths.begin(), widths.end(), [&](int l) { return sameWidth(l, c); });
    if (it != widths.end()) e.group = static_cast<int>(it - widths.begin());
    else e.partial = r.a == 0 ? 'L' : 'R';
    elems.push_back(e);
  }
  return elems;
}

// Reduces both column ranges to one ink sum per row and slides one over the other. A reference
// starting on row 10 and a copy starting on row 12 match best at s = 2, so a positive offset means
// the copy sits lower.
lvScore leveler::shiftProfile(int ra, int rb, int ea, int eb) const {
  std::vector<float> p(h, 0.0f), q(h, 0.0f);
  for (int y = 0; y < h; ++y) {
    const float* row = ink.data() + static_cast<size_t>(y) * w;
    float sp = 0, sq = 0;
    for (int x = ra; x <= rb; ++x) sp += row[x];
    for (int x = ea; x <= eb; ++x) sq += row[x];
    p[y] = sp, q[y] = sq;
  }
  float total = 0;
  for (float v : p) total += v;
  // Keeps the division below defined when the reference holds no ink.
  total += 0.000001f;
  lvScore out;
  float bestScore = std::numeric_limits<float>::infinity();
  for (int s = -maxShift; s <= maxShift; ++s) {
    float sum = 0;
    for (int y = 0; y < h; ++y) {
      int ys = y + s;
      sum += std::fabs((ys >= 0 && ys < h ? q[ys] : 0.0f) - p[y]);
    }
    float score = sum / total;
    if (s == 0) out.zero = score;
    // The strict comparison leaves a tie with the smaller s, as the search runs upwards from
    // -maxShift.
    if (score < bestScore) bestScore = score, out.best = s;
  }
  out.score = bestScore;
  return out;
}

bool leveler::shift2D(int ra, int ea, int n, lvScore& out) const {
  // Nudges d with the box inside the frame: ea + d >= 0 and ea + d + n <= w.
  int dLo = std::max(-kNudge, -ea), dHi = std::min(kNudge, w - n - ea);
  // A box at ea = 2 allows nudges from -2 to 4. On failure out is left untouched.
  if (dLo > dHi) return false;
  float total = 0;
  for (int k = 0; k < h; ++k) {
    const float* row = ink.data() + static_cast<size_t>(k) * w + ra;
    for (int x = 0; x < n; ++x) total += row[x];
  }
  total += 0.000001f;

  // Every nudge's sum runs over rows, then columns, in that order, one lane per
  // nudge: the same additions as summing each nudge on its own, side by side.
  auto sums = [&](int s, float lanes[kLanes]) {
    v4f acc0 = {}, acc1 = {}, acc2 = {};
    for (int k = 0; k < h; ++k) {
      const float* ref = ink.data() + static_cast<size_t>(k) * w + ra;
      // k + s + maxShift runs from 0 to h - 1 + 2 * maxShift, exactly the rows of padded_.
      // Starting kNudge columns early puts nudge d in lane d + kNudge.
      const float* el = padded_.data() + static_cast<size_t>(k + s + maxShift) * padW_ + kPadL + ea - kNudge;
      for (int x = 0; x < n; ++x) {
        v4f r = {ref[x], ref[x], ref[x], ref[x]};
        acc0 += absDiff(load4(el + x), r);
        acc1 += absDiff(load4(el + x + 4), r);
        acc2 += absDiff(load4(el + x + 8), r);
      }
    }
    std::memcpy(lanes, &acc0, sizeof acc0);
    std::memcpy(lanes + 4, &acc1, sizeof acc1);
    std::memcpy(lanes + 8, &acc2, sizeof acc2);
  };

  float bestScore = std::numeric_limits<float>::infinity();
  for (int s = -maxShift; s <= maxShift; ++s) {
    float lanes[kLanes];
    sums(s, lanes);
    float low = std::numeric_limits<float>::infinity();
    // Lanes 9 to 11 merely fill up the third vector and are not read; nudges that leave the frame
    // are skipped too.
    for (int d = dLo; d <= dHi; ++d) low = std::min(low, lanes[d + kNudge]);
    float score = low / total;
    if (s == 0) out.zero = score;
    if (score < bestScore) bestScore = score, out.best = s;
  }
  out.score = bestScore;
  return true;
}

// A score above 0.25 counts as no match and gives shift 0. Otherwise a non-zero shift is sure only
// if it clearly beats staying put: score 0.10 against 0.15 at offset 0 misses the limit of 0.09,
// so the shift is kept but unsure.
lvMove leveler::verdict(const lvMove& base, const lvScore& sc) const {
  lvMove m = base;
  if (sc.score > 0.25f) {
    m.shift = 0;
    m.sure = false;
  } else {
    m.shift = sc.best;
    m.sure = sc.best == 0 || sc.score <= 0.6f * sc.zero;
  }
  return m;
}

lvMoves leveler::analyse(std::span<const uint8_t> frame) {
  background(frame);
  std::vector<lvElem> elems = elements(frame);

  // The reference of each kind: its first whole element from the left.
  std::vector<int> refOf;
  for (size_t i = 0; i < elems.size(); ++i) {
    const lvElem& e = elems[i];
    if (e.partial) continue;
    // Kinds can turn up out of order: a left-edge run may match width 1 before any run of width 0
    // is seen, which leaves -1 as a placeholder.
    if (static_cast<int>(refOf.size()) <= e.group) refOf.resize(e.group + 1, -1);
    if (refOf[e.group] < 0) refOf[e.group] = static_cast<int>(i);
  }

  lvMoves moves;
  for (const lvElem& e : elems) {
    int c = e.b - e.a + 1;
    lvMove base{e.a, e.b, 0, false, e.group, false};
    if (!e.partial) {
      const lvElem& r = elems[refOf[e.group]];
      if (e.a == r.a) {
        moves.push_back({e.a, e.b, 0, true, e.group, true});
        continue;
      }
      int rw = r.b - r.a + 1;
      lvScore sc;
      // Copies wider than twice the height are compared by row sums, narrower ones pixel by pixel.
      if (c > 2 * h) sc = shiftProfile(r.a, r.b, e.a, e.b);
      else if (!shift2D(r.a, e.a, std::min(rw, c), sc)) {
        moves.push_back(base);
        continue;
      }
      moves.push_back(verdict(base, sc));
      continue;
    }
    // A cut copy: matched against the same end of every kind wide enough.
    bool found = false;
    lvScore kept;
    for (int g = 0; g < static_cast<int>(refOf.size()); ++g) {
      if (refOf[g] < 0) continue;
      const lvElem& r = elems[refOf[g]];
      int rw = r.b - r.a + 1;
      if (rw + 3 < c) continue;
      // A copy cut on the left shows the logo's right end, so it is lined up with the reference's
      // last c columns. The range may reach up to 3 columns beyond the reference.
      int from = e.partial == 'L' ? r.b - c + 1 : r.a;
      lvScore sc = shiftProfile(from, from + c - 1, e.a, e.b);
      if (!found || sc.score < kept.score) {
        kept = sc;
        base.group = g;
        found = true;
      }
    }
    // A cut copy with no kind wide enough yields no move, so the result can be shorter than elems.
    if (found) moves.push_back(verdict(base, kept));
  }
  return moves;
}

std::vector<uint8_t> leveler::apply(std::span<const uint8_t> frame, const lvMoves& moves) const {
  std::vector<uint8_t> out(frame.begin(), frame.end());
  uint8_t fill[3];
  for (int c = 0; c < 3; ++c) fill[c] = static_cast<uint8_t>(bg[c] + 0.5f);
  const size_t row = static_cast<size_t>(w) * 3;
  for (const lvMove& m : moves) {
    // sure is not consulted here, so an unsure move with a shift is applied as well.
    if (m.shift == 0 || m.ref) continue;
    int x0 = std::max(0, m.a - margin), x1 = std::min(w, m.b + margin + 1);
    size_t bytes = static_cast<size_t>(x1 - x0) * 3;
    for (int y = 0; y < h; ++y) {
      uint8_t* dst = out.data() + y * row + x0 * 3;
      int src = y + m.shift;
      if (src >= 0 && src < h) {
        // Reads from frame rather than out, so rows already overwritten are not copied again. With
        // shift 3, row 10 receives row 13.
        std::memcpy(dst, frame.data() + src * row + x0 * 3, bytes);
      } else {
        for (int x = x0; x < x1; ++x, dst += 3) std::memcpy(dst, fill, 3);
      }
    }
  }
  return out;
}

void fillUnsure(std::vector<lvMoves>& frames, int reach) {
  const int count = static_cast<int>(frames.size());
  for (int i = 0; i < count; ++i) {
    for (lvMove& m : frames[i]) {
      if (m.sure || m.ref) continue;
      const int centre = (m.a + m.b) / 2;
      bool done = false;
      for (int k = 1; k <= reach && !done; ++k) {
        for (int j : {i - k, i + k}) {
          if (j < 0 || j >= count) continue;
          for (const lvMove& o : frames[j]) {
            // Borrowed shifts leave sure false, so they are not passed on to further frames.
            if (!o.sure || o.ref || o.group != m.group) continue;
            // The allowed drift of the centre grows with distance in time: 13 columns at k = 1, 16
            // at k = 2.
            if (std::abs((o.a + o.b) / 2 - centre) > 3 * k + 10) continue;
            m.shift = o.shift;
            done = true;
            break;
          }
          if (done) break;
        }
      }
    }
  }
}

}  // namespace media
