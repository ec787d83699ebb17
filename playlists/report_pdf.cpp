/*
 * Turns finished tallies into two kinds of PDF, one sponsor's report and the summary of all
 * sponsors. Each report function creates a reportPage, calls header first, and then adds blocks
 * that draw at y and move it down by their own height. Blocks ask need for room before drawing,
 * and a page break there resets y below the continuation band. finish must come last, because the
 * footers carry the total page count. The figures come ready from the tally; the plan supplies the
 * match facts and the names and order of the periods.
 */
#include "playlists/report_pdf.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "app/settings.h"
#include "core/text.h"
#include "playlists/matchday.h"

namespace playlists {

namespace {

// Layout coordinates are in points from the top of the page and depend on each other: kWidth is
// kRight - kLeft, 553.28 - 42 = 511.28. Blocks must end by kBottom, which leaves 16 points clear
// above the footer rule.
constexpr double kLeft = 42, kRight = 553.28, kWidth = 511.28, kBottom = 785.89;
constexpr double kFooterRule = 801.89, kFooterBase = 815.89;

// The tests look for some of these as rounded fractions in the PDF, such as 0.04 0.07 0.16 for
// band, so a new shade means new expected strings there.
struct reportColours {
  pdfRGB band = hexRGB("#0a1128"), accent = hexRGB("#22d3ee"), white{1, 1, 1}, text = hexRGB("#111827"),
         muted = hexRGB("#6b7280"), rule = hexRGB("#e5e7eb"), fill = hexRGB("#f3f4f6"), warning = hexRGB("#b45309");
};
// Built on the first call and shared afterwards, so the hex strings are parsed once.
const reportColours& colours() {
  static const reportColours c;
  return c;
}

// Changes ASCII letters only. The bytes of multi-byte UTF-8 characters lie outside a to z, so the
// "·" in the summary's kicker passes through intact, and an accented letter keeps its case.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// "7 Mar 2026, 3:05 pm" in local time.
std::string writtenAt(std::time_t now) {
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  ::localtime_r(&now, &tm);
  // Hours 0 and 12 both show as 12, so 00:05 becomes "12:05 am" and 15:05 becomes "3:05 pm".
  int h = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  return fmt::format("{} {} {}, {}:{:02d} {}", tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, h, tm.tm_min,
                     tm.tm_hour < 12 ? "am" : "pm");
}

// The wording must follow the source of the rows, since the same tally fields hold planned times
// when nothing was logged.
std::string explanation(bool logged) {
  if (logged)
    return "Logged by the Lumastrider player as each spot played on each screen. Times are when the spot started; "
           "seconds are how long it showed. A spot marked “cut short” was interrupted by a live cue such as a goal or "
           "the fan cam.";
  return "From the match-day schedule. No playback log was found for this match (the files were played from another "
         "media server), so these are the planned times and lengths, not a record of playback. Check them against "
         "the venue’s own log before sending.";
}

// Gives a dash when nothing was scheduled, which avoids a division by zero. The result is not
// capped: 45 of 60 seconds is "75%", 90 of 60 is "150%".
std::string share(double played, double scheduled) {
  if (!(scheduled > 0)) return "–";
  return fmt::format("{:.0f}%", 100 * played / scheduled);
}

// Rounds before formatting, so 14.96 becomes 149.6, then 150, and prints as 15; 7.46 prints as
// 7.5.
std::string tenths(double secs) { return core::fmtNum(std::round(secs * 10) / 10); }

// The tally maps may lack a period without spots, and being const they can't be read with
// operator[]. A missing key counts as zero of the map's value type.
template <class M>
auto valueOr0(const M& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? typename M::mapped_type{} : it->second;
}

}  // namespace

// The footer text is fixed here, so every page of a document shows the same time even if the
// layout runs past a minute.
reportPage::reportPage(std::string title)
    : title_(std::move(title)),
      footer_("Made with Lumastrider · " + app::settings().makerURL + " · " + writtenAt(std::time(nullptr))) {}

// Must be the first block: it draws at fixed positions on the first page and sets y to 120, below
// the 92-point band. The title is fitted to a single line, so a long sponsor name is shortened
// rather than wrapped.
void reportPage::header(std::string_view kicker, std::string_view title) {
  const auto& c = colours();
  doc_.rect(0, 0, kPageWidth, 92, c.band);
  doc_.text(true, upper(kicker), kLeft, 34, 9, c.accent);
  doc_.text(true, pdfFit(title, true, 22, 391.28), kLeft, 64, 22, c.white);
  doc_.textRight(true, "Lumastrider", kRight, 34, 11, c.white);
  y = 120;
}

// A block that ends exactly at kBottom still fits. After a break y is 60, below the 36-point band,
// so callers must read y only after this call. The result lets table know when to repeat its
// header row.
bool reportPage::need(double h) {
  if (y + h <= kBottom) return false;
  const auto& c = colours();
  doc_.addPage();
  doc_.rect(0, 0, kPageWidth, 36, c.band);
  doc_.text(true, pdfFit(title_, true, 9, 411.28), kLeft, 23, 9, c.white);
  doc_.textRight(true, "PROOF OF PLAY", kRight, 23, 9, c.accent);
  y = 60;
  return true;
}

void reportPage::para(std::string_view text, double size, pdfRGB colour) {
  for (const auto& line : pdfWrap(text, false, size, kWidth)) {
    need(1.4 * size);
    doc_.text(false, line, kLeft, y + size, size, colour);
    y += 1.4 * size;
  }
}

void reportPage::facts(const std::vector<std::pair<std::string, std::string>>& pairs) {
  const auto& c = colours();
  for (const auto& [label, value] : pairs) {
    if (value.empty()) continue;
    need(16);
    doc_.text(false, label, kLeft, y + 10, 9, c.muted);
    // Values start at 132 and may be 421.28 wide, which ends them exactly at kRight.
    doc_.text(false, pdfFit(value, false, 10, 421.28), 132, y + 10, 10, c.text);
    y += 16;
  }
}

void reportPage::stats(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // Without this an empty list would divide by zero when the box width is worked out.
  if (pairs.empty()) return;
  const auto& c = colours();
  need(64);
  // Four figures give w = 127.82: boxes 119.82 wide with 8 points between them. Text starts 12
  // points inside the box and is limited to w - 30, leaving 10 points free at the right.
  const double w = kWidth / double(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    double x = kLeft + double(i) * w;
    doc_.rect(x, y, w - 8, 56, c.fill);
    doc_.text(true, pdfFit(pairs[i].first, true, 18, w - 30), x + 12, y + 28, 18, c.text);
    doc_.text(false, pdfFit(pairs[i].second, false, 8.5, w - 30), x + 12, y + 45, 8.5, c.muted);
  }
  y += 68;
}

// Draws at y without asking for room, so the caller must have made sure of it. Titles are not
// shortened and have to fit their column. The column widths of each report table add up to 511,
// just under kWidth.
void reportPage::headerRow(const std::vector<reportColumn>& columns) {
  const auto& c = colours();
  doc_.rect(kLeft, y, kWidth, 18, c.band);
  double x = 48;
  for (const auto& col : columns) {
    if (col.right) doc_.textRight(true, col.title, x + col.width - 10, y + 12.5, 8, c.white);
    else doc_.text(true, col.title, x, y + 12.5, 8, c.white);
    x += col.width;
  }
  y += 18;
}

void reportPage::table(const std::vector<reportColumn>& columns, const std::vector<std::vector<std::string>>& rows) {
  const auto& c = colours();
  // The header row takes 18 points and a row 15, so asking for 40 keeps the header from standing
  // alone at the foot of a page.
  need(40);
  headerRow(columns);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (need(15)) headerRow(columns);
    // Shading follows the row's index in the whole table, so the alternation carries on across a
    // page break.
    if (i % 2 == 1) doc_.rect(kLeft, y, kWidth, 15, c.fill);
    double x = 48;
    for (size_t k = 0; k < columns.size(); ++k) {
      const auto& col = columns[k];
      // A row with fewer cells than columns gets blanks, and surplus cells are not drawn. The 10
      // points taken off the width keep neighbouring columns apart.
      std::string cell = pdfFit(k < rows[i].size() ? rows[i][k] : "", false, 8.5, col.width - 10);
      if (col.right) doc_.textRight(false, cell, x + col.width - 10, y + 10.5, 8.5, c.text);
      else doc_.text(false, cell, x, y + 10.5, 8.5, c.text);
      x += col.width;
    }
    y += 15;
  }
  y += 10;
}

