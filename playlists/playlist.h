// The match-day playlist: which screens run which sponsors' spots, the periods of the
// match and the bookings; the placed spots and totals of a plan.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"

namespace playlists {

inline constexpr std::string_view kPlaylistKind = "lumastrider-playlist";

struct PlaylistMatch {
  std::string Name;
  std::string Date;     // YYYY-MM-DD, or empty
  std::string Kickoff;  // HH:MM (24-hour), or empty
  std::string Venue;
};

struct PlaylistScreen {
  std::string Name;  // the key of every sponsor's files
  int64_t W = 0, H = 0;
  double FPS = 0;
};

struct PlaylistSponsor {
  std::string ID;
  std::string Name;
  std::string Client;
  std::string Colour;
  double Seconds = 0;                          // spot length; 0 or less: none
  std::map<std::string, std::string> Files;    // screen name → video path
  std::map<std::string, int64_t> Spots;        // period id → spots booked
};

// One placed spot.
struct PlaylistSpot {
  double At = 0;       // seconds from the start of the period
  double Seconds = 0;  // time on screen
  std::string Sponsor;
  std::string Name;
  std::map<std::string, std::string> Files;
  bool Cut = false;   // shortened to end with the period
  bool Fill = false;  // added to fill the period
};

struct PlaylistPeriod {
  std::string ID;
  std::string Name;
  double Start = 0;    // minutes from kickoff
  double Seconds = 0;  // length; 0 or less: none
  bool Fill = false;
  std::vector<PlaylistSpot> Spots;
};

struct Playlist {
  std::string Kind;
  int64_t Version = 0;
  PlaylistMatch Match;
  std::vector<PlaylistScreen> Screens;
  std::vector<PlaylistSponsor> Sponsors;
  std::vector<PlaylistPeriod> Periods;
  std::string Format;  // the page's file types, carried through unread
};

struct sponsorTotal {
  std::string ID;
  int64_t Booked = 0;
  int64_t Spots = 0;
  double Seconds = 0;
  std::map<std::string, int64_t> ByPeriod;
};

struct periodTotal {
  std::string ID;
  double Used = 0;
  int64_t Spots = 0;
  double Length = 0;
};

struct playlistPlan {
  playlists::Playlist Playlist;
  std::vector<sponsorTotal> Sponsors;
  std::vector<periodTotal> Periods;
  std::vector<std::string> Warnings;
};

core::json::Value toJSON(const PlaylistMatch& m);
core::json::Value toJSON(const PlaylistScreen& s);
core::json::Value toJSON(const PlaylistSponsor& s);
core::json::Value toJSON(const PlaylistSpot& s);
core::json::Value toJSON(const PlaylistPeriod& p);
core::json::Value toJSON(const Playlist& p);
core::json::Value toJSON(const sponsorTotal& t);
core::json::Value toJSON(const periodTotal& t);
core::json::Value toJSON(const playlistPlan& p);

void fromJSON(const core::json::Reader& r, PlaylistMatch& m);
void fromJSON(const core::json::Reader& r, PlaylistScreen& s);
void fromJSON(const core::json::Reader& r, PlaylistSponsor& s);
void fromJSON(const core::json::Reader& r, PlaylistSpot& s);
void fromJSON(const core::json::Reader& r, PlaylistPeriod& p);
void fromJSON(const core::json::Reader& r, Playlist& p);

// Sets the kind and version, fills in empty ids ("s3", "p2") and names ("Sponsor 3",
// "Period 2") by position, trims names, and gives sponsors their maps. Ids are not
// checked for uniqueness.
void normalise(Playlist& p);

}  // namespace playlists
