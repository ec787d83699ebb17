// A minimal PDF 1.4 writer for the proof-of-play reports: A4 pages of filled
// rectangles, straight lines and single-line text in Helvetica and Helvetica-Bold
// (standard fonts, WinAnsiEncoding, nothing embedded, nothing compressed).
// Callers place everything in points with y measured down from the top edge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace playlists {

inline constexpr double kPageWidth = 595.28;
inline constexpr double kPageHeight = 841.89;

// A colour as red, green and blue from 0 to 1.
struct pdfRGB {
  double r = 0, g = 0, b = 0;
};

// Returns the colour of "#rrggbb" (the "#" optional); black for any other text.
pdfRGB hexRGB(std::string_view hex);

// Returns x with two decimals, trailing zeros and point removed: 92, 0.5, 841.89; "0" for -0.
std::string pdfNum(double x);

// Returns the body of a PDF literal string holding text in WinAnsi bytes:
// parentheses and backslashes escaped, bytes from 128 up in octal, unmappable characters "?".
std::string pdfEscape(std::string_view text);

// Returns the body of a PDF literal string for the document information (the title):
// as pdfEscape, but in PDFDocEncoding, in which readers take these strings.
std::string pdfInfoEscape(std::string_view text);

// Returns the width in points of text set in Helvetica (or Helvetica-Bold) at size.
double pdfTextWidth(std::string_view text, bool bold, double size);

// Returns text when it fits width, else its longest start that fits with "…" appended
// (trimmed of white space), or "…" alone.
std::string pdfFit(std::string_view text, bool bold, double size, double width);

// Returns text split at white space into lines no wider than width, filled greedily;
// a word wider than width stands alone. A blank text gives no lines.
std::vector<std::string> pdfWrap(std::string_view text, bool bold, double size, double width);

// A document of A4 pages, each a stream of content operators. It starts with one
// page; every drawing call appends to the current page.
class pdfDoc {
 public:
  pdfDoc();

  // Appends a new empty page and makes it the current page.
  void addPage();
  // Makes page k (from 0) the current page, to draw on every page at the end (footers).
  void setPage(size_t k);
  size_t pageCount() const { return pages_.size(); }

  // A filled rectangle whose top edge is at y.
  void rect(double x, double y, double width, double height, pdfRGB colour);
  void line(double x1, double y1, double x2, double y2, double lineWidth, pdfRGB colour);
  // Single-line text with its baseline at y.
  void text(bool bold, std::string_view text, double x, double y, double size, pdfRGB colour);
  // text ending at right x.
  void textRight(bool bold, std::string_view text, double rightX, double y, double size, pdfRGB colour);

  // Returns the complete file, with title and this program as its information.
  std::string bytes(std::string_view title) const;

 private:
  std::vector<std::string> pages_;
  size_t current_ = 0;
};

}  // namespace playlists
