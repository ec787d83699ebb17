/*
 * Checks the PDF writer from its small helpers up to whole files. The first tests cover numbers,
 * colours, escaping and text metrics, and the later ones build documents with pdfDoc and examine
 * what bytes() returns. pageContent() cuts out one page's operators, and expectSoundXref() follows
 * the cross-reference table back to the objects, so both rely on the object numbering of bytes().
 * The last test hands a file to the poppler tools, as an independent reader, and is skipped where
 * they are not installed.
 */
#include "playlists/pdf.h"

#include <fstream>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "core/proc.h"
#include "core/text.h"
#include "media/test_util.h"

namespace playlists {
namespace {

// The content stream of page k (from 0) as bytes() wrote it, found through its /Length.
std::string pageContent(const std::string& pdf, size_t k) {
  // The leading newline keeps "7 0 obj" from matching inside "17 0 obj".
  std::string head = fmt::format("\n{} 0 obj\n<< /Length ", 7 + 2 * k);
  size_t at = pdf.find(head);
  if (at == std::string::npos) return "<no page>";
  at += head.size();
  // stoul() reads the digits and stops at the blank after them.
  size_t length = std::stoul(pdf.substr(at));
  // The 10 is the length of the searched text, which puts start on the first byte of the stream.
  size_t start = pdf.find(">>\nstream\n", at) + 10;
  // Holds only if /Length counts the stream to the byte, its last newline included.
  EXPECT_EQ(pdf.substr(start + length, 9), "endstream");
  return pdf.substr(start, length);
}

// Covers both ends of the trimming: 749.899 rounds to "749.90" and loses one zero, 10.999 rounds
// to "11.00" and loses the point too, while 1e6 keeps the zeros before its point.
TEST(PdfNum, TwoDecimalsWithoutTrailingZeros) {
  struct Case {
    double x;
    const char* want;
  } cases[] = {
      {595.28, "595.28"}, {841.89, "841.89"}, {100, "100"},  {92, "92"},       {8.5, "8.5"},   {0.5, "0.5"},
      {0.004, "0"},       {-0.004, "0"},      {-0.001, "0"}, {0, "0"},         {-3.5, "-3.5"}, {749.899, "749.9"},
      {0.0392, "0.04"},   {10.999, "11"},     {-20, "-20"},  {1e6, "1000000"},
  };
  for (auto c : cases) EXPECT_EQ(pdfNum(c.x), c.want) << c.x;
}

TEST(HexRGB, ReadsSixHexDigitsElseBlack) {
  // Exact comparison of doubles works here because both sides divide the same whole number by
  // 255.0.
  auto eq = [](pdfRGB c, int r, int g, int b) { return c.r == r / 255.0 && c.g == g / 255.0 && c.b == b / 255.0; };
  EXPECT_TRUE(eq(hexRGB("#0a1128"), 0x0a, 0x11, 0x28));
  EXPECT_TRUE(eq(hexRGB("22d3ee"), 0x22, 0xd3, 0xee));
  EXPECT_TRUE(eq(hexRGB("#FFfFfF"), 255, 255, 255));
  // "0x1234" has the right length but fails on the "x"; " 123456" fails on its length, since
  // blanks are not trimmed.
  for (const char* bad : {"", "#", "#12345", "#1234567", "#12345g", "##123456", "0x1234", " 123456"})
    EXPECT_TRUE(eq(hexRGB(bad), 0, 0, 0)) << bad;
}

// Octal escapes have three digits, so a digit after one stays separate: the euro sign is byte 128,
// and "€5" becomes "\2005", read as \200 and then 5.
TEST(PdfEscape, WinAnsiBytesAndEscapes) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"Plain text 123", "Plain text 123"},
      {"(a) \\ b", "\\(a\\) \\\\ b"},
      {"Café", "Caf\\351"},
      {"€5 — “x” ‘y’ • – … ™", "\\2005 \\227 \\223x\\224 \\221y\\222 \\225 \\226 \\205 \\231"},
      {"ÿ\u00a0·", "\\377\\240\\267"},
      {"a\nb\tc", "a b c"},
      {"a\rb", "a?b"},          // other control characters
      {"ok ✓ 😀", "ok ? ?"},    // characters WinAnsi lacks, one "?" each
      {"x\xff\xc3y", "x??y"},   // invalid UTF-8, byte by byte
      {"\x7f", "\x7f"},
  };
  for (auto c : cases) EXPECT_EQ(pdfEscape(c.in), c.want) << c.in;
  // The document's information takes the PDFDocEncoding codes instead.
  EXPECT_EQ(pdfInfoEscape("(€5 — “x” ‘y’ • – … ™ é\u00a0\u00ad\x7f✓)"),
            "\\(\\2405 \\204 \\215x\\216 \\217y\\220 \\200 \\205 \\203 \\222 \\351 ???\\)");
}

