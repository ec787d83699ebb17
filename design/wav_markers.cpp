/*
 * Reads the markers of a WAV file by walking its chunks and collecting the sample rate, the cue
 * points and their names. They are joined by cue id after the walk, so the order of the chunks in
 * the file doesn't matter. A chunk that is cut short is passed over and what was read before it is
 * kept.
 */
#include "design/wav_markers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>

#include <fmt/format.h>

namespace design {

namespace {

// 1 MiB. A chunk states its own size in 32 bits, so without this cap a damaged file could ask for
// a buffer of almost 4 GiB; larger chunks are stepped over.
constexpr uint32_t kChunkCap = 1 << 20;

// The bytes are read as unsigned, since a negative char would spread its sign over the upper bits.
// 80 BB 00 00 gives 48000. The caller must have four bytes at p.
uint32_t le32(const char* p) {
  auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

struct cue {
  uint32_t id = 0;
  uint32_t offset = 0;
};

// Reads n bytes at the stream's position; false when they aren't all there.
bool readExactly(std::ifstream& in, std::string& buf, size_t n) {
  buf.resize(n);
  in.read(buf.data(), std::streamsize(n));
  return in.gcount() == std::streamsize(n);
}

void readCues(const std::string& data, std::vector<cue>& cues) {
  if (data.size() < 4) return;
  const uint32_t count = le32(data.data());
  for (uint64_t j = 0; j < count; ++j) {
    // After the 4-byte count come records of 24 bytes, with the id at 0 and the sample offset at
    // 20. The count isn't relied on: 52 bytes hold two records, so a stated five stops at the
    // third.
    const uint64_t at = 4 + 24 * j;
    if (at + 24 > data.size()) break;
    cue c{le32(data.data() + at), le32(data.data() + at + 20)};
    auto same = std::find_if(cues.begin(), cues.end(), [&](const cue& x) { return x.id == c.id; });
    // A repeated id takes the later offset but keeps its first place, which decides its "Marker N"
    // name.
    if (same != cues.end()) same->offset = c.offset;
    else cues.push_back(c);
  }
}

void readLabels(const std::string& data, std::map<uint32_t, std::string>& names) {
  if (data.size() < 4 || data.compare(0, 4, "adtl") != 0) return;
  for (uint64_t at = 4; at + 8 <= data.size();) {
    const std::string_view id(data.data() + at, 4);
    const uint64_t d = le32(data.data() + at + 4);
    if (at + 8 + d > data.size()) break;
    // At least 4 bytes are needed for the cue id, which also keeps d - 4 from wrapping.
    if ((id == "labl" || id == "note") && d >= 4) {
      const uint32_t cueID = le32(data.data() + at + 8);
      std::string text = data.substr(at + 12, d - 4);
      while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
      // A "labl" wins in either order, even when empty; a "note" fills in only where there is no
      // text yet.
      if (id == "labl" || names[cueID].empty()) names[cueID] = text;
    }
    // Chunks are padded to even length: 5 bytes of data move on by 14.
    at += 8 + d + (d & 1);
  }
}

}  // namespace

std::vector<musicMark> wavMarkers(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string buf;
  if (!in || !readExactly(in, buf, 12) || buf.compare(0, 4, "RIFF") != 0 || buf.compare(8, 4, "WAVE") != 0) return {};

  uint32_t rate = 0;
  std::vector<cue> cues;
  std::map<uint32_t, std::string> names;
  for (uint64_t at = 12;;) {
    in.seekg(std::streamoff(at));
    if (!in || !readExactly(in, buf, 8)) break;
    const std::string id = buf.substr(0, 4);
    const uint32_t size = le32(buf.data() + 4);
    std::string data;
    if (id == "fmt ") {
      if (readExactly(in, data, 8)) rate = le32(data.data() + 4);
    } else if (id == "cue " && size <= kChunkCap) {
      if (readExactly(in, data, size)) readCues(data, cues);
    } else if (id == "LIST" && size >= 4 && size <= kChunkCap) {
      if (readExactly(in, data, size)) readLabels(data, names);
    }
    // A short read leaves the stream failed, and the next seek needs it cleared. The position
    // grows by at least 8 each time, so the walk ends once no full header is left.
    in.clear();
    at += 8 + uint64_t(size) + (size & 1);
  }
  if (rate == 0 || cues.empty()) return {};

  std::vector<musicMark> marks;
  for (size_t j = 0; j < cues.size(); ++j) {
    auto name = names.find(cues[j].id);
    musicMark m;
    // Numbered in the order of the cue list, before sorting, so "Marker 2" can come first in time.
    m.name = name == names.end() || name->second.empty() ? fmt::format("Marker {}", j + 1) : name->second;
    // Samples to seconds, rounded to the millisecond: 12345 at 44100 is 0.27993 and becomes 0.28.
    m.t = std::round(double(cues[j].offset) / rate * 1000) / 1000;
    marks.push_back(std::move(m));
  }
  // Stable, so markers at the same time keep their order in the file.
  std::stable_sort(marks.begin(), marks.end(), [](const musicMark& a, const musicMark& b) { return a.t < b.t; });
  return marks;
}

}  // namespace design
