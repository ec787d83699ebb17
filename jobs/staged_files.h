// Deliverables written under temporary names beside their final files and renamed over
// them only when all are complete, so a cancel, a failure or a crash leaves no half
// file under a real name and keeps an earlier good one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "screens/targets.h"

namespace jobs {

class stagedFiles {
 public:
  // Returns the temporary name under which file is written (tempSibling), and removes
  // the temporaries of file that a crashed run left; empty stays empty.
  std::string stage(const std::string& file);
  // Stages every named file of o.
  screens::Outputs stage(const screens::Outputs& o);
  std::vector<std::string> stage(const std::vector<std::string>& files);
  // Returns the temporary that stands for a staged file (file itself when not staged).
  const std::string& staged(const std::string& file) const;

  // Deletes every temporary; the final names keep what they held.
  void discard();
  // Renames every temporary over its final name; fails with "can't save <name>: <why>"
  // at the first rename that fails, and then deletes the temporaries left.
  core::Result<> commit();

 private:
  std::vector<std::pair<std::string, std::string>> staged_;  // temporary, final
};

}  // namespace jobs
