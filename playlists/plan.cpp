/*
 * Lays booked spots end to end in each period and totals them. planPlaylist tidies its own copy of
 * the playlist, then takes the periods in turn: it gathers one count per sponsor, has rotation
 * turn the counts into an order, and lets layout place that order once and, in fill periods, again
 * until the length is used up. Sponsors are known by position, so the counts, totals, seconds and
 * received flags must stay parallel to the playlist's sponsors.
 */
#include "playlists/plan.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/text.h"
#include "playlists/matchday.h"

namespace playlists {

namespace {

// Scores and the total can pass 64 bits when bookings are huge.
__extension__ typedef __int128 wide;

// Holds at INT64_MAX on overflow. Meant for values of 0 or more, as a negative overflow would give
// the maximum too.
int64_t addSat(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_add_overflow(a, b, &r) ? INT64_MAX : r;
}

// The running state of one period being laid out.
struct layout {
  playlistPlan& plan;
  PlaylistPeriod& period;
  std::vector<double>& seconds;  // unrounded seconds per sponsor
  std::vector<bool>& received;
  double used = 0;

  void add(size_t i, double length, bool cut, bool fill) {
    const PlaylistSponsor& s = plan.Playlist.Sponsors[i];
    // The start is taken before used grows, and rounded from the unrounded sum so that rounding
    // errors do not pile up.
    period.Spots.push_back({roundMs(used), roundMs(length), s.ID, s.Name, s.Files, cut, fill});
    used += length;
    sponsorTotal& t = plan.Sponsors[i];
    t.Spots++;
    seconds[i] += length;
    t.ByPeriod[period.ID]++;
    received[i] = true;
  }
  bool full() const { return int64_t(period.Spots.size()) >= kMaxPeriodSpots; }
};

}  // namespace

std::vector<size_t> rotation(const std::vector<int64_t>& counts, int64_t limit) {
  wide total = 0;
  for (int64_t c : counts)
    if (c > 0) total += c;
  std::vector<size_t> order;
  std::vector<wide> score(counts.size(), 0);
  const wide n = std::min<wide>(total, std::max<int64_t>(limit, 0));
  order.reserve(size_t(n));
  size_t prev = SIZE_MAX;
  for (wide k = 0; k < n; ++k) {
    size_t pick = SIZE_MAX;
    for (size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] < 1) continue;
      // Every booked sponsor gains its count and the winner pays back the total, so the scores sum
      // to zero after each turn. Counts {3, 1} go 3,1 (A), 2,2 (a tie, so B), 5,-1 (A), 4,0 (A):
      // ABAA.
      score[i] += counts[i];
      if (pick == SIZE_MAX || score[i] > score[pick]) pick = i;
    }
    if (pick == prev) {
      for (size_t i = 0; i < counts.size(); ++i)
        if (i != pick && counts[i] >= 1 && score[i] == score[pick]) {
          pick = i;
          break;
        }
    }
    score[pick] -= total;
    order.push_back(pick);
    prev = pick;
  }
  return order;
}

playlistPlan planPlaylist(Playlist p) {
  // Must come before the bookings are looked up: a period without an id is found under the one it
  // gets here, such as "p1".
  normalise(p);
  playlistPlan plan;
  plan.Playlist = std::move(p);
  Playlist& pl = plan.Playlist;
  for (const auto& s : pl.Sponsors) plan.Sponsors.push_back({s.ID, 0, 0, 0, {}});
  std::vector<double> seconds(pl.Sponsors.size(), 0);
  std::vector<bool> received(pl.Sponsors.size(), false);

  for (auto& q : pl.Periods) {
    q.Spots.clear();
    std::vector<int64_t> counts(pl.Sponsors.size(), 0);
    for (size_t i = 0; i < pl.Sponsors.size(); ++i) {
      const auto& s = pl.Sponsors[i];
      auto it = s.Spots.find(q.ID);
      int64_t n = it == s.Spots.end() ? 0 : it->second;
      if (n <= 0) continue;
      if (s.Seconds <= 0) {
        plan.Warnings.push_back(
            fmt::format("{} has spots in the {} but no spot length, so they’re left out.", s.Name, q.Name));
        continue;
      }
      counts[i] = n;
      plan.Sponsors[i].Booked = addSat(plan.Sponsors[i].Booked, n);
    }

    layout lay{plan, q, seconds, received};
    const auto order = rotation(counts);
    wide booked = 0;
    for (int64_t c : counts) booked += c;
    for (size_t i : order) lay.add(i, pl.Sponsors[i].Seconds, false, false);
    bool capped = booked > wide(order.size());

    if (q.Seconds > 0 && lay.used > q.Seconds + 0.001)
      plan.Warnings.push_back(fmt::format("The {} is {} but has {} of spots booked: they run {} over.", q.Name,
                                          clockDur(q.Seconds), clockDur(lay.used), clockDur(lay.used - q.Seconds)));

    if (q.Fill && q.Seconds > 0 && !order.empty()) {
      for (size_t k = 0;; ++k) {
        double rest = q.Seconds - lay.used;
        // The negated test also stops on NaN. An over-booked period has a negative rest and gets
        // no fill.
        if (!(rest >= 1)) break;
        // Tested after the rest, so a period exactly filled by its last allowed spot gets no
        // warning.
        if (lay.full()) {
          capped = true;
          break;
        }
        size_t i = order[k % order.size()];
        double s = pl.Sponsors[i].Seconds;
        if (lay.used + s > q.Seconds + 0.001) lay.add(i, rest, true, true);
        else lay.add(i, s, false, true);
      }
    }
    if (capped)
      plan.Warnings.push_back(fmt::format("The {} can hold at most {} spots, so its plan stops there.", q.Name,
                                          core::thousands(kMaxPeriodSpots)));

    plan.Periods.push_back({q.ID, roundMs(lay.used), int64_t(q.Spots.size()), q.Seconds});
  }

  for (size_t i = 0; i < pl.Sponsors.size(); ++i) plan.Sponsors[i].Seconds = roundMs(seconds[i]);

  for (size_t i = 0; i < pl.Sponsors.size(); ++i) {
    // Sponsors with no placed spot are passed over, so unused ones need no video.
    if (!received[i]) continue;
    const auto& s = pl.Sponsors[i];
    std::vector<std::string> missing;
    for (const auto& sc : pl.Screens) {
      auto it = s.Files.find(sc.Name);
      if (it == s.Files.end() || core::jsTrim(it->second).empty()) missing.push_back(sc.Name);
    }
    if (!missing.empty())
      plan.Warnings.push_back(fmt::format("{} has no video for {} yet.", s.Name, fmt::join(missing, ", ")));
  }
  return plan;
}

}  // namespace playlists
