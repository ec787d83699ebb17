// The clock and naming helpers of a playlist: kickoff, match day, spot start times,
// the folder title, and texts of dates and durations for messages and reports.
// Local time is the computer's zone, through the C library.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "playlists/playlist.h"

namespace playlists {

using timePoint = std::chrono::system_clock::time_point;

// Returns the match date at the kickoff ("00:00" when empty) in local time; nothing when
// the date is empty or either text does not read.
std::optional<timePoint> kickoff(const Playlist& p);

// Returns the match date at local midnight; today's local midnight when the date is
// empty or does not read.
timePoint day(const Playlist& p);

// Returns the wall-clock start of a spot at seconds at into period q; nothing without
// both a date and a kickoff.
std::optional<timePoint> spotClock(const Playlist& p, const PlaylistPeriod& q, double at);

// Returns the name of the playlist's folder and files: the safe match name (else
// "Match day"), then a blank and the safe date when there is one ("Derby 2026-03-14").
std::string title(const Playlist& p);

// Returns the match date as "Saturday 14 March 2026"; the date text as it stands when
// it does not read.
std::string dateText(const Playlist& p);

// Returns a duration: "7.5 s" under a minute, "1:05" under an hour, else "1:00:00".
std::string clockDur(double seconds);

// Returns minutes and two-digit seconds of floor(seconds + 0.0005), minutes not
// wrapped: "75:00". For values of 0 or more.
std::string matchTime(double seconds);

// Returns t in local time as HH:MM:SS.
std::string localClock(timePoint t);

// Returns t + seconds (truncated to whole nanoseconds); nothing beyond the clock's range.
std::optional<timePoint> addSeconds(timePoint t, double seconds);

// Rounds x to the millisecond, halves away from zero.
double roundMs(double x);

}  // namespace playlists
