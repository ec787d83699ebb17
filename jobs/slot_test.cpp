/*
 * Tests the job slot from start to end with fake parts, so no media work is done. A fake part
 * brings two waiting records and runs a function given by the test, which can finish, throw or
 * wait for a stop. The job runs beside the test, so the tests poll status until Running is off
 * before they look at the results.
 */
#include "jobs/slot.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "jobs/job_task.h"
#include "jobs/runner.h"

namespace jobs {
namespace {

// A part of a later kind: two records, a run that does what the test says.
class fakePart : public customPart {
 public:
  explicit fakePart(std::function<void(jobRunner&, std::stop_token, const jobPart&)> f) : f_(std::move(f)) {}
  std::vector<outputState> records() const override {
    outputState o;
    // Records start as "waiting", as the runner expects of a custom part.
    o.Status = "waiting";
    o.Files = {"/x"};
    return {o, o};
  }
  std::string planLine() const override { return "Fake part"; }
  void run(jobRunner& r, std::stop_token stop, const jobPart& p) override { f_(r, stop, p); }

 private:
  std::function<void(jobRunner&, std::stop_token, const jobPart&)> f_;
};

jobPart custom(std::function<void(jobRunner&, std::stop_token, const jobPart&)> f) {
  jobPart p;
  p.custom = std::make_shared<fakePart>(std::move(f));
  return p;
}

jobState waitEnd(jobRunner& r) {
  // Polls 500 times, 10 ms apart, so a stuck job fails the test after about 5 s instead of hanging
  // it.
  for (int i = 0; i < 500; ++i) {
    auto st = status(r);
    if (!st.Running) return st;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the job did not end";
  return status(r);
}

TEST(JobSlot, RunsPartsInOrderAndEndsUnfinishedRecordsAsErrors) {
  app::app a("ffmpeg", "ffmpeg", "t");
  jobRunner r(a);
  // The parts write to this list by reference from the job, so it is read only after waitEnd.
  std::vector<int> firsts;
  std::vector<jobPart> parts;
  parts.push_back(custom([&](jobRunner& r, std::stop_token, const jobPart& p) {
    firsts.push_back(p.first);
    setRecord(r, p.first, [](outputState& o) { o.Status = "done"; });
    setRecord(r, p.first + 1, [](outputState& o) { o.Status = "running"; });  // left running by a fault
  }));
  parts.push_back(custom([&](jobRunner&, std::stop_token, const jobPart& p) {
    firsts.push_back(p.first);
    setRecord(r, p.first, [](outputState& o) { o.Status = "running"; });
    // The exception must end this part alone: its message goes into both of its records, and the
    // next part still runs.
    throw std::runtime_error("the part broke");
  }));
  parts.push_back(custom([&](jobRunner&, std::stop_token, const jobPart& p) { firsts.push_back(p.first); }));
  ASSERT_TRUE(runJob(r, std::move(parts)));
  auto st = waitEnd(r);
  // Two records a part put the first indexes at 0, 2 and 4. The 4 also shows that the third part
  // ran after the throw.
  EXPECT_EQ(firsts, (std::vector<int>{0, 2, 4}));
  ASSERT_EQ(st.Outputs->size(), 6u);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& o : *st.Outputs) got.emplace_back(o.Status, o.Error);
  // The text depends on where a record was left. One still "running" was "stopped before it was
  // finished", and the third part's untouched "waiting" records end as "cancelled".
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"done", ""},
                                                                   {"error", "stopped before it was finished"},
                                                                   {"error", "the part broke"},
                                                                   {"error", "the part broke"},
                                                                   {"error", "cancelled"},
                                                                   {"error", "cancelled"}}));
  EXPECT_FALSE(a.jobRunning());
  EXPECT_GE(st.Finished, st.Started);
  EXPECT_GT(st.Now, 0);
}

TEST(JobSlot, ASecondStartIsRefusedAndCancelStopsTheRest) {
  app::app a("ffmpeg", "ffmpeg", "t");
  jobRunner r(a);
  // Holds the test until the first part is really running, so the second start and the cancel both
  // meet a live job.
  std::promise<void> started;
  std::vector<jobPart> parts;
  parts.push_back(custom([&](jobRunner&, std::stop_token stop, const jobPart&) {
    started.set_value();
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  bool laterRan = false;
  parts.push_back(custom([&](jobRunner&, std::stop_token, const jobPart&) { laterRan = true; }));
  ASSERT_TRUE(runJob(r, std::move(parts)));
  started.get_future().wait();
  EXPECT_TRUE(a.jobRunning());

  std::vector<jobPart> more;
  more.push_back(custom([](jobRunner&, std::stop_token, const jobPart&) {}));
  auto again = runJob(r, std::move(more));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "a conversion is already running");
  // Two parts with two records each make 4; the refused job neither replaced them nor added its
  // own.
  EXPECT_EQ(status(r).Outputs->size(), 4u);

  cancelJob(r);
  auto st = waitEnd(r);
  // The second part was still waiting when the stop came, so it must not run at all.
  EXPECT_FALSE(laterRan);
  for (const auto& o : *st.Outputs) EXPECT_EQ(o.Error, "cancelled");
}

TEST(JobSlot, CancelWithNoJobChangesNothing) {
  app::app a("ffmpeg", "ffmpeg", "t");
  jobRunner r(a);
  // Cancelling with nothing to stop still answers ok, and the slot keeps its unset list.
  EXPECT_EQ(*core::json::dump(cancelJob(r)), R"({"ok":true})");
  auto st = status(r);
  EXPECT_FALSE(st.Outputs.has_value());
  EXPECT_FALSE(st.Running);
}

}  // namespace
}  // namespace jobs
