/*
 * Turns playlists and plans into JSON, reads playlists back, and tidies a playlist before it is
 * planned. The larger types hand their members to the overloads for the smaller ones, so a key is
 * spelled in one writer and, where the type can be read, in one reader. Totals and plans are
 * results and are only written.
 */
#include "playlists/playlist.h"

#include "core/text.h"

namespace playlists {

using core::json::Writer;

// Keys come out in the order they are put, so moving a line changes the text that is written. A
// key renamed here must be renamed in the matching reader too.
core::json::Value toJSON(const PlaylistMatch& m) {
  return Writer().put("name", m.Name).put("date", m.Date).put("kickoff", m.Kickoff).put("venue", m.Venue).done();
}

core::json::Value toJSON(const PlaylistScreen& s) {
  return Writer().put("name", s.Name).put("w", s.W).put("h", s.H).put("fps", s.FPS).done();
}

// Client and colour are left out when empty; the other keys are written even when they hold
// nothing, so an unbooked sponsor still has its files and spots.
core::json::Value toJSON(const PlaylistSponsor& s) {
  return Writer()
      .put("id", s.ID)
      .put("name", s.Name)
      .omitEmpty("client", s.Client)
      .omitEmpty("colour", s.Colour)
      .put("seconds", s.Seconds)
      .put("files", s.Files)
      .put("spots", s.Spots)
      .done();
}

// Cut and fill appear only when true, which keeps an ordinary booked spot short.
core::json::Value toJSON(const PlaylistSpot& s) {
  return Writer()
      .put("at", s.At)
      .put("seconds", s.Seconds)
      .put("sponsor", s.Sponsor)
      .put("name", s.Name)
      .put("files", s.Files)
      .omitEmpty("cut", s.Cut)
      .omitEmpty("fill", s.Fill)
      .done();
}

core::json::Value toJSON(const PlaylistPeriod& p) {
  return Writer()
      .put("id", p.ID)
      .put("name", p.Name)
      .put("start", p.Start)
      .put("seconds", p.Seconds)
      .put("fill", p.Fill)
      .put("spots", p.Spots)
      .done();
}

core::json::Value toJSON(const Playlist& p) {
  return Writer()
      .put("kind", p.Kind)
      .put("version", p.Version)
      .put("match", p.Match)
      .put("screens", p.Screens)
      .put("sponsors", p.Sponsors)
      .put("periods", p.Periods)
      .omitEmpty("format", p.Format)
      .done();
}

core::json::Value toJSON(const sponsorTotal& t) {
  return Writer()
      .put("id", t.ID)
      .put("booked", t.Booked)
      .put("spots", t.Spots)
      .put("seconds", t.Seconds)
      .put("byPeriod", t.ByPeriod)
      .done();
}

core::json::Value toJSON(const periodTotal& t) {
  return Writer().put("id", t.ID).put("used", t.Used).put("spots", t.Spots).put("length", t.Length).done();
}

// The playlist inside already carries the placed spots; the sponsor and period lists beside it
// hold only totals.
core::json::Value toJSON(const playlistPlan& p) {
  return Writer()
      .put("playlist", p.Playlist)
      .put("sponsors", p.Sponsors)
      .put("periods", p.Periods)
      .put("warnings", p.Warnings)
      .done();
}

void fromJSON(const core::json::Reader& r, PlaylistMatch& m) {
  r("name", m.Name);
  r("date", m.Date);
  r("kickoff", m.Kickoff);
  r("venue", m.Venue);
}

void fromJSON(const core::json::Reader& r, PlaylistScreen& s) {
  r("name", s.Name);
  r("w", s.W);
  r("h", s.H);
  r("fps", s.FPS);
}

// Empty ids and odd lengths are taken as they are; ids are filled in later by normalise, and the
// planner deals with lengths of 0 or less.
void fromJSON(const core::json::Reader& r, PlaylistSponsor& s) {
  r("id", s.ID);
  r("name", s.Name);
  r("client", s.Client);
  r("colour", s.Colour);
  r("seconds", s.Seconds);
  r("files", s.Files);
  r("spots", s.Spots);
}

void fromJSON(const core::json::Reader& r, PlaylistSpot& s) {
  r("at", s.At);
  r("seconds", s.Seconds);
  r("sponsor", s.Sponsor);
  r("name", s.Name);
  r("files", s.Files);
  r("cut", s.Cut);
  r("fill", s.Fill);
}

void fromJSON(const core::json::Reader& r, PlaylistPeriod& p) {
  r("id", p.ID);
  r("name", p.Name);
  r("start", p.Start);
  r("seconds", p.Seconds);
  r("fill", p.Fill);
  r("spots", p.Spots);
}

// The kind and version are read but not checked, and normalise overwrites both.
void fromJSON(const core::json::Reader& r, Playlist& p) {
  r("kind", p.Kind);
  r("version", p.Version);
  r("match", p.Match);
  r("screens", p.Screens);
  r("sponsors", p.Sponsors);
  r("periods", p.Periods);
  r("format", p.Format);
}

// Works in place, and a second run changes nothing. Booking keys are not rewritten, so a booking
// for a second period without an id must already use "p2".
void normalise(Playlist& p) {
  p.Kind = kPlaylistKind;
  p.Version = 1;
  for (size_t i = 0; i < p.Sponsors.size(); ++i) {
    auto& s = p.Sponsors[i];
    // Numbers are positions from 1, not a count of the blanks: a third sponsor without an id
    // becomes "s3" even if the first two have ids.
    std::string n = std::to_string(i + 1);
    if (s.ID.empty()) s.ID = "s" + n;
    s.Name = core::jsTrim(s.Name);
    // Tested after the trim, so a name of blanks gets the default as well.
    if (s.Name.empty()) s.Name = "Sponsor " + n;
  }
  for (size_t i = 0; i < p.Periods.size(); ++i) {
    auto& q = p.Periods[i];
    std::string n = std::to_string(i + 1);
    if (q.ID.empty()) q.ID = "p" + n;
    q.Name = core::jsTrim(q.Name);
    if (q.Name.empty()) q.Name = "Period " + n;
  }
}

}  // namespace playlists
