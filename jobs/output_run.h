// The end of one output of a job: the files this run started writing, and the
// record's final status with its log lines.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/result.h"

namespace jobs {

class outputRun {
 public:
  outputRun(app::app& a, int k) : a_(a), k_(k), start_(std::chrono::steady_clock::now()) {}

  // Notes files about to be written; only these are deleted when the output fails, so
  // older files of the same names that this run never touched are kept.
  void writing(const std::vector<std::string>& files);

  // Ends the record "error" with the failure's text, deleting what this run wrote, and
  // logs failLine (which holds the text).
  void fail(const core::Error& e, const std::string& failLine);
  // Ends the record "done" and logs each of its files, and with took the time taken.
  void done(bool took);

 private:
  app::app& a_;
  int k_;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::string> written_;
};

// Returns the seconds since start rounded to a tenth, as a Go duration ("2m5.3s", "800ms").
std::string tookSince(std::chrono::steady_clock::time_point start);

}  // namespace jobs
