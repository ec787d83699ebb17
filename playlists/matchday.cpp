/*
 * Works out a match's dates and times and puts them into words. The date and the kick-off are read
 * strictly from their texts and joined into one local time; a spot's clock time is that point
 * moved by the period's start and the spot's offset. Text that can't be read gives an empty
 * optional, which callers turn into a blank or a default. Local times follow the time zone of the
 * process.
 */
#include "playlists/matchday.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "core/text.h"
#include "playlists/playtime.h"
#include "screens/safename.h"

namespace playlists {

namespace chr = std::chrono;

namespace {

// Reads YYYY-MM-DD exactly, as a real calendar date (no 30 February).
std::optional<chr::year_month_day> readDate(std::string_view s) {
  size_t i = 0;
  int y = digits(s, i, 4);
  // The length is tested before s[i++] reads, so "2026" is refused without reading past its end.
  if (y < 0 || i >= s.size() || s[i++] != '-') return std::nullopt;
  int m = digits(s, i, 2);
  if (m < 0 || i >= s.size() || s[i++] != '-') return std::nullopt;
  int d = digits(s, i, 2);
  if (d < 0 || i != s.size()) return std::nullopt;
  chr::year_month_day ymd = chr::year{y} / m / d;
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

// Reads HH:MM (24-hour; a one-digit hour is accepted) into minutes of the day.
std::optional<int> readClock(std::string_view s) {
  size_t i = 0;
  int h = digits(s, i, 2);
  // Two digits are tried first, then one from the start again: "9:05" gives 9 × 60 + 5 = 545.
  if (h < 0) {
    i = 0;
    h = digits(s, i, 1);
  }
  if (h < 0 || h > 23 || i >= s.size() || s[i++] != ':') return std::nullopt;
  int m = digits(s, i, 2);
  if (m < 0 || m > 59 || i != s.size()) return std::nullopt;
  return h * 60 + m;
}

std::optional<timePoint> localTime(const chr::year_month_day& d, int minutes) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0.
  tm.tm_year = int(d.year()) - 1900;
  tm.tm_mon = int(unsigned(d.month())) - 1;
  tm.tm_mday = int(unsigned(d.day()));
  tm.tm_hour = minutes / 60;
  tm.tm_min = minutes % 60;
  // A negative value lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1)) return std::nullopt;
  return chr::system_clock::from_time_t(t);
}

std::tm localTm(timePoint t) {
  // floor rounds down before 1970 too, where a plain cast would round towards it.
  std::time_t secs = chr::floor<chr::seconds>(t).time_since_epoch().count();
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

double roundMs(double x) {
  double y = std::round(x * 1000);
  // NaN, or a value whose product overflows, comes back unchanged; 1.2345678 becomes 1.235.
  return std::isfinite(y) ? y / 1000 : x;
}

std::optional<timePoint> kickoff(const Playlist& p) {
  auto d = readDate(p.Match.Date);
  if (!d) return std::nullopt;
  // An empty kick-off counts as midnight here, which is why spotClock tests for it first.
  auto m = readClock(p.Match.Kickoff.empty() ? std::string_view("00:00") : std::string_view(p.Match.Kickoff));
  if (!m) return std::nullopt;
  return localTime(*d, *m);
}

timePoint day(const Playlist& p) {
  if (auto d = readDate(p.Match.Date))
    if (auto t = localTime(*d, 0)) return *t;
  std::tm tm = localTm(chr::system_clock::now());
  chr::year_month_day today = chr::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday;
  // If today's midnight can't be formed either, the start of the UTC day stands in.
  return localTime(today, 0).value_or(chr::floor<chr::days>(chr::system_clock::now()));
}

std::optional<timePoint> spotClock(const Playlist& p, const PlaylistPeriod& q, double at) {
  if (p.Match.Kickoff.empty()) return std::nullopt;
  auto k = kickoff(p);
  if (!k) return std::nullopt;
  // Start is in minutes and at in seconds: -10 and 15 give -585 s, so 14:50:15 for a 15:00
  // kick-off.
  return addSeconds(*k, 60 * q.Start + at);
}

std::optional<timePoint> addSeconds(timePoint t, double seconds) {
  double ns = seconds * 1e9;
  // Nanoseconds in 64 bits end near 9.2e18, about 292 years. The negated comparison refuses NaN as
  // well.
  if (!(std::fabs(ns) < 9e18)) return std::nullopt;
  return t + chr::duration_cast<timePoint::duration>(chr::nanoseconds(static_cast<int64_t>(ns)));
}

std::string title(const Playlist& p) {
  std::string t = screens::safeName(p.Match.Name);
  if (t.empty()) t = "Match day";
  if (!p.Match.Date.empty())
    if (std::string d = screens::safeName(p.Match.Date); !d.empty()) t += " " + d;
  return t;
}

std::string dateText(const Playlist& p) {
  static constexpr const char* weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  static constexpr const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
  auto d = readDate(p.Match.Date);
  if (!d) return p.Match.Date;
  // c_encoding counts from Sunday as 0, so the weekday table must begin there.
  chr::weekday w{chr::sys_days(*d)};
  return fmt::format("{} {} {} {}", weekdays[w.c_encoding()], unsigned(d->day()), months[unsigned(d->month()) - 1],
                     int(d->year()));
}

std::string clockDur(double seconds) {
  if (seconds < 60) {
    double r = std::round(seconds * 10) / 10;
    return core::fmtNum(r) + " s";
  }
  double r = std::round(seconds);
  // Too large a value or NaN must not reach the integer cast. Below that, 90 gives "1:30" and 3661
  // gives "1:01:01".
  if (!(r < 9e18)) return core::fmtNum(r) + " s";
  int64_t s = static_cast<int64_t>(r);
  if (s < 3600) return fmt::format("{}:{:02d}", s / 60, s % 60);
  return fmt::format("{}:{:02d}:{:02d}", s / 3600, s / 60 % 60, s % 60);
}

std::string matchTime(double seconds) {
  // Half a millisecond is added so that 29.9996 reads as 0:30. Negative values and NaN become
  // 0:00, and minutes run on past the hour: 3700 s is "61:40".
  double f = std::floor(seconds + 0.0005);
  if (!(f < 9e18) || f < 0) f = 0;
  int64_t s = static_cast<int64_t>(f);
  return fmt::format("{}:{:02d}", s / 60, s % 60);
}

std::string localClock(timePoint t) {
  std::tm tm = localTm(t);
  return fmt::format("{:02d}:{:02d}:{:02d}", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace playlists
