/*
 * Builds small WAV files in memory from helper functions, writes each to a temporary folder and
 * compares what wavMarkers returns with the expected times and names. The helpers nest the way the
 * format does: numbers into chunks, chunks into a whole file. Damaged files are made by cutting or
 * altering a good one.
 */
#include "design/wav_markers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/fs.h"
#include "media/test_util.h"

using namespace design;

namespace {

// Lowest byte first, the reverse of the reader's function of the same name; each cast keeps the
// low eight bits.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

std::string chunk(const std::string& id, const std::string& data) {
  std::string c = id + le32(uint32_t(data.size())) + data;
  // The padding byte isn't part of the stated size: "abc" says 3 but takes 12 bytes with its
  // header.
  if (data.size() % 2) c += '\0';
  return c;
}

std::string fmtChunk(uint32_t rate) {
  // Plain PCM, one channel of 16 bits, hence two bytes per sample in the byte rate. The explicit
  // lengths are needed because the strings contain zero bytes.
  return chunk("fmt ", std::string("\x01\0\x01\0", 4) + le32(rate) + le32(rate * 2) + std::string("\x02\0\x10\0", 4));
}

// A "cue " chunk of (id, sample offset) points; count overrides the stated number.
std::string cueChunk(const std::vector<std::pair<uint32_t, uint32_t>>& points, int count = -1) {
  std::string d = le32(count < 0 ? uint32_t(points.size()) : uint32_t(count));
  // 24 bytes per point, with the sample offset in the last four, where the reader looks for it.
  for (auto [id, offset] : points) d += le32(id) + le32(0) + "data" + le32(0) + le32(0) + le32(offset);
  return chunk("cue ", d);
}

// A "LIST" "adtl" chunk of (kind, id, text) sub-chunks.
std::string labels(const std::vector<std::tuple<std::string, uint32_t, std::string>>& subs) {
  std::string d = "adtl";
  for (const auto& [kind, id, text] : subs) d += chunk(kind, le32(id) + text);
  return chunk("LIST", d);
}

// The stated size covers "WAVE" and the chunks. wavMarkers doesn't look at it, so the truncated
// cases can leave it too large.
std::string wav(const std::string& chunks) { return "RIFF" + le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks; }

using marks = std::vector<std::pair<double, std::string>>;

marks markersOf(const std::string& bytes) {
  media::testing::TempDir dir;
  std::string path = dir / "m.wav";
  EXPECT_TRUE(core::fs::atomicWrite(path, bytes));
  marks out;
  for (const auto& m : wavMarkers(path)) out.emplace_back(m.t, m.name);
  return out;
}

// At 48000 samples a second, the two cues stand at 2 s and 1 s, in reverse order of time, so the
// cases show both the sorting and that numbering follows the cue list. In the note case the empty
// "labl" of cue 2 replaces its "n2", which brings back "Marker 2". Cutting ten bytes off the end
// makes the label chunk incomplete, so both names are lost but the cues remain; cutting inside the
// cue chunk loses all markers.
TEST(WavMarkers, Table) {
  const std::string data = chunk("data", std::string(100, '\0'));
  const std::string twoCues = cueChunk({{1, 96000}, {2, 48000}});
  const std::string full =
      wav(fmtChunk(48000) + data + twoCues + labels({{"labl", 1, "Drop\0\0"}, {"labl", 2, "Intro "}}));
  struct {
    const char* name;
    std::string bytes;
    marks want;
  } cases[] = {
      {"labelled, sorted by time", full, {{1, "Intro"}, {2, "Drop"}}},
      {"unlabelled, named by cue order", wav(fmtChunk(48000) + twoCues), {{1, "Marker 2"}, {2, "Marker 1"}}},
      {"note only without labl",
       wav(fmtChunk(48000) + twoCues +
           labels({{"note", 1, "n1"}, {"labl", 1, "L1"}, {"note", 2, "n2"}, {"labl", 2, ""}})),
       {{1, "Marker 2"}, {2, "L1"}}},
      {"labl before note",
       wav(fmtChunk(48000) + twoCues + labels({{"labl", 2, "L2"}, {"note", 2, "n2"}})),
       {{1, "L2"}, {2, "Marker 1"}}},
      {"odd chunk before cue", wav(fmtChunk(1000) + chunk("junk", "abc") + cueChunk({{7, 1500}})), {{1.5, "Marker 1"}}},
      {"repeated id keeps its place",
       wav(fmtChunk(48000) + cueChunk({{1, 48000}, {2, 0}, {1, 96000}})),
       {{0, "Marker 2"}, {2, "Marker 1"}}},
      {"rounded to the millisecond", wav(fmtChunk(44100) + cueChunk({{1, 12345}})), {{0.28, "Marker 1"}}},
      {"no fmt", wav(data + twoCues), {}},
      {"rate 0", wav(fmtChunk(0) + twoCues), {}},
      {"count larger than the chunk",
       wav(fmtChunk(48000) + cueChunk({{1, 48000}, {2, 96000}}, 5)),
       {{1, "Marker 1"}, {2, "Marker 2"}}},
      {"truncated inside the labels", full.substr(0, full.size() - 10), {{1, "Marker 2"}, {2, "Marker 1"}}},
      {"truncated inside the cues", full.substr(0, full.find("cue ") + 20), {}},
      {"not RIFF", "RIFX" + full.substr(4), {}},
      {"too short", "RIFF", {}},
  };
  // The case name is printed on failure, as the loop alone wouldn't tell which file was wrong.
  for (const auto& c : cases) EXPECT_EQ(markersOf(c.bytes), c.want) << c.name;
}

}  // namespace
