// The end of one output of a job: the files this run started writing, and the
// record's final status with its log lines.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "core/result.h"
#include "screens/targets.h"

namespace jobs {

class outputRun {
 public:
  outputRun(app::app& a, int k) : a_(a), k_(k), start_(std::chrono::steady_clock::now()) {}

  // Returns the temporary name under which file is written (tempSibling), and removes
  // the temporaries of file that a crashed run left. The record's files keep their
  // final names; every later step of the record reads the temporaries.
  std::string stage(const std::string& file);
  // Stages every named file of o.
  screens::Outputs stage(const screens::Outputs& o);
  std::vector<std::string> stage(const std::vector<std::string>& files);
  // Returns the temporary that stands for a staged file (file itself when not staged).
  const std::string& staged(const std::string& file) const;

  // Ends the record "error" with the failure's text, deleting only the temporaries, so
  // older files of the final names stay, and logs failLine (which holds the text).
  void fail(const core::Error& e, const std::string& failLine);
  // Renames every temporary over its final name, then ends the record "done" and logs
  // each of its files, and with took the time taken. A failed rename fails the record.
  void done(bool took);

 private:
  app::app& a_;
  int k_;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::pair<std::string, std::string>> staged_;  // temporary, final
  void removeStaged();
};

// Returns the seconds since start rounded to a tenth, as a Go duration ("2m5.3s", "800ms").
std::string tookSince(std::chrono::steady_clock::time_point start);

}  // namespace jobs