// Widths are thousandths of the size, so at size 10 a "W" of 944 measures 9.44. A text is the sum
// of its characters: "Wm" is 944 + 833 = 1777, or 17.77.
TEST(PdfTextWidth, StandardMetrics) {
  struct Case {
    const char* text;
    double regular, bold;
  } cases[] = {
      {"W", 9.44, 9.44},  {"m", 8.33, 8.89},    {"i", 2.22, 2.78},         {" ", 2.78, 2.78},
      {"@", 10.15, 9.75}, {"'", 1.91, 2.38},    {"`", 3.33, 3.33},         {"…", 10, 10},
      {"—", 10, 10},      {"‘’·", 8.34, 8.34},  {"é€\x7f✓", 22.24, 22.79},  // 556 each but the "?", 611 in bold
      {"", 0, 0},         {"Wm", 17.77, 18.33},
  };
  for (auto c : cases) {
    EXPECT_NEAR(pdfTextWidth(c.text, false, 10), c.regular, 1e-9) << c.text;
    EXPECT_NEAR(pdfTextWidth(c.text, true, 10), c.bold, 1e-9) << c.text;
  }
  // 944 * 22 / 1000 = 20.768.
  EXPECT_NEAR(pdfTextWidth("W", true, 22), 20.768, 1e-9);
}

TEST(PdfFit, KeepsWhatFitsAndCutsWithEllipsis) {
  const std::string s = "Spots played";
  double full = pdfTextWidth(s, false, 10);
  EXPECT_EQ(pdfFit(s, false, 10, full), s);  // exactly as wide still fits
  EXPECT_EQ(pdfFit("", false, 10, 0), "");
  // The ellipsis is the least that comes back for a text that does not fit, even where it is
  // itself wider than the room.
  EXPECT_EQ(pdfFit(s, false, 10, pdfTextWidth("…", false, 10) - 0.01), "…");
  EXPECT_EQ(pdfFit(s, false, 10, -1), "…");
  // The start is measured with its trailing space, then trimmed: "Spots …" fits, "Spots p…" doesn't.
  EXPECT_EQ(pdfFit(s, false, 10, pdfTextWidth("Spots …", false, 10)), "Spots…");
  EXPECT_EQ(pdfFit(s, false, 10, pdfTextWidth("Spots p…", false, 10)), "Spots p…");
  // Leading blanks use up room in the measuring and are trimmed only afterwards, so the result is
  // narrower than the width allows.
  EXPECT_EQ(pdfFit("  lead", false, 10, pdfTextWidth("  l…", false, 10)), "l…");
  // Bold is wider: the same width keeps less.
  EXPECT_EQ(pdfFit(s, true, 10, pdfTextWidth("Spots p…", false, 10)), "Spots…");
}

TEST(PdfFit, CutsWholeCharacters) {
  const std::string s = "Café société";
  // Steps of half a point, from no room to just past the full width, move the cut through the
  // whole text, the two-byte "é" included.
  for (double w = 0; w < pdfTextWidth(s, true, 22) + 1; w += 0.5) {
    std::string got = pdfFit(s, true, 22, w);
    // A cut between the two bytes of an "é" would leave invalid UTF-8, and the two sides would
    // differ.
    EXPECT_EQ(core::utf8Valid(got), got) << w;
    // The lone ellipsis is exempt: at size 22 it is 22 points wide and comes back for smaller
    // widths too.
    if (got != "…") { EXPECT_LE(pdfTextWidth(got, true, 22), w) << got; }
  }
}

