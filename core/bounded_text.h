// Text of a stream kept up to a limit from one end: its head (the first bytes, later
// ones dropped) or its tail (the last bytes). A byte sink for a child's error output.
// Not locked: one task writes it, and it is read after that task ended.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

class boundedText {
 public:
  enum class end { head, tail };
  boundedText(end keep, std::size_t limit) : keep_(keep), limit_(limit) {}
  // Adds bytes; always answers their whole length, as a sink that never fails.
  std::size_t Write(std::string_view p);
  // Returns the bytes kept.
  const std::string& String() const { return b_; }

 private:
  end keep_;
  std::size_t limit_;
  std::string b_;
};

}  // namespace core
