// The rows and totals of proof of play, as the reports and their PDF documents share them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "playlists/matchday.h"

namespace playlists {

// One play of one spot.
struct playRow {
  std::string Sponsor;  // the sponsor's id
  std::string Name;
  std::string Period;
  std::optional<timePoint> At;  // wall-clock start, when known
  double InPeriod = -1;         // seconds from the start of the period; -1 when unknown
  double Seconds = 0;
  std::vector<std::string> Screens;
  std::vector<std::string> Files;  // file names of the videos that ran
  bool Cut = false;
  bool Logged = false;
};

// The totals of one sponsor.
struct reportTally {
  std::string Name;
  std::string Client;
  int64_t Scheduled = 0;
  double ScheduledSecs = 0;
  int64_t Played = 0;
  double PlayedSecs = 0;
  int64_t Cut = 0;
  std::map<std::string, int64_t> ScheduledBy;  // period name → placed spots
  std::map<std::string, int64_t> PlayedBy;     // period name → rows
  std::map<std::string, double> PlayedSecsBy;  // period name → row seconds
  std::vector<playRow> Rows;
  std::vector<std::string> ScreensPlayedOn;
};

}  // namespace playlists
