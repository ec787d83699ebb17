// The proof-of-play PDF documents: a summary of all sponsors and one report per
// sponsor, laid out top-down on A4 pages by a small cursor.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlists/pdf.h"
#include "playlists/playlist.h"
#include "playlists/report_rows.h"

namespace playlists {

// A column of a report table.
struct reportColumn {
  std::string title;
  double width = 0;
  bool right = false;
};

// The layout cursor of one report document. Blocks go top-down from y; a block that
// would pass the bottom starts a new page with the continuation band.
class reportPage {
 public:
  // A one-page document whose footer names the maker and the time of writing.
  explicit reportPage(std::string title);

  // The band of the first page with the kicker and the title.
  void header(std::string_view kicker, std::string_view title);
  // Starts a new page unless h more points fit; returns whether it did.
  bool need(double h);
  // Wrapped regular text.
  void para(std::string_view text, double size, pdfRGB colour);
  // Label and value lines; pairs with an empty value are left out.
  void facts(const std::vector<std::pair<std::string, std::string>>& pairs);
  // A row of boxes, each a figure over its label.
  void stats(const std::vector<std::pair<std::string, std::string>>& pairs);
  // A zebra table whose header row is drawn again after a page break.
  void table(const std::vector<reportColumn>& columns, const std::vector<std::vector<std::string>>& rows);
  // A bold heading over a rule.
  void heading(std::string_view text);
  // Returns the PDF bytes, with the footer and "Page n of m" on every page.
  std::string finish();

  double y = 0;
  const std::string& footer() const { return footer_; }

 private:
  void headerRow(const std::vector<reportColumn>& columns);

  pdfDoc doc_;
  std::string title_;
  std::string footer_;
};

// Returns each screen as "name (w × h)", joined by ", ".
std::string screenList(const Playlist& p);

// Returns the PDF of one sponsor's report.
std::string sponsorReport(const reportTally& t, bool logged, const playlistPlan& plan);

// Returns the PDF of the summary of all sponsors.
std::string summaryReport(const std::vector<reportTally>& all, bool logged, const playlistPlan& plan);

}  // namespace playlists