TEST(PdfWrap, GreedyLines) {
  auto wrap = [](std::string_view text, double width) { return pdfWrap(text, false, 10, width); };
  using lines = std::vector<std::string>;
  EXPECT_EQ(wrap("Two words", 100), lines{"Two words"});
  EXPECT_EQ(wrap("Unbreakable", 5), lines{"Unbreakable"});
  EXPECT_EQ(wrap("", 100), lines{});
  // The no-break space counts as white space here, so this text has no words.
  EXPECT_EQ(wrap(" \t\n\u00a0 ", 100), lines{});
  // A run of white space between words shrinks to one blank, whatever it held.
  EXPECT_EQ(wrap("  a \n\t b  ", 100), lines{"a b"});
  // A joined line exactly as wide as the width still joins; a hair narrower splits.
  double ab = pdfTextWidth("aa bb", false, 10);
  EXPECT_EQ(wrap("aa bb aa", ab), (lines{"aa bb", "aa"}));
  EXPECT_EQ(wrap("aa bb aa", ab - 0.001), (lines{"aa", "bb", "aa"}));
  // The long word closes the line before it and takes no word after it, as either would only widen
  // the line.
  EXPECT_EQ(wrap("a Unbreakable b", 20), (lines{"a", "Unbreakable", "b"}));
  // Bold "mm mm" measures 38.34 against 36.10 in regular, so the regular width is too narrow for
  // it.
  EXPECT_EQ(pdfWrap("mm mm", true, 10, pdfTextWidth("mm mm", false, 10)), (lines{"mm", "mm"}));
}

// Compares the operators byte for byte, which pins the flip of y, the rounding and the fonts. The
// baseline at 64 becomes 841.89 - 64 = 777.89, and the right-aligned "W", 9.44 wide, starts at 100
// - 9.44 = 90.56. An empty text still writes its operators.
TEST(PdfDoc, DrawingOperators) {
  pdfDoc doc;
  pdfRGB band = hexRGB("#0a1128"), white{1, 1, 1};
  doc.rect(0, 0, kPageWidth, 92, band);
  doc.line(42, 801.89, 553.28, 801.89, 0.5, hexRGB("#e5e7eb"));
  doc.text(true, "Café (1)", 42, 64, 22, white);
  doc.textRight(true, "W", 100, 34, 10, white);
  doc.text(false, "", 0, 841.89, 8.5, {});
  EXPECT_EQ(pageContent(doc.bytes("t"), 0),
            "0.04 0.07 0.16 rg 0 749.89 595.28 92 re f\n"
            "0.9 0.91 0.92 RG 0.5 w 42 40 m 553.28 40 l S\n"
            "BT /F2 22 Tf 1 1 1 rg 42 777.89 Td (Caf\\351 \\(1\\)) Tj ET\n"
            "BT /F2 10 Tf 1 1 1 rg 90.56 807.89 Td (W) Tj ET\n"
            "BT /F1 8.5 Tf 0 0 0 rg 0 0 Td () Tj ET\n");
}

