// One clip written under a temporary name beside its final name and renamed over it
// when complete: a cancel, a failure or a crash never leaves half a clip under the
// final name nor loses an earlier clip of that name.
#pragma once

#include <string>

#include "core/result.h"
#include "jobs/staged_files.h"

namespace design {

class stagedClip {
 public:
  // Picks the temporary name for path and removes the temporaries of path that dead
  // runs left.
  explicit stagedClip(const std::string& path) : path_(path), temp_(files_.stage(path)) {}
  // Deletes the temporary unless it was committed.
  ~stagedClip() { files_.discard(); }
  stagedClip(const stagedClip&) = delete;
  stagedClip& operator=(const stagedClip&) = delete;

  // The final name, and the temporary that ffmpeg writes.
  const std::string& path() const { return path_; }
  const std::string& temp() const { return temp_; }

  // Renames the temporary over the final name ("can't save <name>: <why>").
  core::Result<> commit() { return files_.commit(); }
  // Deletes the temporary; the final name keeps what it held.
  void discard() { files_.discard(); }

 private:
  jobs::stagedFiles files_;
  std::string path_, temp_;
};

}  // namespace design