void reportPage::heading(std::string_view text) {
  const auto& c = colours();
  // 34 is the 8-point gap plus the 26 points of the heading and its rule.
  need(34);
  y += 8;
  doc_.text(true, text, kLeft, y + 12, 12, c.text);
  doc_.line(kLeft, y + 18, kRight, y + 18, 0.6, c.rule);
  y += 26;
}

// Goes back over all pages once the content is complete, since "Page 1 of 2" can't be written
// before the second page exists. The footer lies below kBottom, where no block draws. Call it
// once: a second call would stamp the footers again.
std::string reportPage::finish() {
  const auto& c = colours();
  const size_t pages = doc_.pageCount();
  for (size_t k = 0; k < pages; ++k) {
    doc_.setPage(k);
    doc_.line(kLeft, kFooterRule, kRight, kFooterRule, 0.5, c.rule);
    doc_.text(false, pdfFit(footer_, false, 8, 441.28), kLeft, kFooterBase, 8, c.muted);
    doc_.textRight(false, fmt::format("Page {} of {}", k + 1, pages), kRight, kFooterBase, 8, c.muted);
  }
  return doc_.bytes(title_);
}

// Without screens the result is empty, and facts then drops the whole "Screens" line.
std::string screenList(const Playlist& p) {
  std::string out;
  for (size_t i = 0; i < p.Screens.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("{} ({} × {})", p.Screens[i].Name, p.Screens[i].W, p.Screens[i].H);
  }
  return out;
}

