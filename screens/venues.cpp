/*
 * Holds the built-in screens and the full-length layouts as compiled-in data. table() lists boards
 * in groups with shared defaults, build() flattens them into one Screen per board, and
 * builtinScreens() keeps that result, so the expansion happens once. Order is kept all the way
 * from the table to the finished list. The full-length layouts are separate data looked up by
 * venue, and fullLengthInfos() adds the sizes worked out from them. The shared tables are handed
 * out as const references, while the JSON and the layout infos are made anew on each call.
 */
#include "screens/venues.h"

#include <initializer_list>

namespace screens {

namespace {

// One board as the table lists it: what it has beyond its group's defaults.
struct board {
  // Starts from Screen's own defaults. League and Venue stay unset until build() copies them from
  // the group.
  Screen s;
  // This must stay non-explicit: a plain row such as {"Field", 1920, 90} in the table becomes a
  // board through it. A row that needs more has to write board(...) out, since a braced list can't
  // be followed by .fps(30).
  board(const char* name, int64_t w, int64_t h) {
    s.Screen = name;
    s.W = w;
    s.H = h;
  }
  // This and the calls after it return the board itself so that they can be chained; the table
  // copies the result before the temporary ends. To build(), 0 means "not set", so a board can't
  // use it to override a group's rate. Parapet at McDonald Jones Stadium under A-League sets 30
  // against the group's 50.
  board& fps(double v) {
    s.FPS = v;
    return *this;
  }
  // As with the rate, 0 falls back to the group. The two Press level boards at U.S. Bank Stadium
  // set 15, while the other boards there take the group's 0.
  board& len(double v) {
    s.Len = v;
    return *this;
  }
  // An empty string counts as unset in build(). MCG's three parapets under AFL set "mov" against
  // the group's "mp4".
  board& file(const char* v) {
    s.File = v;
    return *this;
  }
  // Groups have no value for this, so a board that doesn't call it keeps Screen's default. At
  // Optus Stadium it separates boards of the same size: both Field rows are 3122 by 108, one
  // static and one scrolling.
  board& content(ContentKind v) {
    s.Content = v;
    return *this;
  }
  // Fills Name, which is separate from the board's label in Screen. It isn't unique: "TL-1" stands
  // under both Cricket groups, so it can't identify a board by itself.
  board& tag(const char* v) {
    s.Name = v;
    return *this;
  }
  // Replaces the whole gap list. Each pair is a start and an end in pixels along the board, in
  // rising order and within its width. The last gap of the 21392 px north upper ribbon at U.S.
  // Bank Stadium is {20658, 21392}, so it ends exactly at the board's end.
  board& zones(std::initializer_list<Gap> z) {
    s.Gaps = z;
    return *this;
  }
};

// One venue group: league, venue, the defaults its boards take where their own are
// empty, and the boards in order.
struct group {
  // Groups are filled by position, so the order of these members is the order of the values in
  // each table row. Swapping fps and len would still compile, as both are double, and would
  // silently exchange rates and lengths. The text pointers refer to string literals, which live as
  // long as the program.
  const char* league;
  const char* venue;
  double fps;
  // 0 is allowed and reaches the boards as 0, as at Hard Rock Stadium.
  double len;
  // Empty where the group sets none, as at Ford Field; its boards then stay empty too unless they
  // set their own.
  const char* file;
  std::vector<board> boards;
};

// Stands and venues named after persons are described rather than named; these
// names are part of the boards' screen keys and must never change.
#define GMHBA_FIRST "South Stand"
// These are macros because the table joins them to other literals at compile time: GMHBA_FIRST "
// lower" becomes "South Stand lower". A constant couldn't be joined that way.
#define GMHBA_SECOND "North Stand"
// First and second follow no fixed direction: GMHBA_FIRST is the south stand and MCG_FIRST the
// north one, so the two sets can't be merged.
#define MCG_FIRST "North Stand"
#define MCG_SECOND "South Stand"
#define USA_ARENA "City Arena"
#define USA_STADIUM "College Stadium"

// Row order carries over to the finished list and decides which two boards start ticked. In a
// group the numbers are rate, then length; in a board they are width, then height. A venue can
// stand under several leagues with different values, as HBF Park does with a rate of 50 under
// A-League and 60 under NRL, so a venue name alone doesn't point to one group.
std::vector<group> table() {
  return {
      // A-League
      {"A-League",
       "HBF Park",
       50,
       30,
       "",
       {{"East ribbon", 13408, 80}, {"North/South ribbon", 7168, 80}, {"Venue Screen bottom bar", 1408, 136}}},
      {"A-League", "AAMI Park", 50, 30, "mp4", {{"Field", 1920, 90}, {"Parapet (East and West)", 9996, 56}}},
      {"A-League", "Allianz Stadium", 50, 30, "mp4", {{"Field and parapet", 2000, 96}}},
      {"A-League", "Campbelltown Sports Stadium", 25, 30, "mp4", {{"Field", 1536, 96}}},
      {"A-League", "CommBank Stadium", 50, 30, "mp4", {{"Field", 2410, 90}}},
      {"A-League", "Coopers Stadium", 25, 30, "mp4", {{"Field", 2272, 90}}},
      {"A-League",
       "Go Media Stadium",
       60,
       30,
       "mp4",
       {{"Pitchside", 1920, 48}, {"South Stand", 2112, 96}, {"Upper Tier", 1722, 48}}},
      {"A-League", "HNRY Stadium", 60, 30, "mp4", {{"Field", 2560, 96}}},
      {"A-League", "Kayo Stadium", 30, 30, "mp4", {{"Field", 7480, 90}}},
      {"A-League", "McDonald Jones Stadium", 50, 30, "mp4", {{"Field", 2000, 90}, board("Parapet", 2320, 90).fps(30)}},
      {"A-League", "Polytec Stadium", 25, 30, "mp4", {{"Field", 2048, 90}}},
      {"A-League", "Suncorp Stadium", 50, 30, "mp4", {{"Field", 2364, 90}, {"Parapet", 2460, 90}}},

      // AFL
      {"AFL",
       "Optus Stadium",
       50,
       30,
       "",
       {board("Field", 3122, 108).content(ContentKind::Static),
        board("Parapet 1", 1380, 48).content(ContentKind::Static),
        board("Parapet 2", 1764, 48).content(ContentKind::Static),
        board("Field (scrolling)", 3122, 108).content(ContentKind::Scrolling),
        board("Parapet (scrolling)", 1350, 48).content(ContentKind::Scrolling)}},
      {"AFL",
       "Adelaide Oval",
       50,
       30,
       "mov",
       {{"Field", 2446, 80}, {"Parapet 1", 1536, 80}, {"Parapet 2", 2150, 80}, {"Parapet 3", 2380, 80}}},
      {"AFL", "Barossa Park", 30, 30, "mov", {{"Field", 2000, 96}}},
      {"AFL", "Corroboree Group Oval", 30, 30, "mov", {{"Field", 2000, 96}}},
      {"AFL",
       "Engie Stadium",
       30,
       30,
       "mov",
       {{"Field A", 2560, 96},
        {"Field B", 2100, 96},
        {"Parapet 1", 1600, 72},
        {"Parapet 2", 1040, 72},
        {"Parapet 3", 720, 72}}},
      {"AFL", "The Gabba", 30, 30, "mov", {{"Field", 2048, 96}, {"Dugout screen", 1536, 144}, {"Parapet", 1700, 72}}},
      {"AFL",
       "GMHBA Stadium",
       25,
       30,
       "mov",
       {{"Field", 2048, 90},
        {GMHBA_FIRST " lower", 1900, 90},
        {GMHBA_FIRST " upper", 3200, 90},
        {GMHBA_SECOND " NW", 5472, 72},
        {GMHBA_SECOND " NE", 6528, 72}}},
      {"AFL",
       "Marvel Stadium",
       50,
       30,
       "mp4",
       {{"Field", 2370, 96}, {"Parapet 1", 1850, 90}, {"Parapet 2", 2400, 90}, {"Parapet 3", 2000, 90}}},
      {"AFL",
       "MCG",
       50,
       30,
       "mp4",
       {{"Field", 2370, 96},
        board("Parapet 1", 2400, 90).fps(30).file("mov"),
        board("Parapet 2", 1850, 90).fps(30).file("mov"),
        board("Parapet 3", 2000, 90).fps(30).file("mov")}},
      {"AFL", "Ninja Stadium", 30, 30, "mov", {{"Field", 2000, 96}}},
      {"AFL", "Norwood Oval", 50, 30, "mp4", {{"Field", 4096, 90}}},
      {"AFL", "People First Stadium", 30, 30, "mov", {{"Field", 2000, 96}}},
      {"AFL", "SCG", 25, 15, "mov", {{"Field", 2048, 90}, {"Parapet", 1600, 72}}},
      {"AFL", "UTAS Stadium", 25, 30, "mov", {{"Field (check spec)", 1920, 96}}},

      // NRL
      {"NRL", "4 Pines Park", 30, 30, "mov", {{"Field", 2048, 96}}},
      {"NRL", "Accor Stadium", 50, 30, "mov", {{"Field", 2048, 96}, {"Parapet", 2478, 80}}},
      {"NRL",
       "AAMI Park",
       50,
       30,
       "mov",
       {{"Field", 1920, 90},
        {"Parapet (East and West)", 9996, 56},
        {"West parapet section A", 4032, 56},
        {"West parapet section B", 1932, 56}}},
      {"NRL", "Allianz Stadium", 50, 30, "mov", {{"Field", 2000, 96}, {"Parapet", 2048, 96}}},
      {"NRL", "Campbelltown Sports Stadium", 30, 30, "mov", {{"Field A", 2000, 96}, {"Field B", 1536, 96}}},
      {"NRL", "Carrington Park", 25, 30, "mov", {{"Field (check spec)", 1920, 90}}},
      {"NRL", "Cbus Super Stadium", 25, 30, "mov", {{"Field", 1920, 90}}},
      {"NRL",
       "CommBank Stadium",
       50,
       30,
       "mov",
       {{"Field", 2450, 90}, {"Parapet 1", 1470, 90}, {"Parapet 2", 2280, 90}, {"Parapet 3", 3000, 90}}},
      {"NRL", "Glen Willow Stadium", 25, 30, "mov", {{"Field", 1920, 90}}},
      {"NRL", "HBF Park", 60, 30, "mp4", {{"East ribbon", 13408, 80}, {"North/South ribbon", 7168, 80}}},
      {"NRL", "Industree Group Stadium", 30, 30, "mov", {{"Field", 2000, 96}}},
      {"NRL", "Ipswich Oval", 25, 30, "mov", {{"Field", 1920, 90}}},
      {"NRL", "Jubilee Stadium", 25, 30, "mov", {{"Field", 2560, 90}}},
      {"NRL", "Kayo Stadium", 25, 30, "mov", {{"Field", 1920, 90}}},
      {"NRL", "Leichhardt Oval", 25, 30, "mov", {{"Field", 2048, 90}}},
      {"NRL", "McDonald Jones Stadium", 25, 30, "mov", {{"Field", 2048, 90}}},
      {"NRL", "Ocean Protect Stadium", 25, 30, "mov", {{"Field", 1920, 90}}},
      {"NRL", "Queensland Country Bank Stadium", 30, 30, "mov", {{"Field", 2048, 96}, {"Parapet", 2160, 90}}},
      {"NRL", "Suncorp Stadium", 50, 30, "mov", {{"Field", 2364, 90}, {"Tunnel", 1000, 90}, {"Parapet", 2460, 90}}},
      {"NRL", "TIO Stadium", 25, 30, "mov", {{"Field", 2000, 96}}},
      {"NRL", "WIN Stadium", 25, 30, "mov", {{"Field A", 1792, 90}, {"Field B (check spec)", 2560, 90}}},

      // NBL
      {"NBL",
       "RAC Arena",
       50,
       30,
       "mp4",
       {{"Wall ribbons (East and West)", 5056, 112},
        {"Halo", 12800, 256},
        {"Main screen (4 faces)", 1536, 1280},
        {"Underbelly (2 faces)", 1920, 1152},
        {"AUX screen (16:9)", 2304, 1280},
        {"AUX screen (full)", 2688, 1280}}},

      // Cricket
      {"Cricket",
       "All venues except Perth Stadium",
       50,
       30,
       "mp4",
       {board("Perimeter 1", 2100, 96).tag("TL-1"), board("Perimeter 2", 2500, 96).tag("TL-2"),
        board("Parapet", 2300, 80).tag("TL-3")}},
      {"Cricket",
       "Perth Stadium",
       50,
       30,
       "mp4",
       {board("Perimeter 1", 2100, 96).tag("TL-1"), board("Perimeter 2", 2500, 96).tag("TL-2"),
        board("Parapet 1", 1380, 48).tag("TL-4"), board("Parapet 2", 1764, 48).tag("TL-5")}},

      // Events
      {"Events",
       "MCG 360",
       50,
       30,
       "mp4",
       {board("Field 1 (right of bench)", 8208, 96).tag("MCG-FOP-1"),
        board("Field 2 (goal)", 8208, 96).tag("MCG-FOP-2"),
        board("Field 3 (wing)", 13760, 96).tag("MCG-FOP-3"),
        board("Field 4 (goal)", 8624, 96).tag("MCG-FOP-4"),
        board("Field 5 (left of bench)", 8624, 96).tag("MCG-FOP-5"),
        board("Level 2 part 1 (Olympic Stand)", 9360, 90).tag("MCG-L2-1"),
        board("Level 2 part 2 (Olympic Stand)", 3960, 90).tag("MCG-L2-2"),
        board("Level 2 part 3 (" MCG_FIRST ")", 2640, 90).tag("MCG-L2-3"),
        board("Level 2 part 4 (" MCG_FIRST ")", 12900, 90).tag("MCG-L2-4"),
        board("Level 2 part 5 (" MCG_FIRST ")", 12900, 90).tag("MCG-L2-5"),
        board("Level 2 part 6 (" MCG_SECOND ")", 4920, 90).tag("MCG-L2-6"),
        board("Level 2 part 7 (" MCG_SECOND ")", 6240, 90).tag("MCG-L2-7"),
        board("Level 2 part 8 (" MCG_SECOND ")", 2400, 90).tag("MCG-L2-8"),
        board("Level 3 part 1 (" MCG_FIRST ")", 14460, 90).tag("MCG-L3-1"),
        board("Level 3 part 2 (" MCG_FIRST ")", 14460, 90).tag("MCG-L3-2"),
        board("Level 4 part 1 (Olympic Stand)", 7440, 90).tag("MCG-L4-1"),
        board("Level 4 part 2 (Olympic Stand)", 5520, 90).tag("MCG-L4-2"),
        board("Level 4 part 3 (" MCG_FIRST ")", 13920, 90).tag("MCG-L4-3"),
        board("Level 4 part 4 (" MCG_FIRST ")", 14400, 90).tag("MCG-L4-4"),
        board("Level 4 part 5 (" MCG_SECOND ")", 6600, 90).tag("MCG-L4-5"),
        board("Level 4 part 6 (" MCG_SECOND ")", 7320, 90).tag("MCG-L4-6")}},
      {"Events",
       "MCG tiled",
       50,
       30,
       "mp4",
       {board("Field", 2370, 96).tag("MCG-TL-FOP"), board("Level 2", 2400, 90).tag("MCG-TL-L2"),
        board("Level 3", 1850, 90).tag("MCG-TL-L3"), board("Level 4", 2000, 90).tag("MCG-TL-L4")}},
      {"Events",
       "Marvel Stadium 360",
       50,
       30,
       "mp4",
       {board("Field 1 (right of bench)", 9000, 96).tag("MRV-FOP-1"),
        board("Field 2 (goal)", 9000, 96).tag("MRV-FOP-2"), board("Field 3 (wing)", 11520, 96).tag("MRV-FOP-3"),
        board("Field 4 (goal)", 9000, 96).tag("MRV-FOP-4"), board("Field 5 (left of bench)", 9000, 96).tag("MRV-FOP-5"),
        board("Level 2 part 1", 6336, 80).tag("MRV-L2-1"), board("Level 2 part 2", 13344, 80).tag("MRV-L2-2"),
        board("Level 2 part 3", 13344, 80).tag("MRV-L2-3"), board("Level 2 part 4", 6336, 80).tag("MRV-L2-4"),
        board("Level 2 part 5", 6912, 80).tag("MRV-L2-5"), board("Level 2 part 6", 6912, 80).tag("MRV-L2-6"),
        board("Level 3 part 1 (right of above bench)", 14910, 60).tag("MRV-L3-1"),
        board("Level 3 part 2", 14910, 60).tag("MRV-L3-2"), board("Level 3 part 3", 14910, 60).tag("MRV-L3-3"),
        board("Level 3 part 4", 14910, 60).tag("MRV-L3-4")}},

      // Racing
      {"Racing", "Flemington Racecourse", 50, 30, "mp4", {{"Straight LED (full length)", 8960, 192}}},

      // USA
      {"USA",
       "Hard Rock Stadium",
       30,
       0,
       "mp4",
       {{"Ribbonboard sideline", 10080, 84},
        board("Ribbonboard endzone (Dolphins games)", 8092, 84).zones({{3783, 4309}}),
        {"Ribbonboard endzone (stadium events)", 8092, 84},
        {"Score clock (asks for a PNG still)", 448, 56}}},
      {"USA",
       "Alamodome",
       59.94,
       0,
       "mov",
       {board("Ribbon with scoreboard (each of 4)", 9088, 64).zones({{4118, 5964}}),
        {"Ribbon, full (each of 4)", 9088, 64}}},
      {"USA",
       "Ford Field",
       29.97,
       30,
       "",
       {board("Zone 1 (still at Lions games)", 3600, 72).tag("ZONE 1"),
        board("Zone 2 (still at Lions games)", 1000, 72).tag("ZONE 2"),
        {"Zones 3 and 4", 6806, 72},
        {"Zones 5 and 6 (still at Lions games)", 2300, 72},
        {"Zones 7 and 8", 4796, 72},
        board("Gate A atrium ribbon, top", 1908, 108).tag("ATRIUM TOP"),
        board("Gate A atrium ribbon, middle", 1908, 108).tag("ATRIUM MIDDLE"),
        board("Gate A atrium ribbon, bottom", 1908, 108).tag("ATRIUM BOTTOM"),
        board("Gate A ribbon (outside)", 2844, 108).tag("GATE A"),
        board("Gate G ribbon (outside)", 990, 44).tag("GATE G"),
        board("Gate A board (outside)", 504, 288).tag("GATE A BOARD")}},
      {"USA",
       "Rocket Arena",
       60,
       0,
       "mp4",
       {board("Upper ribbon", 20208, 40).file("hap"),
        {"Lower ribbon (2 boards, still at Cavaliers games)", 4416, 40},
        board("Corner board sponsor panel (4 boards)", 304, 72).fps(30),
        board("Exit tunnel (4 boards)", 240, 72).fps(30)}},
      {"USA",
       "U.S. Bank Stadium",
       59.94,
       0,
       "prores",
       {board("North upper level ribbon", 21392, 84).tag("NUPPER").zones({{0, 1624}, {9156, 10780}, {20658, 21392}}),
        board("North club level ribbon", 18200, 56).tag("NCLUB"),
        board("South upper level ribbon", 13580, 84).tag("SUPPER").zones({{2795, 4419}, {12846, 13580}}),
        board("South club level ribbon", 13440, 56).tag("SCLUB").zones({{6692, 7252}}),
        board("Press level (other events)", 5180, 112).len(15).tag("PRESSFULL"),
        board("Press level window (Vikings games)", 3016, 112).len(15).tag("PRESSHALF"),
        board("East videoboard wing, left", 336, 588).tag("WINGEL"),
        board("East videoboard wing, right", 336, 588).tag("WINGER"),
        board("West videoboard wing, left", 336, 1008).tag("WINGWL"),
        board("West videoboard wing, right", 336, 1008).tag("WINGWR")}},
      {"USA",
       USA_ARENA,
       29.97,
       0,
       "",
       {board("Concert ribbon", 7936, 56).zones({{1307, 1317}, {6619, 6629}}),
        {"North and south ribbons", 5312, 56},
        {"West ribbon", 3328, 56},
        {"East ribbon 1", 1312, 56},
        {"East ribbon 2", 704, 32},
        {"Tunnel boards", 384, 72},
        {"Corner boards", 1152, 138},
        {"West table display", 2016, 96},
        {"East table display", 672, 96}}},
      {"USA",
       "Spokane Arena",
       29.97,
       16,
       "mov",
       {{"Ribbon (shown 12 times round the bowl)", 1264, 48},
        board("Outside screen over the NE doors", 1792, 112).len(10)}},
      {"USA",
       "War Memorial Coliseum",
       29.97,
       0,
       "mp4",
       {{"Ribbon", 11072, 40},
        {"Centre scoreboard upper ring", 2688, 96},
        {"Centre scoreboard video display", 816, 528},
        {"Corner stat boards", 220, 140},
        {"Outdoor marquee (2 sides)", 450, 160}}},
      {"USA",
       USA_STADIUM,
       29.97,
       0,
       "",
       {{"South bottom ribbons (2)", 1400, 100},
        {"Upper south-east rectangles (2)", 880, 96},
        {"East ribbons (2)", 460, 40},
        {"Field boards 1-4", 600, 96},
        {"North ribbon", 2060, 60},
        {"Upper west ribbons (2)", 1440, 60},
        {"West centre ribbon", 2060, 60}}},
  };
}

// Copies league and venue onto each board, so a Screen can be used without its group. The
// temporary that table() returns lives until the outer loop ends, which keeps the references into
// it valid.
std::vector<Screen> build() {
  std::vector<Screen> out;
  for (const auto& g : table()) {
    for (const auto& b : g.boards) {
      Screen s = b.s;
      s.League = g.league;
      s.Venue = g.venue;
      // The board's own value wins and the group fills what is unset. MCG under AFL gives 50, 30
      // and "mp4": its Field takes all three, while Parapet 1 keeps its own rate of 30 and "mov"
      // and takes only the length. If both are unset, the field stays 0 or empty.
      if (s.FPS == 0) s.FPS = g.fps;
      if (s.Len == 0) s.Len = g.len;
      if (s.File.empty()) s.File = g.file;
      out.push_back(std::move(s));
    }
  }
  // Ticks the first two boards, which are "East ribbon" and "North/South ribbon" at HBF Park under
  // A-League. New rows at the top of the table would move the ticks to other boards. The size test
  // covers a list with fewer than two.
  for (size_t i = 0; i < 2 && i < out.size(); ++i) out[i].On = true;
  return out;
}

}  // namespace

// The list is built on the first call, and the language makes threads that call at the same moment
// wait for that one build. The reference stays valid for the rest of the run and is shared, so
// code that needs to change the list takes a copy, as applyVenues does for its base.
const std::vector<Screen>& builtinScreens() {
  static const std::vector<Screen> list = build();
  return list;
}

// rebaseSaved looks up screenKey() of each saved row here, so an entry must match that spelling
// exactly: lower case, with league, venue and screen joined by "|". A row with no league or venue
// keeps both bars, as in the last entry. None of these boards is in the table above. A key added
// later starts no rebase in a folder that already has the marker, because rebaseVenues stops there
// first.
const std::set<std::string>& retiredScreenKeys() {
  static const std::set<std::string> keys = {
      "nbl|rac arena|upper ring",
      "nbl|rac arena|bowl ribbon (2 faces)",
      "nbl|rac arena|centre-hung face (4 faces)",
      "nrl|hbf park|field",
      "nrl|hbf park|parapet",
      "||fan cam bar",
  };
  return keys;
}

// Rounds up, so a shorter last strip counts as a row of its own: 34344 px in strips of 14868 gives
// (34344 + 14867) / 14868 = 3, with 4608 px in the last one. A Row of 0 gives 0 instead of a
// division by zero.
int64_t fullLength::Rows() const { return Row > 0 ? (W + Row - 1) / Row : 0; }

// Keyed by venue name alone, so the league plays no part. The three numbers of a layout are W, H
// and Row, followed by its tile sizes. They agree with the notes: 11 tiles of 3122 make 34342, two
// short of 34344, and eight pairs of 1380 and 1764 make exactly 25152. The scrolling tile of 1350
// fits 18 times, which makes 24300, and 852 px of the nineteenth are left.
const std::map<std::string, std::vector<fullLength>>& fullLengthTable() {
  static const std::map<std::string, std::vector<fullLength>> table = {
      {"Optus Stadium",
       {
           {"Field 360",
            "_FIELD360",
            34344,
            108,
            14868,
            {{3122, 108}},
            true,
            "11 field tiles, centred (1 px of background at each end)."},
           {"Parapet 360",
            "_PARAPET360",
            25152,
            48,
            15144,
            {{1380, 48}, {1764, 48}},
            true,
            "The two parapet tiles alternate, 8 of each. The first and last 156 px aren\u2019t seen."},
           {"Parapet 360 (scrolling)",
            "_PARAPET360_SCROLLING",
            25152,
            48,
            15144,
            {{1350, 48}},
            false,
            "The scrolling parapet tile repeated from the start; the last one is cut off. The first and last "
            "156 px aren\u2019t seen."},
       }},
  };
  return table;
}

const std::vector<fullLength>& fullLengthTable(std::string_view venue) {
  // Stands in for a venue without layouts, so that the returned reference outlives the call in
  // this case too.
  static const std::vector<fullLength> none;
  const auto& t = fullLengthTable();
  // The map compares std::string keys only, hence the conversion. The match is exact, upper and
  // lower case included.
  auto it = t.find(std::string(venue));
  return it == t.end() ? none : it->second;
}

// The "striped" value is a width and height like "size", not a flag, and "rows" says how many
// strips are stacked in it.
core::json::Value toJSON(const fullLengthInfo& f) {
  return core::json::Writer()
      .put("name", f.Name)
      .put("suffix", f.Suffix)
      .put("size", f.Size)
      .put("striped", f.Striped)
      .put("rows", f.Rows)
      .put("tiles", f.Tiles)
      .put("note", f.Note)
      .done();
}

// Gives the layouts with their derived numbers worked out, so a reader of the JSON needs no
// arithmetic. The true or false value in a layout isn't passed on.
std::map<std::string, std::vector<fullLengthInfo>> fullLengthInfos() {
  std::map<std::string, std::vector<fullLengthInfo>> out;
  for (const auto& [venue, defs] : fullLengthTable()) {
    auto& list = out[venue];
    // Filled by position. The second size is the layout cut into strips and stacked, Row wide and
    // H times Rows() high: "Field 360" goes from 34344 by 108 to 14868 by 324, and "Parapet 360"
    // from 25152 by 48 to 15144 by 96.
    for (const auto& d : defs)
      list.push_back({d.Name, d.Suffix, {d.W, d.H}, {d.Row, d.H * d.Rows()}, d.Rows(), d.Tiles, d.Note});
  }
  return out;
}

// Works from the finished list, not the raw table, so the boards already have their league, venue
// and group defaults, and the first two have their tick.
std::string venuesJSON() {
  // The table holds only finite numbers, so the dump cannot fail.
  return *core::json::dump(core::json::toValue(builtinScreens()), 1) + "\n";
}

}  // namespace screens
