// What every change of the playout's state has in common: one commit, one new version,
// every waiting long poll woken; and the plays that must be logged when their output
// goes away.
#include <algorithm>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fs.h"
#include "playlists/plan.h"
#include "playlists/playlog.h"
#include "playout/sender_fakes.h"

namespace playout {
namespace {

using namespace std::chrono_literals;
using testing::edit;
using testing::peek;
using testing::senderFixture;

size_t countLines(const std::vector<std::string>& lines, std::string_view part) {
  // Plain substring search, so a text may give just the start of a log line.
  return std::ranges::count_if(lines, [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The smallest plan for usePlaylist: one 8 × 2 screen and one period, "p1", with a single 10 s
// spot.
playlists::playlistPlan onePeriod() {
  playlists::playlistPlan plan;
  plan.Playlist.Match = {.Name = "Cup Final"};
  plan.Playlist.Screens = {{"Bowl", 8, 2, 50}};
  plan.Playlist.Periods = {
      {.ID = "p1",
       .Name = "First Half",
       .Spots = {{.Seconds = 10, .Sponsor = "acme", .Name = "Acme", .Files = {{"Bowl", "/v.mp4"}}}}}};
  return plan;
}

TEST(Intents, EachBumpsOnceAndWakesAWaitingPoll) {
  struct tc {
    std::string name;
    std::function<bool(controller&)> intent;  // false: refused
  };
  const tc cases[] = {
      {"set the show", [](controller& c) { return c.setShow(R"({"output":{"w":8,"h":2}})").has_value(); }},
      {"press a cue", [](controller& c) { return c.goCmd(R"({"kind":"black"})").has_value(); }},
      {"a report with what is on air",
       [](controller& c) { return c.report(R"({"now":{"kind":"loop","id":"a","index":0}})").has_value(); }},
      {"refresh", [](controller& c) { return c.refresh().contains("ver"); }},
      {"open the output",
       [](controller& c) {
         c.outputOpened(true, "a window");
         return true;
       }},
      {"close the output from the desk",
       [](controller& c) {
         c.closeFromDesk();
         return true;
       }},
      {"rename the send", [](controller& c) { return c.setSend(R"({"ndiName":"Board open"})").has_value(); }},
      {"NDI off when it is off", [](controller& c) { return c.setSend(R"({"ndi":false})").has_value(); }},
      {"use a playlist period", [](controller& c) { return c.usePlaylist(onePeriod(), "p1").has_value(); }},
  };
  // Runs the whole table twice, as an intent can take another path while a screen output is open.
  for (bool screen : {false, true}) {
    for (const auto& t : cases) {
      // A new fixture per case, so that no version or clip carries over.
      senderFixture f;
      f.clip("a", false, {.tag = 1, .frames = 10});
      edit(f.c, [&](liveState& s, PlayShow& show) {
        show.Ribbons = {{"Bowl", 8, 2}};
        if (screen) s.out = {.Open = true, .Native = true};
      });
      // Read after the set-up, whose own changes must not count.
      const int64_t before = peek(f.c).ver;
      // Works whichever thread is first: if the intent commits before the poll has looked at the
      // version, wait finds a newer one and returns it at once. The callback keeps returning
      // false, so the poll is not given up early.
      auto woken = std::async(std::launch::async, [&] {
        return f.c.wait(std::to_string(before), [] { return false; })["ver"].get<int64_t>();
      });
      ASSERT_TRUE(t.intent(f.c)) << t.name;
      ASSERT_EQ(woken.wait_for(10s), std::future_status::ready) << t.name << (screen ? ", screen open" : "");
      EXPECT_EQ(woken.get(), before + 1) << t.name;
      // Exactly one more: an intent that commits twice would show as before + 2.
      EXPECT_EQ(peek(f.c).ver, before + 1) << t.name << (screen ? ", screen open" : "");
    }
  }
}

TEST(Intents, RefusalsAndBareReportsDoNotBump) {
  senderFixture f;
  // This first report opens the output and stores its size, which makes a version of its own, so
  // the count starts after it.
  ASSERT_TRUE(f.c.report(R"({"w":1920,"h":1080,"hz":50})"));
  const int64_t before = peek(f.c).ver;
  EXPECT_FALSE(f.c.goCmd(R"({"kind":"jump"})"));
  // A number where a list belongs fails to decode, before the lock is taken.
  EXPECT_FALSE(f.c.setShow(R"({"ribbons":5})"));
  EXPECT_TRUE(f.c.report(R"({"w":1920,"h":1080,"hz":50})"));  // the bare two-second report
  // The id matches no clip, so nothing is logged, and a report with only an ended play does not
  // commit.
  EXPECT_TRUE(f.c.report(R"({"ended":{"id":"nope","seconds":3}})"));
  EXPECT_EQ(peek(f.c).ver, before);
}

// A screen output reporting clip s on air since 2.5 s ago (virtual time).
void screenPlays(senderFixture& f, const std::string& id) {
  ASSERT_TRUE(f.c.report(R"({"now":{"kind":"loop","id":")" + id + R"(","index":0},"w":8,"h":2,"hz":50})"));
  // 2.5 s is less than the 6 s of silence after which a screen output counts as gone, so this one
  // still counts as open.
  f.clock.advance(2500ms);
}

// Runs the sender until n frames went out, then holds its time still until it stops.
void senderPlays(senderFixture& f, size_t n) {
  // The clock and the pause are set before the sink is attached, because frames may go out as soon
  // as it is.
  auto sink = std::make_shared<testing::fakeSink>();
  sink->clock = &f.clock;
  sink->pauseAt(n);
  f.c.frames().setSink("ndi", sink, "LED");
  EXPECT_TRUE(sink->waitFor(n + 1));
  sink->release();
}

TEST(PlaysWhenTheOutputGoes, LoggedOnceAsCut) {
  struct tc {
    std::string name;
    std::function<void(senderFixture&)> run;
    // A count of 0 is checked as well: that text must not appear.
    std::map<std::string, size_t> want;  // log text → times
  };
  const tc cases[] = {
      {"the screen output alone closes",
       [](senderFixture& f) {
         screenPlays(f, "a");
         // What is on air goes back to the sender's item, here black, so a second close finds no
         // open output and logs nothing.
         f.c.outputClosed();
         f.c.outputClosed();  // closed already: nothing more
       },
       {{"played Clip a for 2.5 s, cut short", 1}}},
      {"the desk closes the screen output",
       [](senderFixture& f) {
         screenPlays(f, "a");
         f.c.closeFromDesk();
       },
       {{"played Clip a for 2.5 s, cut short", 1}}},
      {"NDI alone stops",
       [](senderFixture& f) {
         senderPlays(f, 5);
         f.c.frames().setSink("ndi", nullptr);
       },
       {{"played Clip b", 1}, {"cut short", 1}}},
      {"the screen closes while NDI carries on with another clip",
       [](senderFixture& f) {
         // The sender has b and the screen a, so closing the screen cuts a, while b plays on until
         // the quit below ends it.
         senderPlays(f, 5);  // b on the sender
         screenPlays(f, "a");
         f.c.outputClosed();
       },
       {{"played Clip a for 2.5 s, cut short", 1}, {"played Clip b", 1}}},  // b at the quit
      {"the screen closes while NDI carries the same clip on",
       [](senderFixture& f) {
         senderPlays(f, 5);
         // Reports the same kind and id as the sender has on air, so closing the screen leaves the
         // play to the sender, and one line appears when the sink goes.
         screenPlays(f, "b");
         f.c.outputClosed();
         f.c.frames().setSink("ndi", nullptr);  // and only then does b end
       },
       {{"played Clip b", 1}}},
      {"the program quits with the screen open",
       [](senderFixture& f) {
         screenPlays(f, "a");
         f.c.quit();
       },
       {{"played Clip a for 2.5 s, cut short", 1}}},
      {"the program quits with the screen open over NDI",
       [](senderFixture& f) {
         senderPlays(f, 5);
         // While this screen counts as open, senderReport drops the sender's news, so only a is
         // logged and b must not be.
         screenPlays(f, "a");
         f.c.quit();
       },
       {{"played Clip a", 1}, {"played Clip b", 0}}},
      {"the program quits while NDI plays",
       [](senderFixture& f) {
         senderPlays(f, 5);
         f.c.quit();
       },
       {{"played Clip b", 1}, {"cut short", 1}}},
  };
  for (const auto& t : cases) {
    senderFixture f;
    f.clip("a", false, {.tag = 1, .frames = 1000}, false);  // the screen's own clip
    // Far more frames than the 5 the sender is run for, so b cannot reach its natural end and has
    // to be cut.
    f.clip("b", false, {.tag = 2, .frames = 1000});
    // Taken after the clips are set up, so that lines from earlier cases are not counted.
    const int64_t mark = testing::logMark();
    t.run(f);
    // Comes before the log is read, because a play still running is logged only when it ends.
    f.c.quit();  // ends what still plays, and every case may quit twice
    const auto log = testing::logSince(mark);
    for (const auto& [text, times] : t.want) EXPECT_EQ(countLines(log, text), times) << t.name << ": " << text;
  }
}

TEST(PlaysWhenTheOutputGoes, ThePlayReachesThePlaysFile) {
  senderFixture f;
  // The show names its match and period and the clip its sponsor, as a show made from a playlist
  // would.
  edit(f.c, [](liveState&, PlayShow& show) {
    show.Ribbons = {{"Bowl", 8, 2}};
    show.Loop = {PlayClip{.ID = "pl1-acme", .Name = "Acme", .Files = {{"Bowl", "/v.mp4"}}, .Sponsor = "acme"}};
    show.Playlist = PlayShowPlaylist{.Match = "Cup Final", .Period = "First Half"};
  });
  screenPlays(f, "pl1-acme");
  f.c.outputClosed();
  // Quits before the directory is read, so that the play has ended and its record can be looked
  // for.
  f.c.quit();
  auto dir = playlists::playsDir();
  ASSERT_TRUE(dir);
  std::string all;
  // Joins all files in the directory, so the single newline expected below means one record in
  // total, not one per file.
  for (const auto& e : std::filesystem::directory_iterator(*dir)) all += *core::fs::readFile(e.path());
  EXPECT_EQ(std::ranges::count(all, '\n'), 1);
  // The 2500 ms by which screenPlays moved the clock.
  EXPECT_THAT(all, ::testing::HasSubstr(R"("seconds":2.5)"));
  EXPECT_THAT(all, ::testing::HasSubstr(R"("cut":true)"));
}

TEST(Snapshot, UnchangedWhileARequestEditsTheShow) {
  senderFixture f;
  f.clip("a", false, {.tag = 1, .frames = 10});
  const auto taken = f.c.snapshot();
  // A copy of the contents, not of the pointer: comparing the pointer with itself would hide an
  // edit made in place.
  const PlayShow before = *taken->show;
  ASSERT_TRUE(f.c.setShow(R"({"output":{"w":16,"h":2},"loop":[{"id":"z","name":"Z"}]})"));
  ASSERT_TRUE(f.c.goCmd(R"({"kind":"black"})"));
  EXPECT_EQ(*taken->show, before);
  // The command from before black was pressed; the snapshot must not follow later commands.
  EXPECT_EQ(taken->cmd.Kind, "loop");
  EXPECT_EQ(taken->media->size(), 1u);
  // A snapshot taken now has to show both changes, the new show and the black command, under the
  // latest version.
  const auto now = f.c.snapshot();
  EXPECT_EQ(now->ver, peek(f.c).ver);
  EXPECT_EQ(now->show->Output.W, 16);
  EXPECT_EQ(now->cmd.Kind, "black");
}

}  // namespace
}  // namespace playout
