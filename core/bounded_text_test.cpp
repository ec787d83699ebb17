/*
 * Checks both ends with writes that cross the limit, are empty or exceed it alone.
 */
#include "core/bounded_text.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(BoundedText, KeepsOneEndAndReportsWholeWrites) {
  boundedText head(boundedText::end::head, 2000);
  EXPECT_EQ(head.Write(std::string(1500, 'a')), 1500u);
  EXPECT_EQ(head.Write(std::string(1500, 'b')), 1500u);
  EXPECT_EQ(head.Write("c"), 1u);
  EXPECT_EQ(head.String(), std::string(1500, 'a') + std::string(500, 'b'));

  boundedText tail(boundedText::end::tail, 4);
  for (std::string_view p : {"ab", "cde", "", "f"}) EXPECT_EQ(tail.Write(p), p.size());
  // "ab" and "cde" leave "bcde", the empty write changes nothing, and "f" pushes out the "b".
  EXPECT_EQ(tail.String(), "cdef");
  EXPECT_EQ(tail.Write("0123456789"), 10u);  // one write longer than the limit
  EXPECT_EQ(tail.String(), "6789");
}

}  // namespace
}  // namespace core
