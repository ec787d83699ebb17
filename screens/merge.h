// The three-way merge of a venue list into the user's saved screen list: the saved
// list, the list it was last merged with (the base) and the new list, matched by
// screen key. Pure: no file access, no locks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "screens/screens.h"

namespace screens {

// What one merge changed.
struct mergeResult {
  std::vector<std::string> Added;  // labels of venues that got new boards, first insertion order, each once
  int Updated = 0;                 // boards whose spec changed
  int Removed = 0;                 // boards the list dropped

  // Returns the one-line summary ("Added V (L) and W; updated 1 screen."), empty when
  // nothing changed.
  std::string String() const;
};

// Returns whether a and b have the same spec: size, rate, length, file
// format, timecode, content, name and zones (sides compared as right or not).
bool sameSpec(const Screen& a, const Screen& b);

// Returns whether a and b have the same cabinet layout (equal cabsKey).
bool sameCabs(const Screen& a, const Screen& b);

// Returns the merged list and what changed. New boards arrive unticked after their
// venue's (else league's) last board; changed boards keep the user's tick and, where
// the list left them alone, the user's zones and cabinets; boards the list dropped go;
// custom sizes, the user's own boards and the order stay.
std::pair<std::vector<Screen>, mergeResult> mergeScreens(const std::vector<Screen>& saved,
                                                         const std::vector<Screen>& base,
                                                         const std::vector<Screen>& fresh);

// Returns the base a saved list is taken to have come from when it was made from an
// older built-in table: venues, without the boards of the saved list's retired venues
// that the saved list lacks, followed by the saved list's retired boards.
std::vector<Screen> listBase(const std::vector<Screen>& saved, const std::vector<Screen>& venues);

}  // namespace screens
