// Frame analysis for repeated logos: finds copies of a logo that sit on other rows
// than the first whole copy of their kind, and moves them back.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace media {

// One logo candidate of a frame: columns a to b inclusive.
struct lvElem {
  int a = 0, b = 0;
  char partial = 0;  // 0 whole, 'L' cut by the left edge, 'R' cut by the right edge
  int group = -1;    // index of its kind in the frame's widths; -1 for a cut copy
};

// The verdict on one element: how many rows it sits below its reference.
struct lvMove {
  int a = 0, b = 0;
  int shift = 0;
  bool sure = false;
  int group = 0;
  bool ref = false;
  bool operator==(const lvMove&) const = default;
};

using lvMoves = std::vector<lvMove>;

// Best offset of a comparison, its score and the score at offset 0.
struct lvScore {
  int best = 0;
  float score = 0;
  float zero = 0;
};

// Working state of one check or one levelling. Frames are w × h RGB24, row by row.
class leveler {
 public:
  leveler(int w, int h);

  int w, h;
  int maxShift;  // largest vertical offset searched
  int gap;       // largest step between inked columns inside one logo
  int minW;      // narrowest run of inked columns that counts as a logo
  int margin;    // columns moved with a logo on each side
  std::vector<float> ink;        // ink of the frame analysed last, w × h
  std::array<float, 3> bg{};     // background of the frame analysed last

  // Returns the moves of the frame's elements, left to right.
  lvMoves analyse(std::span<const uint8_t> frame);
  // Sets bg from the top and bottom rows.
  void background(std::span<const uint8_t> frame);
  // Fills ink and returns the frame's logo candidates.
  std::vector<lvElem> elements(std::span<const uint8_t> frame);
  // Compares the row profiles of columns [ra, rb] (reference) and [ea, eb].
  lvScore shiftProfile(int ra, int rb, int ea, int eb) const;
  // Compares ink boxes n columns wide from ra (reference) and ea, nudged ±4
  // columns; false when no nudge fits inside the frame.
  bool shift2D(int ra, int ea, int n, lvScore& out) const;
  // Returns the frame with every non-reference move's columns shifted back,
  // rows from outside the frame filled with bg.
  std::vector<uint8_t> apply(std::span<const uint8_t> frame, const lvMoves& moves) const;

 private:
  lvMove verdict(const lvMove& base, const lvScore& sc) const;
  std::vector<uint8_t> colInked_;
  std::vector<int> keyCount_;
  // Ink with maxShift zero rows above and below and zero columns at both sides,
  // so the box comparison reads outside rows and nudges without bounds checks.
  mutable std::vector<float> padded_;
  int padW_ = 0;
};

inline leveler newLeveler(int w, int h) { return leveler(w, h); }

// Gives every unsure, non-reference move the shift of the nearest sure move of the
// same kind within reach frames before or after it (earlier frame first).
void fillUnsure(std::vector<lvMoves>& frames, int reach);

}  // namespace media
