// The PDF document: pages of content operators and their serialisation.
#include "playlists/pdf.h"

#include <cctype>

#include <fmt/format.h>

#include "app/settings.h"

namespace playlists {

pdfRGB hexRGB(std::string_view hex) {
  // One "#" goes at most, so "##123456" is still seven long and gives black.
  if (hex.starts_with('#')) hex.remove_prefix(1);
  if (hex.size() != 6) return {};
  int v[6];
  for (size_t i = 0; i < 6; ++i) {
    // tolower() is undefined for negative values, which a plain char may hold for bytes from 128
    // up.
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i])));
    if (c >= '0' && c <= '9') v[i] = c - '0';
    else if (c >= 'a' && c <= 'f') v[i] = c - 'a' + 10;
    else return {};
  }
  return {(v[0] * 16 + v[1]) / 255.0, (v[2] * 16 + v[3]) / 255.0, (v[4] * 16 + v[5]) / 255.0};
}

std::string pdfNum(double x) {
  std::string s = fmt::format("{:.2f}", x);
  // The point stops the loop, so 100 goes from "100.00" to "100." and then "100", keeping its own
  // zeros.
  if (s.find('.') != std::string::npos) {
    while (s.ends_with('0')) s.pop_back();
    if (s.ends_with('.')) s.pop_back();
  }
  // A small negative such as -0.004 prints as "-0.00" and is "-0" by now.
  if (s.empty() || s == "-0") return "0";
  return s;
}

pdfDoc::pdfDoc() : pages_(1) {}

void pdfDoc::addPage() {
  pages_.emplace_back();
  current_ = pages_.size() - 1;
}

// A k out of range changes nothing, which keeps current_ a valid index for the drawing calls.
void pdfDoc::setPage(size_t k) {
  if (k < pages_.size()) current_ = k;
}

// PDF measures y up from the bottom and places a rectangle by its lower edge: y 0 with height 92
// gives 841.89 - 0 - 92 = 749.89.
void pdfDoc::rect(double x, double y, double width, double height, pdfRGB c) {
  fmt::format_to(std::back_inserter(pages_[current_]), "{} {} {} rg {} {} {} {} re f\n", pdfNum(c.r), pdfNum(c.g),
                 pdfNum(c.b), pdfNum(x), pdfNum(kPageHeight - y - height), pdfNum(width), pdfNum(height));
}

void pdfDoc::line(double x1, double y1, double x2, double y2, double lineWidth, pdfRGB c) {
  fmt::format_to(std::back_inserter(pages_[current_]), "{} {} {} RG {} w {} {} m {} {} l S\n", pdfNum(c.r), pdfNum(c.g),
                 pdfNum(c.b), pdfNum(lineWidth), pdfNum(x1), pdfNum(kPageHeight - y1), pdfNum(x2),
                 pdfNum(kPageHeight - y2));
}

// F1 and F2 must match the font names in the page resources that bytes() writes.
void pdfDoc::text(bool bold, std::string_view text, double x, double y, double size, pdfRGB c) {
  fmt::format_to(std::back_inserter(pages_[current_]), "BT /{} {} Tf {} {} {} rg {} {} Td ({}) Tj ET\n",
                 bold ? "F2" : "F1", pdfNum(size), pdfNum(c.r), pdfNum(c.g), pdfNum(c.b), pdfNum(x),
                 pdfNum(kPageHeight - y), pdfEscape(text));
}

void pdfDoc::textRight(bool bold, std::string_view text, double rightX, double y, double size, pdfRGB c) {
  this->text(bold, text, rightX - pdfTextWidth(text, bold, size), y, size, c);
}

std::string pdfDoc::bytes(std::string_view title) const {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  // An object's number is its place in offsets, so the calls below must keep their order: the
  // references to objects 1 to 5 are written as fixed numbers. The offset is taken before the
  // object is written.
  auto object = [&](std::string_view body) {
    offsets.push_back(out.size());
    fmt::format_to(std::back_inserter(out), "{} 0 obj\n{}\nendobj\n", offsets.size(), body);
  };

  // Page k is object 6 + 2k and its content 7 + 2k, so the third page is 10 and 11. The list is
  // needed before those objects exist.
  std::string kids;
  for (size_t k = 0; k < pages_.size(); ++k)
    fmt::format_to(std::back_inserter(kids), "{}{} 0 R", k ? " " : "", 6 + 2 * k);
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages_.size()));
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  object(fmt::format("<< /Title ({}) /Producer (Lumastrider {}) /Creator (Lumastrider) >>", pdfInfoEscape(title),
                     pdfInfoEscape(app::settings().version)));
  for (size_t k = 0; k < pages_.size(); ++k) {
    object(
        fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Resources << /Font << /F1 3 0 R /F2 4 0 R "
                    ">> >> /Contents {} 0 R >>",
                    pdfNum(kPageWidth), pdfNum(kPageHeight), 7 + 2 * k));
    // The drawing calls end their operators with a newline, which /Length counts, so "endstream"
    // follows directly.
    object(fmt::format("<< /Length {} >>\nstream\n{}endstream", pages_[k].size(), pages_[k]));
  }

  size_t xref = out.size();
  // The count includes the free entry 0, hence one more than the objects.
  fmt::format_to(std::back_inserter(out), "xref\n0 {}\n0000000000 65535 f \n", offsets.size() + 1);
  // Entries have a fixed 20 bytes, so a reader can compute where one stands; the blank before the
  // newline is part of that.
  for (size_t at : offsets) fmt::format_to(std::back_inserter(out), "{:010d} 00000 n \n", at);
  fmt::format_to(std::back_inserter(out), "trailer\n<< /Size {} /Root 1 0 R /Info 5 0 R >>\nstartxref\n{}\n%%EOF\n",
                 offsets.size() + 1, xref);
  return out;
}

}  // namespace playlists
