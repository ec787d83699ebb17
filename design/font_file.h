// TrueType and OpenType files read as far as the font catalogue needs: the table
// directory, the "name" and "OS/2" tables, and one face of a collection rebuilt as a
// standalone font. Font files are outside input: every offset and length is checked
// against the file's size before anything is read or allocated.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace design {

// One entry of an sfnt table directory.
struct fontTable {
  std::string tag;  // 4 bytes
  uint32_t checksum = 0, offset = 0, length = 0;
};

// A font file open for reading at offsets.
class fontSource {
 public:
  // Opens path; fails with the system's message.
  static core::Result<fontSource> open(const std::string& path);
  fontSource(fontSource&& o) noexcept : fd_(o.fd_), size_(o.size_) { o.fd_ = -1; }
  fontSource(const fontSource&) = delete;
  ~fontSource();

  uint64_t size() const { return size_; }
  // Reads n bytes at offset; fails without allocating when they reach past the end.
  core::Result<std::string> read(uint64_t offset, uint64_t n) const;

 private:
  fontSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
};

// One face as the catalogue keeps it.
struct fontFace {
  int64_t id = 0;
  std::string family, style;
  int weight = 400;
  bool italic = false, user = false;
  int64_t size = 0;   // bytes of the face as a standalone file
  std::string path;   // the file it lives in
  uint32_t index = 0; // its index in a collection; 0 for a single font
};

// Returns the table directory at offset: "not a font" or "bad table count".
core::Result<std::vector<fontTable>> fontTables(const fontSource& f, uint64_t offset);

// Returns the first table of tag whose length is 1 to largest; empty when none reads.
std::string readTable(const fontSource& f, const std::vector<fontTable>& dir, std::string_view tag, uint32_t largest);

// Returns the texts of name ids 1, 2, 16 and 17 of a "name" table, best platform first.
std::map<int, std::string> fontNames(std::string_view table);

// Returns the family, style, weight and slope of a face: "no names" without a "name" table.
core::Result<fontFace> describeFace(const fontSource& f, const std::vector<fontTable>& dir);

// Returns every face of the file at path with its size and index.
core::Result<std::vector<fontFace>> readFontFile(const std::string& path);

// Returns the face as a standalone font file: the file itself for a single font, else
// a new file of the face's tables; "damaged font" when a table reaches past the end.
core::Result<std::string> faceBytes(const fontFace& face);

}  // namespace design
