/*
 * Checks the threaded, word-wise blend against the plain per-byte formula, then the two ends of a
 * fade and the refusal of short buffers. The inputs look random but are fixed by their seeds, so a
 * failure repeats.
 */
#include "playout/blend.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace playout {
namespace {

std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t x = seed;
  for (auto& b : v) {
    x = x * 1664525u + 1013904223u;
    // The top byte is kept because the low bits of such a generator repeat after few steps.
    b = static_cast<std::uint8_t>(x >> 24);
  }
  // Both ends of the byte range, where a lane would overflow first.
  v[0] = 255;
  if (n > 1) v[1] = 0;
  return v;
}

TEST(Blend, EqualsTheFormulaForEveryWeightAndLength) {
  // 8 bytes are a single word, so with several workers some get an empty range; 10 and 1001 leave
  // tails of 2 and 1 bytes for the byte loop.
  for (std::size_t len : {8u, 10u, 1001u, 8294400u}) {
    const auto a = pattern(len, 1), b = pattern(len, 2);
    for (int weight : {0, 1, 128, 255, 256}) {
      for (bool withTarget : {false, true}) {
        std::vector<std::uint8_t> d(len, 0x5A);
        blendFrames(d, a, withTarget ? std::optional<std::span<const std::uint8_t>>(b) : std::nullopt, weight);
        // Staying at len means no mismatch; the first one ends the scan, so a failure is reported
        // once and not per byte.
        std::size_t bad = len;
        for (std::size_t i = 0; i < len && bad == len; ++i) {
          const unsigned want = (a[i] * (256u - weight) + (withTarget ? b[i] : 0u) * unsigned(weight)) >> 8;
          if (d[i] != want) bad = i;
        }
        EXPECT_EQ(bad, len) << "length " << len << " weight " << weight << " target " << withTarget;
      }
    }
  }
}

TEST(Blend, EndsOfTheFade) {
  const auto a = pattern(10, 3), b = pattern(10, 4);
  std::vector<std::uint8_t> d(10);
  blendFrames(d, a, b, 0);
  EXPECT_EQ(d, a);
  blendFrames(d, a, b, 256);
  EXPECT_EQ(d, b);
  blendFrames(d, a, std::nullopt, 256);
  EXPECT_EQ(d, std::vector<std::uint8_t>(10, 0));
}

TEST(Blend, ShortBuffersLeaveTheDestinationAlone) {
  const auto a = pattern(16, 5), b = pattern(16, 6);
  // Each case breaks one rule alone: a destination under 8 bytes, a short first source, a short
  // target.
  struct {
    std::size_t d, a, b;
  } cases[] = {{7, 16, 16}, {16, 15, 16}, {16, 16, 9}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> d(c.d, 0x77);
    blendFrames(d, std::span(a).first(c.a), std::span<const std::uint8_t>(b).first(c.b), 128);
    EXPECT_EQ(d, std::vector<std::uint8_t>(c.d, 0x77)) << c.d << " " << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace playout
