// The end of one output of a job: the files this run started writing, and the
// record's final status with its log lines.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/result.h"
#include "jobs/staged_files.h"
#include "screens/targets.h"

namespace jobs {

struct jobRunner;

class outputRun {
 public:
  outputRun(jobRunner& r, int k) : r_(r), k_(k), start_(std::chrono::steady_clock::now()) {}

  // The record's files keep their final names; every later step of the record reads
  // the temporaries (stagedFiles).
  std::string stage(const std::string& file) { return files_.stage(file); }
  screens::Outputs stage(const screens::Outputs& o) { return files_.stage(o); }
  std::vector<std::string> stage(const std::vector<std::string>& files) { return files_.stage(files); }
  const std::string& staged(const std::string& file) const { return files_.staged(file); }

  // Ends the record "error" with the failure's text, deleting only the temporaries, so
  // older files of the final names stay, and logs failLine (which holds the text).
  void fail(const core::Error& e, const std::string& failLine);
  // Renames every temporary over its final name, then ends the record "done" and logs
  // each of its files, and with took the time taken. A failed rename fails the record.
  void done(bool took);

 private:
  jobRunner& r_;
  int k_;
  std::chrono::steady_clock::time_point start_;
  stagedFiles files_;
};

// Returns the seconds since start rounded to a tenth, as a Go duration ("2m5.3s", "800ms").
std::string tookSince(std::chrono::steady_clock::time_point start);

}  // namespace jobs
