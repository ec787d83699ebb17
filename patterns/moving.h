// The moving test that follows the colour fields of the "test" pattern: scrolling
// colour bars and grey ramps, a still pixel ruler, scrolling diagonal lines, and on
// top a sweeping inverted bar, green and red end columns and a 1-pixel white border.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patterns/draw.h"
#include "screens/screens.h"

namespace patterns {

struct genState;

// Sets up the moving test's bands, bar period and ruler.
void setUpMoving(genState& g);

// Returns one period of the top band: eight colour bars 32u wide, then greys up and
// down u wide each; 768u pixels of packed RGB.
std::vector<uint8_t> barPeriod(int64_t u);

// Returns the pixel ruler w × rh for a screen h high, as packed RGB. Drawn shrunk, its texts,
// numbers and ticks are those of the named size (0 × 0: w × h), placed where they fall.
std::vector<uint8_t> rulerStrip(int64_t w, int64_t rh, int64_t h, const std::string& label, double fps,
                                screens::Size named = {});

// Draws the three bands of moving-test frame m into a packed RGB frame.
void moving(const genState& g, int64_t m, uint8_t* rgb);
// Draws the layer over the bands and the badge: the inverted bar, the end columns and the border.
void movingTop(const genState& g, int64_t m, uint8_t* rgb);

}  // namespace patterns
