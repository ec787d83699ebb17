// The part runner: makes one part of a job and keeps its records up to date, each
// change under the application mutex, never holding it while ffmpeg runs.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/app.h"
#include "jobs/records.h"
#include "media/level.h"
#include "media/probe.h"
#include "screens/screens.h"
#include "screens/targets.h"

namespace jobs {

// Returns whether the request's stripped version fits one output of this size: its
// rows, starting StripStart columns in, stack within 1080 lines.
bool stripFits(const jobRequest& req, const screens::Size& size);

// Runs one part; every outcome lands in its records.
void runPart(jobRunner& r, std::stop_token stop, const jobPart& part);

// The video a part encodes from: the source, or its levelled copy with the note for
// the user and the temporary file, removed when this goes.
struct leveled {
  media::VideoInfo video;
  std::string note;
  std::optional<media::levelTemp> temp;
};

// Lines up the repeated logos of s into a temporary copy, reporting into record 0;
// answers s itself when levelling fails.
leveled levelFirst(jobRunner& r, std::stop_token stop, const media::VideoInfo& s);

// Makes the part's preview video into record p, once every record before p is done.
void makePreviewVideo(jobRunner& r, std::stop_token stop, const media::VideoInfo& s,
                      const std::vector<screens::target>& targets, const std::string& name, int p);

// Makes one full-length file from its finished tiles.
void runStitch(jobRunner& r, std::stop_token stop, const jobPart& part);

}  // namespace jobs
