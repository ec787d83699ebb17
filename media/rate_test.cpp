/*
 * Runs encodeRate, and through it timecodeRate, over a table of source and option rates.
 */
#include "media/rate.h"

#include <gtest/gtest.h>

using namespace media;

// 28.77 is near no standard rate, so its tbr decides; 25 is standard itself, so its tbr of 30 is
// not consulted. 29.99 goes to 30, which is 0.01 away, rather than to 29.97.
TEST(Rate, TimecodeTakesOneStandardRate) {
  struct row {
    const char* name;
    double fps, tbr, optFPS;
    bool tc;
    double want;
  } rows[] = {
      {"a phone clip that dropped frames", 28.77, 29.97, 0, true, 29.97},
      {"the same without timecode keeps its average", 28.77, 29.97, 0, false, 28.77},
      {"a rate the LTC snaps to", 29.98, 29.98, 0, true, 29.97},
      {"29.97 joined to 30", 29.99, 30, 0, true, 30},
      {"a steady average of 25 at a 30 tbr", 25, 30, 0, true, 25},
      {"59.94", 59.94, 59.94, 0, true, 59.94},
      {"an odd steady rate stays", 12.5, 12.5, 0, true, 12.5},
      {"a variable rate without a standard tbr", 17.3, 90000, 0, true, 17.3},
      {"the job's rate wins", 28.77, 29.97, 25, true, 25},
      {"no rate at all", 0, 0, 0, true, 30},
  };
  for (const auto& r : rows) {
    screens::Options o;
    o.FPS = r.optFPS;
    o.TC = r.tc;
    EXPECT_EQ(encodeRate({.FPS = r.fps, .TBR = r.tbr}, o), r.want) << r.name;
  }
}