// Draws the third page before the first two get their text, so the content must follow the current
// page and not the order of the calls.
TEST(PdfDoc, PagesTakeTheirOwnDrawing) {
  pdfDoc doc;
  EXPECT_EQ(doc.pageCount(), 1u);
  doc.rect(1, 2, 3, 4, {});
  doc.addPage();
  doc.addPage();
  doc.text(false, "third", 0, 0, 9, {});
  doc.setPage(0);
  doc.text(false, "first", 0, 0, 9, {});
  doc.setPage(1);
  doc.text(false, "second", 0, 0, 9, {});
  std::string pdf = doc.bytes("t");
  EXPECT_EQ(pageContent(pdf, 0), "0 0 0 rg 1 835.89 3 4 re f\nBT /F1 9 Tf 0 0 0 rg 0 841.89 Td (first) Tj ET\n");
  EXPECT_EQ(pageContent(pdf, 1), "BT /F1 9 Tf 0 0 0 rg 0 841.89 Td (second) Tj ET\n");
  EXPECT_EQ(pageContent(pdf, 2), "BT /F1 9 Tf 0 0 0 rg 0 841.89 Td (third) Tj ET\n");
  EXPECT_NE(pdf.find("/Kids [6 0 R 8 0 R 10 0 R] /Count 3"), std::string::npos);
  // Three pages make 5 + 2 * 3 = 11 objects, and the free entry 0 brings the size to 12.
  EXPECT_NE(pdf.find("<< /Size 12 /Root 1 0 R /Info 5 0 R >>"), std::string::npos);
}

// Every cross-reference entry points at its object, and startxref at the table.
void expectSoundXref(const std::string& pdf, size_t objects) {
  // The newline in front keeps the search off "startxref". When nothing is found, npos + 1 wraps
  // to 0, which the next check catches.
  size_t xref = pdf.rfind("\nxref\n") + 1;
  ASSERT_NE(xref, 0u);
  // The table must follow the last "endobj" directly.
  EXPECT_EQ(pdf.substr(xref - 4, 4), "obj\n");
  std::string table = pdf.substr(xref);
  std::string head = fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects + 1);
  // The entries are located by the length of this head, so a mismatch ends the helper here; ASSERT
  // returns from the helper, not from the calling test.
  ASSERT_EQ(table.substr(0, head.size()), head);
  for (size_t n = 1; n <= objects; ++n) {
    // An entry is 10 digits of offset and 10 characters of fixed text, and object n has the n-th
    // entry after the free one.
    std::string entry = table.substr(head.size() + 20 * (n - 1), 20);
    ASSERT_EQ(entry.substr(10), " 00000 n \n") << n;
    size_t at = std::stoul(entry.substr(0, 10));
    EXPECT_EQ(pdf.substr(at, fmt::format("{} 0 obj\n", n).size()), fmt::format("{} 0 obj\n", n));
  }
  std::string tail =
      fmt::format("trailer\n<< /Size {} /Root 1 0 R /Info 5 0 R >>\nstartxref\n{}\n%%EOF\n", objects + 1, xref);
  // Compares the whole rest of the table, so nothing may follow the end marker.
  EXPECT_EQ(table.substr(head.size() + 20 * objects), tail);
}

TEST(PdfDoc, OnePageFile) {
  pdfDoc doc;
  doc.text(false, "Hello", 42, 100, 12, {});
  std::string pdf = doc.bytes("Report (1) – Café");
  // The header is 9 bytes, then "%", four high bytes and a newline: 15 in all, with object 1
  // starting right after.
  EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_EQ(pdf.substr(15, 8), "1 0 obj\n");
  std::string version = pdfEscape(app::settings().version);
  for (const std::string& obj : std::vector<std::string>{
           "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
           "2 0 obj\n<< /Type /Pages /Kids [6 0 R] /Count 1 >>\nendobj\n",
           "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n",
           "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\nendobj\n",
           "5 0 obj\n<< /Title (Report \\(1\\) \\205 Caf\\351) /Producer (Lumastrider " + version +
               ") /Creator (Lumastrider) >>\nendobj\n",
           "6 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 3 0 R "
           "/F2 4 0 R >> >> /Contents 7 0 R >>\nendobj\n",
           "7 0 obj\n<< /Length 49 >>\nstream\nBT /F1 12 Tf 0 0 0 rg 42 741.89 Td (Hello) Tj ET\nendstream\nendobj\n",
       })
    EXPECT_NE(pdf.find(obj), std::string::npos) << obj;
  // Five shared objects, one page and its content.
  expectSoundXref(pdf, 7);
}

