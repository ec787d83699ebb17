/*
 * Drives controller::setSend with JSON bodies and checks what follows: the answer, the NDI sources
 * made and closed, the frame clock, the saved show and the log. The fixture supplies the
 * controller, and a fake NDI runtime stands in where sending has to succeed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "playout/sender_fakes.h"

namespace playout {
namespace {

using testing::senderFixture;

using testing::fakeNDI;

// Reduces the result to one string, so that tables can hold successes and error messages alike.
std::string answer(controller& c, std::string_view body) {
  auto r = c.setSend(body);
  return r ? "view" : r.error().message;
}

TEST(SendRoute, Messages) {
  struct tc {
    std::string body, want;
  } cases[] = {
      {R"({"ndi":true})", "NDI: The NDI Runtime isn't installed on this computer"},
      {R"({"syphon":true})", "Syphon: Syphon is only on a Mac"},
      {R"({"ndi":true,"syphon":true})",
       "NDI: The NDI Runtime isn't installed on this computer Syphon: Syphon is only on a Mac"},
      {R"({"syphon":true,"syphonFlip":true})", "Syphon: Syphon is only on a Mac"},
      {R"({"ndi":false,"syphon":false,"syphonFlip":true})", "view"},
      {R"({})", "view"},
  };
  // Turning the flip on while Syphon is off and stays off touches no output, so that case
  // succeeds. When both outputs fail, their messages are joined by a space, NDI first.
  for (const auto& t : cases) {
    // A new fixture for each case keeps a stored flip from reaching the next one.
    senderFixture f;
    EXPECT_EQ(answer(f.c, t.body), t.want) << t.body;
    EXPECT_FALSE(f.c.frames().running()) << t.body;
  }
  senderFixture f;
  // A value of the wrong type fails in decoding, before any state is touched.
  EXPECT_FALSE(f.c.setSend(R"({"ndi":"yes"})").has_value());
}

TEST(SendRoute, NDIOnRenameAndOff) {
  fakeNDI ndi;
  senderFixture f(ndi);
  // Long enough never to end on the free-running virtual clock, whose repeats would
  // push the lines looked for out of the log.
  f.clip("a", false, {.tag = 1, .frames = 1 << 30});
  // Taken before the first request, so that the log check at the end covers all the lines this
  // test causes.
  const int64_t mark = testing::logMark();

  auto r = f.c.setSend(R"({"ndi":true})");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)["send"]["ndi"]["name"], "HOST (Lumastrider)");
  EXPECT_EQ((*r)["send"]["ndiOK"], "6.1.1");
  ASSERT_EQ(ndi.made.size(), 1u);
  EXPECT_TRUE(f.c.frames().running());

  // A new name while on: the source is made again under it, and the show saved.
  EXPECT_EQ(answer(f.c, R"({"ndiName":" LED (main)\t"})"), "view");
  // setSend detaches the old source before making the new one, hence one closed and two made.
  ASSERT_EQ(ndi.made.size(), 2u);
  EXPECT_TRUE(ndi.made[0]->closed);
  EXPECT_EQ(ndi.made[1]->name, "LED main");
  // The show is saved by a posted job, which must finish before loadShow reads it back.
  testing::stateAccess::drain(f.c);
  EXPECT_THAT(loadShow().Output.NDIName, "LED main");
  // The same name after cleaning changes nothing.
  EXPECT_EQ(answer(f.c, R"({"ndiName":"LED main","ndi":true})"), "view");
  // The request asks for what is already so: NDI is on and the cleaned name is equal, so the sink
  // is left alone.
  EXPECT_EQ(ndi.made.size(), 2u);

  EXPECT_EQ(answer(f.c, R"({"ndi":false})"), "view");
  EXPECT_TRUE(ndi.made[1]->closed);
  // Detaching the last output joins the clock task before setSend returns, so no waiting is needed
  // here.
  EXPECT_FALSE(f.c.frames().running());
  EXPECT_EQ(testing::peek(f.c).now, (playNow{.Kind = "black"}));  // the stopped sender's black
  // While off a new name is only stored.
  EXPECT_EQ(answer(f.c, R"({"ndiName":"Other"})"), "view");
  EXPECT_EQ(ndi.made.size(), 2u);
  testing::stateAccess::drain(f.c);
  EXPECT_EQ(loadShow().Output.NDIName, "Other");

  // A superset match, since other lines may be logged in between.
  EXPECT_THAT(testing::logSince(mark), ::testing::IsSupersetOf({"ok Playout: sending over NDI as HOST (Lumastrider)",
                                                                "ok Playout: sending over NDI as HOST (LED main)",
                                                                "info Playout: NDI stopped"}));
}

TEST(SendRoute, NowCopiedOnlyWithoutAScreenOutput) {
  fakeNDI ndi;
  senderFixture f(ndi);
  f.clip("a", false, {.tag = 1, .frames = 1000});
  // With a screen output open, the state on air belongs to the page. Switching NDI on and off must
  // not overwrite it with the sender's own, which ends as black.
  testing::edit(f.c, [](liveState& s, PlayShow&) {
    s.out = {.Open = true, .Native = true};
    s.now = {.Kind = "cue", .ID = "page"};
  });
  ASSERT_TRUE(f.c.setSend(R"({"ndi":true})").has_value());
  ASSERT_TRUE(f.c.setSend(R"({"ndi":false})").has_value());
  EXPECT_EQ(testing::peek(f.c).now.ID, "page");
}

}  // namespace
}  // namespace playout
