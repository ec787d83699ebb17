#include "screens/merge.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "core/text.h"
#include "screens/venues.h"

namespace screens {

namespace {

bool sameZones(const Screen& a, const Screen& b) {
  if (a.Gaps.size() != b.Gaps.size()) return false;
  for (size_t i = 0; i < a.Gaps.size(); ++i) {
    const Gap &x = a.Gaps[i], &y = b.Gaps[i];
    if (x.From != y.From || x.To != y.To || (x.Side == "right") != (y.Side == "right")) return false;
  }
  return true;
}

bool isVenueBoard(const Screen& s) { return s.Slot == 0; }

std::string plural(int n) { return n == 1 ? "" : "s"; }

// The label of a venue that got a new board: "Venue (League)", the board's name
// standing in for an empty venue.
std::string addedLabel(const Screen& s) {
  std::string label = s.Venue.empty() ? s.Screen : s.Venue;
  if (!s.League.empty()) label += " (" + s.League + ")";
  return label;
}

// Returns where a new board goes: after the last venue board of its venue, else of
// its league, else at the end.
size_t insertAt(const std::vector<Screen>& list, const Screen& s) {
  std::optional<size_t> league;
  for (size_t i = list.size(); i-- > 0;) {
    const Screen& row = list[i];
    if (!isVenueBoard(row) || !core::equalFold(row.League, s.League)) continue;
    if (core::equalFold(row.Venue, s.Venue)) return i + 1;
    if (!league) league = i + 1;
  }
  return league.value_or(list.size());
}

}  // namespace

std::string mergeResult::String() const {
  std::vector<std::string> parts;
  if (Added.size() == 1) parts.push_back("added " + Added[0]);
  else if (Added.size() == 2) parts.push_back("added " + Added[0] + " and " + Added[1]);
  else if (Added.size() > 2)
    parts.push_back(fmt::format("added {}, {} and {} more", Added[0], Added[1], Added.size() - 2));
  if (Updated > 0) parts.push_back(fmt::format("updated {} screen{}", Updated, plural(Updated)));
  if (Removed > 0) parts.push_back(fmt::format("removed {} screen{}", Removed, plural(Removed)));
  if (parts.empty()) return "";
  std::string out = fmt::format("{}", fmt::join(parts, "; "));
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out + ".";
}

bool sameSpec(const Screen& a, const Screen& b) {
  return a.W == b.W && a.H == b.H && a.FPS == b.FPS && a.Len == b.Len && a.File == b.File && a.TC == b.TC &&
         a.Content == b.Content && a.Name == b.Name && sameZones(a, b);
}

bool sameCabs(const Screen& a, const Screen& b) { return cabsKey(a.Cabs, a.CabRows) == cabsKey(b.Cabs, b.CabRows); }

std::pair<std::vector<Screen>, mergeResult> mergeScreens(const std::vector<Screen>& saved,
                                                         const std::vector<Screen>& base,
                                                         const std::vector<Screen>& fresh) {
  // By key; a later record of the same key counts.
  std::unordered_map<std::string, const Screen*> inBase, inNew;
  for (const Screen& s : base) inBase[screenKey(s)] = &s;
  for (const Screen& s : fresh) inNew[screenKey(s)] = &s;
  std::unordered_set<std::string> placed;
  std::vector<Screen> out;
  mergeResult res;

  for (const Screen& row : saved) {
    if (row.Slot >= 1) {  // a custom size
      out.push_back(row);
      continue;
    }
    std::string key = screenKey(row);
    bool first = !placed.contains(key);
    auto n = inNew.find(key);
    auto b = inBase.find(key);
    if (isVenueBoard(row) && first && n != inNew.end()) {
      Screen m = *n->second;
      m.On = row.On;
      if (b != inBase.end()) {
        // The user's zones stay only when they changed them and the list did not.
        if (!sameZones(row, *b->second) && sameZones(m, *b->second)) m.Gaps = row.Gaps;
        if (sameCabs(*b->second, m)) {
          m.Cabs = row.Cabs;
          m.CabRows = row.CabRows;
        }
      } else if (m.Cabs.empty() && m.CabRows.empty()) {
        m.Cabs = row.Cabs;
        m.CabRows = row.CabRows;
      }
      if (!sameSpec(row, m)) ++res.Updated;
      out.push_back(std::move(m));
      placed.insert(key);
    } else if (isVenueBoard(row) && first && b != inBase.end()) {
      ++res.Removed;  // the list dropped it
    } else {
      out.push_back(row);  // the user's own board, or a second row of a placed key
      placed.insert(key);
    }
  }

  for (const Screen& s : fresh) {
    std::string key = screenKey(s);
    // A board in the base that the saved list lacks was deleted by the user: it stays deleted.
    if (placed.contains(key) || inBase.contains(key)) continue;
    Screen m = s;
    m.On = false;
    out.insert(out.begin() + static_cast<ptrdiff_t>(insertAt(out, m)), m);
    placed.insert(key);
    std::string label = addedLabel(m);
    if (std::find(res.Added.begin(), res.Added.end(), label) == res.Added.end()) res.Added.push_back(label);
  }
  return {std::move(out), std::move(res)};
}

std::vector<Screen> listBase(const std::vector<Screen>& saved, const std::vector<Screen>& venues) {
  const auto& retired = retiredScreenKeys();
  std::set<std::string> savedKeys, retiredVenues;
  std::vector<const Screen*> retiredRows;
  for (const Screen& s : saved) {
    if (!isVenueBoard(s)) continue;
    std::string key = screenKey(s);
    if (retired.contains(key)) {
      retiredVenues.insert(venueKey(s));
      retiredRows.push_back(&s);
    }
    savedKeys.insert(std::move(key));
  }
  std::vector<Screen> out;
  for (const Screen& v : venues)
    if (!retiredVenues.contains(venueKey(v)) || savedKeys.contains(screenKey(v))) out.push_back(v);
  for (const Screen* s : retiredRows) out.push_back(*s);
  return out;
}

}  // namespace screens
