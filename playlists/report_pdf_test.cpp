/*
 * Tests the PDF layout by searching the finished bytes for exact drawing operators and text. The
 * expected heights are measured from the bottom of the page, so a layout position y appears as
 * 841.89 - y. The page tests drive reportPage directly, while the report tests feed it tallies
 * from a small plan or built by hand.
 */
#include "playlists/report_pdf.h"

#include <gtest/gtest.h>

#include "playlists/plan.h"
#include "playlists/report.h"

using namespace playlists;

namespace {

// Matches literal bytes, so it relies on uncompressed page content and on the exact number format.
bool has(const std::string& pdf, const std::string& op) { return pdf.find(op) != std::string::npos; }

TEST(ReportPage, TableContinuesWithBandAndHeaderRow) {
  reportPage r("Long table");
  r.header("Proof of play", "Long table");
  std::vector<std::vector<std::string>> rows;
  // The table starts at 120 and its header ends at 138, so 43 rows of 15 points reach 783 and the
  // next one breaks the page. Each row has one cell for two columns, which also covers short rows.
  for (int i = 0; i < 60; ++i) rows.push_back({"row " + std::to_string(i)});
  r.table({{"Name", 200, false}, {"Count", 100, true}}, rows);
  std::string pdf = r.finish();
  EXPECT_TRUE(has(pdf, "/Count 2 >>"));
  // The second page: its band, the header row at y 60 and the first row at 60 + 18
  // (baseline 88.5 from the top).
  EXPECT_TRUE(has(pdf, "0.04 0.07 0.16 rg 0 805.89 595.28 36 re f\n"));
  EXPECT_TRUE(has(pdf, "0.04 0.07 0.16 rg 42 763.89 511.28 18 re f\n"));
  size_t first = pdf.find("Td (row 0) Tj");
  size_t cont = pdf.find("48 753.39 Td (row ");
  ASSERT_NE(cont, std::string::npos);
  EXPECT_GT(cont, first);
  EXPECT_TRUE(has(pdf, "(Page 1 of 2) Tj") && has(pdf, "(Page 2 of 2) Tj"));
}

// Only the date takes a line: y goes from 120 to 136, and the label's baseline at 130 becomes
// 711.89.
TEST(ReportPage, FactsWithoutValueLeaveNoLine) {
  reportPage r("Facts");
  r.header("Proof of play", "Facts");
  r.facts({{"Venue", ""}, {"Date", "Saturday 14 March 2026"}, {"Kickoff", ""}});
  EXPECT_EQ(r.y, 136);
  std::string pdf = r.finish();
  EXPECT_FALSE(has(pdf, "(Venue)"));
  EXPECT_TRUE(has(pdf, "42 711.89 Td (Date) Tj"));
}

// With cut, the period is 15 seconds longer than one spot and has Fill set, so a 20-second spot is
// followed by one shortened to 15.
playlistPlan plan(double spotSecs, bool cut) {
  Playlist p;
  p.Match = {"Derby", "", "", ""};
  PlaylistSponsor s;
  s.ID = "a";
  s.Name = "A very long sponsor name that cannot possibly fit into the header band of the report";
  s.Seconds = spotSecs;
  s.Spots = {{"p", 1}};
  p.Sponsors = {s};
  PlaylistPeriod q;
  q.ID = "p";
  q.Name = "1st half";
  q.Seconds = cut ? spotSecs + 15 : 0;
  q.Fill = cut;
  p.Periods = {q};
  return planPlaylist(p);
}

TEST(SponsorReport, SecondsSharesAndNotes) {
  struct {
    double secs;
    bool cut, logged;
    std::vector<std::string> shown;
  } cases[] = {
      {14.96, false, true, {"(15 s) Tj", "(100%) Tj", "(Spots played) Tj"}},
      {7.46, false, false, {"(7.5 s) Tj", "(Spots scheduled) Tj"}},
      {20, true, false, {"(15 s \\(shortened\\)) Tj", "(1 spot shortened to end with the period.) Tj"}},
  };
  for (const auto& c : cases) {
    auto pl = plan(c.secs, c.cut);
    auto rows = scheduleRows(pl);
    // The rows still come from the schedule; only the flag changes, to get the logged wording.
    for (auto& r : rows) r.Logged = c.logged;
    auto all = tallies(rows, pl);
    std::string pdf = sponsorReport(all[0], c.logged, pl);
    for (const auto& s : c.shown) EXPECT_TRUE(has(pdf, s)) << c.secs << ": " << s;
    // Finds the title by its white colour and its baseline, 841.89 - 64 = 777.89.
    size_t title = pdf.find("Tf 1 1 1 rg 42 777.89 Td (A very long sponsor name that");
    ASSERT_NE(title, std::string::npos);
    EXPECT_TRUE(pdf.substr(title, pdf.find('\n', title) - title).ends_with("\\205) Tj ET"));  // cut with an ellipsis
  }
}

TEST(SponsorReport, CutNotesCountSpots) {
  auto pl = plan(10, false);
  reportTally t;
  t.Name = "A";
  t.Cut = 3;
  EXPECT_TRUE(has(sponsorReport(t, true, pl), "(3 spots cut short by a live cue.) Tj"));
  t.Cut = 1;
  std::string one = sponsorReport(t, true, pl);
  EXPECT_TRUE(has(one, "0.71 0.33 0.04 rg 42 "));  // the warning colour
  EXPECT_TRUE(has(one, "(1 spot cut short by a live cue.) Tj"));
  EXPECT_TRUE(has(one, "(\\226) Tj"));  // no scheduled seconds: no share
}

// The extra period is added after planning, so no spot can fall in it. The same octal code reads
// differently by place: \205 is an ellipsis in page text but an en dash in the document title,
// while page text writes the en dash as \226.
TEST(SummaryReport, PeriodsWithoutSpotsGetNoHeading) {
  auto pl = plan(10, false);
  PlaylistPeriod empty;
  empty.Name = "Half time";
  pl.Playlist.Periods.push_back(empty);
  auto all = tallies(scheduleRows(pl), pl);
  std::string pdf = summaryReport(all, false, pl);
  EXPECT_TRUE(has(pdf, "(1st half) Tj"));
  EXPECT_FALSE(has(pdf, "(Half time) Tj"));
  EXPECT_TRUE(has(pdf, "/Title (All sponsors \\205 Derby)"));  // the en dash in PDFDocEncoding
}

}  // namespace
