/*
 * Reads a format text into a set of flags and writes the set back in one fixed order, so the order
 * and repeats of the input do not matter. normFormat chains parseFormat and String to get that
 * canonical text.
 */
#include "screens/formats.h"

#include "core/text.h"

namespace screens {

namespace {

// Joins the names of the set members, in the fixed member order.
std::string join(const formatSet& f, const char* const names[4], const char* sep) {
  const bool on[4] = {f.mp4, f.mov, f.hap, f.prores};
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (!on[i]) continue;
    if (!out.empty()) out += sep;
    out += names[i];
  }
  return out;
}

}  // namespace

std::string formatSet::String() const {
  static const char* const names[4] = {"mp4", "mov", "hap", "prores"};
  return join(*this, names, "+");
}

std::string formatSet::Label() const {
  static const char* const names[4] = {"MP4", "MOV", "HAP", "ProRes"};
  return join(*this, names, " + ");
}

std::optional<formatSet> parseFormat(std::string_view text) {
  // tok points into this lower-case copy, so s must stay unchanged during the loop.
  std::string s = core::asciiLower(text);
  formatSet f;
  size_t i = 0;
  while (i < s.size()) {
    size_t end = s.find_first_of("+, ", i);
    if (end == std::string::npos) end = s.size();
    std::string_view tok(s.data() + i, end - i);
    // Steps past the separator; after the last token i exceeds the size and the loop ends.
    i = end + 1;
    if (tok.empty()) continue;
    if (tok == "mp4") f.mp4 = true;
    else if (tok == "mov") f.mov = true;
    else if (tok == "hap") f.hap = true;
    else if (tok == "prores") f.prores = true;
    else if (tok == "both") f.mp4 = f.hap = true;
    else return std::nullopt;
  }
  // Text made of separators only, such as "+ ,", sets no flag.
  if (f.empty()) return std::nullopt;
  return f;
}

std::string normFormat(std::string_view text) {
  auto f = parseFormat(text);
  return f ? f->String() : "";
}

}  // namespace screens
