/*
 * Turns clock instants into RFC 3339 text and back, and gives local calendar dates for them.
 * PlayTime pairs an instant with an offset: the offset decides how the instant is written, not
 * which moment it is. formatPlayTime adds the offset to get the wall clock, and parsePlayTime
 * subtracts it again. The parser moves one index through the text, shared with expect and digits.
 */
#include "playlists/playtime.h"

#include <ctime>

#include <fmt/format.h>

namespace playlists {

namespace chr = std::chrono;

namespace {

std::tm localTm(chr::system_clock::time_point t) {
  // Flooring, not truncating, keeps instants before 1970 in the second they belong to.
  std::time_t secs = chr::floor<chr::seconds>(t).time_since_epoch().count();
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  return tm;
}

std::string dateText(const chr::year_month_day& d) {
  return fmt::format("{:04d}-{:02d}-{:02d}", int(d.year()), unsigned(d.month()), unsigned(d.day()));
}

chr::year_month_day localYmd(chr::system_clock::time_point t) {
  std::tm tm = localTm(t);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026.
  return chr::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday;
}

// Moves i only on a match, so a failed test for 'Z' leaves the sign to be read next.
bool expect(std::string_view s, size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

}  // namespace

PlayTime localPlayTime(chr::system_clock::time_point t) { return {t, static_cast<int>(localTm(t).tm_gmtoff)}; }

std::string formatPlayTime(const PlayTime& t) {
  auto wall = chr::time_point_cast<chr::nanoseconds>(t.when) + chr::seconds(t.offset);
  auto day = chr::floor<chr::days>(wall);
  chr::year_month_day ymd(day);
  chr::hh_mm_ss<chr::nanoseconds> clock(wall - day);
  std::string out = fmt::format("{}T{:02d}:{:02d}:{:02d}", dateText(ymd), clock.hours().count(),
                                clock.minutes().count(), clock.seconds().count());
  if (long long ns = clock.subseconds().count()) {
    // Padding to nine digits keeps leading zeros: 5,000,000 ns gives "005000000", which is trimmed
    // to ".005".
    std::string frac = fmt::format("{:09d}", ns);
    frac.erase(frac.find_last_not_of('0') + 1);
    out += "." + frac;
  }
  if (t.offset == 0) return out + "Z";
  int minutes = (t.offset < 0 ? -t.offset : t.offset) / 60;
  return out + fmt::format("{}{:02d}:{:02d}", t.offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

std::optional<PlayTime> parsePlayTime(std::string_view s) {
  size_t i = 0;
  int y = digits(s, i, 4);
  if (y < 0 || !expect(s, i, '-')) return std::nullopt;
  int mo = digits(s, i, 2);
  if (mo < 0 || !expect(s, i, '-')) return std::nullopt;
  int d = digits(s, i, 2);
  if (d < 0 || !expect(s, i, 'T')) return std::nullopt;
  int h = digits(s, i, 2);
  if (h < 0 || !expect(s, i, ':')) return std::nullopt;
  int mi = digits(s, i, 2);
  if (mi < 0 || !expect(s, i, ':')) return std::nullopt;
  int sec = digits(s, i, 2);
  if (sec < 0 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  long long ns = 0;
  if (i < s.size() && s[i] == '.') {
    size_t start = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 9) ns = ns * 10 + (s[i++] - '0');
    if (i == start) return std::nullopt;
    // Scales to nanoseconds by the digits read: ".25" gives 25, then seven more tens make
    // 250,000,000.
    for (size_t k = i - start; k < 9; ++k) ns *= 10;
  }
  int offset = 0;
  if (expect(s, i, 'Z')) {
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i++] == '-' ? -1 : 1;
    int oh = digits(s, i, 2);
    if (oh < 0 || !expect(s, i, ':')) return std::nullopt;
    int om = digits(s, i, 2);
    if (om < 0 || oh > 23 || om > 59) return std::nullopt;
    // The sign covers hours and minutes alike: "-03:30" gives -12600.
    offset = sign * (oh * 3600 + om * 60);
  } else {
    return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  chr::year_month_day ymd = chr::year{y} / mo / d;
  // A nanosecond clock holds the years 1678 to 2261 whole.
  if (!ymd.ok() || y < 1678 || y > 2261) return std::nullopt;
  auto wall = chr::sys_days(ymd) + chr::hours(h) + chr::minutes(mi) + chr::seconds(sec);
  auto when = chr::time_point_cast<chr::system_clock::duration>(wall - chr::seconds(offset)) +
              chr::duration_cast<chr::system_clock::duration>(chr::nanoseconds(ns));
  return PlayTime{when, offset};
}

std::string localDate(chr::system_clock::time_point t) { return dateText(localYmd(t)); }

std::string localNextDate(chr::system_clock::time_point t) {
  // Steps a calendar day, not 24 hours, so clock changes don't matter and 2026-12-31 rolls to
  // 2027-01-01.
  return dateText(chr::year_month_day(chr::sys_days(localYmd(t)) + chr::days(1)));
}

// Leaves i where it was on failure.
int digits(std::string_view s, size_t& i, size_t n) {
  if (i + n > s.size()) return -1;
  int v = 0;
  for (size_t k = 0; k < n; ++k) {
    char c = s[i + k];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  i += n;
  return v;
}

}  // namespace playlists
