// Text for the PDF writer: characters to WinAnsi bytes, string escaping, and
// measuring, fitting and wrapping with the standard Helvetica metrics.
#include <array>
#include <cstdint>

#include <fmt/format.h>

#include "core/text.h"
#include "playlists/pdf.h"

namespace playlists {

namespace {

// The WinAnsi codes of the characters outside Latin-1 that the reports use.
constexpr std::array<std::pair<int32_t, uint8_t>, 10> winAnsiMap{{
    {0x20ac, 128},  // euro sign
    {0x2026, 133},  // horizontal ellipsis
    {0x2018, 145},  // left single quotation mark
    {0x2019, 146},  // right single quotation mark
    {0x201c, 147},  // left double quotation mark
    {0x201d, 148},  // right double quotation mark
    {0x2022, 149},  // bullet
    {0x2013, 150},  // en dash
    {0x2014, 151},  // em dash
    {0x2122, 153},  // trade mark sign
}};

// Their codes in PDFDocEncoding, in which a reader takes the document's title.
constexpr std::array<std::pair<int32_t, uint8_t>, 10> pdfDocMap{{
    {0x20ac, 0xa0},
    {0x2026, 0x83},
    {0x2018, 0x8f},
    {0x2019, 0x90},
    {0x201c, 0x8d},
    {0x201d, 0x8e},
    {0x2022, 0x80},
    {0x2013, 0x85},
    {0x2014, 0x84},
    {0x2122, 0x92},
}};

// Returns the WinAnsi byte that stands for code point cp (-1: invalid UTF-8).
uint8_t winAnsiByte(int32_t cp) {
  if ((cp >= 32 && cp <= 127) || (cp >= 160 && cp <= 255)) return static_cast<uint8_t>(cp);
  for (auto [c, code] : winAnsiMap)
    if (c == cp) return code;
  if (cp == '\t' || cp == '\n') return ' ';
  return '?';
}

// Returns the PDFDocEncoding byte of cp: as WinAnsi for Latin-1, where the two
// agree but for the no-break space (the euro there) and the soft hyphen (no character).
uint8_t pdfDocByte(int32_t cp) {
  for (auto [c, code] : pdfDocMap)
    if (c == cp) return code;
  if (cp == 0xa0) return ' ';
  if (cp == 0xad || cp == 127) return '?';
  return winAnsiByte(cp);
}

// Returns text as the body of a PDF literal string, each character a byte of encode.
template <class Encode>
std::string escapeWith(std::string_view text, Encode encode) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint8_t b = encode(core::utf8Next(text, i));
    if (b == '(' || b == ')' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b >= 128) {
      fmt::format_to(std::back_inserter(out), "\\{:03o}", b);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// Glyph widths of bytes 32 to 126 in thousandths of the font size (the standard
// Helvetica and Helvetica-Bold metrics for the WinAnsiEncoding characters).
constexpr uint16_t kAsciiRegular[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584,
};
constexpr uint16_t kAsciiBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,
};

using widthTable = std::array<uint16_t, 256>;

constexpr widthTable makeWidths(const uint16_t (&ascii)[95]) {
  widthTable w{};
  w.fill(556);  // the bytes without a measured glyph of their own
  for (int b = 32; b <= 126; ++b) w[b] = ascii[b - 32];
  w[133] = w[151] = 1000;        // ellipsis, em dash
  w[145] = w[146] = w[183] = 278;  // single quotes, middle dot
  return w;
}

constexpr widthTable kRegular = makeWidths(kAsciiRegular);
constexpr widthTable kBold = makeWidths(kAsciiBold);

const widthTable& widths(bool bold) { return bold ? kBold : kRegular; }

// Widths are summed in thousandths so that a text measures the same whether it is
// measured whole or piece by piece.
double toPoints(int64_t units, double size) { return static_cast<double>(units) * size / 1000; }

int64_t measure(std::string_view text, const widthTable& w) {
  int64_t units = 0;
  for (size_t i = 0; i < text.size();) units += w[winAnsiByte(core::utf8Next(text, i))];
  return units;
}

constexpr std::string_view kEllipsis = "…";

}  // namespace

std::string pdfEscape(std::string_view text) { return escapeWith(text, winAnsiByte); }

std::string pdfInfoEscape(std::string_view text) { return escapeWith(text, pdfDocByte); }

double pdfTextWidth(std::string_view text, bool bold, double size) {
  return toPoints(measure(text, widths(bold)), size);
}

std::string pdfFit(std::string_view text, bool bold, double size, double width) {
  const widthTable& w = widths(bold);
  const int64_t ellipsis = measure(kEllipsis, w);
  // One pass: the longest start that fits with the ellipsis, and the whole width.
  int64_t units = 0;
  bool found = toPoints(ellipsis, size) <= width;
  size_t best = 0;
  for (size_t i = 0; i < text.size();) {
    units += w[winAnsiByte(core::utf8Next(text, i))];
    if (toPoints(units + ellipsis, size) <= width) {
      found = true;
      best = i;
    }
  }
  if (toPoints(units, size) <= width) return std::string(text);
  if (!found) return std::string(kEllipsis);
  return std::string(core::jsTrim(text.substr(0, best))) + std::string(kEllipsis);
}

std::vector<std::string> pdfWrap(std::string_view text, bool bold, double size, double width) {
  const widthTable& w = widths(bold);
  std::vector<std::string> lines;
  std::string line;
  int64_t lineUnits = 0;
  auto addWord = [&](std::string_view word) {
    int64_t units = measure(word, w);
    if (line.empty()) {
      line = word, lineUnits = units;
      return;
    }
    int64_t joined = lineUnits + w[' '] + units;
    if (toPoints(joined, size) > width) {
      lines.push_back(std::move(line));
      line = word, lineUnits = units;
    } else {
      line += ' ', line += word, lineUnits = joined;
    }
  };
  size_t wordStart = 0, i = 0;
  while (i < text.size()) {
    size_t at = i;
    if (core::jsSpace(core::utf8Next(text, i))) {
      if (at > wordStart) addWord(text.substr(wordStart, at - wordStart));
      wordStart = i;
    }
  }
  if (text.size() > wordStart) addWord(text.substr(wordStart));
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace playlists
