// Cross-fade of two frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace playout {

// Every byte of dst becomes (a × (256 − weight) + b × weight) >> 8, b being 0 without a
// target; weight runs from 0 (all a) to 256 (all b). Does nothing when dst is shorter
// than 8 bytes or a source is shorter than dst.
void blendFrames(std::span<std::uint8_t> dst, std::span<const std::uint8_t> a,
                 std::optional<std::span<const std::uint8_t>> b, int weight);

}  // namespace playout