std::string sponsorReport(const reportTally& t, bool logged, const playlistPlan& plan) {
  const Playlist& p = plan.Playlist;
  const auto& c = colours();
  reportPage r(fmt::format("{} – {}", t.Name, p.Match.Name));
  r.header("Proof of play", t.Name);
  r.facts({{"Prepared for", t.Client},
           {"Match", p.Match.Name},
           {"Venue", p.Match.Venue},
           {"Date", dateText(p)},
           {"Kickoff", p.Match.Kickoff},
           {"Screens", screenList(p)}});
  r.y += 8;
  // Played and PlayedSecs count the tally's rows, which come from the schedule when nothing was
  // logged; hence the other label on the first box.
  r.stats({{std::to_string(t.Played), logged ? "Spots played" : "Spots scheduled"},
           {clockDur(t.PlayedSecs), "Time on screen"},
           {std::to_string(t.ScreensPlayedOn.size()), "Screens"},
           {share(t.PlayedSecs, t.ScheduledSecs), "Of the time scheduled"}});
  r.para(explanation(logged), 8.5, c.muted);
  // Cut has two meanings: logged, a live cue interrupted the spot, which gets the warning colour;
  // from the schedule, the spot was planned shorter to end with its period, which is only a muted
  // note.
  if (t.Cut > 0) {
    const char* s = t.Cut == 1 ? "" : "s";
    if (logged) r.para(fmt::format("{} spot{} cut short by a live cue.", t.Cut, s), 8.5, c.warning);
    else r.para(fmt::format("{} spot{} shortened to end with the period.", t.Cut, s), 8.5, c.muted);
  }

  r.heading("By period");
  std::vector<std::vector<std::string>> byPeriod;
  // Walks the playlist's periods to keep match order, which the name-sorted maps would lose. Names
  // are looked up exactly, so a period that only the tally knows gets no line here.
  for (const auto& q : p.Periods) {
    int64_t sched = valueOr0(t.ScheduledBy, q.Name), played = valueOr0(t.PlayedBy, q.Name);
    if (sched == 0 && played == 0) continue;
    byPeriod.push_back(
        {q.Name, std::to_string(sched), std::to_string(played), clockDur(valueOr0(t.PlayedSecsBy, q.Name))});
  }
  r.table({{"Period", 200, false}, {"Scheduled", 100, true}, {"Played", 100, true}, {"Time on screen", 111, true}},
          byPeriod);

  r.heading("Every spot");
  std::vector<std::vector<std::string>> spots;
  for (size_t i = 0; i < t.Rows.size(); ++i) {
    const playRow& row = t.Rows[i];
    std::string secs = tenths(row.Seconds) + " s";
    if (row.Cut) secs += logged ? " (cut short)" : " (shortened)";
    std::string screens;
    for (size_t k = 0; k < row.Screens.size(); ++k) screens += (k ? ", " : "") + row.Screens[k];
    // An unknown clock time shows as a dash. Zero is a real InPeriod, the very start of the
    // period, so only a negative value leaves the cell blank.
    spots.push_back({std::to_string(i + 1), row.At ? localClock(*row.At) : "–", row.Period,
                     row.InPeriod >= 0 ? matchTime(row.InPeriod) : "", secs, screens});
  }
  r.table({{"#", 30, true},
           {"Clock", 58, false},
           {"Period", 92, false},
           {"In period", 58, true},
           {"Seconds", 88, true},
           {"Screens", 185, false}},
          spots);
  return r.finish();
}

