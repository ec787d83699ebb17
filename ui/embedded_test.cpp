#include "ui/embedded.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The program puts its stored settings into this element; it must be in the page exactly once.
TEST(Embedded, PageCarriesTheSettingsPlaceholderOnce) {
  const std::string_view placeholder = R"(<script type="application/json" id="lsPrefs">{}</script>)";
  ASSERT_EQ(placeholder.size(), 56u);
  EXPECT_EQ(count(ui::indexHtml(), placeholder), 1u);
  EXPECT_TRUE(ui::indexHtml().starts_with("<!doctype html>"));
  EXPECT_TRUE(ui::outputHtml().starts_with("<!doctype html>"));
}

}  // namespace