TEST(PdfDoc, EmptyAndManyPagesStaySound) {
  pdfDoc empty;
  std::string pdf = empty.bytes("");
  // A page without drawing still gets a content object, with length 0.
  EXPECT_NE(pdf.find("<< /Length 0 >>\nstream\nendstream\nendobj\n"), std::string::npos);
  expectSoundXref(pdf, 7);

  pdfDoc many;
  // The page a document starts with stays empty and 39 more follow, which makes 40 pages and 85
  // objects.
  for (int k = 1; k < 40; ++k) {
    many.addPage();
    many.text(k % 2, fmt::format("Page {}", k), 42, 60, 9, {});
  }
  expectSoundXref(many.bytes("Many"), 5 + 2 * 40);
}

// Runs a poppler tool; returns its output, failing the test on any complaint.
std::string poppler(std::vector<std::string> argv) {
  std::string err;
  // Error output is collected apart from the result, so a mere warning about the file fails the
  // test as well.
  auto r = core::proc::run({argv}, {.onStderr = [&](std::string_view s) { err += s; }});
  EXPECT_TRUE(r && r->ok()) << argv[0];
  EXPECT_EQ(err, "") << argv[0];
  // Without a result the callers get an empty text, and their searches then fail instead of
  // reading a missing value.
  return r ? r->out : "";
}

TEST(PdfDoc, ReadByPoppler) {
  if (core::proc::lookPath("pdfinfo").empty() || core::proc::lookPath("pdftotext").empty())
    GTEST_SKIP() << "poppler-utils not installed";
  pdfDoc doc;
  pdfRGB text = hexRGB("#111827");
  doc.rect(0, 0, kPageWidth, 92, hexRGB("#0a1128"));
  doc.text(true, "Proof (of) play \\ Café €5 — “quoted” ‘single’ • 3–4 … ™", 42, 64, 14, text);
  doc.line(42, 801.89, 553.28, 801.89, 0.5, text);
  doc.addPage();
  doc.textRight(false, "Page 2 of 2", 553.28, 815.89, 8, text);
  media::testing::TempDir dir;
  std::string path = dir / "report.pdf";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // poppler opens it. Binary mode keeps the bytes as they are, on which the offsets depend.
  std::ofstream(path, std::ios::binary) << doc.bytes("Sponsor – Café (A) “€5” ‘x’ — • … ™\u00a0end");

  std::string info = poppler({"pdfinfo", path});
  // The no-break space of the title comes back as a plain blank, since pdfInfoEscape() writes it
  // as one.
  EXPECT_NE(info.find("Title:           Sponsor – Café (A) “€5” ‘x’ — • … ™ end\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Producer:        Lumastrider " + app::settings().version + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Lumastrider\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.28 x 841.89 pts (A4)\n"), std::string::npos) << info;

  // -f and -l pick a single page, and "-" sends the text to standard output.
  std::string text1 = poppler({"pdftotext", "-f", "1", "-l", "1", path, "-"});
  EXPECT_NE(text1.find("Proof (of) play \\ Café €5 — “quoted” ‘single’ • 3–4 … ™"), std::string::npos) << text1;
  std::string text2 = poppler({"pdftotext", "-f", "2", "-l", "2", path, "-"});
  EXPECT_NE(text2.find("Page 2 of 2"), std::string::npos) << text2;
  // Placement: the bounding box of the right-aligned text ends at its right x.
  std::string box = poppler({"pdftotext", "-bbox", "-f", "2", "-l", "2", path, "-"});
  // Starting after "of" finds the page total, not the page number, which is also 2.
  size_t two = box.find(">2</word>", box.find(">of</word>"));
  ASSERT_NE(two, std::string::npos) << box;
  // Searching backwards from the word's text finds the xMax of its own tag; the 6 below skips the
  // attribute name, the equals sign and the quote.
  size_t last = box.rfind("xMax=\"", two);
  EXPECT_NEAR(std::stod(box.substr(last + 6)), 553.28, 0.05) << box;
}

}  // namespace
}  // namespace playlists