// Keeps the order of the tallies in every table. Sponsors with nothing scheduled or played are
// left out, first overall and then again for each period.
std::string summaryReport(const std::vector<reportTally>& all, bool logged, const playlistPlan& plan) {
  const Playlist& p = plan.Playlist;
  const auto& c = colours();
  reportPage r("All sponsors – " + p.Match.Name);
  r.header("Proof of play · all sponsors", p.Match.Name);
  r.facts({{"Venue", p.Match.Venue}, {"Date", dateText(p)}, {"Kickoff", p.Match.Kickoff}, {"Screens", screenList(p)}});
  r.y += 6;
  r.para(explanation(logged), 8.5, c.muted);

  r.heading("Sponsors");
  std::vector<std::vector<std::string>> sponsors;
  for (const auto& t : all) {
    if (t.Scheduled == 0 && t.Played == 0) continue;
    sponsors.push_back({t.Name, t.Client, std::to_string(t.Scheduled), std::to_string(t.Played), clockDur(t.PlayedSecs),
                        share(t.PlayedSecs, t.ScheduledSecs)});
  }
  r.table({{"Sponsor", 140, false},
           {"Client", 120, false},
           {"Scheduled", 62, true},
           {"Played", 55, true},
           {"On screen", 70, true},
           {"Of plan", 64, true}},
          sponsors);

  for (const auto& q : p.Periods) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& t : all) {
      int64_t sched = valueOr0(t.ScheduledBy, q.Name), played = valueOr0(t.PlayedBy, q.Name);
      if (sched == 0 && played == 0) continue;
      rows.push_back(
          {t.Name, std::to_string(sched), std::to_string(played), clockDur(valueOr0(t.PlayedSecsBy, q.Name))});
    }
    // Checked before the heading is drawn, so a period without spots leaves neither a heading nor
    // an empty table.
    if (rows.empty()) continue;
    r.heading(q.Name);
    r.table({{"Sponsor", 200, false}, {"Scheduled", 100, true}, {"Played", 100, true}, {"Time on screen", 111, true}},
            rows);
  }
  return r.finish();
}

}  // namespace playlists
